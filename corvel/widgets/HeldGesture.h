#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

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
} // namespace corvel::widgets
