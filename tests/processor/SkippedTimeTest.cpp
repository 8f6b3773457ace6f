// Telling time a host skipped from the time it gives with each block: the cycles it drops show, in
// nanoseconds or in microseconds (Ardour 7.3's unit), and the host's ordinary timing never does:
// late calls, a cycle split into calls that come at once, a sound card's clock drifting from the
// system's over minutes. A host whose clock does not keep pace with its audio, or stands still,
// tells nothing. A steady time (in samples) is exact: a whole block skipped counts, less does not.

#include "processor/SkippedTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int cycle = 512;

/** One call of the host's: its samples, how late it comes (in cycles), whether the host called it
    right after the one before (the rest of a split cycle), and the cycles skipped before it. */
struct Call
{
    int samples = cycle;
    double late = 0.0;
    bool rightAfter = false;
    int skippedBefore = 0;
};

/** Plays the calls with a system time of ticksPerSecond (drifting by ppm from the samples' pace,
    or running `pace` times as fast as real time); the calls that were told as skips. */
std::vector<int> skipsTold (double ticksPerSecond, const std::vector<Call>& calls, double ppm = 0.0, double pace = 1.0)
{
    vantrel::SkippedTime skipped;
    skipped.reset (rate, cycle);
    std::vector<int> told;
    double hostSamples = 0.0; // where the host's clock is, in samples, at the nominal start of a call
    double lastStamp = 0.0;
    for (size_t i = 0; i < calls.size(); ++i)
    {
        const auto& call = calls[i];
        hostSamples += call.skippedBefore * cycle;
        const auto seconds = (hostSamples + call.late * cycle) / rate * (1.0 + ppm * 1.0e-6) / pace;
        // A call right after the one before is stamped a little after it, whatever its samples.
        const auto stamp = call.rightAfter ? lastStamp + 20.0e-6 : 1000.0 + seconds;
        lastStamp = stamp;
        if (skipped.blockAtSystemTime (static_cast<std::int64_t> (std::llround (stamp * ticksPerSecond)), call.samples))
            told.push_back ((int) i);
        hostSamples += call.samples;
    }
    return told;
}

/** Whole cycles, each late by late(i) cycles, the given ones skipped before. */
std::vector<Call> cycles (int count, const std::function<double (int)>& late, std::vector<int> skipsAt = {}, int skipped = 1)
{
    std::vector<Call> calls;
    for (int i = 0; i < count; ++i)
    {
        Call call;
        call.late = late (i);
        for (const auto at : skipsAt)
            if (at == i)
                call.skippedBefore = skipped;
        calls.push_back (call);
    }
    return calls;
}

// Lateness in [0, 0.8) cycles, jumping about; and a small, even one.
double jumpy (int i) { return 0.1 * ((i * 7) % 9); }
double even (int) { return 0.02; }

TEST (SkippedTime, SkippedCyclesShowAndTheHostsOrdinaryTimingNeverDoes)
{
    // Every cycle split in two at a different point (the second call right after the first).
    std::vector<Call> split;
    for (int i = 0; i < 400; ++i)
    {
        const int first = 12 + (i * 53) % 489;
        split.push_back ({ first, jumpy (i) * 0.25, false, i == 300 ? 1 : 0 });
        split.push_back ({ cycle - first, 0.0, true, 0 });
    }
    // Blocks of 64 samples, each at its own time (a host with a shorter cycle than it prepared for).
    std::vector<Call> small;
    for (int i = 0; i < 2000; ++i)
        small.push_back ({ 64, 0.05 * ((i * 3) % 5), false, 0 });

    const auto tenMinutes = (int) (600.0 * rate / cycle);
    struct Case
    {
        const char* what;
        double ticksPerSecond;
        std::vector<Call> calls;
        std::vector<int> expected;
        double ppm = 0.0, pace = 1.0;
    };
    const std::vector<Case> cases {
        { "nanoseconds, late calls, none skipped", 1.0e9, cycles (400, jumpy), {} },
        { "microseconds, late calls, none skipped", 1.0e6, cycles (400, jumpy), {} },
        { "nanoseconds, one cycle skipped", 1.0e9, cycles (400, even, { 100 }), { 100 } },
        { "microseconds, one cycle skipped twice", 1.0e6, cycles (400, even, { 100, 250 }), { 100, 250 } },
        { "microseconds, 50 cycles skipped, late calls", 1.0e6, cycles (400, jumpy, { 100 }, 50), { 100 } },
        { "cycles split anywhere, late first calls, one skipped", 1.0e9, split, { 600 } },
        { "blocks of 64 samples, late calls", 1.0e9, small, {} },
        { "a sound card 300 ppm slower than the system's clock, ten minutes", 1.0e6, cycles (tenMinutes, even), {}, 300.0 },
        { "a sound card 300 ppm faster, ten minutes", 1.0e9, cycles (tenMinutes, even), {}, -300.0 },
        { "a host ten times faster than real time, cycles skipped", 1.0e9, cycles (400, even, { 100, 200 }, 30), {}, 0.0, 10.0 },
        { "a clock that stands still", 1.0e9, cycles (400, even, { 100 }, 30), {}, 0.0, 1.0e12 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (skipsTold (c.ticksPerSecond, c.calls, c.ppm, c.pace), c.expected) << c.what;
}

TEST (SkippedTime, AWholeBlockOfSteadyTimeCountsAndLessDoesNot)
{
    for (const auto gap : { cycle - 1, cycle, 10 * cycle })
    {
        vantrel::SkippedTime skipped;
        skipped.reset (rate, cycle);
        std::int64_t steady = 0;
        std::vector<int> told;
        for (int i = 0; i < 20; ++i)
        {
            if (i == 10)
                steady += gap;
            if (skipped.blockAtSteadyTime (steady, i % 2 == 0 ? cycle : 100))
                told.push_back (i);
            steady += i % 2 == 0 ? cycle : 100;
        }
        EXPECT_EQ (told, gap >= cycle ? std::vector<int> { 10 } : std::vector<int> {}) << gap << " samples skipped";
    }
}
} // namespace
