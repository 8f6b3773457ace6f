/*
 * Shares the layout and power behaviour of the small source cards. The base constructor makes the
 * header label and power toggle; a subclass builds its box, knobs and settings launcher and hands
 * them to finishConstruction, which adds them and starts a listener on the level parameter. Each
 * level change, and togglePower, goes through the remembered level, which decides whether the card
 * is off; the card then dims its children and syncs the toggle. Layout is a free function that
 * accepts any component missing.
 */
#include "ui/pages/sound/SmallSourceCard.h"

#include "corvel/widgets/AsyncParamListener.h"
#include "corvel/widgets/ChoiceDropdown.h"
#include "corvel/widgets/Knob.h"
#include "corvel/widgets/Typography.h"
#include "processor/PluginProcessor.h"
#include "ui/TokenPalette.h"
#include "ui/pages/cards/PowerToggleButton.h"
#include "ui/pages/sound/CardSettingsPanel.h"
#include "ui/theme/HierarchyTier.h"

namespace vantrel::ui::widgets
{
namespace
{
constexpr float offLevel = -90.0f;
constexpr float offChildAlpha = 0.85f;
constexpr int settingsWidth = 20;
} // namespace

void layoutSmallCard (juce::Rectangle<int> bounds, juce::Component* label, juce::Component* settingsButton,
                      juce::Component* power, juce::Component* choice, juce::Component* firstKnob,
                      juce::Component* secondKnob)
{
    // Below 17 units either way the 8-unit inset would leave nothing, so nothing moves.
    if (bounds.getWidth() <= 16 || bounds.getHeight() <= 16)
        return;
    auto content = bounds.reduced (8);
    // Each strip is clamped to what is left, so small bounds shrink the rows instead of going
    // negative.
    auto header = content.removeFromTop (std::min (24, content.getHeight()));
    content.removeFromTop (std::min (4, content.getHeight()));
    const auto choiceRow = content.removeFromTop (std::min (28, content.getHeight()));
    content.removeFromTop (std::min (8, content.getHeight()));

    const auto powerSlot = header.removeFromRight (std::min (24, header.getWidth()));
    if (power != nullptr)
        power->setBounds (powerSlot.withSizeKeepingCentre (std::min (24, powerSlot.getWidth()), std::min (24, powerSlot.getHeight())));
    header.removeFromRight (std::min (8, header.getWidth()));
    // The settings button takes its room from the name, never from the power slot.
    const auto settingsSlot = header.removeFromRight (std::min (settingsWidth, header.getWidth()));
    if (settingsButton != nullptr)
        settingsButton->setBounds (settingsSlot.withSizeKeepingCentre (settingsSlot.getWidth(),
                                                                       std::min (settingsWidth, settingsSlot.getHeight())));
    if (label != nullptr)
        label->setBounds (header);
    if (choice != nullptr)
        choice->setBounds (choiceRow);

    // Spare height is split to centre the 108-unit first knob, the 8-unit gap and the 104-unit
    // second knob; a 104 by 328 card leaves content 88 by 248, so space is (248 - 220) / 2 = 14.
    const int space = std::max (0, content.getHeight() - 108 - 8 - 104) / 2;
    auto knobs = content;
    knobs.removeFromTop (space);
    const auto first = knobs.removeFromTop (std::min (108, knobs.getHeight()));
    knobs.removeFromTop (std::min (8, knobs.getHeight()));
    const auto second = knobs.removeFromTop (std::min (104, knobs.getHeight()));
    // A knob whose strip came out empty keeps its previous bounds.
    if (firstKnob != nullptr && ! first.isEmpty())
        firstKnob->setBounds (first);
    if (secondKnob != nullptr && ! second.isEmpty())
        secondKnob->setBounds (second);
}

SmallSourceCard::SmallSourceCard (VantrelAudioProcessor& p, const Texts& texts)
    : processor (p), levelParameter (texts.levelParameter), level (offLevel, 0.0f)
{
    applyHierarchyTier (*this, HierarchyTier::primary);
    setTitle (texts.accessible);

    headerLabel.setText (texts.name, juce::dontSendNotification);
    headerLabel.setJustificationType (juce::Justification::centredLeft);
    // The label lets clicks through to the card, and may squeeze its text to 80% width before
    // truncating it.
    headerLabel.setInterceptsMouseClicks (false, false);
    headerLabel.setFont (corvel::typography::font (corvel::TextStyle::label));
    headerLabel.setMinimumHorizontalScale (0.8f);
    headerLabel.setBorderSize ({});
    headerLabel.setColour (juce::Label::textColourId, tokens().textSecondary);
    addAndMakeVisible (headerLabel);

    powerButton = primitives::makePowerToggle (texts.powerTitle, texts.powerHelp);
    powerButton->onClick = [this] { togglePower(); };
    addAndMakeVisible (*powerButton);
}

void SmallSourceCard::finishConstruction (std::unique_ptr<corvel::widgets::ChoiceDropdown> box,
                                          std::unique_ptr<corvel::widgets::Knob> levelControl,
                                          std::unique_ptr<corvel::widgets::Knob> secondControl,
                                          std::unique_ptr<CardSettingsLauncher> settingsLauncher)
{
    choiceBox = std::move (box);
    levelKnob = std::move (levelControl);
    secondKnob = std::move (secondControl);
    settings = std::move (settingsLauncher);
    // The settings launcher is dereferenced here, so subclasses must pass one; the box, LEVEL, the
    // second knob and the settings button are added in that order, above the label and power
    // toggle.
    for (juce::Component* c : { (juce::Component*) choiceBox.get(), (juce::Component*) levelKnob.get(),
                                (juce::Component*) secondKnob.get(), (juce::Component*) &settings->getButton() })
        addAndMakeVisible (*c);

    // The listener is made only once all controls exist, since its callback reads the LEVEL knob;
    // the direct call then sets the initial dimming and power state.
    levelListener = corvel::widgets::AsyncParamListener::forComponent (processor.apvts, { levelParameter }, *this,
                                                                       [] (SmallSourceCard& c) { c.onLevelChanged(); });
    onLevelChanged();
}

SmallSourceCard::~SmallSourceCard()
{
    // The listener first: its callback reaches the children.
    levelListener.reset();
    settings.reset();
}

juce::Button& SmallSourceCard::getPowerButton() { return *powerButton; }
juce::Button& SmallSourceCard::getSettingsButton() { return settings->getButton(); }

void SmallSourceCard::onLevelChanged()
{
    // Before finishConstruction there is no knob to read.
    if (levelKnob == nullptr)
        return;
    const bool off = level.update ((float) levelKnob->getValue());
    setActive (! off);
    // Children that ignore the parent's alpha keep their own.
    for (auto* child : getChildren())
        if (! ignoresParentAlpha (*child))
            dimTo (*child, off ? offChildAlpha : 1.0f);
    // No notification, so syncing the toggle does not call togglePower again.
    powerButton->setToggleState (! off, juce::dontSendNotification);
    repaint();
}

void SmallSourceCard::togglePower() { level.toggle (processor.apvts.getParameter (levelParameter)); }

void SmallSourceCard::resized()
{
    // The settings button is null until finishConstruction has run; the layout accepts that.
    SectionFrame::resized();
    layoutSmallCard (getLocalBounds(), &headerLabel, settings != nullptr ? &settings->getButton() : nullptr,
                     powerButton.get(), choiceBox.get(), levelKnob.get(), secondKnob.get());
}
} // namespace vantrel::ui::widgets
