#pragma once

// Helpers for the overlay and performance-control tests: scripted mouse gestures delivered
// straight to a component's handlers (exact positions, any modifier, no display needed), and
// look-ups in a component tree.

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace overlays_test
{
/** A mouse gesture on one component, handed to its handlers as the framework would: every event
    carries the press position and time, the buttons held and whether the mouse has moved. */
class MouseScript
{
public:
    explicit MouseScript (juce::Component& target) : component (target) {}

    void press (juce::Point<float> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
    void drag (juce::Point<float> position);
    void release (juce::Point<float> position);
    void release() { release (last); }
    void move (juce::Point<float> position);
    void exit (juce::Point<float> position, bool buttonDown = false);
    void doubleClick (juce::Point<float> position);
    void wheel (float deltaX, float deltaY);

    /** press, then release at the same place. */
    void click (juce::Point<float> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);

private:
    juce::MouseEvent event (juce::Point<float> position, juce::ModifierKeys mods, int clicks = 1) const;

    juce::Component& component;
    juce::ModifierKeys held;
    juce::Point<float> downPosition;
    juce::Point<float> last;
    juce::Time downTime;
    bool moved = false;
};

/** The first button in the tree (depth first) whose text is the given one, or null. */
juce::Button* findButton (juce::Component& root, const juce::String& text);

/** The first component of the type in the tree (depth first), or null. */
template <typename T>
T* findFirst (juce::Component& root)
{
    if (auto* t = dynamic_cast<T*> (&root))
        return t;
    for (auto* child : root.getChildren())
        if (auto* found = findFirst<T> (*child))
            return found;
    return nullptr;
}

/** Components of the framework's modal stack that are still active. */
int activeModalCount();
} // namespace overlays_test
