#pragma once

#include "corvel/widgets/ComboBox.h"
#include "corvel/widgets/InlineChipSlider.h"
#include "corvel/widgets/InlineChipToggle.h"
#include "corvel/widgets/Tab.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

class VantrelAudioProcessor;

namespace vantrel::ui::widgets
{
/** The Perform page's strip of playing settings: octave, polyphony, glide and legato; the preview
    loop and the note latch; key, scale and voice stealing; what the sequence does on release; and
    unison with its detune and spread. Settings that do nothing in the current voice setup are
    disabled. */
class PerformControls : public juce::Component, private juce::Timer
{
public:
    static constexpr int stripHeight = 236;

    explicit PerformControls (VantrelAudioProcessor& processor);
    ~PerformControls() override;

    /** "0 ms" below half a millisecond, whole milliseconds below a second, else seconds ("1.50 s"). */
    static juce::String formatGlide (double seconds);
    /** A typed octave ("+1", "oct -2") as the choice index 0..4; nothing for other text. */
    static std::optional<double> parseOctave (const juce::String& text);

    /** Follows the loop, the latch and the voice setup. */
    void refresh();

    corvel::widgets::InlineChipSlider& getChip (const juce::String& label) noexcept;
    corvel::widgets::InlineChipToggle& getLegatoToggle() noexcept { return legato; }
    corvel::widgets::Tab& getPlayButton() noexcept { return playButton; }
    corvel::widgets::Tab& getHoldButton() noexcept { return holdButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

private:
    void configureVoiceControls();
    void configurePhraseControls();
    void configureBoxes();
    int performMode() const;
    juce::String statusText() const;

    VantrelAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    corvel::widgets::InlineChipSlider octave { "OCT" }, polyphony { "POLY" }, glide { "GLIDE" };
    corvel::widgets::InlineChipToggle legato { "LEGATO" };
    corvel::widgets::InlineChipSlider unison { "UNISON" }, detune { "DETUNE" }, spread { "SPREAD" };
    corvel::widgets::Tab playButton { "PLAY" }, holdButton { "HOLD" };
    corvel::widgets::ComboBox keyRootBox, scaleBox, holdReleaseBox, voiceStealBox;
    juce::String shownStatus;
    juce::Rectangle<int> voiceCaption, previewCaption, keyCaption, releaseCaption, statusLine, unisonCaption,
        stealCaption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformControls)
};
} // namespace vantrel::ui::widgets
