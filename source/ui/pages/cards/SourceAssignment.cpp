/*
 * Builds, shows and acts on a modulation source's assignment menu. showSourceAssignmentMenu
 * collects destinations from the processor's KnobRegistry, resolves the source id to its index and
 * shows the menu asynchronously. The chosen id goes to handleSourceAssignmentResult, which either
 * enters routing mode or adds one route. enterRoutingMode arms each live wired knob so that a
 * press on it drags the source's depth.
 */
#include "ui/pages/cards/SourceAssignment.h"

#include "processor/ModulationTables.h"
#include "processor/PluginProcessor.h"
#include "ui/pages/cards/KnobRegistry.h"
#include "ui/pages/cards/ModulationWiring.h"

#include "corvel/widgets/Knob.h"
#include "corvel/widgets/MenuFrom.h"

namespace vantrel::ui::matrix
{
std::vector<DestinationMenuItem> buildDestinationMenuItems (KnobRegistry& registry)
{
    registry.prune();
    registry.pruneScrubFields();

    std::vector<DestinationMenuItem> items;
    // Knobs are listed before scrub fields; entries with no live widget or a destination of 0 or
    // below are skipped. An untitled control is numbered by its position among the items kept so
    // far, so the third item listed becomes "Destination 3".
    for (const auto* list : { &registry.knobs, &registry.scrubFields })
        for (const auto& entry : *list)
            if (auto* widget = entry.widget.get(); widget != nullptr && entry.destination > 0)
            {
                const auto title = widget->getTitle();
                items.push_back ({ entry.destination,
                                   title.isNotEmpty() ? title : "Destination " + juce::String ((int) items.size() + 1) });
            }
    return items;
}

juce::PopupMenu createSourceAssignmentMenu (const std::vector<DestinationMenuItem>& items, const juce::String& label, int source)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Assign " + label);
    // Routing mode needs a real source, so index 0 (an unknown id) gets only the destination
    // items.
    if (source > 0)
    {
        menu.addItem (routingModeItemId, "Routing mode - click destinations to set depth");
        menu.addSeparator();
    }
    for (size_t k = 0; k < items.size(); ++k)
        menu.addItem (firstDestinationItemId + (int) k, items[k].label);
    return menu;
}

void handleSourceAssignmentResult (VantrelAudioProcessor& processor, int source, const std::vector<DestinationMenuItem>& items,
                                   int result)
{
    // Any other id does nothing, including the routing-mode id when the source is 0 or an id past
    // the last item.
    if (result == routingModeItemId && source > 0)
        enterRoutingMode (processor, source);
    else if (const auto k = result - firstDestinationItemId; k >= 0 && k < (int) items.size())
        processor.addModulationRoute (source, items[(size_t) k].destination);
}

void showSourceAssignmentMenu (juce::Component& target, juce::AudioProcessorValueTreeState& state, const juce::String& sourceId,
                               const juce::String& label)
{
    auto* processor = dynamic_cast<VantrelAudioProcessor*> (&state.processor);
    if (processor == nullptr)
        return;
    auto items = buildDestinationMenuItems (KnobRegistry::forProcessor (*processor));
    if (items.empty())
        return;

    const auto* row = findModSource (sourceId.toRawUTF8());
    const int source = row != nullptr ? row->index : 0;
    // The menu answers later, so the target is watched through a SafePointer and the items are
    // copied into the callback; a result of 0 (dismissed) or a deleted target does nothing.
    juce::Component::SafePointer<juce::Component> safe (&target);
    corvel::widgets::showMenuFrom (target, createSourceAssignmentMenu (items, label, source),
                                   juce::PopupMenu::Options().withTargetComponent (&target),
                                   [safe, processor, source, items] (int result)
                                   {
                                       if (safe != nullptr && result != 0)
                                           handleSourceAssignmentResult (*processor, source, items, result);
                                   });
}

void enterRoutingMode (VantrelAudioProcessor& processor, int source)
{
    auto& registry = KnobRegistry::forProcessor (processor);
    // A source of 0 or below leaves routing mode instead of entering it.
    if (source <= 0)
    {
        registry.exitRoutingMode();
        return;
    }

    registry.setRoutingSource (source);
    registry.prune();
    // A copy of the knob list is iterated, so changes the registry makes while knobs are armed do
    // not affect the loop.
    const auto live = registry.knobs;
    for (const auto& entry : live)
        if (auto* knob = dynamic_cast<corvel::widgets::Knob*> (entry.widget.get()); knob != nullptr && entry.destination > 0)
            armKnobForRouting (*knob, processor, source, entry.destination);
}
} // namespace vantrel::ui::matrix
