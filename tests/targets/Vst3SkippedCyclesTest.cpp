// A VST3 host's timing, through the built plug-in and the framework's VST3 wrapper: the plug-in
// takes nothing from when a host calls it. Hosts that lose no cycle call at uneven moments (a
// loaded graph, a late cycle caught up from a deep buffer, rendering ahead in bursts, a device
// cycle handed over as several blocks at once, a tiny buffer's thread waking late), and a sound
// playing into a long release with a delay and a reverb renders sample for sample as under a host
// that tells no time: a pause taken from such timing would cut a tail to silence. A cycle a host
// really drops is not seen either (the framework keeps the host's continuous time to itself, and
// its system time cannot tell a drop from a late call): the next block goes on from where the last
// one ended, as for any plug-in in that host.

#include "tests/targets/Vst3Support.h"

#include "processor/PluginProcessor.h"
#include "tests/common/SignalMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace
{
using vantrel::test::peak;

constexpr double rate = 48000.0;

/** Numbers in [0, 1) from a seed, the same on every run and every machine (splitmix64). */
class Numbers
{
public:
    explicit Numbers (std::uint64_t seed) : state (seed) {}

    double between (double low, double high)
    {
        auto z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        return low + (high - low) * static_cast<double> (z >> 11) * 0x1.0p-53;
    }

private:
    std::uint64_t state;
};

/** One process call: its samples, and the host's system time when it calls, in seconds. The
    host's continuous time is the samples of the calls before it: nothing is dropped. */
struct Call
{
    int samples;
    double at;
};

using Timing = std::function<std::vector<Call> (int cycle, std::int64_t length, Numbers&)>;

/** A graph at 90-95 % load: the host calls the plug-in 0-0.9 of a cycle into each cycle. */
std::vector<Call> loadedGraph (int cycle, std::int64_t length, Numbers& n)
{
    std::vector<Call> calls;
    for (std::int64_t k = 0; k * cycle < length; ++k)
        calls.push_back ({ cycle, ((double) k + n.between (0.0, 0.9)) * cycle / rate });
    return calls;
}

/** A three-period buffer: calls 0-0.3 of a cycle late, and every 200th cycle 0.9-1.5 cycles late
    (two periods of slack hold that); the cycles after a late one come as soon as the one before
    is done (a quarter of a cycle's work each) until the host has caught up. */
std::vector<Call> threePeriods (int cycle, std::int64_t length, Numbers& n)
{
    const double period = cycle / rate;
    std::vector<Call> calls;
    double previous = -1.0;
    for (std::int64_t k = 0; k * cycle < length; ++k)
    {
        const double late = k % 200 == 100 ? n.between (0.9, 1.5) : n.between (0.0, 0.3);
        previous = std::max (((double) k + late) * period, previous + 0.25 * period);
        calls.push_back ({ cycle, previous });
    }
    return calls;
}

/** A host rendering 200 ms ahead: at the start it renders the first 200 ms at once, then it wakes
    every 20 ms, 0-1 ms late, and renders cycles back to back (each a tenth of its length in work)
    until it is 200 ms ahead again. */
std::vector<Call> renderAhead (int cycle, std::int64_t length, Numbers& n)
{
    std::vector<Call> calls;
    std::int64_t rendered = 0;
    for (int wake = 0; rendered < length; ++wake)
    {
        double at = wake * 0.020 + n.between (0.0, 0.001);
        for (; rendered < (wake * 0.020 + 0.200) * rate && rendered < length; rendered += cycle)
        {
            calls.push_back ({ cycle, at });
            at += 0.1 * cycle / rate;
        }
    }
    return calls;
}

/** A device cycle four blocks long handed over as four calls: the first 0-0.5 of the device's
    cycle late, the other three each right after the one before (a tenth of a block's work). */
std::vector<Call> splitCycle (int block, std::int64_t length, Numbers& n)
{
    const double device = 4.0 * block / rate;
    std::vector<Call> calls;
    double at = 0.0;
    for (std::int64_t k = 0; k * block < length; ++k)
    {
        at = k % 4 == 0 ? ((double) k / 4 + n.between (0.0, 0.5)) * device : at + 0.1 * block / rate;
        calls.push_back ({ block, at });
    }
    return calls;
}

/** A tiny buffer of three periods, late only by its audio thread's wake-up: 0-0.1 ms, and one
    wake-up in 20 by 0.1-1.2 ms (two periods of 32 samples are 1.33 ms); a cycle after a late one
    comes as soon as that one is done (a tenth of a cycle's work). */
std::vector<Call> wakeUps (int cycle, std::int64_t length, Numbers& n)
{
    const double period = cycle / rate;
    std::vector<Call> calls;
    double previous = -1.0;
    for (std::int64_t k = 0; k * cycle < length; ++k)
    {
        const double late = n.between (0.0, 1.0) < 0.05 ? n.between (0.0001, 0.0012) : n.between (0.0, 0.0001);
        previous = std::max ((double) k * period + late, previous + 0.1 * period);
        calls.push_back ({ cycle, previous });
    }
    return calls;
}

/** The sound: the processor's default with a 3 s release, its delay and its reverb on, as the
    processor saves it. */
juce::MemoryBlock longTails()
{
    VantrelAudioProcessor processor;
    const auto set = [&processor] (const char* id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    set ("delayEnable", 1.0f);
    set ("reverbEnable", 1.0f);
    set ("ampRelease", 3.0f);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

struct Output
{
    std::vector<float> left, right;
};

/** A note struck every 1.2 s from 0.1 s on and let go 0.3 s later, each at the first call at or
    after its time (the pitches taking turns), through the calls; with the host's times when
    `ticksPerSecond` is above 0 (its system time in that unit, its continuous time in samples), else
    with no time at all. The host prepares for blocks of `longest`. */
Output play (const juce::MemoryBlock& sound, const std::vector<Call>& calls, int longest, double ticksPerSecond)
{
    Output out;
    vst3test::SdkHost::Kind kind;
    kind.longestBlock = longest;
    auto host = vst3test::SdkHost::load (false, kind);
    if (host == nullptr)
    {
        ADD_FAILURE() << "the VST3 does not load";
        return out;
    }
    host->restore (sound);

    const auto strikeEvery = (std::int64_t) (1.2 * rate), firstStrike = (std::int64_t) (0.1 * rate), held = (std::int64_t) (0.3 * rate);
    constexpr int pitches[] = { 48, 55, 60, 52 };
    std::int64_t rendered = 0, nextStrike = firstStrike, nextRelease = -1;
    int strikes = 0, sounding = -1;
    for (const auto& call : calls)
    {
        if (nextRelease >= 0 && rendered >= nextRelease)
        {
            host->sendNote (sounding, 0.0f);
            nextRelease = -1;
        }
        if (rendered >= nextStrike)
        {
            sounding = pitches[strikes++ % 4];
            host->sendNote (sounding, 0.8f);
            nextRelease = nextStrike + held;
            nextStrike += strikeEvery;
        }
        if (ticksPerSecond > 0.0)
        {
            vst3test::SdkHost::Time time;
            time.hasSystemTime = time.hasContinuousTime = true;
            time.systemTime = std::llround ((1000.0 + call.at) * ticksPerSecond);
            time.continuousSamples = rendered;
            time.sampleRate = rate;
            host->setTime (time);
        }
        host->processBlock (call.samples);
        const auto left = host->output (0), right = host->output (1);
        out.left.insert (out.left.end(), left.begin(), left.end());
        out.right.insert (out.right.end(), right.begin(), right.end());
        rendered += call.samples;
    }
    return out;
}

TEST (Vst3SkippedCycles, HostsThatLoseNoCycleRenderAsOneThatTellsNoTime)
{
    struct Case
    {
        const char* what;
        Timing timing;
        int cycle;
        double ticksPerSecond; // the unit of the host's system time
    };
    std::vector<Case> cases;
    for (const int cycle : { 128, 256, 1024 })
    {
        cases.push_back ({ "a graph at 90-95 % load: each call 0-0.9 of a cycle into its cycle", loadedGraph, cycle, 1.0e6 });
        cases.push_back ({ "a three-period buffer: every 200th cycle 0.9-1.5 cycles late, then caught up", threePeriods, cycle, 1.0e6 });
        cases.push_back ({ "rendering 200 ms ahead in bursts, waking every 20 ms, 0-1 ms late", renderAhead, cycle, 1.0e9 });
        cases.push_back ({ "a device cycle four blocks long handed over as four calls", splitCycle, cycle, 1.0e9 });
    }
    for (const int cycle : { 32, 64 })
        cases.push_back ({ "a tiny buffer late only by its thread's wake-up", wakeUps, cycle, 1.0e9 });

    const auto sound = longTails();
    ASSERT_GT (sound.getSize(), 0u);
    const auto length = (std::int64_t) (6.0 * rate);
    std::map<std::vector<int>, Output> references;
    std::uint64_t seed = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.what) + ", blocks of " + juce::String (c.cycle));
        Numbers numbers (seed++);
        const auto calls = c.timing (c.cycle, length, numbers);
        // A host that tells no time renders the same blocks the same way whenever it calls.
        std::vector<int> blocks;
        for (const auto& call : calls)
            blocks.push_back (call.samples);
        if (references.count (blocks) == 0)
            references[blocks] = play (sound, calls, c.cycle, 0.0);
        const auto& reference = references[blocks];
        const auto timed = play (sound, calls, c.cycle, c.ticksPerSecond);
        ASSERT_EQ (timed.left.size(), reference.left.size());
        ASSERT_GE ((std::int64_t) reference.left.size(), length);

        // The tails never end between the notes, so a pause anywhere would be heard.
        const auto window = (size_t) (0.01 * rate);
        size_t quietWindows = 0;
        for (size_t from = (size_t) (0.2 * rate); from + window <= reference.left.size(); from += window)
            quietWindows += peak (reference.left, from, from + window) < 1.0e-3f ? 1u : 0u;
        EXPECT_EQ (quietWindows, 0u);

        size_t differing = 0, first = reference.left.size();
        for (size_t i = 0; i < reference.left.size(); ++i)
        {
            if (timed.left[i] != reference.left[i] || timed.right[i] != reference.right[i])
            {
                ++differing;
                first = std::min (first, i);
            }
        }
        std::printf ("%-80s %5d: %6zu calls, %8zu samples differ%s\n", c.what, c.cycle, calls.size(), differing,
                     differing > 0 ? juce::String::formatted (", the first at %.3f s", (double) first / rate).toRawUTF8() : "");
        EXPECT_EQ (differing, 0u);
    }
}

/** 150 cycles of 512, each 0-0.8 of a cycle late; `dropped` cycles the host dropped before the
    100th (its system and continuous time move on over them), the host's bypass on from there
    where asked. */
std::vector<Call> cyclesWithADrop (int dropped)
{
    std::vector<Call> calls;
    Numbers numbers (7);
    for (int k = 0; k < 150; ++k)
        calls.push_back ({ 512, ((k >= 100 ? dropped : 0) + k + numbers.between (0.0, 0.8)) * 512 / rate });
    return calls;
}

TEST (Vst3SkippedCycles, ACycleTheHostDropsGoesUnseen)
{
    // The note held through the drop, or the host's bypass asked from it on: either way the block
    // after the drop goes on from where the last one ended, as with no drop and no time at all.
    for (const bool bypass : { false, true })
    {
        for (const double ticksPerSecond : { 1.0e9, 1.0e6 })
        {
            SCOPED_TRACE (juce::String (bypass ? "bypassed after the drop" : "a note held through the drop") + ", system time in "
                          + (ticksPerSecond > 1.0e6 ? "ns" : "µs"));
            const auto render = [bypass] (const std::vector<Call>& calls, double unit, bool dropping)
            {
                Output out;
                auto host = vst3test::SdkHost::load (false);
                if (host == nullptr)
                {
                    ADD_FAILURE() << "the VST3 does not load";
                    return out;
                }
                std::int64_t continuous = 0;
                for (size_t k = 0; k < calls.size(); ++k)
                {
                    if (k == 2)
                        host->sendNote (48, 0.8f);
                    if (k == 100)
                    {
                        continuous += dropping ? 2 * 512 : 0;
                        if (bypass)
                            host->setBypass (true);
                    }
                    if (unit > 0.0)
                    {
                        vst3test::SdkHost::Time time;
                        time.hasSystemTime = time.hasContinuousTime = true;
                        time.systemTime = std::llround ((1000.0 + calls[k].at) * unit);
                        time.continuousSamples = continuous;
                        host->setTime (time);
                    }
                    host->processBlock (calls[k].samples);
                    const auto left = host->output (0), right = host->output (1);
                    out.left.insert (out.left.end(), left.begin(), left.end());
                    out.right.insert (out.right.end(), right.begin(), right.end());
                    continuous += calls[k].samples;
                }
                return out;
            };
            const auto dropped = render (cyclesWithADrop (2), ticksPerSecond, true);
            const auto none = render (cyclesWithADrop (0), 0.0, false);
            ASSERT_EQ (dropped.left.size(), none.left.size());
            const auto afterDrop = (size_t) (100 * 512);
            ASSERT_GT (peak (none.left, afterDrop - 512, afterDrop), 0.01f); // sounding when the host drops
            EXPECT_EQ (dropped.left, none.left);
            EXPECT_EQ (dropped.right, none.right);
        }
    }
}
} // namespace
