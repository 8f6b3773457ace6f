#pragma once

#include "corvel/widgets/SectionFrame.h"

#include <array>
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

class VantrelAudioProcessor;

namespace corvel::widgets
{
class ChipButton;
class ChoiceDropdown;
class ScrubField;
class SectionTitle;
} // namespace corvel::widgets

namespace vantrel::ui::widgets
{
class EnvelopeCard;

/** The Sound page's bottom row: the amplifier envelope (with its velocity sensitivity and level
    curve), the filter envelope (with its velocity sensitivity) and the phase-distortion envelope
    of oscillator A or B, switched by two chips, in three columns. */
class EnvelopesPanel : public corvel::widgets::SectionFrame
{
public:
    enum Column : int
    {
        ampColumn = 0,
        filterColumn,
        dcwColumn
    };

    EnvelopesPanel (juce::AudioProcessorValueTreeState& state, VantrelAudioProcessor& processor);
    ~EnvelopesPanel() override;

    /** Shows the DCW card of oscillator 1 (A) or 2 (B) and selects its chip. */
    void showDcwCard (int oscillator);

    EnvelopeCard& getAmpCard() noexcept { return *ampCard; }
    EnvelopeCard& getFilterCard() noexcept { return *filterCard; }
    EnvelopeCard& getDcwCard (int oscillator) noexcept { return oscillator == 2 ? *dcwBCard : *dcwACard; }
    corvel::widgets::ScrubField& getAmpVelocityField() noexcept { return *ampVelocityField; }
    corvel::widgets::ScrubField& getFilterVelocityField() noexcept { return *filterVelocityField; }
    corvel::widgets::ChoiceDropdown& getCurveBox() noexcept { return *curveBox; }
    corvel::widgets::ChipButton& getDcwChip (int oscillator) noexcept { return oscillator == 2 ? *chipB : *chipA; }
    corvel::widgets::SectionTitle& getColumnTitle (Column column) noexcept { return *titles[(size_t) column]; }
    const std::array<juce::Rectangle<int>, 2>& getSeparators() const noexcept { return separators; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void layoutEnvelopeColumn (Column column, juce::Rectangle<int> bounds);

    std::array<std::unique_ptr<corvel::widgets::SectionTitle>, 3> titles;
    std::unique_ptr<EnvelopeCard> ampCard, filterCard, dcwACard, dcwBCard;
    std::unique_ptr<corvel::widgets::ScrubField> ampVelocityField;
    std::unique_ptr<corvel::widgets::ChipButton> chipA, chipB;
    std::unique_ptr<corvel::widgets::ScrubField> filterVelocityField;
    std::unique_ptr<corvel::widgets::ChoiceDropdown> curveBox;
    std::array<juce::Rectangle<int>, 2> separators;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopesPanel)
};
} // namespace vantrel::ui::widgets
