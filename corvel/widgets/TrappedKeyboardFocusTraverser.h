#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel::widgets
{
/** Keeps Tab and Shift-Tab inside one modal panel: only components inside the panel (the panel
    itself or its descendants) are ever offered, and moving past the last one wraps to the first.
    Holds the panel weakly; once the panel is gone every query answers nothing. */
class TrappedKeyboardFocusTraverser : public juce::KeyboardFocusTraverser
{
public:
    explicit TrappedKeyboardFocusTraverser (juce::Component& panel);

    juce::Component* getDefaultComponent (juce::Component* parentComponent) override;
    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component* current) override;
    std::vector<juce::Component*> getAllComponents (juce::Component* parentComponent) override;

private:
    bool isInside (const juce::Component* component) const;
    juce::Component* rootFor (juce::Component* component) const;
    juce::Component* step (juce::Component* current, int direction);

    juce::Component::SafePointer<juce::Component> panel;
};
} // namespace corvel::widgets
