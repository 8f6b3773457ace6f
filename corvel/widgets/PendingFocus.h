#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel::widgets
{
/** Gives the component the keyboard focus, and keeps it there when its window, regaining the
    system's focus from a popup menu that has just closed (above all on a display without a window
    manager), hands the focus back to what it had focused before the menu. When the focus first
    leaves the component for something outside its parent, without a mouse click since, it is
    taken back once; after any other change, or once the component is gone, nothing more happens. Message
    thread only. */
void grabKeyboardFocusWhenActive (juce::Component& component);
} // namespace corvel::widgets
