#pragma once

#include "ui/pages/cards/SectionPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class VantrelAudioProcessor;

namespace corvel::widgets
{
class BypassToggleChip;
class ChoiceDropdown;
class Knob;
} // namespace corvel::widgets

namespace vantrel::ui::widgets
{
class CardSettingsLauncher;
class DriveThumbnail;

/** The texts and parameters of the drive card. */
struct DriveCardSpec
{
    const char* title = "DRIVE";
    const char* amountLabel = "AMOUNT";
    const char* mixLabel = "MIX";
    const char* modeParameter = "driveMode";
    const char* amountParameter = "drive";
    const char* mixParameter = "driveMix";
};

/** The voice drive: saturation mode, curve thumbnail, AMOUNT / FDBK / MIX, an enable chip on the
    mix (off is fully dry, on fully wet) and a settings call-out for the rest of the stage. */
class DriveCard : public SectionPanel
{
public:
    /** The settings call-out opens on the overlay parent (the card's window without one). */
    DriveCard (juce::AudioProcessorValueTreeState& state, VantrelAudioProcessor& processor,
               juce::Component* overlayParent = nullptr);
    ~DriveCard() override;

    corvel::widgets::ChoiceDropdown& getModeBox() noexcept { return *modeBox; }
    DriveThumbnail& getThumbnail() noexcept { return *thumbnail; }
    corvel::widgets::Knob& getAmountKnob() noexcept { return *amountKnob; }
    corvel::widgets::Knob& getFeedbackKnob() noexcept { return *feedbackKnob; }
    corvel::widgets::Knob& getMixKnob() noexcept { return *mixKnob; }
    CardSettingsLauncher& getSettings() noexcept { return *settings; }

    void resized() override;

private:
    std::unique_ptr<corvel::widgets::BypassToggleChip> enableChip;
    std::unique_ptr<corvel::widgets::ChoiceDropdown> modeBox;
    std::unique_ptr<DriveThumbnail> thumbnail;
    std::unique_ptr<corvel::widgets::Knob> amountKnob, feedbackKnob, mixKnob;
    std::unique_ptr<CardSettingsLauncher> settings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DriveCard)
};
} // namespace vantrel::ui::widgets
