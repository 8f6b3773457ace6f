#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel::widgets
{
/** The wheel over a value control inside a scrolling panel (a juce::Viewport) belongs to the
    panel: a wheel meant to scroll must not change a setting that happens to pass under the pointer.
    The control takes the wheel only once the user has clicked or focused it (it then holds the
    keyboard focus). Passes the wheel to the panel and returns true when the control must leave it;
    false when the control is in no scrolling panel or holds the focus. */
bool passWheelToScrollingPanel (juce::Component& control, const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel);
} // namespace corvel::widgets
