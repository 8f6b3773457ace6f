#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel::widgets
{
/** Gives the component the keyboard focus; when its window does not hold the system's focus at
    that moment (a popup menu that has just closed may still hold it, above all on a display
    without a window manager), the component takes the focus as soon as its window has it again,
    instead of whatever the window last had focused. Nothing more happens once the component is
    gone or the focus has moved once. Message thread only. */
void grabKeyboardFocusWhenActive (juce::Component& component);
} // namespace corvel::widgets
