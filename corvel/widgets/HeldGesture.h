#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel::widgets
{
/** A host gesture on one parameter held across events (opened on a press, closed on the release)
    that is closed, too, when its holder goes: a control deleted in the middle of a drag (its
    window closed, its page rebuilt) never leaves the host, or the undo history, a begin without
    an end. Message thread only. */
class HeldGesture
{
public:
    HeldGesture() = default;
    ~HeldGesture() { end(); }

    /** Opens a gesture on the parameter; one already open on another parameter is closed first,
        one open on the same parameter stays as it is. A null parameter only closes. */
    void begin (juce::AudioProcessorParameter* parameter);

    /** Closes the open gesture; nothing when none is open. */
    void end();

    bool isOpen() const noexcept { return held != nullptr; }
    juce::AudioProcessorParameter* parameter() const noexcept { return held; }

private:
    juce::AudioProcessorParameter* held = nullptr;

    JUCE_DECLARE_NON_COPYABLE (HeldGesture)
};

/** Ends a drag the slider holds as the mouse's release would, for a slider deleted in the middle
    of one: its listeners (an attachment's gesture) hear the drag end while they still listen.
    Call it from the slider's destructor only while a drag is under way (between its
    startedDragging and stoppedDragging). */
void endSliderDrag (juce::Slider& slider);
} // namespace corvel::widgets
