#pragma once

#include <cstdint>

namespace vantrel
{
/** Tells time a host skipped between two blocks it had the plug-in render: a cycle it dropped, or
    ran without calling the plug-in (Ardour skips a cycle whose lock it cannot take). The host's
    output was silent meanwhile, so the block after it must not step out of where the last one
    ended: the caller treats the time as a pause.

    Each block tells the host's time at its start and the samples it renders. How far the host's
    time has run ahead of the samples rendered (the lead) stays about the same from block to block
    while nothing is skipped, and steps up by what was skipped. A clock read when the call comes
    (a system time) also moves with the host's timing: a call comes late, or several come at once
    for a cycle the host split, so the lead moves within a cycle's length either way. And it
    drifts: the host's cycles need not keep the samples' pace on the system's clock (a sound
    card's clock drifts from the system's; Ardour's dummy backend sleeps out each cycle and loses
    the sleep's overshoot every time, its cycles coming 0.7% (cycles of 1024) to 5% (256) slower
    than their samples), so within a second the lead may wander by a block while nothing is
    skipped. A skip is a step within one block, so the lead is measured from the smallest among
    the last four calls that came at the host's pace (not right after the one before, as the rest
    of a split cycle does): a skip leaves those behind by at least a whole block (of the longest
    the host prepared for), a late call that skipped nothing by less (a call a whole block late is
    the host losing a cycle of its own: with a sound card, an xrun), and drift adds up over those
    four calls only (at 5%, a fifth of a block, which a late call then has less room for). An
    eighth of a block is allowed for that drift and the clock's grain, so a call more than seven
    eighths of a block later than the earliest of the last four counts as a skip.

    Steady time (CLAP's, in samples) is exact: a whole block counts, less does not. A system time
    comes in the host's own unit: the VST3 SDK asks for nanoseconds, Ardour 7.3 gives
    microseconds. The unit is the one in which the host's clock keeps pace with the samples it
    asks for (within a factor of two) over a tenth of a second of them; until one is found, and
    with a host whose clock does not keep that pace (one that renders faster than real time, one
    whose clock stands still), nothing counts as skipped.

    Audio thread only, but for reset (while the host does not process). */
class SkippedTime
{
public:
    /** Forgets the host's time; at activation. */
    void reset (double sampleRate, int longestBlock) noexcept;

    /** A block that starts at this steady time, in samples; true when the host skipped time
        before it. */
    bool blockAtSteadyTime (std::int64_t samples, int numSamples) noexcept;

    /** A block that starts at this system time, in the host's unit; true when the host skipped
        time before it. */
    bool blockAtSystemTime (std::int64_t ticks, int numSamples) noexcept;

    /** A block of which the host tells no time (or one rendered offline): what comes after it is
        measured afresh. */
    void blockWithoutTime() noexcept;

private:
    bool blockWithLead (double lead, int numSamples, bool exact) noexcept;
    bool findUnit (std::int64_t ticks) noexcept;

    double rate = 44100.0;
    double wholeBlock = 1.0;

    // The leads of the last four calls that came at the host's pace (a ring; `paced` of them kept)
    // and the newest block's, in samples.
    static constexpr int recentCalls = 4;
    double recentLeads[recentCalls] {};
    int paced = 0, newest = 0;
    bool measuring = false;
    double lastLead = 0.0;
    int lastSamples = 0;

    // Samples rendered since the reset; the system time's origin (a tick and the samples rendered
    // by then) and unit.
    std::int64_t rendered = 0;
    std::int64_t origin = 0, renderedAtOrigin = 0;
    double ticksPerSecond = 0.0;

    // The span over which the unit is being looked for.
    bool spanStarted = false;
    std::int64_t spanTicks = 0, spanRendered = 0;
};
} // namespace vantrel
