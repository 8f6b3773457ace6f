#pragma once

#include "corvel/widgets/HeldGesture.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvel::widgets
{
/** Turns mouse movement over a visualiser into changes of one host parameter inside a host
    gesture. The owner sets parameter and horizontal directly and calls begin, drag and end from
    its mouse-down, mouse-drag and mouse-up handlers. Without a parameter every call does nothing.
    A gesture still open when it goes (its owner deleted mid-drag) is closed then. */
struct ParamDragGesture
{
    juce::RangedAudioParameter* parameter = nullptr;
    bool horizontal = true;     // true: rightwards raises; false: upwards raises
    double pixelsPerUnit = 200.0; // movement for the whole normalised range
    bool active = false;
    juce::Point<int> start;
    double startValue = 0.0;

    /** Opens the gesture at the position. A press while a gesture is already open restarts from
        the new position inside the same host gesture, so gestures always stay balanced. */
    void begin (juce::Point<int> position);

    /** Sets the parameter from the movement since begin (clamped 0..1); ignored outside a gesture. */
    void drag (juce::Point<int> position);

    /** Closes the gesture; a second call does nothing. */
    void end();

    /** Values of 0 or less make one pixel span the whole range. */
    void setPixelsPerUnit (double pixels);

private:
    HeldGesture held;
};
} // namespace corvel::widgets
