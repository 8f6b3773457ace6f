#include "ui/pages/cards/ModulationWiring.h"

#include "processor/ModulationRouting.h"
#include "processor/ModulationTables.h"
#include "processor/PluginProcessor.h"
#include "ui/TokenPalette.h"
#include "ui/pages/cards/DepthGesture.h"
#include "ui/pages/cards/KnobRegistry.h"

#include <cmath>

namespace vantrel::ui::matrix
{
namespace
{
constexpr int numSlots = 8;
constexpr int numTargets = 8;
constexpr int numMacros = 4;
constexpr int firstMacroSource = 13;

juce::String slotSourceId (int slot) { return "mod" + juce::String (slot) + "Source"; }

juce::String macroTargetId (int macro, int target, const char* field)
{
    return "macro" + juce::String (macro) + "Target" + juce::String (target) + field;
}

int slotSource (const VantrelAudioProcessor& processor, int slot)
{
    return choiceParameterIndex (processor.apvts, slotSourceId (slot));
}

juce::StringArray sourceNames()
{
    juce::StringArray names;
    const auto table = modSourceTable();
    for (int s = corvel::widgets::firstModulationSource; s <= corvel::widgets::lastModulationSource && s < table.count; ++s)
        names.add (table[s].name);
    return names;
}

template <typename Widget>
void registerWidget (std::vector<KnobRegistry::Entry>& list, Widget& widget, int destination)
{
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
void installCommonHooks (Widget& widget, VantrelAudioProcessor& processor, int destination)
{
    auto* p = &processor;
    widget.setModulationDropEnabled (true);
    widget.setModulationSources (sourceNames(), [p, destination] (int source) { p->addModulationRoute (source, destination); });
    widget.setModulationDescription ([p, destination] { return describeModulation (*p, destination); },
                                     [p, destination] { removeModulationForDestination (*p, destination); });

    const auto depth = makeDepthHooks ({ [p, destination] { return findRouteDepthParameter (*p, destination); },
                                         [] (float plain) { return std::abs (plain); },
                                         [] (float dragged) { return juce::jlimit (0.0f, 1.0f, std::abs (dragged)); },
                                         {} });
    widget.setDepthCallbacks (depth.get, depth.begin, depth.set, depth.end);
    widget.setModulationColourProvider ([p, destination] { return modulationColourFor (*p, destination); });
    widget.setSourceDotsProvider ([p, destination] { return sourceDotsFor (*p, destination); });
    widget.setRevealInMatrixCallback ([p, destination] { KnobRegistry::forProcessor (*p).revealInMatrix (destination); });
}

template <typename Widget>
void installMidiLearn (Widget& widget, VantrelAudioProcessor& processor, const juce::String& parameterId)
{
    juce::Component::SafePointer<Widget> safe (&widget);
    auto* p = &processor;
    widget.setMidiLearnCallback ([safe, p, parameterId]
    {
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

juce::RangedAudioParameter* findRouteDepthParameter (VantrelAudioProcessor& processor, int destination)
{
    const int slot = processor.findModSlotForDestination (destination);
    const int target = slot > 0 ? processor.findTargetForDestination (slot, destination) : 0;
    return target > 0 ? processor.apvts.getParameter (modTargetDepthParameterId (slot, target)) : nullptr;
}

juce::String describeModulation (VantrelAudioProcessor& processor, int destination)
{
    const auto table = modSourceTable();
    for (int slot = 1; slot <= numSlots; ++slot)
    {
        const int source = slotSource (processor, slot);
        if (source < corvel::widgets::firstModulationSource || source > corvel::widgets::lastModulationSource)
            continue;
        const int target = processor.findTargetForDestination (slot, destination);
        if (target <= 0)
            continue;
        const auto depth = std::abs (getParameterPlainValue (processor.apvts, modTargetDepthParameterId (slot, target)));
        return "Modulating: " + juce::String (table[source].name) + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "))
             + "+" + juce::String (juce::roundToInt (depth * 100.0f)) + "%";
    }
    return {};
}

void removeModulationForDestination (VantrelAudioProcessor& processor, int destination)
{
    for (int slot = 1; slot <= numSlots; ++slot)
        for (int target = 1; target <= numTargets; ++target)
            if (choiceParameterIndex (processor.apvts, modTargetDestParameterId (slot, target)) == destination)
            {
                setChoiceParameterIndex (processor.apvts, modTargetDestParameterId (slot, target), 0);
                setParameterPlainValue (processor.apvts, modTargetDepthParameterId (slot, target), 0.0f);
            }
}

std::vector<corvel::widgets::Knob::ModulationOverlay> modulationOverlaysFor (VantrelAudioProcessor& processor, int destination)
{
    std::vector<corvel::widgets::Knob::ModulationOverlay> overlays;
    for (int slot = 1; slot <= numSlots; ++slot)
    {
        const int source = slotSource (processor, slot);
        if (source <= 0)
            continue;
        if (const int target = processor.findTargetForDestination (slot, destination); target > 0)
            overlays.push_back ({ modSourceColour (source),
                                  std::abs (getParameterPlainValue (processor.apvts, modTargetDepthParameterId (slot, target))),
                                  0.0f, 0 });
    }
    for (int macro = 1; macro <= numMacros; ++macro)
        for (int target = 1; target <= numTargets; ++target)
            if (choiceParameterIndex (processor.apvts, macroTargetId (macro, target, "Dest")) == destination)
                overlays.push_back ({ modSourceColour (firstMacroSource - 1 + macro),
                                      getParameterPlainValue (processor.apvts, macroTargetId (macro, target, "Depth"))
                                          * processor.getMacroValue (macro - 1),
                                      0.0f, 1 });
    return overlays;
}

juce::Colour modulationColourFor (VantrelAudioProcessor& processor, int destination)
{
    const int slot = processor.findModSlotForDestination (destination);
    return slot > 0 ? modSourceColour (slotSource (processor, slot)) : juce::Colours::transparentBlack;
}

std::vector<corvel::widgets::Knob::SourceDot> sourceDotsFor (VantrelAudioProcessor& processor, int destination)
{
    std::vector<corvel::widgets::Knob::SourceDot> dots;
    for (int slot = 1; slot <= numSlots; ++slot)
        if (const int source = slotSource (processor, slot); source > 0 && processor.findTargetForDestination (slot, destination) > 0)
            dots.push_back ({ source, modSourceColour (source) });
    for (int macro = 1; macro <= numMacros; ++macro)
        for (int target = 1; target <= numTargets; ++target)
            if (choiceParameterIndex (processor.apvts, macroTargetId (macro, target, "Dest")) == destination)
            {
                const int source = firstMacroSource - 1 + macro;
                dots.push_back ({ source, modSourceColour (source) });
                break;
            }
    return dots;
}

void armKnobForRouting (corvel::widgets::Knob& knob, VantrelAudioProcessor& processor, int source, int destination)
{
    auto* p = &processor;
    const auto find = [p, source, destination]() -> juce::RangedAudioParameter*
    {
        const int slot = p->findRouteSlot (source, destination);
        const int target = slot > 0 ? p->findTargetForDestination (slot, destination) : 0;
        return target > 0 ? p->apvts.getParameter (modTargetDepthParameterId (slot, target)) : nullptr;
    };
    const auto hooks = makeDepthHooks ({ find, [] (float plain) { return plain; },
                                         [] (float dragged) { return juce::jlimit (-1.0f, 1.0f, dragged); },
                                         [p, source, destination] { p->addModulationRoute (source, destination); } });
    knob.enterRoutingMode (source, modSourceColour (source), hooks.get, hooks.begin, hooks.set, hooks.end);
}

void wireKnob (corvel::widgets::Knob& knob, VantrelAudioProcessor& processor, const juce::String& parameterId, int destination)
{
    auto& registry = KnobRegistry::forProcessor (processor);
    registry.prune();
    registerWidget (registry.knobs, knob, destination);

    auto* p = &processor;
    knob.setModulated (processor.findModSlotForDestination (destination) > 0);
    knob.setSourceDropCallback ([p, destination] (int source) { return p->addModulationRoute (source, destination); });
    installCommonHooks (knob, processor, destination);
    knob.setModulationOverlaysProvider ([p, destination] { return modulationOverlaysFor (*p, destination); });
    installMidiLearn (knob, processor, parameterId);

    // Hooks bound to the old destination would edit the wrong route.
    if (registry.isInRoutingMode() && destination > 0)
        armKnobForRouting (knob, processor, registry.getRoutingSource(), destination);
}

void wireKnobByParameter (corvel::widgets::Knob& knob, VantrelAudioProcessor& processor, const juce::String& parameterId)
{
    wireKnob (knob, processor, parameterId, modDestinationIndexForParameter (parameterId.toRawUTF8()));
}

void wireScrubField (corvel::widgets::ScrubField& field, VantrelAudioProcessor& processor, const juce::String& parameterId,
                     int destination)
{
    auto& registry = KnobRegistry::forProcessor (processor);
    registry.pruneScrubFields();
    registerWidget (registry.scrubFields, field, destination);

    auto* p = &processor;
    field.setSourceDropCallback ([p, destination] (int source) { p->addModulationRoute (source, destination); });
    installCommonHooks (field, processor, destination);
    installMidiLearn (field, processor, parameterId);
}

void wireScrubFieldBasic (corvel::widgets::ScrubField& field, VantrelAudioProcessor& processor, const juce::String& parameterId)
{
    installMidiLearn (field, processor, parameterId);
}
} // namespace vantrel::ui::matrix
