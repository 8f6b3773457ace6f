/*
 * Resolves every matrix and macro-target parameter once, in the constructor, into fixed arrays of
 * pointers, and then answers each query from those parameters' current values. The accessors take
 * numbers from 1 and subtract one to index. The find functions scan slots and targets in ascending
 * order and return the first match, with 0 meaning none.
 */
#include "ui/pages/cards/MatrixParameters.h"

#include "processor/ModulationRouting.h"
#include "processor/PluginProcessor.h"
#include "ui/pages/cards/DepthGesture.h"

namespace vantrel::ui::matrix
{
namespace
{
// A null choice reads as -1, which no real choice index can equal.
int indexOf (const juce::AudioParameterChoice* choice) { return choice != nullptr ? choice->getIndex() : -1; }

// The cast also turns a parameter that exists but is no choice into null.
juce::AudioParameterChoice* choiceIn (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    return dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (id));
}
} // namespace

MatrixParameters::MatrixParameters (VantrelAudioProcessor& p) : processor (p)
{
    auto& tree = p.apvts;
    for (int n = 0; n < numSlots; ++n)
    {
        // Slot n+1's source id: n = 2 gives "mod3Source".
        sources[(size_t) n] = choiceIn (tree, "mod" + juce::String (n + 1) + "Source");
        for (int t = 0; t < numTargets; ++t)
        {
            destinations[(size_t) n][(size_t) t] = choiceIn (tree, modTargetDestParameterId (n + 1, t + 1));
            depths[(size_t) n][(size_t) t] = tree.getParameter (modTargetDepthParameterId (n + 1, t + 1));
        }
    }
    for (int m = 0; m < numMacros; ++m)
        for (int t = 0; t < numTargets; ++t)
        {
            // Macro m+1 and target t+1 give, for m = 1 and t = 4, "macro2Target5", to which "Dest"
            // or "Depth" is appended.
            const auto prefix = "macro" + juce::String (m + 1) + "Target" + juce::String (t + 1);
            macroDestinations[(size_t) m][(size_t) t] = choiceIn (tree, prefix + "Dest");
            macroDepths[(size_t) m][(size_t) t] = tree.getParameter (prefix + "Depth");
        }
}

// The slot must be 1..numSlots and the target 1..numTargets; after subtracting one the value is
// used directly as an array index.
int MatrixParameters::slotSource (int slot) const { return indexOf (sources[(size_t) (slot - 1)]); }

int MatrixParameters::targetDestination (int slot, int target) const
{
    return indexOf (destinations[(size_t) (slot - 1)][(size_t) (target - 1)]);
}

juce::RangedAudioParameter* MatrixParameters::targetDepth (int slot, int target) const
{
    return depths[(size_t) (slot - 1)][(size_t) (target - 1)];
}

int MatrixParameters::macroTargetDestination (int macro, int target) const
{
    return indexOf (macroDestinations[(size_t) (macro - 1)][(size_t) (target - 1)]);
}

float MatrixParameters::macroTargetDepth (int macro, int target) const
{
    const auto* depth = macroDepths[(size_t) (macro - 1)][(size_t) (target - 1)];
    return depth != nullptr ? plainValueOf (*depth) : 0.0f;
}

int MatrixParameters::findTarget (int slot, int destination) const
{
    for (int t = 1; t <= numTargets; ++t)
        if (targetDestination (slot, t) == destination)
            return t;
    return 0;
}

int MatrixParameters::findSlotForDestination (int destination) const
{
    // A slot whose source reads 0 or -1 is skipped even when one of its targets names the
    // destination.
    for (int n = 1; n <= numSlots; ++n)
        if (slotSource (n) > 0 && findTarget (n, destination) > 0)
            return n;
    return 0;
}

int MatrixParameters::findRouteSlot (int source, int destination) const
{
    // Unlike the scan above, this needs the exact source rather than any positive one.
    for (int n = 1; n <= numSlots; ++n)
        if (slotSource (n) == source && findTarget (n, destination) > 0)
            return n;
    return 0;
}
} // namespace vantrel::ui::matrix
