/*
 * Tests the master delay through the parameter tree, with `delayOnly` as a fully wet base and the
 * tone parameter set to 20000. The timing cases send a single impulse and find the echo by its
 * peak, in free time or synced to a tempo set on the rack. The other tests feed short tone or
 * noise bursts and measure RMS or high-band share in windows placed at multiples of the delay
 * period. They cover the feedback ratio between repeats, darkening and decay under heavy feedback,
 * left/right placement with ping-pong, and whether the line keeps its contents while disabled.
 */
#include <gtest/gtest.h>

#include "MasterEffectsRig.h"

using namespace vantrel::test;

namespace
{
// The default mix of 1 means the output holds only delayed signal, so any energy at the dry
// position comes from the delay.
MasterRig& delayOnly (MasterRig& rig, float timeMs, float feedback, float mix = 1.0f)
{
    rig.set ("delayEnable", 1.0f);
    rig.set ("delayTimeMs", timeMs);
    rig.set ("delayFeedback", feedback);
    rig.set ("delayTone", 20000.0f);
    rig.set ("delayMix", mix);
    return rig;
}

// A unit impulse on both channels; `position` must be below n.
Stereo impulseAt (int n, int position)
{
    Stereo s { silence (n), silence (n) };
    s.left[static_cast<size_t> (position)] = 1.0f;
    s.right[static_cast<size_t> (position)] = 1.0f;
    return s;
}

// One timing case. `division` is the index written to `delaySyncDiv`, in the order listed beside
// it, and `expectedSeconds` is where the echo should land.
struct EchoCase
{
    const char* name;
    bool sync;
    int division; // "1/4", "1/4t", "1/8", "1/8t", "1/16", "1/16t", "1/32"
    float bpm;
    float timeMs;
    double expectedSeconds;
};

// Worked values: a quarter at 120 bpm is 60/120 = 0.5 s, its triplet is 2/3 of that = 1/3 s, and a
// sixteenth at 100 bpm is 0.6/4 = 0.15 s. A quarter at 30 bpm would be 2 s, but 1.5 s is expected.
// With bpm 0, sync expects the free `timeMs`.
const EchoCase echoCases[] = {
    { "free 250 ms", false, 0, 120.0f, 250.0f, 0.25 },
    { "free 1 ms", false, 0, 120.0f, 1.0f, 0.001 },
    { "free 1500 ms", false, 0, 120.0f, 1500.0f, 1.5 },
    { "quarter at 120 bpm", true, 0, 120.0f, 250.0f, 0.5 },
    { "quarter triplet at 120 bpm", true, 1, 120.0f, 250.0f, 1.0 / 3.0 },
    { "eighth at 120 bpm", true, 2, 120.0f, 250.0f, 0.25 },
    { "eighth triplet at 90 bpm", true, 3, 90.0f, 250.0f, 60.0 / 90.0 / 3.0 },
    { "sixteenth at 100 bpm", true, 4, 100.0f, 250.0f, 0.15 },
    { "sixteenth triplet at 150 bpm", true, 5, 150.0f, 250.0f, 60.0 / 150.0 / 6.0 },
    { "thirty-second at 120 bpm", true, 6, 120.0f, 250.0f, 0.0625 },
    { "sync without a tempo uses the free time", true, 0, 0.0f, 300.0f, 0.3 },
    { "quarter at 30 bpm is limited to 1.5 s", true, 0, 30.0f, 250.0f, 1.5 },
};
} // namespace

TEST (MasterDelay, EchoArrivesAfterTheFreeOrSyncedTime)
{
    for (const auto& c : echoCases)
    {
        SCOPED_TRACE (c.name);
        MasterRig rig;
        delayOnly (rig, c.timeMs, 0.0f);
        rig.set ("delaySync", c.sync ? 1.0f : 0.0f);
        rig.set ("delaySyncDiv", static_cast<float> (c.division));
        // Tempo goes to the rack directly, not through a parameter.
        rig.fx.setTempo (c.bpm);

        const int at = 1000;
        // For example, 0.25 s at 48 kHz lands at 1000 + 12000 = 13000. The buffer runs 4000
        // samples past that to leave room for the echo.
        const auto expected = at + static_cast<int> (std::lround (c.expectedSeconds * rig.fs));
        auto s = impulseAt (expected + 4000, at);
        rig.render (s);

        // Fully wet: the dry impulse is gone and the single echo is the plain delayed input.
        EXPECT_NEAR (indexOfPeak (s.left, at), expected, 1);
        EXPECT_NEAR (indexOfPeak (s.right, at), expected, 1);
        EXPECT_GT (peak (s.left), 0.5f); // between two samples when the time is fractional
        // With mix at 1, the original impulse position stays silent.
        EXPECT_LT (std::abs (s.left[static_cast<size_t> (at)]), 1.0e-6f);
    }
}

TEST (MasterDelay, EachRepeatIsTheFeedbackTimesThePrevious)
{
    for (const float feedback : { 0.25f, 0.5f, 0.8f })
    {
        SCOPED_TRACE (feedback);
        MasterRig rig;
        delayOnly (rig, 200.0f, feedback);

        // At 48 kHz the period is 9600 samples and the burst 1920. Each echo window lies one
        // period later.
        const auto period = rig.samples (0.2);
        const auto burst = rig.samples (0.04);
        const auto n = period * 5;
        Stereo s { sine (n, 1000.0, rig.fs, 0.05f, 0, burst), sine (n, 1000.0, rig.fs, 0.05f, 0, burst) };
        // 5 ms is trimmed from each end of the burst so its edges don't affect the level.
        const auto inputLevel = rms (s.left, rig.samples (0.005), burst - rig.samples (0.005));
        rig.render (s);

        // The k-th echo is measured in the same trimmed window shifted by k periods.
        auto echo = [&] (int k) { return rms (s.left, k * period + rig.samples (0.005), k * period + burst - rig.samples (0.005)); };

        EXPECT_NEAR (echo (1) / inputLevel, 1.0, 0.01) << "the first echo is the plain delayed input";
        for (int k = 1; k <= 3; ++k)
            EXPECT_NEAR (echo (k + 1) / echo (k), feedback, 0.03 * feedback) << "repeat " << k + 1;
    }
}

TEST (MasterDelay, HighFeedbackWithDarkToneDarkensAndStaysBounded)
{
    MasterRig rig;
    delayOnly (rig, 150.0f, 0.95f);
    rig.set ("delayTone", 200.0f);

    const auto period = rig.samples (0.15);
    const auto burst = rig.samples (0.1);
    const auto n = rig.samples (12.0);
    // Separate seeds give the two channels different noise. The 0.1 s burst is shorter than the
    // 0.15 s period, so echoes don't overlap.
    Stereo s { noise (n, 1.0f, 3, 0, burst), noise (n, 1.0f, 4, 0, burst) };
    rig.render (s);

    ASSERT_TRUE (allFinite (s.left) && allFinite (s.right));
    EXPECT_LT (peak (s.left), 1.5f);

    // This measures the energy share above 1 kHz in each echo window. The 4800-sample burst fits
    // three 2048-sample frames.
    const auto firstEcho = highBandShare (s.left, period, period + burst, rig.fs, 1000.0);
    const auto thirdEcho = highBandShare (s.left, 3 * period, 3 * period + burst, rig.fs, 1000.0);
    EXPECT_LT (thirdEcho, firstEcho * 0.1) << "later repeats lose their highs";

    const auto early = rms (s.left, period, 2 * period);
    // The last second of a 12 s render is compared with the second period.
    const auto late = rms (s.left, n - rig.samples (1.0), n);
    EXPECT_LT (late, early * 0.1) << "the loop decays";
}

TEST (MasterDelay, PingPongAlternatesSidesWhileStereoKeepsThem)
{
    for (const bool pingPong : { false, true })
    {
        SCOPED_TRACE (pingPong ? "ping-pong" : "stereo");
        MasterRig rig;
        delayOnly (rig, 100.0f, 0.5f);
        rig.set ("delayPingPong", pingPong ? 1.0f : 0.0f);

        const auto period = rig.samples (0.1);
        const auto burst = rig.samples (0.02);
        const auto n = period * 6;
        // Input goes only to the left channel, so any right-channel output comes from the delay
        // routing.
        Stereo s { sine (n, 800.0, rig.fs, 0.1f, 0, burst), silence (n) };
        rig.render (s);

        for (int k = 1; k <= 4; ++k)
        {
            const auto l = rms (s.left, k * period, k * period + burst);
            const auto r = rms (s.right, k * period, k * period + burst);
            // In ping-pong mode odd echoes are expected on the right (first echo right, second
            // back left). In stereo mode all echoes stay left.
            const bool expectRight = pingPong && (k % 2 == 1);
            const auto loud = expectRight ? r : l;
            const auto quiet = expectRight ? l : r;
            EXPECT_GT (loud, 0.001) << "echo " << k;
            EXPECT_LT (toDb (quiet / loud), -60.0) << "echo " << k;
        }
    }
}

TEST (MasterDelay, LinesKeepTheirContentsWhileSwitchedOff)
{
    for (const bool backOn : { false, true })
    {
        SCOPED_TRACE (backOn ? "switched on again before the echo" : "left off");
        MasterRig rig;
        delayOnly (rig, 500.0f, 0.0f);

        const int at = 1000;
        // At 48 kHz the echo is due at 1000 + 24000 = 25000.
        const auto echoAt = at + rig.samples (0.5);
        auto s = impulseAt (echoAt + 2000, at);

        // The impulse at 1000 enters while the delay is on (until 4800). The delay is then off
        // from 4800 to 19200.
        rig.render (s, 0, rig.samples (0.1));
        rig.set ("delayEnable", 0.0f);
        rig.render (s, rig.samples (0.1), rig.samples (0.4));
        if (backOn)
            rig.set ("delayEnable", 1.0f);
        rig.render (s, rig.samples (0.4), static_cast<int> (s.left.size()));

        if (backOn)
            EXPECT_NEAR (s.left[static_cast<size_t> (echoAt)], 1.0f, 0.01f);
        else
            EXPECT_EQ (peak (s.left, rig.samples (0.1)), 0.0f);
    }
}
