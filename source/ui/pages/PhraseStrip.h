#pragma once

#include "corvel/widgets/ComboBox.h"
#include "corvel/widgets/ScrubField.h"
#include "corvel/widgets/SegmentedControl.h"
#include "corvel/widgets/Tab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

class VantrelAudioProcessor;

namespace vantrel::ui::widgets
{
/** The one-line strip above the Perform and Pattern pages: how the pattern plays (off, sequencer,
    arpeggiator), the sequencer's length, rate and root or the arpeggiator's mode, rate, octaves,
    gate and swing, and the sequencer's retrigger switch. Everything it shows is a parameter or the
    processor's pattern length; it keeps only caches. */
class PhraseStrip : public juce::Component, private juce::Timer
{
public:
    explicit PhraseStrip (VantrelAudioProcessor& processor);
    ~PhraseStrip() override;

    /** The root's note name: 60 reads "C4", 0 reads "C-1". */
    static juce::String formatRootNote (double value);
    /** A typed root: a number within 0..127 or a note name such as "C#4", "Bb2" or "C-1"; no value
        when the text is neither. */
    static std::optional<double> parseRootNote (const juce::String& text);

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** Follows the mode, the retrigger switch and the pattern length; only while showing. */
    void timerCallback() override;

    corvel::widgets::SegmentedControl& getModeControl() noexcept { return *modeControl; }
    corvel::widgets::Tab& getRetrigButton() noexcept { return retrigButton; }
    corvel::widgets::ComboBox& getLengthBox() noexcept { return lengthBox; }
    corvel::widgets::ComboBox& getPatternRateBox() noexcept { return patternRateBox; }
    corvel::widgets::ComboBox& getArpModeBox() noexcept { return arpModeBox; }
    corvel::widgets::ComboBox& getArpRateBox() noexcept { return arpRateBox; }
    corvel::widgets::ScrubField& getRootField() noexcept { return rootField; }
    corvel::widgets::ScrubField& getArpOctavesField() noexcept { return arpOctavesField; }
    corvel::widgets::ScrubField& getArpGateField() noexcept { return arpGateField; }
    corvel::widgets::ScrubField& getArpSwingField() noexcept { return arpSwingField; }
    bool showsSequencer() const noexcept { return sequencerView; }

private:
    void configureControls();
    void applyMode (int index);
    void refreshLengthBox();
    void retrigClicked();
    int readPerformMode() const;
    bool readRetrigger() const;

    VantrelAudioProcessor& processor;
    std::unique_ptr<corvel::widgets::SegmentedControl> modeControl;
    corvel::widgets::Tab retrigButton { "RETRIG" };
    corvel::widgets::ComboBox lengthBox, patternRateBox, arpModeBox, arpRateBox;
    corvel::widgets::ScrubField rootField { corvel::widgets::ScrubField::labelled, false };
    corvel::widgets::ScrubField arpOctavesField { corvel::widgets::ScrubField::labelled, false };
    corvel::widgets::ScrubField arpGateField { corvel::widgets::ScrubField::labelled, false };
    corvel::widgets::ScrubField arpSwingField { corvel::widgets::ScrubField::labelled, false };
    std::unique_ptr<juce::ComboBoxParameterAttachment> patternRateAttachment, arpModeAttachment, arpRateAttachment;

    bool sequencerView = true;
    int cachedMode = -1;
    bool cachedRetrigger = false;
    int cachedStepCount = -1;
    juce::Rectangle<int> modeCaption, lengthCaption, rateCaption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhraseStrip)
};
} // namespace vantrel::ui::widgets
