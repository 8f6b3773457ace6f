#include "ui/KeyboardFocusKeeper.h"

namespace vantrel::ui
{
KeyboardFocusKeeper::KeyboardFocusKeeper (juce::Component& e, std::function<void()> focus)
    : editor (e), focusEditor (std::move (focus))
{
    editor.addComponentListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    listenToWindow();
}

KeyboardFocusKeeper::~KeyboardFocusKeeper()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    editor.removeComponentListener (this);
    if (auto* w = window.getComponent())
        w->removeKeyListener (this);
}

void KeyboardFocusKeeper::listenToWindow()
{
    auto* top = editor.getTopLevelComponent();
    if (top == &editor)
        top = nullptr; // the editor on the desktop itself gets every key of its window already
    if (top == window.getComponent())
        return;
    if (auto* w = window.getComponent())
        w->removeKeyListener (this);
    window = top;
    if (top != nullptr)
        top->addKeyListener (this);
}

void KeyboardFocusKeeper::componentParentHierarchyChanged (juce::Component&) { listenToWindow(); }

bool KeyboardFocusKeeper::focusIsInEditor() const
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr && (focused == &editor || editor.isParentOf (focused));
}

bool KeyboardFocusKeeper::editorTakesKeys() const
{
    if (! editor.isShowing() || editor.isCurrentlyBlockedByAnotherModalComponent())
        return false;
    auto* peer = editor.getPeer();
    return peer != nullptr && peer->isFocused();
}

bool KeyboardFocusKeeper::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // With the focus in the editor the key has passed through the editor on its way here.
    if (focusIsInEditor() || ! editor.isShowing() || editor.isCurrentlyBlockedByAnotherModalComponent())
        return false;
    return editor.keyPressed (key);
}

void KeyboardFocusKeeper::globalFocusChanged (juce::Component*)
{
    // Told after the change, as a posted call: what holds the focus now is what counts. A focus
    // the editor cannot take stays where it fell, and that is no change, so this ends there.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const bool fellOutside = focused == nullptr || focused->isParentOf (&editor);
    if (fellOutside && editorTakesKeys() && focusEditor)
        focusEditor();
}
} // namespace vantrel::ui
