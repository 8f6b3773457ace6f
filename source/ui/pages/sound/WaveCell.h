#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vantrel::ui::widgets
{
/** One small button of the oscillator's wave strip: a themed cell with a line glyph of its wave.
    It never produces a button click; the strip decides what a release does and which cell is lit. */
class WaveCell : public juce::Button
{
public:
    explicit WaveCell (int waveIndex);

    int getWaveIndex() const noexcept { return waveIndex; }

    /** Called at mouse-up while the cell is enabled, with whether the release lay inside it. */
    std::function<void (bool releasedInside)> onRelease;

    void mouseUp (const juce::MouseEvent& event) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    /** The shared glyph of a wave in a 28 x 9 box; indices outside 0..9 give the saw's. */
    static const juce::Path& waveGlyph (int waveIndex);

private:
    const int waveIndex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveCell)
};
} // namespace vantrel::ui::widgets
