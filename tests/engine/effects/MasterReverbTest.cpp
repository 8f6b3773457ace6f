/*
 * Tests the master reverb alone and fully wet through MasterRig. Longer decay settings must give
 * clearly longer RT60s, and predelay must shift the first audible sample by exactly its length.
 * Lower bandwidth and higher damping must each cut the share of energy above 4 kHz by more than
 * half. A mono input must come out with weakly correlated sides, and switching the reverb off must
 * pass the input while the tail keeps ringing inside, to be heard again once it is switched back
 * on.
 */
#include <gtest/gtest.h>

#include "MasterEffectsRig.h"

#include <limits>

using namespace vantrel::test;

namespace
{
// Reverb alone, fully wet, with a transparent input filter and no damping unless a test
// asks otherwise.
MasterRig& reverbOnly (MasterRig& rig, float decay)
{
    rig.set ("reverbEnable", 1.0f);
    rig.set ("reverbMix", 1.0f);
    rig.set ("reverbDecay", decay);
    rig.set ("reverbPredelayMs", 0.0f);
    rig.set ("reverbBandwidth", 1.0f);
    rig.set ("reverbDamping", 0.0f);
    return rig;
}

// A unit impulse on both channels at sample 0 and silence after it, so the output is the reverb's
// impulse response.
Stereo impulse (int n)
{
    Stereo s { silence (n), silence (n) };
    s.left[0] = s.right[0] = 1.0f;
    return s;
}
} // namespace

TEST (MasterReverb, DecayTimeRisesWithTheDecaySetting)
{
    double previous = 0.0;
    for (const float decay : { 0.2f, 0.4f, 0.6f, 0.8f, 0.95f })
    {
        SCOPED_TRACE (decay);
        MasterRig rig;
        reverbOnly (rig, decay);
        auto s = impulse (rig.samples (14.0));
        rig.render (s);

        const auto rt60 = reverbTimeSeconds (s.left, s.right, rig.fs);
        RecordProperty ("rt60_decay_" + std::to_string (static_cast<int> (decay * 100)), std::to_string (rt60));
        // Each step must lengthen RT60 by at least 15%, so the setting is monotonic with real
        // spread between steps.
        EXPECT_GT (rt60, previous * 1.15) << "measured RT60 " << rt60 << " s";
        previous = rt60;
    }
    EXPECT_GT (previous, 3.0) << "the longest setting rings for seconds";
}

TEST (MasterReverb, PredelayShiftsTheOnset)
{
    auto onsetFor = [] (float predelayMs)
    {
        MasterRig rig;
        reverbOnly (rig, 0.6f);
        rig.set ("reverbPredelayMs", predelayMs);
        auto s = impulse (rig.samples (0.5));
        rig.render (s);
        return std::make_pair (firstAbove (s.left, 1.0e-4f), rig.fs);
    };

    const auto [reference, fs] = onsetFor (0.0f);
    ASSERT_GT (reference, 0);
    for (const float ms : { 5.0f, 50.0f, 150.0f, 200.0f })
    {
        SCOPED_TRACE (ms);
        const auto onset = onsetFor (ms).first;
        // The onset must move by predelay × fs within one sample: 50 ms at 48 kHz would be 2400
        // samples.
        EXPECT_NEAR (onset - reference, ms / 1000.0 * fs, 1.0);
    }
}

TEST (MasterReverb, BandwidthDarkensTheWholeReverb)
{
    auto previous = std::numeric_limits<double>::infinity();
    for (const float bandwidth : { 1.0f, 0.3f, 0.05f })
    {
        SCOPED_TRACE (bandwidth);
        MasterRig rig;
        reverbOnly (rig, 0.5f);
        rig.set ("reverbBandwidth", bandwidth);

        const auto n = rig.samples (1.0);
        const auto in = noise (n, 0.5f, 7);
        Stereo s { in, in };
        rig.render (s);

        const auto share = highBandShare (s.left, rig.samples (0.1), n, rig.fs, 4000.0);
        // Each lower bandwidth must more than halve the share of energy above 4 kHz, measured
        // after the first 0.1 s.
        EXPECT_LT (share, previous * 0.5);
        previous = share;
    }
}

TEST (MasterReverb, DampingDarkensTheTail)
{
    auto previous = std::numeric_limits<double>::infinity();
    for (const float damping : { 0.0f, 0.5f, 0.9f })
    {
        SCOPED_TRACE (damping);
        MasterRig rig;
        reverbOnly (rig, 0.8f);
        rig.set ("reverbDamping", damping);
        auto s = impulse (rig.samples (1.5));
        rig.render (s);

        // The tail late on has passed the damping filter many times.
        const auto share = highBandShare (s.left, rig.samples (0.5), rig.samples (1.5), rig.fs, 4000.0);
        EXPECT_LT (share, previous * 0.5);
        previous = share;
    }
}

TEST (MasterReverb, MonoInputComesOutDecorrelated)
{
    MasterRig rig;
    reverbOnly (rig, 0.6f);
    const auto n = rig.samples (2.0);
    const auto in = noise (n, 0.5f, 11);
    Stereo s { in, in };
    rig.render (s);

    const auto rho = correlation (s.left, s.right, rig.samples (0.2), n);
    // Identical inputs must give |correlation| below 0.3 after 0.2 s, while both sides keep real
    // level so that silence cannot pass.
    EXPECT_LT (std::abs (rho), 0.3);
    EXPECT_GT (rms (s.left, rig.samples (0.2), n), 0.05);
    EXPECT_GT (rms (s.right, rig.samples (0.2), n), 0.05);
}

TEST (MasterReverb, TailStaysInsideWhileSwitchedOffAndFadesInternally)
{
    MasterRig rig;
    reverbOnly (rig, 0.95f);
    rig.set ("reverbMix", 0.5f);

    const auto n = rig.samples (3.0);
    const auto in = noise (n, 0.5f, 5, 0, rig.samples (0.5));
    Stereo s { in, in };
    rig.render (s, 0, rig.samples (0.5));

    // Off: the output is the input, untouched, while the tank keeps ringing inside.
    rig.set ("reverbEnable", 0.0f);
    rig.render (s, rig.samples (0.5), rig.samples (1.0));
    // After 6 ms for the off-ramp the output must be exactly zero, which equals the input there
    // because the noise stops at 0.5 s.
    EXPECT_EQ (peak (s.left, rig.samples (0.5) + rig.samples (0.006), rig.samples (1.0)), 0.0f);

    // Back on: what is still ringing is heard again.
    rig.set ("reverbEnable", 1.0f);
    rig.render (s, rig.samples (1.0), n);
    // Level above 0.001 just after switching back on shows the tank kept its energy through the
    // half second it was off.
    EXPECT_GT (rms (s.left, rig.samples (1.01), rig.samples (1.2)), 0.001);
}
