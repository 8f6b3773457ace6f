/*
 * Adds, finds and lists modulation-matrix routes only by reading and writing parameters in the
 * value tree: a slot's source choice, and for each target a destination choice and a depth. The
 * plain helpers convert between plain values, normalised values and choice indices, and every
 * write goes out as one begin/set/end gesture. addModulationRoute uses the routing search helpers
 * and reuses a slot that already carries the source before it claims an empty one.
 * collectActiveRoutes feeds buildModulationSummary. Parameter identifiers are rebuilt from slot
 * and target numbers on each call, so they must match the identifiers created in the parameter
 * layout.
 */
#include "processor/ModulationRouting.h"

#include "processor/ModulationTables.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace vantrel
{
namespace
{
constexpr int numSlots = 8;
constexpr int numTargets = 8;
// Depth given to a route that is created, or revived from a depth below 0.001. On the -1..1 depth
// range it is sent to the host as normalised 0.675.
constexpr float newRouteDepth = 0.35f;

juce::String slotSourceId (int slot) { return "mod" + juce::String (slot) + "Source"; }

// Wraps one host notification in begin and end gesture calls, so a host records it as a single
// discrete edit.
void setInsideGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}
} // namespace

juce::String modTargetDestParameterId (int slot, int target)
{
    return "mod" + juce::String (slot) + "Target" + juce::String (target) + "Dest";
}

juce::String modTargetDepthParameterId (int slot, int target)
{
    return "mod" + juce::String (slot) + "Target" + juce::String (target) + "Depth";
}

int choiceParameterIndex (const juce::AudioProcessorValueTreeState& parameters, const juce::String& identifier)
{
    // The -1 result means comparisons against source or destination 0 ("off") never match a
    // parameter that is absent.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (identifier)))
        return choice->getIndex();
    return -1;
}

void setChoiceParameterIndex (juce::AudioProcessorValueTreeState& parameters, const juce::String& identifier, int index)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (identifier));
    // With fewer than two choices there is nothing to pick, and `last` below would be zero as a
    // divisor.
    if (choice == nullptr || choice->choices.size() < 2)
        return;

    const auto last = choice->choices.size() - 1;
    // Out-of-range indices are clamped to the first or last choice. For example, 70 against 63
    // destinations becomes 62.
    index = juce::jlimit (0, last, index);
    if (choice->getIndex() == index)
        return;

    // The index maps linearly onto 0..1 across the choices. With 63 destinations, index 3 is sent
    // as 3/62, about 0.048.
    setInsideGesture (*choice, juce::jlimit (0.0f, 1.0f, static_cast<float> (index) / static_cast<float> (last)));
}

void setParameterPlainValue (juce::AudioProcessorValueTreeState& parameters, const juce::String& identifier, float value)
{
    auto* parameter = parameters.getParameter (identifier);
    if (parameter == nullptr || ! std::isfinite (value))
        return;

    const auto& range = parameter->getNormalisableRange();
    // Snaps to the range's legal values first, so stepped ranges receive whole steps, then clamps
    // the normalised result.
    const auto normalised = juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (range.snapToLegalValue (value)));
    setInsideGesture (*parameter, normalised);
}

float getParameterPlainValue (const juce::AudioProcessorValueTreeState& parameters, const juce::String& identifier)
{
    if (auto* parameter = parameters.getParameter (identifier))
        return parameter->getNormalisableRange().convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue()));
    return 0.0f;
}

//==============================================================================
namespace routing
{
void ensureLfoAudible (juce::AudioProcessorValueTreeState& parameters, int source)
{
    // The LFO source index is looked up by identifier in the source table, where "lfo1" has index
    // 5.
    const auto* lfo = findModSource ("lfo1");
    const int lfoIndex = lfo != nullptr ? lfo->index : 0;
    // lfo1Depth defaults to 0, so a route from the LFO would move nothing. An effectively zero
    // depth is raised to full before the route is written.
    if (source == lfoIndex && getParameterPlainValue (parameters, "lfo1Depth") <= 0.001f)
        setParameterPlainValue (parameters, "lfo1Depth", 1.0f);
}

bool addModulationRoute (juce::AudioProcessorValueTreeState& parameters, int source, int destination)
{
    // The first pass reuses slots already carrying this source. A slot with no free target falls
    // through to the next slot with the same source.
    for (int n = 1; n <= numSlots; ++n)
    {
        if (choiceParameterIndex (parameters, slotSourceId (n)) != source)
            continue;

        if (const int k = findTargetForDestination (parameters, n, destination); k > 0)
        {
            // The route exists; it keeps its depth unless that depth is practically off.
            ensureLfoAudible (parameters, source);
            const auto depthId = modTargetDepthParameterId (n, k);
            if (std::abs (getParameterPlainValue (parameters, depthId)) < 0.001f)
                setParameterPlainValue (parameters, depthId, newRouteDepth);
            return true;
        }

        // No target in this slot points at the destination yet, so the first target whose
        // destination is off (index 0) takes it.
        if (const int k = findFreeTargetSlot (parameters, n); k > 0)
        {
            ensureLfoAudible (parameters, source);
            setChoiceParameterIndex (parameters, modTargetDestParameterId (n, k), destination);
            setParameterPlainValue (parameters, modTargetDepthParameterId (n, k), newRouteDepth);
            return true;
        }
    }

    // The second pass gives the first slot whose source is off the source, and gives its target 1
    // the destination and the new depth.
    for (int n = 1; n <= numSlots; ++n)
    {
        if (choiceParameterIndex (parameters, slotSourceId (n)) != 0)
            continue;

        ensureLfoAudible (parameters, source);
        setChoiceParameterIndex (parameters, slotSourceId (n), source);
        setChoiceParameterIndex (parameters, modTargetDestParameterId (n, 1), destination);
        setParameterPlainValue (parameters, modTargetDepthParameterId (n, 1), newRouteDepth);
        return true;
    }

    return false; // every slot holds another source: the matrix is full
}

// Returns the first slot carrying this source with any target on the destination, or 0. The search
// order is the same one addModulationRoute uses for existing routes.
int findRouteSlot (const juce::AudioProcessorValueTreeState& parameters, int source, int destination)
{
    for (int n = 1; n <= numSlots; ++n)
        if (choiceParameterIndex (parameters, slotSourceId (n)) == source && findTargetForDestination (parameters, n, destination) > 0)
            return n;
    return 0;
}

int findModSlotForDestination (const juce::AudioProcessorValueTreeState& parameters, int destination)
{
    // Any slot whose source is neither off nor missing counts, whatever that source is.
    for (int n = 1; n <= numSlots; ++n)
        if (choiceParameterIndex (parameters, slotSourceId (n)) > 0 && findTargetForDestination (parameters, n, destination) > 0)
            return n;
    return 0;
}

int findTargetForDestination (const juce::AudioProcessorValueTreeState& parameters, int slot, int destination)
{
    // Returns the first matching target, so a repeat of the destination in a later target is never
    // seen. Passing destination 0 finds a free target.
    for (int k = 1; k <= numTargets; ++k)
        if (choiceParameterIndex (parameters, modTargetDestParameterId (slot, k)) == destination)
            return k;
    return 0;
}

int findFreeTargetSlot (const juce::AudioProcessorValueTreeState& parameters, int slot)
{
    return findTargetForDestination (parameters, slot, 0);
}
} // namespace routing

//==============================================================================
std::vector<ActiveRoute> collectActiveRoutes (const juce::AudioProcessorValueTreeState& parameters)
{
    std::vector<ActiveRoute> routes;
    for (int n = 1; n <= numSlots; ++n)
    {
        const int source = choiceParameterIndex (parameters, slotSourceId (n));
        // Skips slots whose source is off (0) or whose parameter is missing (-1).
        if (source <= 0)
            continue;

        for (int k = 1; k <= numTargets; ++k)
        {
            auto* dest = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (modTargetDestParameterId (n, k)));
            const auto depthId = modTargetDepthParameterId (n, k);
            // A target counts only with a set destination and an existing depth parameter. A depth
            // of zero is still listed.
            if (dest == nullptr || dest->getIndex() <= 0 || parameters.getParameter (depthId) == nullptr)
                continue;

            // Routes come out in slot order, then target order. destinationName is the
            // destination's choice text.
            routes.push_back ({ n, source, dest->getIndex(), std::abs (getParameterPlainValue (parameters, depthId)),
                                dest->getCurrentChoiceName() });
        }
    }
    return routes;
}

juce::String buildModulationSummary (const juce::AudioProcessorValueTreeState& parameters)
{
    const auto routes = collectActiveRoutes (parameters);
    if (routes.empty())
        return "No modulations active";

    const auto sources = modSourceTable();
    juce::String text;
    for (const auto& route : routes)
    {
        if (text.isNotEmpty())
            text << "  ";

        // Depth is already absolute, so percent is never negative and always gets a plus sign:
        // depth 0.35 gives "+35%".
        const int percent = juce::roundToInt (route.depth * 100.0f);
        // The source index is clamped into the source table before its short label is read. Slot
        // 1's default route reads "VEL>AMP+50%".
        text << sources[juce::jlimit (0, sources.count - 1, route.source)].shortLabel << ">"
             << abbreviateDestination (route.destinationName) << (percent >= 0 ? "+" : "") << percent << "%";
    }
    return text;
}

juce::String abbreviateDestination (const juce::String& destinationName)
{
    static constexpr const char* replacements[][2] = {
        { "OSC1", "O1" },         { "OSC2", "O2" },         { "DETUNE HZ", "HZ" }, { "FILTER ENV", "FENV" },
        { "NOISE LEVEL", "NOISE" }, { "SUB LEVEL", "SUB" }, { "RESONANCE", "RES" }, { "OUTPUT", "OUT" },
    };

    // Replacements apply in table order to the upper-cased text. For example, "osc2 detune hz"
    // becomes "O2 DETUNE HZ" and then "O2 HZ".
    auto text = destinationName.trim().toUpperCase();
    for (const auto& pair : replacements)
        text = text.replace (pair[0], pair[1]);
    return text;
}

std::vector<ActiveRoute> collectActiveRoutes (const VantrelAudioProcessor& processor)
{
    // The processor overloads only forward to the processor's value tree.
    return collectActiveRoutes (processor.apvts);
}

juce::String buildModulationSummary (const VantrelAudioProcessor& processor)
{
    return buildModulationSummary (processor.apvts);
}
} // namespace vantrel
