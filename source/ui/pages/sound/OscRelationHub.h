#pragma once

#include "corvel/widgets/OwnedCallOut.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class VantrelAudioProcessor;

namespace corvel::widgets
{
class AsyncParamListener;
class ChipButton;
class IconButton;
class Knob;
} // namespace corvel::widgets

namespace vantrel::ui::widgets
{
/** The relation of OSC 2 to OSC 1 between the two oscillator cards: SPLIT, LINKED or CLONE, the
    static OSC 2 detune in cents or hertz, drift and OSC 2 phase, and a pop-out with the voicing
    settings of the pair. In LINKED and CLONE it keeps the ten body parameters of the oscillators
    equal by copying between them on the message thread.

    It copies only a side that the user or the host moved since the hub last looked, so the echo of
    its own copy never travels back; a copy into a parameter whose gesture is open waits for the
    gesture's end. Whatever a replacement of the whole sound or the opening of the editor brings is
    taken as it is: nothing of it is mirrored. */
class OscRelationHub : public juce::Component,
                       private juce::AudioProcessorParameter::Listener,
                       private juce::AsyncUpdater
{
public:
    /** The voicing pop-out opens on the overlay parent (the hub's window without one). */
    explicit OscRelationHub (VantrelAudioProcessor& processor, juce::Component* overlayParent = nullptr);
    ~OscRelationHub() override;

    static constexpr int numBodyParameters = 10;

    void setRelation (int index);
    void setDetuneMode (int index);
    /** The detune knob's unit menu: converts the detune into the picked unit, then selects it. */
    void chooseDetuneUnit (int index);

    static juce::String counterpartId (const juce::String& parameterId);
    static juce::String formatCents (double cents);
    static juce::String formatHertz (double hz);
    static juce::String formatPhase (double degrees);

    /** Opens the voicing pop-out beside the hub, over the overlay parent. */
    void showVoicingPanel();

    // The children, for tests and the screenshot tool.
    corvel::widgets::ChipButton& getChip (int relation) { return *chips[(size_t) juce::jlimit (0, 2, relation)]; }
    corvel::widgets::Knob& getDetuneKnob() { return *detuneKnob; }
    corvel::widgets::Knob& getDriftKnob() { return *driftKnob; }
    corvel::widgets::Knob& getPhaseKnob() { return *phaseKnob; }
    juce::Button& getVoicingButton();
    const juce::String& getBoundDetuneId() const noexcept { return boundDetuneId; }
    int getDividerY() const noexcept { return dividerY; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    // Owned here, so the pop-out goes with the hub, never after the parameters it is attached to.
    corvel::widgets::OwnedCallOut voicingCallOut;

    void refreshRelation();
    void syncDetuneBinding();
    void onSyncParamChanged (const juce::String& parameterId);
    bool takeStateReplacement();
    void takeBaseline();
    void mirrorInto (int target);
    int relationIndex() const;
    int slotOf (const juce::String& parameterId) const;
    float valueAt (int slot) const;

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void handleAsyncUpdate() override;

    VantrelAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& state;
    juce::Component* const overlayParent;

    std::array<std::unique_ptr<corvel::widgets::ChipButton>, 3> chips;
    std::unique_ptr<corvel::widgets::Knob> detuneKnob, driftKnob, phaseKnob;
    std::unique_ptr<corvel::widgets::IconButton> voicingButton;
    juce::String boundDetuneId;
    int dividerY = 0;

    // The 20 mirrored parameters: OSC 1's ten body parameters, then OSC 2's in the same order.
    std::array<juce::RangedAudioParameter*, 2 * numBodyParameters> body {};
    std::array<float, 2 * numBodyParameters> seen {};            // normalised values as last looked at
    std::array<std::atomic<int>, 2 * numBodyParameters> gestures {}; // open gestures per parameter
    std::array<std::atomic<bool>, 2 * numBodyParameters> waiting {}; // a copy into it waits for its gesture's end
    std::uint32_t seenReplacements = 0;
    int seenRelation = 0;

    std::unique_ptr<corvel::widgets::AsyncParamListener> syncListener, relationListener, detuneModeListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscRelationHub)
};
} // namespace vantrel::ui::widgets
