#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class VantrelAudioProcessor;

namespace vantrel::ui::widgets
{
/** What the synthesizer outputs: the recent waveform over a logarithmic spectrum. While no note is
    held it shows a model of the two oscillators from their wave, DCW, level and phase settings
    (one oscillator or their mix), so the page shows the sound before anything is played. */
class VoiceScope : public juce::Component, private juce::Timer
{
public:
    static constexpr int fftOrder = 10;
    static constexpr int size = 1 << fftOrder;
    static constexpr int quietTicksForModel = 3;
    static constexpr int maxBars = 96;

    explicit VoiceScope (VantrelAudioProcessor& processor);
    ~VoiceScope() override;

    /** 0 OSC 1, 1 OSC 2, 2 MIX: which part of the model is shown while no note is held. */
    void setDisplayMode (int mode);
    int getDisplayMode() const noexcept { return displayMode; }

    bool isShowingModel() const noexcept { return modelShown; }
    int getTriggerOffset() const noexcept { return triggerOffset; }
    float getDisplayGain() const noexcept { return displayGain; }
    const std::array<float, size>& getSamples() const noexcept { return samples; }

    void paint (juce::Graphics& g) override;
    /** Pulls the newest output, finds the model's trigger, follows the level and updates the
        spectrum (30 times a second). */
    void timerCallback() override;

private:
    void pullSamples();
    /** The spectrum's bars across the inner width, and one bar's height as a fraction of it. */
    int barCount() const;
    float barLevel (int bar) const;
    void buildModel();
    float readRaw (const char* id, float fallback) const;

    VantrelAudioProcessor& processor;
    juce::dsp::FFT fft { fftOrder };
    std::array<float, size> window {};
    std::array<float, size> samples {};
    std::array<float, size * 2> fftBuffer {};
    std::array<float, size / 2> spectrum {};
    int quietTicks = 0;
    bool modelShown = true;
    int displayMode = 2;
    int triggerOffset = 0;
    float displayGain = 1.0f;
    float levelEnvelope = 0.0f;

    /** What the last repaint asked for showed. */
    struct Shown
    {
        bool valid = false;
        bool model = true;
        int trigger = 0;
        float gain = 1.0f;
        std::array<float, size> samples {};
        std::array<float, maxBars> bars {};
    } shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceScope)
};
} // namespace vantrel::ui::widgets
