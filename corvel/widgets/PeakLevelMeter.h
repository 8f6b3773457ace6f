#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel::widgets
{
/** A small vertical level meter in decibels with a falling bar and a held peak line. The owner
    feeds it a level whenever it likes; the meter animates on its own 60 Hz timer, so the bar falls
    smoothly (36 dB a second) and the peak line holds for a second before it follows; at rest it
    repaints nothing. Ignores the mouse. */
class PeakLevelMeter : public juce::Component, private juce::Timer
{
public:
    static constexpr float minDb = -60.0f;
    static constexpr float maxDb = 6.0f;
    static constexpr float warnDb = -6.0f;
    static constexpr float clipDb = -0.5f;
    static constexpr float silentDb = -120.0f;
    static constexpr int holdTicks = 60;
    static constexpr float fallPerTick = 0.6f;
    static constexpr float peakFallPerTick = 0.23333333f;
    /** Between the well's edge and the track the bar runs in. */
    static constexpr float trackInset = 3.0f;

    PeakLevelMeter();
    ~PeakLevelMeter() override;

    /** Stores the level (clamped to the scale's top; below -120 counts as silence). Nothing is
        repainted until the next tick. */
    void setLevelDb (float levelDb);

    /** One animation step: the bar rises at once or falls a step, the peak line holds then falls;
        repaints when the bar or the line moved. */
    void timerCallback() override;

    /** Drawn as a well with the value fields' surface, marked at full level and the warning level;
        the bar and the peak line run in the track inside it. */
    void paint (juce::Graphics& g) override;
    juce::Rectangle<float> getTrackBounds() const;

    float getInputDb() const noexcept { return inputDb; }
    float getDisplayDb() const noexcept { return displayDb; }
    float getPeakDb() const noexcept { return peakDb; }
    int getPeakHoldTicks() const noexcept { return peakHoldTicks; }

    /** The colour a level is shown in: error from the clip level up, warning from the warning
        level up, the display accent below. */
    static juce::Colour colourForLevel (float levelDb);

private:
    float inputDb = silentDb;
    float displayDb = silentDb;
    float peakDb = silentDb;
    int peakHoldTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PeakLevelMeter)
};
} // namespace corvel::widgets
