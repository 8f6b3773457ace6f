#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

class VantrelAudioProcessor;

namespace vantrel::ui
{
class KnobRegistry;
}

// Putting a modulation source to work from its chip: the menu of every wired destination, and
// routing mode, in which every press on a wired knob drags that source's depth.
namespace vantrel::ui::matrix
{
struct DestinationMenuItem
{
    int destination = 0;
    juce::String label;
};

/** Item ids of the assignment menu. */
constexpr int routingModeItemId = 199;
constexpr int firstDestinationItemId = 200;

/** Every live wired knob, then every live wired scrub field, in wiring order: the control's title,
    or "Destination n" (its position in this list) when it has none. Duplicates are kept. */
std::vector<DestinationMenuItem> buildDestinationMenuItems (KnobRegistry& registry);

/** The menu for a source (index 0 when the id names none: no routing-mode item). */
juce::PopupMenu createSourceAssignmentMenu (const std::vector<DestinationMenuItem>& items, const juce::String& label,
                                            int source);

/** What choosing an item of that menu does: routing mode, one route, or nothing. */
void handleSourceAssignmentResult (VantrelAudioProcessor& processor, int source,
                                   const std::vector<DestinationMenuItem>& items, int result);

/** Shows the menu of the tree's processor's editor asynchronously at the target; nothing without a
    wired destination. */
void showSourceAssignmentMenu (juce::Component& target, juce::AudioProcessorValueTreeState& state,
                               const juce::String& sourceId, const juce::String& label);

/** Source above 0: every wired knob of this processor's editor drags that source's depth on every
    press; 0 or less ends routing mode. */
void enterRoutingMode (VantrelAudioProcessor& processor, int source);
} // namespace vantrel::ui::matrix
