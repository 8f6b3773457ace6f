#include <gtest/gtest.h>

#include "engine/effects/PostEq.h"

#include "ToneTestSignals.h"

// The per-voice post EQ measured on rendered sines at host rates.
namespace
{
using vantrel::dsp::PostEq;
using namespace vantrel::tonetest;

PostEq makeEq (double rate, float tilt, float notchHz, float notchDepth)
{
    PostEq eq;
    eq.prepare (rate);
    eq.setEnabled (true);
    eq.setTilt (tilt);
    eq.setNotchFrequency (notchHz);
    eq.setNotchDepth (notchDepth);
    return eq;
}

double eqGainDb (double rate, float tilt, float notchHz, float depth, double freq)
{
    auto eq = makeEq (rate, tilt, notchHz, depth);
    return sineGainDb ([&] (float x) { return eq.process (x); }, freq, rate, 0.25, 0.1);
}
} // namespace

TEST (PostEq, TiltShelvesAroundTheirCorners)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        // +12: the lows 12 dB down below 200 Hz, the highs 12 dB up above 2.5 kHz.
        EXPECT_NEAR (eqGainDb (rate, 12.0f, 800.0f, 0.0f, 30.0), -12.0, 0.3) << rate;
        EXPECT_NEAR (eqGainDb (rate, 12.0f, 800.0f, 0.0f, 16000.0), 12.0, 0.5) << rate;
        EXPECT_NEAR (eqGainDb (rate, -6.0f, 800.0f, 0.0f, 30.0), 6.0, 0.3) << rate;
        EXPECT_NEAR (eqGainDb (rate, -6.0f, 800.0f, 0.0f, 16000.0), -6.0, 0.3) << rate;
        // Shelf midpoints: half the gain at each corner.
        EXPECT_NEAR (eqGainDb (rate, 12.0f, 800.0f, 0.0f, 200.0), -6.0, 1.0) << rate;
        EXPECT_NEAR (eqGainDb (rate, 12.0f, 800.0f, 0.0f, 2500.0), 6.0, 1.0) << rate;
    }
}

TEST (PostEq, NotchCutsAtItsFrequency)
{
    struct Case
    {
        float hz, depth;
        double expectedDb;
    };
    const Case cases[] = { { 800.0f, 1.0f, -18.0 }, { 3000.0f, 0.5f, -9.0 }, { 120.0f, 1.0f, -18.0 } };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (eqGainDb (48000.0, 0.0f, c.hz, c.depth, c.hz), c.expectedDb, 0.1) << c.hz;
        // Q 4: two octaves away the cut is almost gone.
        EXPECT_GT (eqGainDb (48000.0, 0.0f, c.hz, c.depth, c.hz * 4.0), -0.6) << c.hz;
        EXPECT_GT (eqGainDb (48000.0, 0.0f, c.hz, c.depth, c.hz / 4.0), -0.6) << c.hz;
    }
}

TEST (PostEq, NeutralSettingsPassAndSwitchingOffFadesToDry)
{
    Noise noise;
    auto flat = makeEq (48000.0, 0.0f, 800.0f, 0.0f);
    for (int i = 0; i < 2000; ++i)
    {
        const float x = noise.next();
        ASSERT_EQ (flat.process (x), x);
    }

    auto eq = makeEq (48000.0, 12.0f, 800.0f, 1.0f);
    for (int i = 0; i < 5000; ++i)
        eq.process (noise.next());
    eq.setEnabled (false);
    for (int i = 0; i < 240; ++i)
        eq.process (noise.next());
    for (int i = 0; i < 1000; ++i)
    {
        const float x = noise.next();
        ASSERT_EQ (eq.process (x), x);
    }
    // On again from cleared memories: silence stays silent.
    eq.setEnabled (true);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (eq.process (0.0f), 0.0f);

    // Frequencies near or above Nyquist are clamped: the filters stay finite at a low rate.
    auto low = makeEq (8000.0, 12.0f, 12000.0f, 1.0f);
    std::vector<float> y;
    for (int i = 0; i < 4000; ++i)
        y.push_back (low.process (noise.next()));
    EXPECT_TRUE (allFinite (y));
}

TEST (PostEq, PairedChannelsMatchSeparateOnes)
{
    // The voice runs its two channels as a pair; the pair must give what each channel gives on
    // its own, with sections switching in and out, settings moving, switching off and on, and
    // stretches where the two channels run different sections.
    constexpr double rate = 48000.0;
    PostEq pairL, pairR, soloL, soloR;
    for (auto* eq : { &pairL, &pairR, &soloL, &soloR })
        eq->prepare (rate);

    struct Settings
    {
        bool on;
        float tilt, notchHz, depth;
    };
    const auto settingsAt = [] (int i, bool right)
    {
        Settings s { true, 4.0f, 900.0f, 0.6f };
        if (i >= 2000 && i < 4000)
            s.tilt = 0.0f; // shelves skipped
        if (i >= 3000 && i < 5000)
            s.depth = 0.0f; // notch skipped
        if (i >= 5000 && i < 7000)
            s.notchHz = 500.0f + 0.2f * static_cast<float> (i - 5000); // moves every sample
        if (i >= 7000 && i < 9000)
            s.on = false;
        if (right && i >= 10000 && i < 11000)
            s.tilt = 0.0f;
        if (right && i >= 11500 && i < 12500)
            s.depth = 0.0f;
        if (right && i >= 13000 && i < 14000)
            s.on = false;
        return s;
    };

    Noise noise;
    for (int i = 0; i < 16000; ++i)
    {
        const float inL = noise.next(), inR = noise.next();
        const auto l = settingsAt (i, false), r = settingsAt (i, true);
        for (auto* eq : { &pairL, &soloL })
            eq->setParameters (l.on, l.tilt, l.notchHz, l.depth);
        for (auto* eq : { &pairR, &soloR })
            eq->setParameters (r.on, r.tilt, r.notchHz, r.depth);

        float yl = inL, yr = inR;
        PostEq::processPair (pairL, pairR, yl, yr);
        const float sl = soloL.process (inL);
        const float sr = soloR.process (inR);
        ASSERT_NEAR (yl, sl, 1.0e-6f * (1.0f + std::abs (sl))) << i;
        ASSERT_NEAR (yr, sr, 1.0e-6f * (1.0f + std::abs (sr))) << i;
    }
}
