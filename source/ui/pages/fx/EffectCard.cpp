/*
 * Builds one effect card from an EffectCardSpec and lays it out. The constructor creates the
 * enable chip, a compact dropdown inside a field box for each field, an optional sync switch, and
 * one small knob for each knob spec. It binds all of them to the tree and wires the modulated
 * knobs when a processor is given. With a sync switch and a valid knob index, a division knob
 * shares that knob's place, and an async listener swaps which of the two is visible. resized()
 * places the knob row through the shared card layout, then fits the switch and the field boxes
 * into the zone it returns.
 */
#include "ui/pages/fx/EffectCard.h"

#include "processor/PluginProcessor.h"
#include "ui/pages/cards/CardKnobs.h"
#include "ui/pages/cards/CardLayout.h"
#include "ui/pages/cards/ModulationWiring.h"

namespace vantrel::ui::widgets
{
namespace
{
constexpr int fieldGap = 8;
constexpr int syncSwitchWidth = 72;

/** The division's own choice text for a knob bound to a choice parameter. */
std::function<juce::String (double)> choiceFormatter (juce::AudioProcessorValueTreeState& state, const char* parameterId)
{
    // The choices are copied once, when the formatter is made; a parameter that is not a choice
    // leaves the list empty, so every value formats as empty text.
    juce::StringArray choices;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (parameterId)))
        choices = choice->choices;
    return [choices] (double value)
    {
        // Rounds the knob value to a choice index: 2.4 shows choices[2], and an out-of-range index
        // gives empty text.
        const auto index = juce::roundToInt (value);
        return juce::isPositiveAndBelow (index, choices.size()) ? choices[index] : juce::String();
    };
}
} // namespace

EffectCard::EffectCard (const EffectCardSpec& spec, juce::AudioProcessorValueTreeState& treeState,
                        VantrelAudioProcessor* processor)
    : SectionPanel (spec.title), state (treeState), fieldZone (spec.fieldZone), fieldRowWidth (spec.fieldRowWidth)
{
    setTitle (spec.title);
    installEnableControl (enableChip, state, spec.enable.parameterId, spec.enable.title, spec.enable.description, 24);

    for (const auto& field : spec.fields)
    {
        auto dropdown = std::make_unique<corvel::widgets::ChoiceDropdown> (state, field.parameterId, field.label);
        dropdown->setJustification (juce::Justification::centredLeft);
        dropdown->setCompact (true);
        dropdown->getComboBox().setTooltip (field.tooltip);
        auto box = std::make_unique<corvel::widgets::FieldBox> (field.caption);
        box->setCompact (true);
        box->setField (dropdown.get());
        // Only the box becomes a direct child; the card owns the dropdown, and the box displays
        // it.
        addAndMakeVisible (*box);
        dropdowns.push_back (std::move (dropdown));
        fieldBoxes.push_back (std::move (box));
    }

    if (spec.sync.switchParameterId != nullptr)
    {
        syncSwitch = std::make_unique<corvel::widgets::Toggle> ("SYNC");
        syncSwitch->setTooltip ("Sync to tempo");
        syncSwitch->attachToParameter (state, spec.sync.switchParameterId);
        addAndMakeVisible (*syncSwitch);
    }

    for (const auto& k : spec.knobs)
    {
        auto knob = makeKnob (k.caption, k.formatter, corvel::widgets::Knob::small, k.bipolar, false);
        if (k.detent)
            knob->setSnapPoints (defaultSnapPointsFor (k.parameterId));
        knob->setTooltip (k.tooltip);
        knobs.push_back (std::move (knob));
    }
    for (auto& knob : knobs)
        addAndMakeVisible (*knob);
    // Binding follows spec order, so knobs[i] always pairs with spec.knobs[i]; the same index
    // links each knob to its modulation flag below.
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i]->attachToParameter (state, spec.knobs[i].parameterId);
    // Wiring needs the processor; without one, modulated knobs are bound but not wired.
    if (processor != nullptr)
        for (size_t i = 0; i < knobs.size(); ++i)
            if (spec.knobs[i].modulated)
                matrix::wireKnobByParameter (*knobs[i], *processor, spec.knobs[i].parameterId);

    // An out-of-range knob index leaves the switch without a division knob, and syncedKnobIndex
    // stays -1.
    if (syncSwitch != nullptr && juce::isPositiveAndBelow (spec.sync.knobIndex, (int) knobs.size()))
    {
        // While synced the knob's place shows the division that really plays, under the same
        // caption; the free-running knob keeps its binding (and its modulation wiring) meanwhile.
        syncedKnobIndex = spec.sync.knobIndex;
        syncParameter = state.getRawParameterValue (spec.sync.switchParameterId);
        const auto& k = spec.knobs[(size_t) syncedKnobIndex];
        divisionKnob = makeKnob (k.caption, choiceFormatter (state, spec.sync.divisionParameterId));
        divisionKnob->setTooltip (juce::String (k.tooltip) + " (tempo division)");
        // Added hidden; updateSyncedKnob decides which knob shows.
        addChildComponent (*divisionKnob);
        divisionKnob->attachToParameter (state, spec.sync.divisionParameterId);
        syncListener = corvel::widgets::AsyncParamListener::forComponent (
            state, { spec.sync.switchParameterId }, *this, [] (EffectCard& card) { card.updateSyncedKnob(); });
        // Called once now so that the initial visibility matches the stored switch value before
        // any change is posted.
        updateSyncedKnob();
    }
    resized();
}

EffectCard::~EffectCard() = default;

corvel::widgets::Knob* EffectCard::findKnob (const juce::String& caption) const
{
    // A linear search by label; the first match wins if captions repeat.
    for (const auto& knob : knobs)
        if (knob->getLabel() == caption)
            return knob.get();
    return nullptr;
}

void EffectCard::updateSyncedKnob()
{
    if (divisionKnob == nullptr || syncParameter == nullptr)
        return;
    // The parameter itself, not the switch: the switch follows it through a posted update of its own.
    const bool synced = syncParameter->load() > 0.5f;
    // Exactly one of the free knob and the division knob is visible at a time; a value above 0.5
    // counts as synced.
    knobs[(size_t) syncedKnobIndex]->setVisible (! synced);
    divisionKnob->setVisible (synced);
}

void EffectCard::resized()
{
    // The base panel lays out its own frame first.
    corvel::widgets::BypassablePanel::resized();
    if (knobs.empty())
        return;

    std::vector<juce::Component*> row;
    for (auto& knob : knobs)
        row.push_back (knob.get());
    // The knob row is placed first; the returned rectangle is the field zone that the remaining
    // controls share.
    auto zone = views::layoutEffectCardBody (getLocalBounds(), fieldZone, row);
    if (divisionKnob != nullptr)
        divisionKnob->setBounds (knobs[(size_t) syncedKnobIndex]->getBounds());

    if (fieldBoxes.empty())
        return;
    if (syncSwitch != nullptr)
    {
        // The switch takes up to 72 from the zone's right, followed by an 8 gap, before the field
        // boxes are sized.
        auto switchArea = zone.removeFromRight (juce::jmin (syncSwitchWidth, zone.getWidth()));
        zone.removeFromRight (juce::jmin (fieldGap, zone.getWidth()));
        // Level with the dropdown beside it, below the field captions.
        switchArea.removeFromTop (juce::jmin (24, switchArea.getHeight()));
        syncSwitch->setBounds (switchArea.withHeight (juce::jmin (48, switchArea.getHeight())));
    }
    if (fieldRowWidth > 0)
        zone = zone.withSizeKeepingCentre (juce::jmin (fieldRowWidth, zone.getWidth()), zone.getHeight());
    if (fieldBoxes.size() == 1)
    {
        fieldBoxes.front()->setBounds (zone);
        return;
    }
    // The boxes share the row equally (104 at most each): a narrower last box cut its text.
    const auto count = (int) fieldBoxes.size();
    // A 300-wide zone with 3 boxes gives (300 - 16) / 3 = 94 each; a 400-wide zone would give 128,
    // capped at 104.
    const auto boxWidth = juce::jlimit (0, 104, (zone.getWidth() - fieldGap * (count - 1)) / count);
    auto x = zone.getX();
    auto left = zone.getWidth();
    for (auto& box : fieldBoxes)
    {
        // Width and gap are clamped to what remains, so boxes never extend past the zone.
        const auto width = juce::jmin (boxWidth, left);
        box->setBounds (x, zone.getY(), width, zone.getHeight());
        x += width;
        left -= width;
        const auto step = juce::jmin (fieldGap, left);
        x += step;
        left -= step;
    }
}
} // namespace vantrel::ui::widgets
