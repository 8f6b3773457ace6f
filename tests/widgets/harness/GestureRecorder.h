#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <string>
#include <vector>

namespace widgets_test
{
/** Watches parameters as a strict host does: every value change must arrive inside a gesture of
    its own parameter, and each parameter's gestures must open and close in strict alternation.
    Watches one parameter, or every parameter of a processor. */
class GestureRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureRecorder (juce::AudioProcessorParameter& parameter);
    explicit GestureRecorder (juce::AudioProcessor& processor);
    ~GestureRecorder() override;

    int begins = 0;
    int ends = 0;
    int changes = 0;
    bool open = false; // some watched parameter has a gesture open
    std::vector<std::string> faults;

    /** Closed, with as many ends as begins and nothing out of order. */
    bool balanced() const { return ! open && begins == ends && faults.empty(); }

    /** The first fault, or "open" when a gesture is left open, for test messages. */
    std::string firstFault() const;

    /** Forgets everything recorded so far (gestures still open stay open). */
    void clear();

private:
    void parameterValueChanged (int parameterIndex, float) override;
    void parameterGestureChanged (int parameterIndex, bool starting) override;

    std::string nameOf (int parameterIndex) const;

    std::vector<juce::AudioProcessorParameter*> watched;
    std::map<int, bool> openByIndex;
};
} // namespace widgets_test
