/*
 * Wires controls as modulation destinations. Each wiring registers the widget with its processor's
 * registry and installs lambdas that capture the processor and a shared MatrixParameters, so every
 * hook rereads the matrix when it is called. The free functions below compute what those hooks
 * return, either from the first routed slot (description, colour, depth parameter) or from every
 * route (overlays, dots). armKnobForRouting swaps in source-specific depth hooks for as long as
 * routing mode lasts.
 */
#include "ui/pages/cards/ModulationWiring.h"

#include "processor/ModulationRouting.h"
#include "processor/ModulationTables.h"
#include "processor/PluginProcessor.h"
#include "ui/TokenPalette.h"
#include "ui/pages/cards/DepthGesture.h"
#include "ui/pages/cards/KnobRegistry.h"
#include "ui/pages/cards/MatrixParameters.h"

#include <cmath>
#include <memory>

namespace vantrel::ui::matrix
{
namespace
{
// Macro m (1..4) is source firstMacroSource - 1 + m, so macro 1 is 13 and macro 4 is 16.
constexpr int firstMacroSource = 13;

juce::StringArray sourceNames()
{
    juce::StringArray names;
    const auto table = modSourceTable();
    // Stops at the table's end as well as at the last modulation source, so a short table gives a
    // shorter list.
    for (int s = corvel::widgets::firstModulationSource; s <= corvel::widgets::lastModulationSource && s < table.count; ++s)
        names.add (table[s].name);
    return names;
}

template <typename Widget>
void registerWidget (std::vector<KnobRegistry::Entry>& list, Widget& widget, int destination)
{
    // A widget already listed only gets its destination updated and keeps its place; otherwise it
    // is appended, so wiring a widget again never duplicates its entry.
    for (auto& entry : list)
        if (entry.widget == &widget)
        {
            entry.destination = destination;
            return;
        }
    list.push_back ({ &widget, destination });
}

// The hooks both kinds of control share: drop, menu sources, description, depth, colour, dots,
// MIDI learn and reveal.
template <typename Widget>
void installCommonHooks (Widget& widget, VantrelAudioProcessor& processor, const std::shared_ptr<const MatrixParameters>& matrix,
                         int destination)
{
    auto* p = &processor;
    widget.setModulationDropEnabled (true);
    widget.setModulationSources (sourceNames(), [p, destination] (int source) { p->addModulationRoute (source, destination); });
    widget.setModulationDescription ([matrix, destination] { return describeModulation (*matrix, destination); },
                                     [p, destination] { removeModulationForDestination (*p, destination); });

    // Depth hooks for the first routed slot of any source: the control shows the depth's
    // magnitude, and a drag writes its magnitude clamped to 0..1 (-0.3 writes 0.3, 1.4 writes
    // 1.0); no route is created from here.
    const auto depth = makeDepthHooks ({ [matrix, destination] { return findRouteDepthParameter (*matrix, destination); },
                                         [] (float plain) { return std::abs (plain); },
                                         [] (float dragged) { return juce::jlimit (0.0f, 1.0f, std::abs (dragged)); },
                                         {} });
    widget.setDepthCallbacks (depth.get, depth.begin, depth.set, depth.end);
    widget.setModulationColourProvider ([matrix, destination] { return modulationColourFor (*matrix, destination); });
    widget.setSourceDotsProvider ([matrix, destination] { return sourceDotsFor (*matrix, destination); });
    // The registry is looked up when the reveal happens, not at wiring time, so it reaches
    // whichever registry is installed for the processor then.
    widget.setRevealInMatrixCallback ([p, destination] { KnobRegistry::forProcessor (*p).revealInMatrix (destination); });
}

template <typename Widget>
void installMidiLearn (Widget& widget, VantrelAudioProcessor& processor, const juce::String& parameterId)
{
    // Only the widget update goes through the SafePointer; the learn toggle on the processor runs
    // even when the widget is gone.
    juce::Component::SafePointer<Widget> safe (&widget);
    auto* p = &processor;
    widget.setMidiLearnCallback ([safe, p, parameterId]
    {
        // One press toggles: a pending learn for this id is cancelled, otherwise a new one starts,
        // and the widget is set to the new state.
        const bool pending = p->isMidiLearnPending (parameterId);
        if (pending)
            p->cancelMidiLearn();
        else
            p->beginMidiLearn (parameterId);
        if (safe != nullptr)
            safe->setMidiLearnActive (! pending);
    });
}
} // namespace

juce::Colour modSourceColour (int sourceIndex)
{
    const auto& t = tokens();
    // Several sources share a colour (3 and 11, 4 and 10, 5 and 12, 16 and 17), and 14 matches the
    // default.
    switch (sourceIndex)
    {
        case 1: return t.sourceVelocity;
        case 2: return t.sourceKeyTrack;
        case 3: return t.sourceModWheel;
        case 4: return t.sourceAftertouch;
        case 5: return t.sourceLfo;
        case 6: return t.sourceDcwA;
        case 7: return t.sourceDcwB;
        case 8: return t.sourceFilterEnv;
        case 9: return t.sourceAmpEnv;
        case 10: return t.sourceAftertouch;
        case 11: return t.sourceModWheel;
        case 12: return t.sourceLfo;
        case 13: return t.accentEmber;
        case 14: return t.accentModRing;
        case 15: return t.accentDisplay;
        case 16: return t.accentLive;
        case 17: return t.accentLive;
        default: return t.accentModRing;
    }
}

juce::RangedAudioParameter* findRouteDepthParameter (const MatrixParameters& matrix, int destination)
{
    // Through findSlotForDestination, the first slot with any positive source wins, and the first
    // of its targets that names the destination is used.
    const int slot = matrix.findSlotForDestination (destination);
    const int target = slot > 0 ? matrix.findTarget (slot, destination) : 0;
    return target > 0 ? matrix.targetDepth (slot, target) : nullptr;
}

juce::String describeModulation (const MatrixParameters& matrix, int destination)
{
    const auto table = modSourceTable();
    for (int slot = 1; slot <= MatrixParameters::numSlots; ++slot)
    {
        const int source = matrix.slotSource (slot);
        // Only sources in the widgets' modulation range are described; the first such slot routed
        // to the destination decides the text.
        if (source < corvel::widgets::firstModulationSource || source > corvel::widgets::lastModulationSource)
            continue;
        const int target = matrix.findTarget (slot, destination);
        if (target <= 0)
            continue;
        const auto* depth = matrix.targetDepth (slot, target);
        // The sign is dropped and the text always shows +, so a depth of -0.456 reads +46%.
        const auto magnitude = depth != nullptr ? std::abs (plainValueOf (*depth)) : 0.0f;
        return "Modulating: " + juce::String (table[source].name) + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "))
             + "+" + juce::String (juce::roundToInt (magnitude * 100.0f)) + "%";
    }
    return {};
}

void removeModulationForDestination (VantrelAudioProcessor& processor, int destination)
{
    // Every parameter is looked up afresh on each call, since no cached matrix is passed in.
    const MatrixParameters matrix (processor);
    // Every matching target in every slot is cleared, not only the first: its destination becomes
    // index 0 and its depth 0.
    for (int slot = 1; slot <= MatrixParameters::numSlots; ++slot)
        for (int target = 1; target <= MatrixParameters::numTargets; ++target)
            if (matrix.targetDestination (slot, target) == destination)
            {
                setChoiceParameterIndex (processor.apvts, modTargetDestParameterId (slot, target), 0);
                setParameterPlainValue (processor.apvts, modTargetDepthParameterId (slot, target), 0.0f);
            }
}

std::vector<corvel::widgets::Knob::ModulationOverlay> modulationOverlaysFor (const MatrixParameters& matrix, int destination)
{
    std::vector<corvel::widgets::Knob::ModulationOverlay> overlays;
    for (int slot = 1; slot <= MatrixParameters::numSlots; ++slot)
    {
        const int source = matrix.slotSource (slot);
        if (source <= 0)
            continue;
        // A slot adds at most one overlay, for its first target that names the destination,
        // carrying the depth's magnitude.
        if (const int target = matrix.findTarget (slot, destination); target > 0)
        {
            const auto* depth = matrix.targetDepth (slot, target);
            overlays.push_back ({ modSourceColour (source), depth != nullptr ? std::abs (plainValueOf (*depth)) : 0.0f, 0.0f, 0 });
        }
    }
    // Macros add one overlay for each matching target, scaled by the macro's current value and
    // keeping its sign: depth 0.5 at macro value -0.6 gives -0.3.
    for (int macro = 1; macro <= MatrixParameters::numMacros; ++macro)
        for (int target = 1; target <= MatrixParameters::numTargets; ++target)
            if (matrix.macroTargetDestination (macro, target) == destination)
                overlays.push_back ({ modSourceColour (firstMacroSource - 1 + macro),
                                      matrix.macroTargetDepth (macro, target) * matrix.getProcessor().getMacroValue (macro - 1),
                                      0.0f, 1 });
    return overlays;
}

juce::Colour modulationColourFor (const MatrixParameters& matrix, int destination)
{
    const int slot = matrix.findSlotForDestination (destination);
    // Takes the source of the first routed slot; with no route the colour is fully transparent.
    return slot > 0 ? modSourceColour (matrix.slotSource (slot)) : juce::Colours::transparentBlack;
}

std::vector<corvel::widgets::Knob::SourceDot> sourceDotsFor (const MatrixParameters& matrix, int destination)
{
    std::vector<corvel::widgets::Knob::SourceDot> dots;
    // One dot per routed slot, so two slots with the same source give two dots.
    for (int slot = 1; slot <= MatrixParameters::numSlots; ++slot)
        if (const int source = matrix.slotSource (slot); source > 0 && matrix.findTarget (slot, destination) > 0)
            dots.push_back ({ source, modSourceColour (source) });
    for (int macro = 1; macro <= MatrixParameters::numMacros; ++macro)
        for (int target = 1; target <= MatrixParameters::numTargets; ++target)
            if (matrix.macroTargetDestination (macro, target) == destination)
            {
                const int source = firstMacroSource - 1 + macro;
                dots.push_back ({ source, modSourceColour (source) });
                // Stops at the macro's first matching target, so each macro gives at most one dot
                // however many of its targets name the destination.
                break;
            }
    return dots;
}

void armKnobForRouting (corvel::widgets::Knob& knob, VantrelAudioProcessor& processor, int source, int destination)
{
    auto* p = &processor;
    // A fresh parameter lookup each time the knob is armed, shared by the hooks below and kept
    // alive by their captures.
    const auto matrix = std::make_shared<const MatrixParameters> (processor);
    const auto find = [matrix, source, destination]() -> juce::RangedAudioParameter*
    {
        // findRouteSlot makes a drag edit only this source's route to the destination, never
        // another source's.
        const int slot = matrix->findRouteSlot (source, destination);
        const int target = slot > 0 ? matrix->findTarget (slot, destination) : 0;
        return target > 0 ? matrix->targetDepth (slot, target) : nullptr;
    };
    // Unlike the common hooks, the depth here keeps its sign: it is shown as is and written
    // clamped to -1..1, so -1.3 writes -1; createRoute adds the route when none exists yet.
    const auto hooks = makeDepthHooks ({ find, [] (float plain) { return plain; },
                                         [] (float dragged) { return juce::jlimit (-1.0f, 1.0f, dragged); },
                                         [p, source, destination] { p->addModulationRoute (source, destination); } });
    knob.enterRoutingMode (source, modSourceColour (source), hooks.get, hooks.begin, hooks.set, hooks.end);
}

void wireKnob (corvel::widgets::Knob& knob, VantrelAudioProcessor& processor, const juce::String& parameterId, int destination)
{
    // Without an installed registry this is the process-wide unattached one, so the knob still
    // registers but in a list that belongs to no editor.
    auto& registry = KnobRegistry::forProcessor (processor);
    // Pruning first drops gone or unrouted entries, so registerWidget's search walks only live
    // ones.
    registry.prune();
    registerWidget (registry.knobs, knob, destination);

    auto* p = &processor;
    const auto matrix = std::make_shared<const MatrixParameters> (processor);
    // The first flag comes from the slots only; macro targets do not count here, unlike in
    // refreshModulationIndicators.
    knob.setModulated (matrix->findSlotForDestination (destination) > 0);
    knob.setSourceDropCallback ([p, destination] (int source) { return p->addModulationRoute (source, destination); });
    installCommonHooks (knob, processor, matrix, destination);
    knob.setModulationOverlaysProvider ([matrix, destination] { return modulationOverlaysFor (*matrix, destination); });
    installMidiLearn (knob, processor, parameterId);

    // Routing hooks bound to the old destination would edit the wrong route.
    if (registry.isInRoutingMode())
    {
        // With no positive destination there is nothing to route to, so the knob leaves routing
        // mode.
        if (destination > 0)
            armKnobForRouting (knob, processor, registry.getRoutingSource(), destination);
        else
            knob.exitRoutingMode();
    }
}

void wireKnobByParameter (corvel::widgets::Knob& knob, VantrelAudioProcessor& processor, const juce::String& parameterId)
{
    // The destination index is looked up from the UTF-8 form of the parameter id.
    wireKnob (knob, processor, parameterId, modDestinationIndexForParameter (parameterId.toRawUTF8()));
}

void wireScrubField (corvel::widgets::ScrubField& field, VantrelAudioProcessor& processor, const juce::String& parameterId,
                     int destination)
{
    // Scrub fields get neither a routing-mode branch nor a first modulated flag; only knobs take
    // routing hooks.
    auto& registry = KnobRegistry::forProcessor (processor);
    registry.pruneScrubFields();
    registerWidget (registry.scrubFields, field, destination);

    auto* p = &processor;
    field.setSourceDropCallback ([p, destination] (int source) { p->addModulationRoute (source, destination); });
    installCommonHooks (field, processor, std::make_shared<const MatrixParameters> (processor), destination);
    installMidiLearn (field, processor, parameterId);
}

void wireScrubFieldBasic (corvel::widgets::ScrubField& field, VantrelAudioProcessor& processor, const juce::String& parameterId)
{
    // Leaves the registry alone, so the field gets no drop highlight and never counts as a
    // destination.
    installMidiLearn (field, processor, parameterId);
}
} // namespace vantrel::ui::matrix
