// Telling time a host skipped from the time it gives with each block: the cycles it drops show, in
// nanoseconds or in microseconds (Ardour 7.3's unit), and the host's ordinary timing never does:
// late calls, a cycle split into calls that come at once, a sound card's clock drifting from the
// system's over minutes, a host's cycles drifting from their samples by a block in a fraction of a second. A host whose clock does not keep pace with its audio, or stands still,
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

// The system time Ardour 7.3 gave the plug-in with each block, as the time from one block to the
// next in microseconds: the first 0.85 s of a run on its dummy backend, cycles of 256 samples at
// 48 kHz, on a busy machine. Ardour skipped nothing there (its engine's count, its xruns and the
// clock of a processor after the plug-in show none), yet its clock runs 5% ahead of the samples:
// the backend sleeps out each cycle and never makes up the sleep's overshoot, and calls come up to
// most of a cycle late.
constexpr int ardourDummyPeriods[] = {
    5753, 10056, 5419, 5408, 5466, 5426, 5428, 5438, 5470, 5417, 5398, 5480, 5701, 5141, 5462, 5503,
    5545, 5865, 5149, 5512, 5411, 5431, 5458, 5454, 5460, 5532, 5503, 5683, 5414, 5515, 5483, 5456,
    5510, 5454, 5509, 5494, 6039, 5457, 5255, 5434, 5438, 5488, 5475, 5455, 5551, 5487, 5474, 5706,
    5491, 5489, 5496, 5426, 5446, 5570, 5438, 5897, 5567, 5487, 6032, 5237, 5382, 5596, 5504, 6751,
    5126, 5293, 5261, 5860, 5943, 5445, 5229, 5795, 6551, 5753, 7584, 5364, 5459, 5444, 5936, 5451,
    6733, 5496, 5448, 5533, 5511, 5945, 7332, 5454, 5457, 5890, 5393, 7483, 5513, 6998, 5443, 5414,
    5481, 5416, 5519, 5423, 5485, 5434, 5410, 5474, 5489, 5481, 5522, 5645, 5444, 5458, 5510, 5402,
    5694, 5684, 5241, 5512, 5970, 5231, 5557, 5294, 5538, 5401, 5664, 5427, 5416, 5611, 5305, 5467,
    5437, 5411, 5481, 5581, 5517, 5454, 5363, 5499, 5488, 5856, 5205, 5589, 5343, 5461, 5462, 5696,
    6335, 5409, 6789, 5357, 6685, 5664, 5297, 5443, 6121, 5507, 5484, 5798, 5099, 5547, 5354
};

TEST (SkippedTime, ALeadDriftingWithTheHostsPaceIsNoSkipAndASkipInItStillShows)
{
    constexpr int ardourCycle = 256;
    for (const int skippedAt : { -1, 100 })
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
