#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vantrel::ui
{
/** Keeps an editor's keys working in a window that holds more than the editor (the standalone
    app's window, a host's): without it, when the focused control is deleted or hidden, or a menu
    or dialog closes, the keyboard focus falls to the window itself or to nothing, and every key
    then goes to the window, never passing through the editor, until the user clicks inside it.

    Keys that reach the window while the focus is nowhere in the editor go to the editor's
    keyPressed; and focus that falls to nothing or to a component around the editor, while the
    editor's window has the keyboard, is given back through focusEditor. Neither happens while a
    modal component blocks the editor. */
class KeyboardFocusKeeper : private juce::KeyListener,
                            private juce::FocusChangeListener,
                            private juce::ComponentListener
{
public:
    KeyboardFocusKeeper (juce::Component& editor, std::function<void()> focusEditor);
    ~KeyboardFocusKeeper() override;

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    void globalFocusChanged (juce::Component* focusedComponent) override;
    void componentParentHierarchyChanged (juce::Component& component) override;

    /** The editor is on screen with its window holding the keyboard, and no modal component
        blocks it. */
    bool editorTakesKeys() const;
    bool focusIsInEditor() const;
    void listenToWindow();

    juce::Component& editor;
    std::function<void()> focusEditor;
    juce::Component::SafePointer<juce::Component> window;

    JUCE_DECLARE_NON_COPYABLE (KeyboardFocusKeeper)
};
} // namespace vantrel::ui
