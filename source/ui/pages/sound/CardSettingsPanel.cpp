/*
 * Builds a pop-out panel of controls bound to processor parameters, choosing each control by
 * parameter type. Continuous parameters get knobs in one row, and each choice or bool gets a
 * captioned dropdown or toggle row below. The constructor sizes the panel from the control counts
 * with the same constants that resized lays out by. Captions and row controls are pushed in pairs,
 * so index i of one matches index i of the other. CardSettingsLauncher builds a fresh panel
 * through its factory on every open and shows it in its owned call-out beside the button.
 */
#include "ui/pages/sound/CardSettingsPanel.h"

#include "corvel/widgets/ChoiceDropdown.h"
#include "corvel/widgets/IconButton.h"
#include "corvel/widgets/Knob.h"
#include "corvel/widgets/Toggle.h"
#include "processor/ModulationTables.h"
#include "processor/PluginProcessor.h"
#include "ui/pages/PageServices.h"
#include "ui/TokenPalette.h"
#include "ui/pages/cards/CardKnobs.h"
#include "ui/pages/cards/ModulationWiring.h"
#include "ui/theme/IconSet.h"
#include "ui/theme/Typography.h"

namespace vantrel::ui::widgets
{
namespace
{
// Shared by the constructor's size calculation and by resized, so changing one without the other
// makes controls overflow or leave gaps.
constexpr int padding = 12;
constexpr int headingHeight = 20;
constexpr int knobWidth = 60;
constexpr int knobHeight = 104;
constexpr int knobGap = 4;
constexpr int rowHeight = 24;
constexpr int rowGap = 6;
constexpr int captionWidth = 112;
constexpr int controlWidth = 136;

/** The parameter's own text for a plain value, with its unit when the text leaves it out. */
std::function<juce::String (double)> parameterText (juce::RangedAudioParameter& parameter)
{
    // Captures the parameter by reference and converts the plain value to 0..1 before asking for
    // its text. For example, "12 ms" with the unit "ms" stays as is, while "12" becomes "12 ms".
    return [&parameter] (double value)
    {
        const auto text = parameter.getText (parameter.convertTo0to1 ((float) value), 16);
        const auto unit = parameter.getLabel();
        return unit.isEmpty() || text.endsWithIgnoreCase (unit) ? text : text + " " + unit;
    };
}
} // namespace

CardSettingsPanel::CardSettingsPanel (VantrelAudioProcessor& processor, const juce::String& headingText,
                                      const std::vector<Entry>& entries)
    : heading (headingText)
{
    auto& state = processor.apvts;
    setTitle (heading + " settings");
    for (const auto& e : entries)
    {
        auto* parameter = state.getParameter (e.parameterId);
        // An unknown id gets no control and adds nothing to the panel's size.
        if (parameter == nullptr)
            continue;
        // Choice is checked before bool; every other parameter type becomes a knob.
        if (dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr)
        {
            auto box = std::make_unique<corvel::widgets::ChoiceDropdown> (state, e.parameterId, e.caption);
            box->setCompact (true);
            box->setJustification (juce::Justification::centredLeft);
            rowControls.push_back (std::move (box));
        }
        else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        {
            // The caption beside it names the switch; the switch says whether it is on.
            auto toggle = std::make_unique<corvel::widgets::Toggle> (e.caption);
            toggle->setStateTexts ("ON", "OFF");
            toggle->attachToParameter (state, e.parameterId);
            rowControls.push_back (std::move (toggle));
        }
        else
        {
            // An entry's own formatter takes precedence over the parameter's text.
            auto knob = makeKnob (e.caption, e.format ? e.format : parameterText (*parameter));
            knob->setSnapPoints (defaultSnapPointsFor (e.parameterId));
            knob->setTooltip (parameter->getName (64));
            knob->attachToParameter (state, e.parameterId);
            // Only parameters with a modulation destination index above zero are wired as
            // destinations.
            if (modDestinationIndexForParameter (e.parameterId) > 0)
                matrix::wireKnobByParameter (*knob, processor, e.parameterId);
            addAndMakeVisible (*knob);
            knobs.push_back (std::move (knob));
            // Knobs carry their own caption, so they skip the caption label built below.
            continue;
        }
        // Pushed right after its control, keeping captions[i] paired with rowControls[i] for
        // resized.
        auto caption = std::make_unique<juce::Label>();
        caption->setText (e.caption, juce::dontSendNotification);
        caption->setFont (typography::font (typography::TextRole::label));
        caption->setColour (juce::Label::textColourId, tokens().textSecondary);
        caption->setJustificationType (juce::Justification::centredLeft);
        // Clicks pass through the caption to whatever lies beneath.
        caption->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*caption);
        addAndMakeVisible (*rowControls.back());
        captions.push_back (std::move (caption));
    }

    // For example, with three knobs and two row controls, the knob row is 3*60+2*4 = 188 px. The
    // width is 24 + max(188, 248) = 272, and the height is 24+20, plus 104+6 for the knobs, plus
    // 2*30 = 214.
    const int knobRow = (int) knobs.size() * knobWidth + std::max (0, (int) knobs.size() - 1) * knobGap;
    const int width = 2 * padding + std::max (knobRow, captionWidth + controlWidth);
    int height = 2 * padding + headingHeight;
    if (! knobs.empty())
        height += knobHeight + rowGap;
    height += (int) rowControls.size() * (rowHeight + rowGap);
    setSize (width, height);
}

CardSettingsPanel::~CardSettingsPanel() = default;

void CardSettingsPanel::paint (juce::Graphics& g)
{
    typography::drawText (g, typography::TextRole::eyebrow, heading,
                          juce::Rectangle<int> (padding, padding, getWidth() - 2 * padding, headingHeight).toFloat(),
                          tokens().textSecondary, juce::Justification::centredLeft);
}

void CardSettingsPanel::resized()
{
    // Lays out in the constructor's order: heading, the knob row with its gap, then one row per
    // caption and control.
    auto area = getLocalBounds().reduced (padding);
    area.removeFromTop (headingHeight);
    if (! knobs.empty())
    {
        auto row = area.removeFromTop (knobHeight);
        for (auto& knob : knobs)
        {
            knob->setBounds (row.removeFromLeft (knobWidth));
            row.removeFromLeft (knobGap);
        }
        area.removeFromTop (rowGap);
    }
    for (size_t i = 0; i < rowControls.size(); ++i)
    {
        auto row = area.removeFromTop (rowHeight);
        area.removeFromTop (rowGap);
        captions[i]->setBounds (row.removeFromLeft (captionWidth));
        rowControls[i]->setBounds (row.removeFromLeft (controlWidth));
    }
}

CardSettingsLauncher::CardSettingsLauncher (const juce::String& cardName, PanelFactory makePanel, juce::Component* overlay)
    : factory (std::move (makePanel)), overlayParent (overlay),
      button (std::make_unique<corvel::widgets::IconButton> (cardName + " settings", makeIconPainter (IconId::settings, 14)))
{
    button->setTooltip ("More " + cardName + " settings");
    // The lambda captures this; the button is owned by the launcher, so it does not outlive it.
    button->onClick = [this] { open(); };
}

CardSettingsLauncher::~CardSettingsLauncher() { close(); }

juce::Button& CardSettingsLauncher::getButton() noexcept { return *button; }

void CardSettingsLauncher::open()
{
    // Closes first so at most one call-out is open; a factory that returns null leaves none open.
    close();
    auto panel = factory();
    if (panel == nullptr)
        return;
    auto* parent = overlayParentFor (*button, overlayParent);
    if (parent == button.get())
        parent = nullptr; // a button on no window: the box goes on the desktop
    // Button bounds in the parent's coordinates, or screen coordinates when the call-out goes on
    // the desktop.
    const auto area = parent != nullptr ? parent->getLocalArea (button.get(), button->getLocalBounds())
                                        : button->getScreenBounds();
    callOut.show (std::move (panel), area, parent);
}

void CardSettingsLauncher::close() { callOut.close(); }

CardSettingsPanel* CardSettingsLauncher::getOpenPanel() const
{
    // Null when nothing is shown or when the shown content is not a CardSettingsPanel.
    return dynamic_cast<CardSettingsPanel*> (callOut.getShownContent());
}
} // namespace vantrel::ui::widgets
