/*
 * Tests the whole master rack through MasterRig. Switching an effect or changing a level at a
 * block boundary must move the output along an exact 5 ms straight ramp. Effects switched off must
 * pass the input bit for bit once that ramp is over, on stereo and mono buses. The mono render
 * must equal the average of the stereo result and keep a mono mix's level, and NaN, infinite or
 * overflowing samples must never reach the output or silence what follows.
 */
#include <gtest/gtest.h>

#include "MasterEffectsRig.h"

#include <cstring>
#include <functional>
#include <limits>

using namespace vantrel::test;

namespace
{
// Compares raw bytes over the half-open range [start, end), so a difference in the last bit or in
// the sign of zero fails.
bool bitIdentical (const Signal& a, const Signal& b, int start, int end)
{
    return std::memcmp (a.data() + start, b.data() + start, sizeof (float) * static_cast<size_t> (end - start)) == 0;
}

// Switching something at a block boundary moves a level to another along a straight line
// of exactly round(5 ms) samples, then holds it.
void expectFiveMillisecondRamp (const Signal& out, int switchAt, float from, float to, double fs)
{
    // Adding 0.5 before truncation rounds to the nearest sample: 220.5 at 44.1 kHz becomes 221,
    // while 48 and 96 kHz give exactly 240 and 480.
    const auto length = static_cast<int> (fs * 0.005 + 0.5);
    EXPECT_NEAR (out[static_cast<size_t> (switchAt - 1)], from, 2.0e-5f) << "level before the switch";
    for (int k = 0; k < length; ++k)
    {
        // Sample k is (k+1)/length of the way, so the first switched sample has already moved and
        // the last one lands exactly on the target.
        const auto expected = from + (to - from) * static_cast<float> (k + 1) / static_cast<float> (length);
        // ASSERT returns from this helper at the first bad sample, so one wrong ramp reports once
        // instead of hundreds of times.
        ASSERT_NEAR (out[static_cast<size_t> (switchAt + k)], expected, 2.0e-5f) << "sample " << k << " of " << length;
    }
    // The 100 samples after the ramp must hold the target, which catches overshoot or continued
    // drift.
    for (int k = length; k < length + 100; ++k)
        ASSERT_NEAR (out[static_cast<size_t> (switchAt + k)], to, 2.0e-5f) << "sample " << k << " after the ramp";
}

// One ramp scenario: input levels before and after the switch, the expected steady output before
// and after it, the setup applied before rendering and the change applied at the switch.
struct RampCase
{
    const char* name;
    float inputBefore, inputAfter;
    float before, after;
    std::function<void (MasterRig&)> setup, change;
};

void crushToFourBits (MasterRig& r)
{
    // The ramp cases below expect these settings to turn a constant 0.3 into 0.25.
    r.set ("crushBits", 4.0f);
    r.set ("crushRateHz", 96000.0f);
    r.set ("crushMix", 1.0f);
}

// A 20 ms fully wet delay: its echo arrives well after the ramp has been checked.
void shortWetDelay (MasterRig& r)
{
    r.set ("delayTimeMs", 20.0f);
    r.set ("delayFeedback", 0.0f);
    r.set ("delayMix", 1.0f);
}

// Half crusher mix lands midway between 0.3 dry and 0.25 crushed, at 0.275. -6.0206 dB is a factor
// of 0.5, so the ceiling or gain halves 1.0 or 0.5. The fully wet 20 ms delay and the 50 ms
// predelayed reverb output 0.0 right after switching on. In 'delay off' the input drops to 0 at
// the switch, so the ramp blends from the still-steady 0.4 echo to the silent dry input.
const RampCase rampCases[] = {
    { "crusher on", 0.3f, 0.3f, 0.3f, 0.25f, crushToFourBits, [] (MasterRig& r) { r.set ("crushEnable", 1.0f); } },
    { "crusher off", 0.3f, 0.3f, 0.25f, 0.3f,
      [] (MasterRig& r) { crushToFourBits (r); r.set ("crushEnable", 1.0f); },
      [] (MasterRig& r) { r.set ("crushEnable", 0.0f); } },
    { "crusher mix", 0.3f, 0.3f, 0.3f, 0.275f,
      [] (MasterRig& r) { crushToFourBits (r); r.set ("crushMix", 0.0f); r.set ("crushEnable", 1.0f); },
      [] (MasterRig& r) { r.set ("crushMix", 0.5f); } },
    { "delay on", 0.3f, 0.3f, 0.3f, 0.0f, shortWetDelay, [] (MasterRig& r) { r.set ("delayEnable", 1.0f); } },
    { "delay off", 0.4f, 0.0f, 0.4f, 0.0f,
      [] (MasterRig& r) { shortWetDelay (r); r.set ("delayEnable", 1.0f); },
      [] (MasterRig& r) { r.set ("delayEnable", 0.0f); } },
    { "reverb on", 0.3f, 0.3f, 0.3f, 0.0f,
      [] (MasterRig& r) { r.set ("reverbMix", 1.0f); r.set ("reverbPredelayMs", 50.0f); },
      [] (MasterRig& r) { r.set ("reverbEnable", 1.0f); } },
    { "limiter on", 1.0f, 1.0f, 1.0f, 0.5f,
      [] (MasterRig& r) { r.set ("limiterCeilingDb", -6.0206f); },
      [] (MasterRig& r) { r.set ("limiterEnable", 1.0f); } },
    { "limiter off", 1.0f, 1.0f, 0.5f, 1.0f,
      [] (MasterRig& r) { r.set ("limiterEnable", 1.0f); r.set ("limiterCeilingDb", -6.0206f); },
      [] (MasterRig& r) { r.set ("limiterEnable", 0.0f); } },
    { "output gain", 0.5f, 0.5f, 0.5f, 0.25f, [] (MasterRig&) {}, [] (MasterRig& r) { r.set ("outputGain", -6.0206f); } },
};
} // namespace

TEST (MasterRack, SwitchesAndLevelsMoveAlongFiveMillisecondRamps)
{
    for (const double fs : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto& c : rampCases)
        {
            SCOPED_TRACE (std::string (c.name) + " at " + std::to_string (static_cast<int> (fs)) + " Hz");
            MasterRig rig (fs);
            c.setup (rig);

            // The switch falls exactly on a block boundary after eight blocks, and eight more
            // blocks are rendered for the ramp and hold check.
            const auto switchAt = rig.block * 8;
            const auto n = switchAt + rig.block * 8;
            Stereo s { constant (n, c.inputBefore), constant (n, c.inputBefore) };
            std::fill (s.left.begin() + switchAt, s.left.end(), c.inputAfter);
            std::fill (s.right.begin() + switchAt, s.right.end(), c.inputAfter);

            // Rendering in two calls, with the change applied between them, is what places the
            // switch on a block boundary.
            rig.render (s, 0, switchAt);
            c.change (rig);
            rig.render (s, switchAt, n);

            expectFiveMillisecondRamp (s.left, switchAt, c.before, c.after, fs);
            expectFiveMillisecondRamp (s.right, switchAt, c.before, c.after, fs);
        }
    }
}

TEST (MasterRack, EffectsSwitchedOffPassTheSignalBitExactly)
{
    struct Case
    {
        const char* name;
        std::function<void (MasterRig&, float)> toggle;
    };

    // Each toggle also sets long feedback, full wet mix or a coarse 4-bit, 1 kHz crush, so the
    // effect is plainly audible while on.
    const Case cases[] = {
        { "delay", [] (MasterRig& r, float on) { r.set ("delayEnable", on); r.set ("delayFeedback", 0.9f); r.set ("delayMix", 1.0f); } },
        { "reverb", [] (MasterRig& r, float on) { r.set ("reverbEnable", on); r.set ("reverbDecay", 0.95f); r.set ("reverbMix", 1.0f); } },
        { "crusher", [] (MasterRig& r, float on) { r.set ("crushEnable", on); r.set ("crushBits", 4.0f); r.set ("crushRateHz", 1000.0f); } },
        { "limiter", [] (MasterRig& r, float on) { r.set ("limiterEnable", on); r.set ("limiterCeilingDb", -12.0f); } },
        { "everything",
          [] (MasterRig& r, float on)
          {
              for (auto* id : { "delayEnable", "reverbEnable", "crushEnable", "limiterEnable" })
                  r.set (id, on);
          } },
    };

    for (const bool mono : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.name) + (mono ? " on a mono bus" : " on a stereo bus"));
            MasterRig rig;
            const auto n = rig.samples (1.5);
            const auto switchAt = rig.block * 100; // about half a second
            // Bit-exact comparison starts 5 ms after the switch, once the off-ramp is done.
            const auto settled = switchAt + rig.samples (0.005);
            const auto inLeft = noise (n, 0.9f, 31);
            const auto inRight = noise (n, 0.9f, 32);

            c.toggle (rig, 1.0f);
            if (mono)
            {
                auto out = inLeft;
                rig.renderMono (out, 0, switchAt);
                // This proves the effect changed the signal while on; without it the bit-exact
                // check afterwards would show nothing.
                EXPECT_FALSE (bitIdentical (out, inLeft, 0, switchAt)) << "the effect was audible while on";
                c.toggle (rig, 0.0f);
                rig.renderMono (out, switchAt, n);
                // Only the left input goes through the mono path, so it must come back exactly as
                // it went in.
                EXPECT_TRUE (bitIdentical (out, inLeft, settled, n));
            }
            else
            {
                Stereo s { inLeft, inRight };
                rig.render (s, 0, switchAt);
                EXPECT_FALSE (bitIdentical (s.left, inLeft, 0, switchAt)) << "the effect was audible while on";
                c.toggle (rig, 0.0f);
                rig.render (s, switchAt, n);
                EXPECT_TRUE (bitIdentical (s.left, inLeft, settled, n));
                EXPECT_TRUE (bitIdentical (s.right, inRight, settled, n));
            }
        }
    }
}

TEST (MasterRack, MonoBusKeepsTheLevelOfTheMonoMix)
{
    // The voices put the same mono mix on both sides; a reverb that makes the sides differ
    // must not lift the level of a mono output by 3 dB.
    MasterRig rig;
    rig.set ("reverbEnable", 1.0f);
    rig.set ("reverbMix", 0.01f);

    const auto n = rig.samples (1.0);
    const auto in = sine (n, 220.0, rig.fs, 0.25f);
    auto out = in;
    rig.renderMono (out);

    // Input and output RMS are taken over the same window from 0.1 s to the end and must match
    // within 0.3 dB.
    EXPECT_NEAR (toDb (rms (out, rig.samples (0.1), n) / rms (in, rig.samples (0.1), n)), 0.0, 0.3);
}

TEST (MasterRack, MonoBusGetsTheAverageOfTheStereoResult)
{
    auto configure = [] (MasterRig& rig)
    {
        rig.set ("delayEnable", 1.0f);
        rig.set ("delayPingPong", 1.0f);
        rig.set ("reverbEnable", 1.0f);
        rig.set ("reverbMix", 0.6f);
        rig.set ("crushEnable", 1.0f);
        rig.set ("crushDither", 1.0f);
        rig.set ("limiterEnable", 1.0f);
    };

    MasterRig stereoRig;
    // Matching despite a different block size shows the result does not depend on how the work is
    // chunked.
    MasterRig monoRig (48000.0, 1000); // a block the mono path has to split into pieces
    configure (stereoRig);
    configure (monoRig);

    const auto n = stereoRig.samples (1.0);
    const auto in = noise (n, 0.4f, 41, 0, n / 4);
    Stereo s { in, in };
    stereoRig.render (s);
    auto mono = in;
    monoRig.renderMono (mono);

    // Both stereo channels must still carry level late on, so the comparison cannot pass with two
    // silent outputs.
    ASSERT_GT (rms (s.left, n / 2, n), 0.001);
    ASSERT_GT (rms (s.right, n / 2, n), 0.001);
    float worst = 0.0f;
    for (int i = 0; i < n; ++i)
        worst = std::max (worst, std::abs (mono[static_cast<size_t> (i)] - 0.5f * (s.left[static_cast<size_t> (i)] + s.right[static_cast<size_t> (i)])));
    EXPECT_LT (worst, 1.0e-6f);
}

TEST (MasterRack, NonFiniteSamplesNeverReachTheOutput)
{
    struct Case
    {
        const char* name;
        bool delay, reverb, crusher, limiter, mono;
        // Defaults to 0 dB, so only the second case sets a gain.
        float gainDb = 0.0f;
    };

    const Case cases[] = {
        { "everything off", false, false, false, false, false },
        { "everything off, output gain +6 dB", false, false, false, false, false, 6.0f },
        { "reverb without limiter", false, true, false, false, false },
        { "limiter only", false, false, false, true, false },
        { "delay and reverb without limiter", true, true, false, false, false },
        { "crusher without limiter", false, false, true, false, false },
        { "everything on", true, true, true, true, false },
        { "mono bus, limiter off", true, true, true, false, true },
    };

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MasterRig rig;
        rig.set ("delayEnable", c.delay ? 1.0f : 0.0f);
        rig.set ("delayMix", 0.5f);
        rig.set ("reverbEnable", c.reverb ? 1.0f : 0.0f);
        rig.set ("crushEnable", c.crusher ? 1.0f : 0.0f);
        rig.set ("limiterEnable", c.limiter ? 1.0f : 0.0f);
        rig.set ("outputGain", c.gainDb);

        const auto n = rig.samples (2.0);
        auto left = noise (n, 0.3f, 51);
        auto right = noise (n, 0.3f, 52);
        // Both channels get the same bad samples at the same positions: NaN, +inf, -inf and two
        // adjacent huge finite values.
        for (auto* side : { &left, &right })
        {
            (*side)[1000] = nan;
            (*side)[2000] = inf;
            (*side)[3000] = -inf;
            (*side)[4000] = 3.0e38f; // finite, but overflows inside the rack
            (*side)[4001] = 3.0e38f;
        }
        // Using the same seed as the left input gives the undamaged signal for the level
        // comparison below.
        const auto clean = noise (n, 0.3f, 51);

        if (c.mono)
        {
            rig.renderMono (left);
            EXPECT_TRUE (allFinite (left));
        }
        else
        {
            Stereo s { left, right };
            rig.render (s);
            EXPECT_TRUE (allFinite (s.left));
            EXPECT_TRUE (allFinite (s.right));
            // Copies the rendered left channel back so that the level check below reads the same
            // variable on both paths.
            left = s.left;
        }

        // The rack carries on with the signal afterwards instead of going silent.
        const auto late = rig.samples (1.0);
        // Requiring more than half the clean RMS from 1 s on rules out a rack that muted itself
        // after the bad samples. An exact match is not expected, since the effects change the
        // level.
        EXPECT_GT (rms (left, late, n), 0.5 * rms (clean, late, n));
    }
}
