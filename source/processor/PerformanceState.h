#pragma once

#include <juce_core/juce_core.h>

#include "processor/MacroBank.h"

#include <array>

namespace vantrel::state
{
// Plain records of the performance data that states and presets carry: the pattern, the macro
// slots and the MIDI-learn bindings, as values that can be compared and copied whole. The
// processor converts them from and to the sequencer, macro bank and MIDI-learn map.

/** One step of the step pattern as the state and preset files carry it. */
struct PatternStepRecord
{
    static constexpr float defaultVelocity = 0.72f;
    static constexpr int tieFlag = 1;
    static constexpr int accentFlag = 2;

    int note = -1; // MIDI note, or -1 for a rest
    int flags = 0; // tieFlag | accentFlag
    float velocity = defaultVelocity;

    bool operator== (const PatternStepRecord& o) const noexcept
    {
        return note == o.note && flags == o.flags && velocity == o.velocity;
    }
    bool operator!= (const PatternStepRecord& o) const noexcept { return ! operator== (o); }
};

/** The whole step pattern: all 128 steps are kept and saved, only the first stepCount play. */
struct PatternRecord
{
    static constexpr int maxSteps = 128;
    static constexpr int defaultStepCount = 16;

    std::array<PatternStepRecord, maxSteps> steps {};
    int stepCount = defaultStepCount;

    bool operator== (const PatternRecord& o) const noexcept { return stepCount == o.stepCount && steps == o.steps; }
    bool operator!= (const PatternRecord& o) const noexcept { return ! operator== (o); }
};

/** A macro's label, plus the destination and depth that travel with states and presets. */
struct MacroSlotRecord
{
    juce::String name;
    juce::String dest; // a parameter identifier
    float depth = 0.0f; // -1..1

    bool operator== (const MacroSlotRecord& o) const noexcept
    {
        return name == o.name && dest == o.dest && depth == o.depth;
    }
    bool operator!= (const MacroSlotRecord& o) const noexcept { return ! operator== (o); }
};

constexpr int numMacroSlots = 4;
using MacroSlotRecords = std::array<MacroSlotRecord, numMacroSlots>;

/** The slots a new instance starts with, and the base a stored MACROS element is read over. */
inline MacroSlotRecords defaultMacroSlotRecords()
{
    MacroSlotRecords records;
    const auto slots = MacroBank::defaultSlots();
    for (size_t i = 0; i < records.size(); ++i)
        records[i] = { slots[i].name, slots[i].dest, slots[i].depth };
    return records;
}

/** MIDI-learn bindings: for each controller number the index of the bound parameter in the
    processor's parameter list, or -1. */
struct MidiLearnRecord
{
    static constexpr int numControllers = 128;

    MidiLearnRecord() { ccToParameter.fill (-1); }

    std::array<int, numControllers> ccToParameter;

    bool operator== (const MidiLearnRecord& o) const noexcept { return ccToParameter == o.ccToParameter; }
    bool operator!= (const MidiLearnRecord& o) const noexcept { return ! operator== (o); }
};

} // namespace vantrel::state
