#pragma once

// What the display shows of a window: its pixels read back from the X server, whoever painted
// them (the framework in software, or an OpenGL context on its render thread).

#include <juce_gui_basics/juce_gui_basics.h>

namespace widgets_test
{
/** The pixels the display holds for a component's window (a component on the desktop), at the
    window's own size; an invalid image when it has no window or the server gives none back. */
juce::Image grabWindow (juce::Component& onDesktop);

/** The number of the next request the framework's display connection will send: the difference
    over a stretch of work is how many requests that work sent to the X server (each a wake-up of
    the server, and a wait for its answer where one is asked). 0 without a display. */
unsigned long nextDisplayRequest();
} // namespace widgets_test
