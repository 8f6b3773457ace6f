// Telling time a host skipped from the time it gives with each block: the cycles it drops show, in
// nanoseconds or in microseconds (Ardour 7.3's unit), and the host's ordinary timing never does:
// late calls, a cycle split into calls that come at once, a sound card's clock drifting from the
// system's over minutes, a host's cycles drifting by a block every few seconds. A host whose clock does not keep pace with its audio, or stands still,
// tells nothing. A steady time (in samples) is exact: a whole block skipped counts, less does not.

#include "processor/SkippedTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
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

// The time between the cycles of a run in Ardour 7.3 on its dummy backend, in microseconds (the
// monotonic clock read by a Lua processor after the plug-in, cycles of 1024 samples at 48 kHz; the
// engine's count shows none skipped). The backend sleeps out each cycle and never makes up the
// sleep's overshoot, so its cycles come 0.7% slower than their samples: the lead drifts by about
// a block every three seconds.
constexpr int ardourDummyPeriods[] = {
    21769, 21417, 21471, 21483, 21538, 21488, 21599, 21392, 21436, 21653, 21180, 22876, 20090, 21543,
    21768, 21081, 21514, 21478, 21427, 21629, 21504, 21336, 21492, 21499, 21375, 21548, 21501, 21547,
    21361, 21442, 21484, 21766, 21661, 21597, 21539, 21561, 21379, 21634, 21265, 21489, 21526, 21341,
    21547, 21147, 21837, 21130, 21382, 21711, 21449, 21255, 21507, 21876, 23748, 21172, 21530, 21229,
    21687, 21438, 21380, 21615, 21386, 22807, 21353, 21693, 21306, 21541, 21435, 21371, 21513, 21452,
    21367, 21439, 21658, 21248, 21557, 21393, 21330, 21416, 21818, 21426, 21920, 20588, 21508, 21464,
    21105, 21913, 22211, 20599, 21491, 21424, 21375, 21317, 21582, 21534, 21237, 21533, 21573, 34535,
    7904, 21301, 21712, 21347, 21760, 21074, 21402, 22235, 20855, 21457, 21440, 21462, 21432, 21450,
    21472, 21446, 21517, 21518, 21606, 21300, 21394, 21457, 21854, 21081, 21397, 21562, 21377, 21430,
    21384, 21627, 21364, 21361, 21468, 22300, 21705, 21412, 21346, 21406, 22156, 20767, 21486, 21408,
    21484, 21425, 21394, 21535, 21551, 21287, 21428, 21537, 21335, 21487, 21447, 21464, 21359, 21644,
    21428, 21329, 21508, 21502, 22274, 20892, 22330, 21056, 21428, 21578, 21257, 21446, 21585, 21440,
    21413, 21553, 21263, 21539, 21599, 21274, 21456, 21456, 21467, 21409, 21626, 21355, 21404, 21397,
    21526, 21389, 21413, 21626, 21390, 21386, 21995, 21176, 21326, 21475, 21382, 21518, 21411, 21760,
    21248, 21678, 21272, 21520, 21462, 21372, 21574, 21432, 21493, 21558, 21304, 21983, 21342, 21464,
    21384, 21458, 21611, 21742, 21099, 21301, 21539, 21326, 21370, 21713, 21216, 21536, 21738, 21132,
    21461, 22067, 20974, 21348, 21907, 21187, 21248, 21645, 21237, 21434, 21547, 21460, 21485, 21378,
    21420, 21562, 21445, 21490, 21320, 21685, 21415, 24085, 18641, 21436, 21565, 22382, 21277, 21512,
    21446
};

TEST (SkippedTime, ALeadDriftingOverSecondsIsNoSkipAndASkipInItStillShows)
{
    constexpr int ardourCycle = 1024;
    for (const int skippedAt : { -1, 150 })
    {
        vantrel::SkippedTime skipped;
        skipped.reset (rate, ardourCycle);
        std::int64_t micros = 1000000000;
        std::vector<int> told;
        for (int i = 0; i <= (int) std::size (ardourDummyPeriods); ++i)
        {
            if (i > 0)
                micros += ardourDummyPeriods[i - 1];
            if (i == skippedAt)
                micros += std::llround (ardourCycle / rate * 1.0e6);
            if (skipped.blockAtSystemTime (micros, ardourCycle))
                told.push_back (i);
        }
        EXPECT_EQ (told, skippedAt < 0 ? std::vector<int> {} : std::vector<int> { skippedAt }) << "a cycle skipped at " << skippedAt;
    }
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
