/*
 * Builds one envelope card: an AdsrRow graph above four vertical-fader ScrubFields for the given
 * attack, decay, sustain and release parameter ids. Each field is attached to its parameter and
 * registered as a modulation destination looked up from the id. resized stacks the graph, a gap
 * and the field row using FlexBox.
 */
#include "ui/pages/sound/EnvelopeCard.h"

#include "corvel/widgets/ScrubField.h"
#include "processor/ModulationTables.h"
#include "processor/PluginProcessor.h"
#include "ui/pages/cards/CardKnobs.h"
#include "ui/pages/cards/ModulationWiring.h"

namespace vantrel::ui::widgets
{
// Below one second, rounds to whole milliseconds: 0.25 gives "250ms". Otherwise it uses one
// decimal of seconds: 2.46 gives "2.5s".
juce::String formatEnvelopeTime (double seconds)
{
    if (seconds < 1.0)
        return juce::String (juce::roundToInt (seconds * 1000.0)) + "ms";
    return juce::String (seconds, 1) + "s";
}

EnvelopeCard::EnvelopeCard (VantrelAudioProcessor& processor, const juce::String& attackId,
                            const juce::String& decayId, const juce::String& sustainId,
                            const juce::String& releaseId, AdsrRow::PreviewRole role, const juce::String& name)
{
    auto& state = processor.apvts;
    row = std::make_unique<AdsrRow> (state, attackId, decayId, sustainId, releaseId);
    row->setPreviewRole (role);
    addAndMakeVisible (*row);

    // These arrays are indexed by stage in the same order getField uses.
    const juce::String ids[] = { attackId, decayId, sustainId, releaseId };
    static constexpr const char* labels[] = { "A", "D", "S", "R" };
    static constexpr const char* stages[] = { "attack", "decay", "sustain", "release" };
    for (int i = 0; i < 4; ++i)
    {
        // Only sustain, index 2, is a level; it is shown as a percent, while the other three are
        // times.
        const bool isSustain = i == 2;
        auto field = std::make_unique<corvel::widgets::ScrubField> (corvel::widgets::ScrubField::verticalFader, false);
        field->setLabel (labels[i]);
        field->setValueFormatter (isSustain ? formatPercent : formatEnvelopeTime);
        // For example, "Filter envelope decay time" or "Amplifier envelope sustain level".
        field->setTooltipText (name + " envelope " + stages[i] + (isSustain ? " level" : " time"));
        field->attachToParameter (state, ids[i]);
        // Wired with the destination index found for the parameter id.
        matrix::wireScrubField (*field, processor, ids[i], modDestinationIndexForParameter (ids[i].toRawUTF8()));
        addAndMakeVisible (*field);
        // The field is added as a child before its ownership moves into the array.
        fields[(size_t) i] = std::move (field);
    }
}

EnvelopeCard::~EnvelopeCard()
{
    // Fields are released before the graph.
    for (auto& field : fields)
        field.reset();
    row.reset();
}

void EnvelopeCard::resized()
{
    // Column: 52 px graph, 8 px gap, and the rest for the fields. A 200 px tall card leaves 140 px
    // for the fields.
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (juce::FlexItem().withHeight (52.0f));
    column.items.add (juce::FlexItem().withHeight (8.0f));
    column.items.add (juce::FlexItem().withFlex (1.0f));
    column.performLayout (getLocalBounds().toFloat());
    row->setBounds (column.items[0].currentBounds.toNearestInt());

    juce::FlexBox fieldRow;
    fieldRow.flexDirection = juce::FlexBox::Direction::row;
    for (int i = 0; i < 4; ++i)
    {
        // 4 px spacers go between fields, and each field flexes equally. Spacer items have no
        // component, so the loop below skips them.
        if (i > 0)
            fieldRow.items.add (juce::FlexItem().withWidth (4.0f));
        fieldRow.items.add (juce::FlexItem (*fields[(size_t) i]).withFlex (1.0f));
    }
    fieldRow.performLayout (column.items[2].currentBounds);
    // FlexBox places the items with float bounds; each field takes its nearest whole rectangle.
    for (auto& item : fieldRow.items)
        if (item.associatedComponent != nullptr)
            item.associatedComponent->setBounds (item.currentBounds.toNearestInt());
}
} // namespace vantrel::ui::widgets
