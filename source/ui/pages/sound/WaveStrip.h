#pragma once

#include "ui/pages/sound/WaveCell.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace corvel::widgets
{
class AsyncParamListener;
}

namespace vantrel::ui::widgets
{
/** The oscillator's wave picker: ten cells in two rows bound to the oscillator's wave choice, exactly
    one lit for the current wave, with arrow-key and mouse-wheel stepping that wraps around. */
class WaveStrip : public juce::Component
{
public:
    WaveStrip (juce::AudioProcessorValueTreeState& state, int oscIndex);
    ~WaveStrip() override;

    /** One host gesture to the wave, unless it is already that wave; the lit cell follows when the
        parameter reports the change. */
    void selectWave (int index);
    void stepWave (int delta);
    void refreshSelection();

    WaveCell& getCell (int index) { return *cells[(size_t) index]; }

    bool keyPressed (const juce::KeyPress& key) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void resized() override;

private:
    juce::AudioProcessorValueTreeState& state;
    const int oscIndex;
    juce::AudioParameterChoice* waveParameter = nullptr;
    std::unique_ptr<corvel::widgets::AsyncParamListener> listener; // outlives the cells it lights
    std::array<std::unique_ptr<WaveCell>, 10> cells;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveStrip)
};
} // namespace vantrel::ui::widgets
