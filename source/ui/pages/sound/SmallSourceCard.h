#pragma once

#include "corvel/widgets/SectionFrame.h"
#include "ui/pages/cards/RememberedLevel.h"

#include <memory>

class VantrelAudioProcessor;

namespace corvel::widgets
{
class AsyncParamListener;
class ChoiceDropdown;
class Knob;
} // namespace corvel::widgets

namespace vantrel::ui::primitives
{
class PowerToggleButton;
}

namespace vantrel::ui::widgets
{
class CardSettingsLauncher;

/** The narrow card of a sound source beside the oscillators (sub, noise): its name, a settings
    button, a power toggle that mutes the source and restores its level, a choice box, a large
    LEVEL knob and a second, small knob. The card dims while the level is off. */
class SmallSourceCard : public corvel::widgets::SectionFrame
{
public:
    ~SmallSourceCard() override;

    void togglePower();
    bool isOff() const noexcept { return level.isOff(); }

    juce::Label& getHeaderLabel() noexcept { return headerLabel; }
    juce::Button& getPowerButton();
    juce::Button& getSettingsButton();
    CardSettingsLauncher& getSettings() noexcept { return *settings; }
    corvel::widgets::ChoiceDropdown& getChoiceBox() noexcept { return *choiceBox; }
    corvel::widgets::Knob& getLevelKnob() noexcept { return *levelKnob; }
    corvel::widgets::Knob& getSecondKnob() noexcept { return *secondKnob; }

    void resized() override;

protected:
    struct Texts
    {
        const char* name;       // header text
        const char* accessible; // accessible title
        const char* levelParameter;
        const char* powerTitle;
        const char* powerHelp;
    };

    SmallSourceCard (VantrelAudioProcessor& processor, const Texts& texts);

    /** Adds the choice box and the knobs (LEVEL first), the settings launcher, then follows the
        level. Subclasses call it once at the end of their constructor. */
    void finishConstruction (std::unique_ptr<corvel::widgets::ChoiceDropdown> box,
                             std::unique_ptr<corvel::widgets::Knob> levelControl,
                             std::unique_ptr<corvel::widgets::Knob> secondControl,
                             std::unique_ptr<CardSettingsLauncher> settingsLauncher);

    VantrelAudioProcessor& processor;

private:
    void onLevelChanged();

    const juce::String levelParameter;
    primitives::RememberedLevel level;
    juce::Label headerLabel;
    std::unique_ptr<primitives::PowerToggleButton> powerButton;
    std::unique_ptr<corvel::widgets::ChoiceDropdown> choiceBox;
    std::unique_ptr<corvel::widgets::Knob> levelKnob, secondKnob;
    std::unique_ptr<CardSettingsLauncher> settings;
    std::unique_ptr<corvel::widgets::AsyncParamListener> levelListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmallSourceCard)
};

/** The small cards' layout inside the local bounds; every component may be null. */
void layoutSmallCard (juce::Rectangle<int> localBounds, juce::Component* label, juce::Component* settingsButton,
                      juce::Component* power, juce::Component* choice, juce::Component* firstKnob,
                      juce::Component* secondKnob);
} // namespace vantrel::ui::widgets
