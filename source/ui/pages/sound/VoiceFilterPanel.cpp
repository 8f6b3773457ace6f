/*
 * Builds the voice filter card and lays it out: a header with the title, a settings button and the
 * filter model box, then a body with the response strip over the envelope field on the left and a
 * 112-unit column with the cutoff knob over the resonance field on the right. Cutoff, resonance
 * and envelope depth are wired to their modulation destination indices. The settings button opens
 * a call-out of three all-pass knobs. The envelope field shows and parses its value through
 * formatEnvelopeDepth and parseEnvelopeDepth, which are inverse scalings.
 */
#include "ui/pages/sound/VoiceFilterPanel.h"

#include "corvel/widgets/BypassToggleChip.h"
#include "corvel/widgets/ChoiceDropdown.h"
#include "corvel/widgets/IconButton.h"
#include "corvel/widgets/Knob.h"
#include "corvel/widgets/ScrubField.h"
#include "corvel/widgets/SectionTitle.h"
#include "corvel/widgets/ValueParsing.h"
#include "processor/ModulationTables.h"
#include "processor/PluginProcessor.h"
#include "ui/pages/PageServices.h"
#include "ui/pages/cards/CardKnobs.h"
#include "ui/pages/cards/CardLayout.h"
#include "ui/pages/cards/ModulationWiring.h"
#include "ui/pages/sound/FilterResponseStrip.h"
#include "ui/theme/HierarchyTier.h"
#include "ui/theme/IconSet.h"

namespace vantrel::ui::widgets
{
namespace
{
constexpr int headerInset = 16;
constexpr int settingsButtonSize = 24;

/** The all-pass model's mix, notch and stereo knobs, shown in the filter card's call-out. */
class PhaseSettings : public juce::Component
{
public:
    // Each knob is attached to its parameter, given its default snap points and wired through the
    // modulation matrix by parameter; the knobs are owned by this component.
    PhaseSettings (VantrelAudioProcessor& processor)
    {
        setTitle ("All-pass settings");
        const std::pair<const char*, const char*> knobs[] = { { "MIX", "phaseMix" },
                                                              { "NOTCH", "phaseNotch" },
                                                              { "STEREO", "phaseStereo" } };
        const char* tooltips[] = { "All-pass blend with the dry signal", "All-pass notch depth",
                                   "All-pass stereo offset between the channels" };
        for (size_t i = 0; i < 3; ++i)
        {
            auto knob = makeKnob (knobs[i].first, formatPercent);
            knob->setTooltip (tooltips[i]);
            knob->attachToParameter (processor.apvts, knobs[i].second);
            knob->setSnapPoints (defaultSnapPointsFor (knobs[i].second));
            matrix::wireKnobByParameter (*knob, processor, knobs[i].second);
            addAndMakeVisible (*knob);
            controls.push_back (std::move (knob));
        }
        const auto k = corvel::widgets::Knob::defaultSizeForKind (corvel::widgets::Knob::small);
        // Width fits three small knobs with four 8-unit gaps, at both edges and between; height
        // adds 8 above and below.
        setSize (3 * k.getWidth() + 4 * 8, k.getHeight() + 16);
    }

    void resized() override
    {
        std::vector<juce::Component*> row;
        for (auto& c : controls)
            row.push_back (c.get());
        const auto k = corvel::widgets::Knob::defaultSizeForKind (corvel::widgets::Knob::small);
        // The knobs are centred in the 8-unit inset at the small knob size.
        views::layoutRowCentred (getLocalBounds().reduced (8), 3, 8, row, k.getWidth(), k.getHeight());
    }

private:
    std::vector<std::unique_ptr<corvel::widgets::Knob>> controls;
};
} // namespace

juce::String formatEnvelopeDepth (double value)
{
    // Scales by 1/0.48, the inverse of parseEnvelopeDepth, so a stored 24 shows +50% and 48 shows
    // +100%; a plus sign is added only above zero.
    const int n = juce::roundToInt (value * 2.0833333333333335);
    return (n > 0 ? "+" : "") + juce::String (n) + "%";
}

std::optional<double> parseEnvelopeDepth (const juce::String& text)
{
    // Text is read against a -100 to 100 range, then scaled by 0.48, so typing 50 stores 24.
    const auto parsed = corvel::widgets::parseValueText (text, -100.0, 100.0);
    if (! parsed.ok)
        return std::nullopt;
    return parsed.value * 0.48;
}

std::unique_ptr<corvel::widgets::ScrubField> VoiceFilterPanel::makeScrubField (
    const juce::String& label, std::function<juce::String (double)> formatter, bool bipolar)
{
    auto field = std::make_unique<corvel::widgets::ScrubField> (corvel::widgets::ScrubField::labelled, bipolar);
    field->setLabel (label);
    field->setValueFormatter (std::move (formatter));
    return field;
}

VoiceFilterPanel::VoiceFilterPanel (juce::AudioProcessorValueTreeState& state, VantrelAudioProcessor& p,
                                    juce::Component* overlay)
    : SectionPanel ("FILTER"), processor (p), overlayParent (overlay)
{
    setBypassText ("OFF");
    applyHierarchyTier (*this, HierarchyTier::primary);
    setTitle ("Voice filter panel");

    responseStrip = std::make_unique<FilterResponseStrip> (state);
    responseStrip->setShowEnvelopeCurve (true);
    addAndMakeVisible (*responseStrip);

    installEnableControl (enableChip, state, "filterEnabled", "Filter enable", "Enable the voice filter.", 24);

    modelBox = std::make_unique<corvel::widgets::ChoiceDropdown> (state, "filterModel", "Filter model");
    modelBox->setStyle (1);
    // The box shows its choices in capitals: the all-pass model's choice is renamed whatever its case.
    auto& box = modelBox->getComboBox();
    // changeItemText keeps the item's id, so only the shown text changes.
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i).equalsIgnoreCase ("phase"))
            box.changeItemText (box.getItemId (i), "ALL-PASS");
    box.setTooltip ("Filter model: ladder, diode, state variable, or all-pass");
    addAndMakeVisible (*modelBox);

    cutoffKnob = makeKnob ("CUTOFF", formatFrequency, corvel::widgets::Knob::large);
    cutoffKnob->setTooltip ("Filter cutoff");
    cutoffKnob->attachToParameter (state, "filterCutoff");
    // This is the knob whose bounds cutoffKnobBounds reports for the guided tutorial.
    matrix::wireKnob (*cutoffKnob, processor, "filterCutoff", modDestinationIndexForParameter ("filterCutoff"));
    addAndMakeVisible (*cutoffKnob);

    resonanceField = makeScrubField ("RESO", formatPercent, false);
    resonanceField->setTooltipText ("Filter resonance");
    resonanceField->attachToParameter (state, "filterReso");
    matrix::wireScrubField (*resonanceField, processor, "filterReso", modDestinationIndexForParameter ("filterReso"));
    addAndMakeVisible (*resonanceField);

    envelopeField = makeScrubField ("ENV", formatEnvelopeDepth, true);
    // The parser maps typed percent back to the stored depth, matching the formatter.
    envelopeField->setValueParser (parseEnvelopeDepth);
    envelopeField->setTooltipText ("Filter envelope depth. +100% opens to the top of the cutoff range; -100% closes "
                                   "to the bottom.");
    envelopeField->attachToParameter (state, "filterEnvAmount");
    matrix::wireScrubField (*envelopeField, processor, "filterEnvAmount",
                            modDestinationIndexForParameter ("filterEnvAmount"));
    addAndMakeVisible (*envelopeField);

    settingsButton = std::make_unique<corvel::widgets::IconButton> ("Filter settings",
                                                                    makeIconPainter (IconId::settings, 14));
    settingsButton->setTooltip ("All-pass settings: mix, notch and stereo");
    settingsButton->onClick = [this] { openSettingsCallOut(); };
    addAndMakeVisible (*settingsButton);
}

VoiceFilterPanel::~VoiceFilterPanel()
{
    // The call-out is closed before any child goes; the children are then reset in reverse of
    // their creation order.
    settingsCallOut.close();
    settingsButton.reset();
    envelopeField.reset();
    resonanceField.reset();
    cutoffKnob.reset();
    modelBox.reset();
    enableChip.reset();
    responseStrip.reset();
}

void VoiceFilterPanel::openSettingsCallOut()
{
    // Inside the editor the call-out is a child of the scaled content, so it scales with it.
    auto* parent = overlayParentFor (*this, overlayParent);
    // The button's bounds are in this panel's coordinates and are converted to the parent's, so
    // the call-out points at the button.
    const auto area = parent->getLocalArea (this, settingsButton->getBounds());
    // Each opening builds a fresh PhaseSettings.
    settingsCallOut.show (std::make_unique<PhaseSettings> (processor), area, parent);
}

juce::Rectangle<int> VoiceFilterPanel::cutoffKnobBounds() const
{
    // In this panel's coordinates; empty once the knob is gone.
    return cutoffKnob != nullptr ? cutoffKnob->getBounds() : juce::Rectangle<int>();
}

void VoiceFilterPanel::resized()
{
    SectionPanel::resized();
    if (settingsButton == nullptr) // installing the enable chip lays out before the controls exist
        return;
    const auto b = getLocalBounds();
    // With empty bounds only the title and model box are collapsed; the other controls keep their
    // last bounds.
    if (b.isEmpty())
    {
        getTitle().setBounds ({});
        modelBox->setBounds ({});
        return;
    }

    const auto header = views::layoutCardHeader (b, modelBox->getIdealWidth(), getHeaderReservedWidth(), 64, 104,
                                                 headerInset);
    // The settings button takes its room from the title's end.
    auto titleRow = header.title;
    // The button shrinks to the title row's width if that is under 24.
    const int buttonWidth = juce::jmin (settingsButtonSize, titleRow.getWidth());
    settingsButton->setBounds (titleRow.removeFromRight (buttonWidth).withSizeKeepingCentre (buttonWidth, settingsButtonSize));
    getTitle().setBounds (titleRow);
    modelBox->setBounds (header.control);

    // The body starts 48 units down, or at the bottom on a shorter panel, and loses a 16-unit
    // bottom margin only when more than 16 remain; for the 328 by 216 grid cell the body is 296 by
    // 152 at 16, 48.
    const int top = juce::jmin (b.getHeight(), 48);
    int bodyHeight = juce::jmax (0, b.getHeight() - top);
    if (bodyHeight > 16)
        bodyHeight -= 16;
    const juce::Rectangle<float> body ((float) b.getX() + 16.0f, (float) (b.getY() + top),
                                       (float) juce::jmax (0, b.getWidth() - 32), (float) bodyHeight);
    if (body.getWidth() <= 0.0f || body.getHeight() <= 0.0f)
        return;

    // Stretch makes both columns take the body's full height; the middle item is a 16-unit gap,
    // and the flexible left column takes the rest, 296 - 16 - 112 = 168 in the grid cell.
    juce::FlexBox row;
    row.alignItems = juce::FlexBox::AlignItems::stretch;
    row.items.add (juce::FlexItem().withFlex (1.0f));
    row.items.add (juce::FlexItem().withWidth (16.0f).withHeight (16.0f));
    row.items.add (juce::FlexItem().withWidth (112.0f));
    row.performLayout (body);

    // Strip above, an 8-unit gap, then the 24-unit envelope field at the bottom; in the grid cell
    // the strip gets 152 - 32 = 120.
    juce::FlexBox left;
    left.flexDirection = juce::FlexBox::Direction::column;
    left.items.add (juce::FlexItem().withFlex (1.0f));
    left.items.add (juce::FlexItem().withWidth (8.0f).withHeight (8.0f));
    left.items.add (juce::FlexItem().withHeight (24.0f));
    left.performLayout (row.items[0].currentBounds);
    responseStrip->setBounds (left.items[0].currentBounds.toNearestInt());
    envelopeField->setBounds (left.items[2].currentBounds.toNearestInt());

    // The right column mirrors the left, with the resonance field in the bottom 24 units.
    juce::FlexBox right;
    right.flexDirection = juce::FlexBox::Direction::column;
    right.items.add (juce::FlexItem().withFlex (1.0f));
    right.items.add (juce::FlexItem().withWidth (8.0f).withHeight (8.0f));
    right.items.add (juce::FlexItem().withHeight (24.0f));
    right.performLayout (row.items[2].currentBounds);
    resonanceField->setBounds (right.items[2].currentBounds.toNearestInt());

    const auto area = right.items[0].currentBounds.toNearestInt();
    // An empty area gives the knob empty bounds.
    if (area.isEmpty())
        cutoffKnob->setBounds (area);
    else
    {
        // The knob is capped at 104 by 108 and centred; in the 112 by 120 area it sits 4 in and 6
        // down.
        const int w = juce::jmin (area.getWidth(), 104), h = juce::jmin (area.getHeight(), 108);
        cutoffKnob->setBounds (area.getX() + (area.getWidth() - w) / 2, area.getY() + (area.getHeight() - h) / 2, w, h);
    }
}
} // namespace vantrel::ui::widgets
