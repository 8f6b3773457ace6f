/*
 * Tests the master rack's bit crusher through its parameter tree. Each test starts from
 * `crusherOnly`, which makes the crusher fully wet with jitter and dither off, then renders a
 * signal in blocks and measures the result. Quantisation is checked by scaling each output by
 * 2^(bits-1) and measuring its distance to the nearest integer. Hold time is checked with
 * `runLengths` on a ramp: held values on a ramp always differ, so each run of equal samples is one
 * hold. The jitter, dither and re-enable tests each change one parameter from that base.
 */
#include <gtest/gtest.h>

#include "MasterEffectsRig.h"

#include <set>

using namespace vantrel::test;

namespace
{
// Mix at 1 leaves only the crushed signal, and zero jitter and dither make hold times steady and
// rounding repeatable. Returns the rig so calls can be chained.
MasterRig& crusherOnly (MasterRig& rig, float bits, float rateHz)
{
    rig.set ("crushEnable", 1.0f);
    rig.set ("crushMix", 1.0f);
    rig.set ("crushBits", bits);
    rig.set ("crushRateHz", rateHz);
    rig.set ("crushJitter", 0.0f);
    rig.set ("crushDither", 0.0f);
    return rig;
}

// Lengths of the runs of equal consecutive samples.
std::vector<int> runLengths (const Signal& s, int start, int end)
{
    std::vector<int> runs;
    int length = 1;
    // A run is recorded only when the value changes, so the run still open at `end` is never
    // pushed. Example: a a b b b c d gives 2, 3, 1, which is then trimmed to {3}.
    for (int i = start + 1; i < end; ++i)
    {
        if (s[static_cast<size_t> (i)] == s[static_cast<size_t> (i - 1)])
        {
            ++length;
        }
        else
        {
            runs.push_back (length);
            length = 1;
        }
    }
    // The first and last runs are cut by the window.
    if (runs.size() > 2)
        runs = std::vector<int> (runs.begin() + 1, runs.end() - 1);
    return runs;
}

double mean (const std::vector<int>& v)
{
    double sum = 0.0;
    for (auto x : v)
        sum += x;
    // An empty list gives 0, so there is no division by zero.
    return v.empty() ? 0.0 : sum / static_cast<double> (v.size());
}

// A rising ramp: consecutive held samples always differ.
Signal ramp (int n)
{
    // At n = 24000 (0.5 s at 48 kHz) the ramp rises 7.5e-5 per sample. A 48-sample hold (1 kHz)
    // therefore spans 3.6e-3, well over one 16-bit step of about 3.05e-5, so consecutive holds
    // never round to the same level.
    Signal s (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
        s[static_cast<size_t> (i)] = -0.9f + 1.8f * static_cast<float> (i) / static_cast<float> (n);
    return s;
}

double standardDeviation (const std::vector<int>& v)
{
    const auto m = mean (v);
    double sum = 0.0;
    for (auto x : v)
        sum += (x - m) * (x - m);
    // Population deviation (divides by the count, not count - 1); 0 for an empty list.
    return v.empty() ? 0.0 : std::sqrt (sum / static_cast<double> (v.size()));
}
} // namespace

TEST (MasterCrusher, BitDepthSetsTheQuantisationGrid)
{
    for (const float bits : { 4.0f, 6.0f, 8.0f, 12.0f, 16.0f })
    {
        SCOPED_TRACE (bits);
        MasterRig rig;
        crusherOnly (rig, bits, 96000.0f); // at or above the host rate: every sample is taken

        const auto n = rig.samples (0.2);
        const auto in = sine (n, 50.0, rig.fs, 0.9f);
        Stereo s { in, in };
        rig.render (s);

        // The number of steps per unit of amplitude; for example, 8 bits gives 128, a grid of
        // 1/128.
        const auto steps = std::pow (2.0, bits - 1.0);
        std::set<long> levels;
        double worstError = 0.0, worstOffGrid = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const auto scaled = static_cast<double> (s.left[static_cast<size_t> (i)]) * steps;
            // The distance of the scaled sample from the nearest integer, which is 0 when the
            // output lies exactly on the grid.
            worstOffGrid = std::max (worstOffGrid, std::abs (scaled - std::round (scaled)));
            worstError = std::max (worstError, std::abs (static_cast<double> (s.left[static_cast<size_t> (i)]) - in[static_cast<size_t> (i)]));
            levels.insert (std::lround (scaled));
        }

        EXPECT_LT (worstOffGrid, 1.0e-3) << "every output sits on a step of 1/" << steps;
        // Rounding to the nearest step is off by at most half a step.
        EXPECT_LE (worstError, 0.5 / steps + 1.0e-6);
        if (bits <= 8.0f) // few enough levels for a 50 Hz sine to visit every one of them
        {
            // At 4 bits there are 8 steps, and 0.9 x 8 = 7.2 rounds to 7, so the sine visits
            // levels -7..7, which is 15 = 2 x 7 + 1.
            EXPECT_EQ (static_cast<long> (levels.size()), 2 * std::lround (0.9 * steps) + 1);
        }
    }
}

TEST (MasterCrusher, RateSetsHowLongEachSampleIsHeld)
{
    for (const float rate : { 1000.0f, 4000.0f, 12000.0f })
    {
        SCOPED_TRACE (rate);
        MasterRig rig;
        crusherOnly (rig, 16.0f, rate);

        const auto n = rig.samples (0.5);
        const auto in = ramp (n);
        Stereo s { in, in };
        rig.render (s);

        const auto runs = runLengths (s.left, 0, n);
        // The mean hold is the host rate over the crush rate, for example 48000 / 1000 = 48
        // samples.
        EXPECT_NEAR (mean (runs), rig.fs / rate, 0.02 * rig.fs / rate);
        EXPECT_LT (standardDeviation (runs), 0.6) << "a steady clock without jitter";
    }
}

TEST (MasterCrusher, JitterVariesTheHoldTimesAroundTheSameRate)
{
    MasterRig rig;
    crusherOnly (rig, 16.0f, 2000.0f);
    // Only jitter changes from the steady setup above.
    rig.set ("crushJitter", 1.0f);

    const auto n = rig.samples (1.0);
    const auto in = ramp (n);
    Stereo s { in, in };
    rig.render (s);

    const auto runs = runLengths (s.left, 0, n);
    const auto expected = rig.fs / 2000.0;
    EXPECT_NEAR (mean (runs), expected, 0.1 * expected);
    EXPECT_GT (standardDeviation (runs), 1.0) << "a steady clock stays within one sample";
}

TEST (MasterCrusher, DitherTurnsASignalBelowOneStepIntoNoisyAudio)
{
    for (const bool dither : { false, true })
    {
        SCOPED_TRACE (dither ? "dither" : "no dither");
        MasterRig rig;
        // A 0.04 sine stays below half a step (0.0625), so without dither every sample rounds to
        // zero.
        crusherOnly (rig, 4.0f, 96000.0f); // one step is 1/8
        rig.set ("crushDither", dither ? 1.0f : 0.0f);

        const auto n = rig.samples (0.5);
        const auto in = sine (n, 440.0, rig.fs, 0.04f);
        Stereo s { in, in };
        rig.render (s);

        if (dither)
        {
            // With dither, rounding errors turn into noise of real level instead of silence.
            EXPECT_GT (rms (s.left), 0.01);
            EXPECT_GT (correlation (s.left, in, 0, n), 0.1) << "the signal survives under the dither";
        }
        else
        {
            EXPECT_EQ (peak (s.left), 0.0f) << "everything rounds to zero";
        }
    }
}

TEST (MasterCrusher, SwitchingBackOnStartsFromAFreshSample)
{
    MasterRig rig;
    crusherOnly (rig, 16.0f, 100.0f); // a new sample only every 480 samples

    const auto n = rig.samples (0.6);
    Stereo s { constant (n, 0.5f), constant (n, 0.5f) };
    // `offAt` is 9600 and `onAt` is 19200 at 48 kHz. The input jumps from +0.5 to -0.5 at `offAt`,
    // so a stale +0.5 would show as an error of 1.
    const auto offAt = rig.samples (0.2), onAt = rig.samples (0.4);
    for (int i = offAt; i < n; ++i)
        s.left[static_cast<size_t> (i)] = s.right[static_cast<size_t> (i)] = -0.5f;

    // The render is split so each enable change falls between blocks, since the rig reads
    // parameters once per block.
    rig.render (s, 0, offAt);
    rig.set ("crushEnable", 0.0f);
    rig.render (s, offAt, onAt);
    rig.set ("crushEnable", 1.0f);
    rig.render (s, onAt, n);

    // The sample held before switching off (+0.5) must not come back.
    float worst = 0.0f;
    for (int i = onAt; i < n; ++i)
        worst = std::max (worst, std::abs (s.left[static_cast<size_t> (i)] + 0.5f));
    EXPECT_LT (worst, 1.0e-4f);
}
