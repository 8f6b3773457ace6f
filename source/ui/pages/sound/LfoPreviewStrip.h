#pragma once

#include "corvel/widgets/ParamDragGesture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace vantrel::ui::widgets
{
/** Two cycles of LFO 1's shape, drawn by the LFO's own law, scrolling at its rate (free, or synced
    to the tempo the engine uses), scaled by its depth. A drag edits rate (horizontally) and depth
    (vertically) at once, one host gesture on each per press. It reads parameters and the
    published tempo only, and animates only while it is on screen. */
class LfoPreviewStrip : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    static constexpr int ticksPerSecond = 30;

    /** The tempo the engine's synced LFO runs at (any value the engine would take); without
        one, the internal tempo parameter. */
    using TempoSource = std::function<float()>;

    explicit LfoPreviewStrip (juce::AudioProcessorValueTreeState& state, TempoSource engineTempo = {});
    ~LfoPreviewStrip() override;

    /** One animation step: advances the phase by the LFO's cycles per tick and, once the wave has
        moved by a device pixel or its look changed, repaints the rows the wave crosses (now and
        at the last repaint). */
    void tick();

    /** The rows the wave and its centre line take at the current depth, across the plot. */
    juce::Rectangle<int> waveBand() const;

    /** The LFO's cycles per second as the parameters and the engine's tempo say now. */
    float cyclesPerSecond() const;

    /** The wave's values as paint draws them (before depth): count points spread over two cycles
        from the preview phase. */
    void fillWave (float* values, int count) const;

    float getPreviewPhase() const noexcept { return previewPhase; }
    bool isAnimating() const { return isTimerRunning(); }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

private:
    void timerCallback() override { tick(); }
    void updateTimer();
    float shownDepth() const;
    juce::Rectangle<float> plotArea() const;
    /** The device pixels the wave has scrolled by at the current phase. */
    int scrollInPixels (float scale) const;
    /** The look a repaint shows: the scroll in device pixels and what draws the wave. */
    struct Look
    {
        int scroll = -1, shape = -1;
        float depth = -1.0f;
        juce::Rectangle<int> band;
        bool operator== (const Look& o) const { return scroll == o.scroll && shape == o.shape && depth == o.depth && band == o.band; }
    };
    Look currentLook() const;
    int shapeIndex() const;
    /** Three cycles of the wave from cycle `firstCycle`, drawn once into an image of device
        pixels and blitted at the scroll's offset on each paint until the look changes. */
    void renderWaveImage (float scale, int firstCycle);

    juce::RangedAudioParameter* rate = nullptr;
    juce::RangedAudioParameter* depth = nullptr;
    juce::RangedAudioParameter* shape = nullptr;
    juce::RangedAudioParameter* sync = nullptr;
    juce::RangedAudioParameter* tempo = nullptr;
    TempoSource engineTempo;
    float previewPhase = 0.0f;
    juce::Rectangle<int> lastWaveBand;
    Look lastLook;
    juce::Image waveImage;
    struct WaveImageKey
    {
        int shape = -1, cycle = 0;
        float depth = -1.0f, scale = 0.0f;
        juce::Rectangle<int> bounds;
        bool operator== (const WaveImageKey& o) const
        {
            return shape == o.shape && cycle == o.cycle && depth == o.depth && scale == o.scale && bounds == o.bounds;
        }
    } waveImageKey;
    corvel::widgets::ParamDragGesture rateGesture, depthGesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoPreviewStrip)
};
} // namespace vantrel::ui::widgets
