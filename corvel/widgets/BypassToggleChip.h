#pragma once

#include "corvel/widgets/AsyncParamListener.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace corvel::widgets
{
/** A 24 x 24 power chip bound to a switch parameter: clicking writes the parameter inside one host
    gesture, and the chip follows the parameter whoever changes it (host, preset, undo).

    onToggle runs with the new state when the parameter's change reaches the message thread, never
    from the click itself and never at construction, so a panel that dims on it reacts the same way
    to a click, to automation and to a preset load. A chip whose identifier the tree lacks starts on
    and writes nothing; its painted state still flips when clicked. */
class BypassToggleChip : public juce::Button
{
public:
    BypassToggleChip (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                      const juce::String& title, const juce::String& description);
    ~BypassToggleChip() override;

    std::function<void (bool on)> onToggle;

    const juce::String& getParameterId() const noexcept { return parameterId; }

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    bool parameterIsOn() const;
    void writeParameter();
    void parameterChangedOnMessageThread();

    juce::AudioProcessorValueTreeState* state;
    juce::String parameterId;
    juce::RangedAudioParameter* parameter;
    std::unique_ptr<AsyncParamListener> listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BypassToggleChip)
};
} // namespace corvel::widgets
