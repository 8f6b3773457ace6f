/*
 * Checks the master output stage through MasterRig: output gain must scale a sine's RMS by exactly
 * its decibel setting on both channels, and the limiter must keep every peak under its ceiling for
 * several ceilings and rack setups. It must also drop to the ceiling on the first loud sample and
 * let the gain return to unity along an exponential whose time constant is the release setting.
 * Each case builds a fresh rig, sets parameters by name, renders and measures.
 */
#include <gtest/gtest.h>

#include "MasterEffectsRig.h"

using namespace vantrel::test;

TEST (MasterOutputGain, ScalesTheOutputByItsDecibels)
{
    for (const float db : { -60.0f, -24.0f, -6.0f, 0.0f, 3.5f, 6.0f })
    {
        SCOPED_TRACE (db);
        MasterRig rig;
        rig.set ("outputGain", db);

        const auto n = rig.samples (0.2);
        const auto in = sine (n, 440.0, rig.fs, 0.1f);
        Stereo s { in, in };
        rig.render (s);

        // The output-to-input RMS ratio cancels the sine's amplitude: at -6 dB the ratio is about
        // 0.501, which toDb turns back into -6 within 0.01 dB.
        EXPECT_NEAR (toDb (rms (s.left) / rms (in)), db, 0.01);
        EXPECT_NEAR (toDb (rms (s.right) / rms (in)), db, 0.01);
    }
}

TEST (MasterLimiter, NeverExceedsTheCeilingOnAHotSignal)
{
    struct Case
    {
        const char* name;
        bool everythingOn;
        bool mono;
    };

    for (const float ceilingDb : { 0.0f, -0.3f, -6.0f, -12.0f })
    {
        for (const auto& c : { Case { "limiter alone", false, false },
                               Case { "whole rack on", true, false },
                               Case { "mono bus", true, true } })
        {
            SCOPED_TRACE (std::string (c.name) + " at " + std::to_string (ceilingDb) + " dB");
            MasterRig rig;
            rig.set ("limiterEnable", 1.0f);
            rig.set ("limiterCeilingDb", ceilingDb);
            rig.set ("outputGain", 6.0f);
            if (c.everythingOn)
            {
                rig.set ("delayEnable", 1.0f);
                rig.set ("delayFeedback", 0.9f);
                rig.set ("reverbEnable", 1.0f);
                rig.set ("reverbDecay", 0.9f);
                rig.set ("crushEnable", 1.0f);
            }

            // +12 dB noise, then a +18 dB low sine with single full-scale spikes on top.
            const auto n = rig.samples (1.0);
            auto left = noise (n, 4.0f, 21, 0, n / 2);
            auto right = noise (n, 4.0f, 22, 0, n / 2);
            const auto low = sine (n, 60.0, rig.fs, 8.0f);
            // In the second half the left side gets an 8.0-amplitude 60 Hz sine with a 30.0 spike
            // every 997 samples, and the right side gets the inverted sine.
            for (int i = n / 2; i < n; ++i)
            {
                left[static_cast<size_t> (i)] = low[static_cast<size_t> (i)] + (i % 997 == 0 ? 30.0f : 0.0f);
                right[static_cast<size_t> (i)] = -low[static_cast<size_t> (i)];
            }

            // The 0.1 dB allowance gives slight headroom: at -6 dB the bound is 10^(-5.9/20),
            // about 0.507 rather than 0.501.
            const auto allowed = std::pow (10.0f, (ceilingDb + 0.1f) / 20.0f);
            if (c.mono)
            {
                rig.renderMono (left);
                EXPECT_LE (peak (left), allowed);
            }
            else
            {
                Stereo s { left, right };
                rig.render (s);
                EXPECT_LE (peak (s.left), allowed);
                EXPECT_LE (peak (s.right), allowed);
            }
        }
    }
}

TEST (MasterLimiter, GainDropsAtOnceAndRecoversWithTheReleaseTime)
{
    for (const float releaseMs : { 10.0f, 80.0f, 500.0f })
    {
        SCOPED_TRACE (releaseMs);
        MasterRig rig;
        rig.set ("limiterEnable", 1.0f);
        rig.set ("limiterCeilingDb", -12.0f);
        rig.set ("limiterReleaseMs", releaseMs);

        // Full scale for 20 ms, then a quiet level far below the ceiling.
        const auto loud = rig.samples (0.02);
        // Five time constants after the loud part leave the gain within about 0.7% of unity,
        // enough for the 1% check below.
        const auto n = loud + rig.samples (5.0 * releaseMs / 1000.0);
        const float quiet = 0.01f;
        auto in = constant (n, quiet);
        std::fill (in.begin(), in.begin() + loud, 1.0f);
        Stereo s { in, in };
        rig.render (s);

        const auto ceiling = std::pow (10.0f, -12.0f / 20.0f);
        // The first loud sample must already be at 10^(-12/20), about 0.251, so the gain falls
        // within one sample.
        EXPECT_NEAR (s.left[0], ceiling, 1.0e-5f) << "no attack time";
        EXPECT_NEAR (s.left[static_cast<size_t> (loud - 1)], ceiling, 1.0e-5f);

        // Gain over time after the drop; the gap to unity shrinks exponentially.
        auto timeToClose = [&] (double fractionLeft)
        {
            const auto startGap = 1.0 - ceiling;
            for (int i = loud; i < n; ++i)
            {
                const auto gain = s.left[static_cast<size_t> (i)] / quiet;
                if (1.0 - gain <= startGap * fractionLeft)
                    return (i - loud + 1) / rig.fs;
            }
            return -1.0;
        };

        const auto tau = releaseMs / 1000.0;
        // For a one-pole release the gap closes to e^-1, 1/2 and 1/100 at tau, tau·ln2 and
        // tau·ln100: with 80 ms that is 80, about 55.5 and about 368 ms, each allowed 1% plus one
        // sample.
        EXPECT_NEAR (timeToClose (std::exp (-1.0)), tau, 0.01 * tau + 1.0 / rig.fs);
        EXPECT_NEAR (timeToClose (0.5), tau * std::log (2.0), 0.01 * tau + 1.0 / rig.fs);
        EXPECT_NEAR (timeToClose (0.01), tau * std::log (100.0), 0.01 * tau + 1.0 / rig.fs);
    }
}
