#pragma once

#include "corvel/widgets/ParamDragGesture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

namespace vantrel::ui::widgets
{
/** One cycle of an oscillator's wave, plain (faint) and as its DCW depth and pulse width shape it
    (bold). A vertical drag edits what shapes the wave: the DCW depth, or the pulse width for the
    pulse-width-modulation wave. Polls the parameters at 30 Hz while on screen and repaints only
    when a value moved. */
class DcwVisualiser : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    DcwVisualiser (juce::AudioProcessorValueTreeState& state, int oscIndex);
    ~DcwVisualiser() override;

    /** Re-reads wave, depth and pulse width; recomputes and repaints only when one moved. */
    void refreshPreview();

    /** The parameter a drag edits now. */
    juce::RangedAudioParameter* getDragParameter() const noexcept { return dragGesture.parameter; }

    const std::vector<float>& getCurrentCurve() const noexcept { return currentCurve; }
    const std::vector<float>& getReferenceCurve() const noexcept { return referenceCurve; }

    /** A sample of a wave as drawn: the oscillator's sample before band-limiting, with the pulse
        width clamped to 0.05..0.95 as the voice clamps it. */
    static float warpedWaveSample (int shape, float phase, float dcwDepth, float pulseWidth);

    /** A polyline through the values spread evenly across the area, min at its bottom and max at its
        top (values clamped to that range); empty for an empty area, fewer than two values or an
        empty range. */
    static juce::Path buildCurvePath (juce::Rectangle<float> area, const float* values, size_t count, float minValue,
                                      float maxValue);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    struct Reading
    {
        int wave;
        float depth, pulseWidth;
    };

    void timerCallback() override;
    /** Wave, DCW depth and pulse width now; nothing when a parameter is missing. */
    std::optional<Reading> read() const;
    /** Whether the curves drawn already show these values (within the thresholds). */
    bool isShown (const Reading& reading) const noexcept;

    juce::AudioProcessorValueTreeState& state;
    const int oscIndex;
    corvel::widgets::ParamDragGesture dragGesture;
    juce::String boundParameterId;
    int lastWave = -1;
    float lastDcw = -1.0f;
    float lastPulseWidth = -1.0f;
    std::vector<float> referenceCurve, currentCurve;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DcwVisualiser)
};
} // namespace vantrel::ui::widgets
