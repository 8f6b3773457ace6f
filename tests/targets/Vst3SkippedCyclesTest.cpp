// A VST3 host that skips cycles, through the built plug-in and the framework's VST3 wrapper, with
// the time such a host gives in its process context: Ardour 7.3 skips a cycle whose lock it
// cannot take (while a program is being set) and gives its system time in microseconds (the SDK
// asks for nanoseconds), with its continuous time. Measured from the first sample after the gap:
// a bypass asked across it has nothing left to fall from, and a note held across it rises from
// silence without a step. A host whose times jitter (late calls, cycles split into calls that
// come at once, short blocks) skipped nothing: its output is the output of a host that tells no
// time, which is not guessed at (a skip there changes nothing).

#include "tests/targets/Vst3Support.h"

#include "tests/common/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
using vantrel::test::largestStep;
using vantrel::test::peak;
using vantrel::test::rms;

constexpr double rate = 48000.0;
constexpr int cycle = 512; // the longest block the host prepared for, as Ardour does its cycle
constexpr int notePressedAt = 2; // calls

enum class Clock
{
    none,
    nanoseconds,
    microseconds
};

const char* nameOf (Clock clock)
{
    return clock == Clock::none ? "no time" : clock == Clock::nanoseconds ? "system time in ns" : "system time in µs";
}

/** One process call: its samples, how late the host calls it (in cycles), whether it comes right
    after the one before (the rest of a split cycle), the cycles the host skipped before it, and
    the host's bypass switch. */
struct Call
{
    int samples = cycle;
    double late = 0.0;
    bool rightAfter = false;
    int skippedBefore = 0;
    bool bypassed = false;
};

/** The host's output: what the plug-in rendered, and silence for the cycles the host skipped. */
struct Run
{
    std::vector<float> left, right;
    size_t firstAfterGap = 0, gapLength = 0;

    /** What the plug-in rendered, without the host's silence. */
    std::vector<float> rendered (const std::vector<float>& channel) const
    {
        auto samples = channel;
        samples.erase (samples.begin() + (std::ptrdiff_t) (firstAfterGap - gapLength), samples.begin() + (std::ptrdiff_t) firstAfterGap);
        return samples;
    }

    float stepsIn (size_t from, size_t to) const { return std::max (largestStep (left, from, to), largestStep (right, from, to)); }
};

size_t ms (double milliseconds) { return (size_t) std::llround (milliseconds * rate / 1000.0); }

/** Note 48 held from the third call on, through the calls. */
Run play (Clock clock, const std::vector<Call>& calls)
{
    Run run;
    auto host = vst3test::SdkHost::load (false);
    if (host == nullptr)
    {
        ADD_FAILURE() << "the VST3 does not load";
        return run;
    }

    std::int64_t hostSamples = 0; // the host's continuous time
    double stamp = 0.0;
    bool bypassed = false;
    for (size_t i = 0; i < calls.size(); ++i)
    {
        const auto& call = calls[i];
        hostSamples += call.skippedBefore * cycle;
        if (call.skippedBefore > 0)
        {
            run.gapLength = (size_t) (call.skippedBefore * cycle);
            run.left.resize (run.left.size() + run.gapLength);
            run.right.resize (run.right.size() + run.gapLength);
            run.firstAfterGap = run.left.size();
        }
        if (call.bypassed != bypassed)
            host->setBypass (bypassed = call.bypassed);
        if (i == notePressedAt)
            host->sendNote (48, 0.8f);

        if (clock != Clock::none)
        {
            // A call right after the one before is read a little after it, whatever its samples.
            stamp = call.rightAfter ? stamp + 20.0e-6 : 5000.0 + ((double) hostSamples + call.late * cycle) / rate;
            vst3test::SdkHost::Time time;
            time.hasSystemTime = time.hasContinuousTime = true;
            time.systemTime = std::llround (stamp * (clock == Clock::nanoseconds ? 1.0e9 : 1.0e6));
            time.continuousSamples = hostSamples;
            time.sampleRate = rate;
            host->setTime (time);
        }
        host->processBlock (call.samples);
        const auto left = host->output (0), right = host->output (1);
        run.left.insert (run.left.end(), left.begin(), left.end());
        run.right.insert (run.right.end(), right.begin(), right.end());
        hostSamples += call.samples;
    }
    return run;
}

// Lateness in [0, 0.8) cycles, jumping about.
double jumpy (int i) { return 0.1 * ((i * 7) % 9); }

/** 150 cycles, late by jumpy amounts; from the 100th on after `skipped` cycles the host skipped,
    bypassed from there where asked. */
std::vector<Call> cyclesWithAGap (int skipped, bool bypass)
{
    std::vector<Call> calls;
    for (int i = 0; i < 150; ++i)
        calls.push_back ({ cycle, jumpy (i), false, i == 100 ? skipped : 0, bypass && i >= 100 });
    return calls;
}

TEST (Vst3SkippedCycles, FromTheFirstSampleAfterTheGapABypassIsSilentAndAHeldNoteRisesWithoutAStep)
{
    for (const auto clock : { Clock::nanoseconds, Clock::microseconds })
    {
        for (const bool bypass : { false, true })
        {
            SCOPED_TRACE (juce::String (nameOf (clock)) + (bypass ? ", bypassed after the gap" : ", note held through the gap"));
            const auto run = play (clock, cyclesWithAGap (2, bypass));
            const auto first = run.firstAfterGap, gap = first - run.gapLength;
            ASSERT_GT (gap, ms (300));
            // (The step into the gap is the host's.)
            const auto ordinary = run.stepsIn (gap - ms (300), gap);
            ASSERT_GT (rms (run.left, gap - ms (300), gap), 0.01); // the note sounds before the gap
            ASSERT_GT (ordinary, 0.0f);

            std::printf ("%-18s %-9s note's own largest step %.4f; first sample after the gap %+.4f, largest step in 10 ms %.4f, "
                         "peak from it %.4f\n",
                         nameOf (clock), bypass ? "bypassed" : "held", (double) ordinary, (double) run.left[first],
                         (double) run.stepsIn (first, first + ms (10)), (double) std::max (peak (run.left, first), peak (run.right, first)));


            if (bypass)
            {
                // Nothing to fall from: the host stopped hearing the sound at the gap.
                EXPECT_EQ (peak (run.left, first), 0.0f);
                EXPECT_EQ (peak (run.right, first), 0.0f);
            }
            else
            {
                EXPECT_LT (std::abs (run.left[first]), 0.05f * ordinary);
                EXPECT_LE (run.stepsIn (first, first + ms (10)), 1.25f * ordinary);
                EXPECT_GT (rms (run.left, first + ms (10), first + ms (300)), 0.01); // still held
            }
        }
    }
}

TEST (Vst3SkippedCycles, AHostWhoseTimesJitterWithoutAGapSoundsAsOneThatTellsNoTime)
{
    // Late calls, cycles split anywhere into two calls that come at once, runs of short blocks.
    std::vector<Call> jitter;
    for (int i = 0; i < 150; ++i)
    {
        if (i % 10 == 9)
        {
            for (int k = 0; k < 8; ++k)
                jitter.push_back ({ cycle / 8, 0.05 * k + 0.1 * (k % 2), false, 0, false });
            continue;
        }
        const int firstPart = i % 3 == 0 ? 12 + (i * 53) % 489 : cycle;
        jitter.push_back ({ firstPart, jumpy (i), false, 0, false });
        if (firstPart < cycle)
            jitter.push_back ({ cycle - firstPart, 0.0, true, 0, false });
    }
    const auto reference = play (Clock::none, jitter);
    ASSERT_GT (rms (reference.left, ms (100), 0), 0.01); // the note sounds throughout

    struct Case
    {
        Clock clock;
        std::vector<Call> calls;
        const char* what;
    };
    for (const auto& c : { Case { Clock::nanoseconds, jitter, "times that jitter" },
                           Case { Clock::microseconds, jitter, "times that jitter" },
                           Case { Clock::none, cyclesWithAGap (2, false), "cycles skipped" } })
    {
        SCOPED_TRACE (juce::String (nameOf (c.clock)) + ", " + c.what);
        const auto run = play (c.clock, c.calls);
        const auto& expected = c.calls.size() == jitter.size() ? reference : play (Clock::none, cyclesWithAGap (0, false));
        const auto left = run.rendered (run.left), right = run.rendered (run.right);
        ASSERT_EQ (left.size(), expected.left.size());
        size_t differing = 0;
        for (size_t i = 0; i < left.size(); ++i)
            differing += left[i] != expected.left[i] || right[i] != expected.right[i] ? 1 : 0;
        EXPECT_EQ (differing, 0u);
    }
}
} // namespace
