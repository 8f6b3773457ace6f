#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace corvel::widgets
{
class AsyncParamListener;
}

namespace vantrel::ui::widgets
{
/** The approximate magnitude of the voice filter at a frequency, as the response preview draws
    it (not the engine's transfer function): a 24 dB per octave low-pass with a resonance bump
    whose height depends on the model (0 ladder, 1 diode, 2 state variable), or for model 3 three
    all-pass notches at half, once and twice the cutoff, scaled by mix and notch. */
float filterPreviewGain (float frequency, float cutoffHz, float resonance, int model, float mix, float notch);

/** The frequency-response preview of the voice filter over 20 Hz .. 20 kHz on a -36 .. +12 dB
    scale, with, fainter, the response at the cutoff the filter envelope reaches at full swing.
    A display only: it follows the parameters (listener and timer) and takes no input. */
class FilterResponseStrip : public juce::Component, private juce::Timer
{
public:
    explicit FilterResponseStrip (juce::AudioProcessorValueTreeState& state);
    ~FilterResponseStrip() override;

    void setShowEnvelopeCurve (bool show);

    /** Rebuilds the paths when a parameter moved or after a resize, then repaints. */
    void refreshResponse();
    void buildResponsePath (juce::Path& out, float cutoffHz, float resonance, int model, float mix, float notch) const;

    /** The cutoff the envelope reaches at full swing: +48 the top of the cutoff range, -48 the bottom. */
    float envelopeCutoffHz() const;
    /** Whether the envelope curve is drawn now. */
    bool drawsEnvelopeCurve() const;

    juce::Rectangle<int> getPlot() const noexcept { return plot; }
    const juce::Path& getResponsePath() const noexcept { return responsePath; }
    const juce::Path& getEnvelopePath() const noexcept { return envelopePath; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;
    float plainOf (int index) const;
    /** The six parameters' normalised values now. */
    std::array<float, 6> readValues() const;
    /** Whether the paths were built from these values (and are not cleared by a resize). */
    bool responseIsCurrent (const std::array<float, 6>& values) const;

    enum ParameterIndex
    {
        cutoff = 0,
        resonance,
        envAmount,
        model,
        mix,
        notch
    };

    juce::AudioProcessorValueTreeState& state;
    std::unique_ptr<corvel::widgets::AsyncParamListener> listener;
    std::array<juce::RangedAudioParameter*, 6> parameters {};
    std::array<float, 6> lastValues { -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f };
    juce::Path responsePath, envelopePath;
    bool showEnvelopeCurve = true;
    juce::Rectangle<int> plot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterResponseStrip)
};
} // namespace vantrel::ui::widgets
