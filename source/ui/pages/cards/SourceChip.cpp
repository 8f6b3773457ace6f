/*
 * Adapts the library source chip to this processor's modulation sources. The chip's colour comes
 * from the source's row in the source table, and its drag payload is the source's index. During a
 * drag, drop targets light up through the KnobRegistry of whichever processor the chip serves.
 * Choosing the chip runs its own handler if one is set, or otherwise the assignment menu when a
 * tree is set.
 */
#include "ui/pages/cards/SourceChip.h"

#include "processor/ModulationTables.h"
#include "ui/TokenPalette.h"
#include "ui/pages/cards/KnobRegistry.h"
#include "ui/pages/cards/ModulationWiring.h"
#include "ui/pages/cards/SourceAssignment.h"

namespace vantrel::ui::widgets
{
namespace
{
juce::Colour colourOfSource (const juce::String& sourceId)
{
    const auto* row = findModSource (sourceId.toRawUTF8());
    // An id missing from the table falls back to the palette's primary accent.
    return row != nullptr ? matrix::modSourceColour (row->index) : tokens().accentPrimary;
}
} // namespace

SourceChip::SourceChip (const juce::String& sourceId, const juce::String& label) : corvel::widgets::SourceChip (sourceId, label)
{
    setSource (sourceId, label, {}, colourOfSource (sourceId), false);
    setOnChoose ([this] { choose(); });
    setDragDescriptionProvider ([] (const juce::String& id)
    {
        const auto* row = findModSource (id.toRawUTF8());
        // Unknown ids drag as index 0.
        return juce::var (row != nullptr ? (int) row->index : 0);
    });
    setDragCallbacks (
        [this] (const juce::String&, juce::Colour colour)
        {
            // With neither a tree nor an enclosing editor there is no registry, so a drag
            // highlights nothing.
            if (auto* processor = servedProcessor())
                KnobRegistry::forProcessor (*processor).showDropHighlights (colour);
        },
        [this]
        {
            if (auto* processor = servedProcessor())
                KnobRegistry::forProcessor (*processor).clearDropHighlights();
        });
}

SourceChip::~SourceChip() = default;

void SourceChip::setSourceById (const juce::String& sourceId, const juce::String& label, const juce::String& detail, bool muted)
{
    setSource (sourceId, label, detail, colourOfSource (sourceId), muted);
}

juce::AudioProcessor* SourceChip::servedProcessor() const
{
    // The tree takes priority over the enclosing editor.
    if (valueTreeState != nullptr)
        return &valueTreeState->processor;
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
        return editor->getAudioProcessor();
    return nullptr;
}

void SourceChip::choose()
{
    // With neither a handler nor a tree, choosing does nothing.
    if (chooseHandler)
        chooseHandler();
    else if (valueTreeState != nullptr)
        matrix::showSourceAssignmentMenu (*this, *valueTreeState, getSourceId(), getLabel());
}
} // namespace vantrel::ui::widgets
