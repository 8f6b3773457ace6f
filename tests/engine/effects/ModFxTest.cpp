#include <gtest/gtest.h>

#include "engine/effects/ModFx.h"

#include "ToneTestSignals.h"

// The per-voice modulation effect at a 48 kHz host rate, measured on rendered signals.
namespace
{
using vantrel::dsp::ModFx;
using namespace vantrel::tonetest;

constexpr double rate = 48000.0;

ModFx makeFx (int mode, float rateHz, float depth, float mix, float feedback = 0.0f)
{
    ModFx fx;
    fx.prepare (rate, false);
    fx.setEnabled (true);
    fx.setMode (mode);
    fx.setRate (rateHz);
    fx.setDepth (depth);
    fx.setFeedback (feedback);
    fx.setMix (mix);
    return fx;
}
} // namespace

TEST (ModFx, EachModeMovesAtItsRate)
{
    // A steady tone through the effect: the modulated delay or all-pass spread makes its level
    // swell and fall once per LFO cycle. Carrier and depth keep the sweep on one slope of the
    // comb, so the level follows the LFO one to one.
    struct Case
    {
        int mode;
        float rateHz;
        float depth;
        double carrier;
    };
    const Case cases[] = { { ModFx::chorus, 1.5f, 0.1f, 100.0 },
                           { ModFx::flanger, 2.5f, 0.1f, 300.0 },
                           { ModFx::phaser, 0.8f, 0.2f, 500.0 },
                           { ModFx::phaser, 3.2f, 0.2f, 500.0 } };
    for (const auto& c : cases)
    {
        auto fx = makeFx (c.mode, c.rateHz, c.depth, 0.5f);
        const auto y = renderSine ([&] (float x) { return fx.process (x); }, c.carrier, rate, 0.5, 0.1, 5.0);
        EXPECT_NEAR (envelopeRate (y, rate, 480, 0.2, 8.0), c.rateHz, 0.05) << c.mode;
    }
}

TEST (ModFx, TempoSyncedRates)
{
    struct Case
    {
        double tempo;
        int division;
        float hz;
    };
    const Case cases[] = {
        { 120.0, 0, 2.0f }, // 1/4 at 120 bpm
        { 120.0, 1, 3.0f }, // 1/4t
        { 90.0, 4, 6.0f },  // 1/16
        { 100.0, 5, 8.0f }, // 1/16t: 10 Hz, clamped to 8
        { 240.0, 6, 8.0f }, // 1/32 at 240: 32 Hz, clamped
        { 2.0, 0, 0.05f },  // below the range
        { 120.0, 9, 2.0f }, // an unknown division counts as 1/4
        { 0.0, 2, 0.6f },   // no tempo
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (ModFx::syncedRate (c.tempo, c.division), c.hz) << c.tempo << " " << c.division;

    // The synced rate drives the effect like a free one.
    auto fx = makeFx (ModFx::phaser, ModFx::syncedRate (72.0, 0), 0.2f, 0.5f);
    const auto y = renderSine ([&] (float x) { return fx.process (x); }, 500.0, rate, 0.5, 0.1, 5.0);
    EXPECT_NEAR (envelopeRate (y, rate, 480, 0.2, 8.0), 1.2, 0.05);
}

TEST (ModFx, TailRingsOnAfterTheInputStopsThenFallsSilent)
{
    for (int mode : { ModFx::chorus, ModFx::flanger, ModFx::phaser })
    {
        auto fx = makeFx (mode, 0.6f, 0.5f, 0.5f, 0.9f);
        Noise noise;
        for (int i = 0; i < 4800; ++i)
            fx.process (0.5f * noise.next());
        // Silence in: the effect still sounds (delay lines, phaser memory) and the tail stays up.
        std::vector<float> y;
        int aliveFor = 0;
        for (int i = 0; i < static_cast<int> (rate); ++i)
        {
            y.push_back (fx.process (0.0f));
            if (fx.tailLevel() > 1.0e-5f)
                aliveFor = i;
        }
        EXPECT_GT (peak (y, 0, 480), 0.01f) << mode;
        EXPECT_GT (aliveFor, 480) << mode;
        // ... and falls below the threshold within a second.
        EXPECT_LT (aliveFor, static_cast<int> (rate) - 1) << mode;
        EXPECT_LT (fx.tailLevel(), 1.0e-5f) << mode;
    }
}

TEST (ModFx, FlangerFeedbackStaysBoundedAndSwitchingOffFadesToDry)
{
    auto fx = makeFx (ModFx::flanger, 0.3f, 1.0f, 1.0f, 0.95f);
    Noise noise;
    std::vector<float> y;
    for (int i = 0; i < static_cast<int> (2.0 * rate); ++i)
        y.push_back (fx.process (noise.next()));
    EXPECT_TRUE (allFinite (y));
    EXPECT_LT (peak (y), 3.0f);

    // Off: dry after 5 ms and the feedback memories cleared; the delay line goes on taking the dry
    // input, so nothing of the old feedback survives into a later switch-on (here after 50 ms of
    // silence, longer than the line), which starts from silence.
    fx.setEnabled (false);
    for (int i = 0; i < 240; ++i)
        fx.process (noise.next());
    for (int i = 0; i < 1000; ++i)
    {
        const float x = noise.next();
        ASSERT_EQ (fx.process (x), x);
    }
    for (int i = 0; i < static_cast<int> (0.05 * rate); ++i)
        ASSERT_EQ (fx.process (0.0f), 0.0f);
    fx.setEnabled (true);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ (fx.process (0.0f), 0.0f) << i;

    // Chorus with depth 0: a fixed 18 ms delay, mixed in at the mix.
    auto chorus = makeFx (ModFx::chorus, 1.0f, 0.0f, 1.0f);
    for (int i = 0; i < 500; ++i)
        chorus.process (0.0f);
    std::vector<float> c;
    for (int i = 0; i < 2000; ++i)
        c.push_back (chorus.process (i == 0 ? 1.0f : 0.0f));
    size_t loudest = 0;
    for (size_t i = 0; i < c.size(); ++i)
        if (std::abs (c[i]) > std::abs (c[loudest]))
            loudest = i;
    EXPECT_NEAR (static_cast<double> (loudest), 0.018 * rate, 8.0);
}

TEST (ModFx, LeftAndRightLfosAreAQuarterCycleApart)
{
    ModFx left, right;
    for (auto* fx : { &left, &right })
    {
        fx->setEnabled (true);
        fx->setMode (ModFx::phaser);
        fx->setRate (1.0f);
        fx->setDepth (0.2f);
        fx->setMix (0.5f);
    }
    left.prepare (rate, false);
    right.prepare (rate, true);
    const auto yl = renderSine ([&] (float x) { return left.process (x); }, 500.0, rate, 0.5, 0.0, 4.0);
    const auto yr = renderSine ([&] (float x) { return right.process (x); }, 500.0, rate, 0.5, 0.0, 4.0);
    std::vector<float> el, er;
    for (size_t i = 0; i + 480 <= yl.size(); i += 480)
    {
        el.push_back (static_cast<float> (rmsOf (yl, i, i + 480)));
        er.push_back (static_cast<float> (rmsOf (yr, i, i + 480)));
    }
    const double lag = std::arg (toneAt (el, 1.0, 100.0) / toneAt (er, 1.0, 100.0));
    EXPECT_NEAR (std::abs (lag), pi / 2.0, 0.15);
}

TEST (ModFx, PairedChannelsMatchSeparateOnes)
{
    // The voice runs its two channels as a pair; the pair must give what each channel gives on
    // its own, through every mode, mode changes, switching off and on, settings moving every
    // sample, and stretches where the two channels differ (other mode, one switched off).
    ModFx pairL, pairR, soloL, soloR;
    pairL.prepare (rate, false);
    pairR.prepare (rate, true);
    soloL.prepare (rate, false);
    soloR.prepare (rate, true);

    struct Settings
    {
        bool on;
        int mode;
        float rateHz, depth, feedback, mix;
    };
    const auto settingsAt = [] (int i, bool right)
    {
        Settings s { true, ModFx::phaser, 0.7f, 0.6f, 0.4f, 0.8f };
        if (i >= 6000 && i < 12000)
            s.depth = 0.5f + 0.4f * std::sin (static_cast<float> (i) * 0.01f); // moves every sample
        if (i >= 9000 && i < 9400)
            s.rateHz = 4.0f;
        if (i >= 12000 && i < 16000)
            s.mode = ModFx::chorus;
        if (i >= 16000 && i < 20000)
            s.mode = ModFx::flanger;
        if (i >= 20000 && i < 20500)
            s.mode = 7; // no such mode: a silent wet signal
        if (i >= 22000 && i < 24000)
            s.on = false;
        if (i >= 25000 && i < 25100)
            s.mix = 0.1f;
        if (right && i >= 27000 && i < 29000)
            s.mode = ModFx::chorus;
        if (right && i >= 30000 && i < 32000)
            s.on = false;
        if (!right && i >= 33000 && i < 33300)
            s.depth = 0.2f;
        return s;
    };

    Noise noise;
    for (int i = 0; i < 36000; ++i)
    {
        const float inL = 0.5f * noise.next(), inR = 0.5f * noise.next();
        const auto l = settingsAt (i, false), r = settingsAt (i, true);
        for (auto* fx : { &pairL, &soloL })
            fx->setParameters (l.on, l.mode, l.rateHz, l.depth, l.feedback, l.mix);
        for (auto* fx : { &pairR, &soloR })
            fx->setParameters (r.on, r.mode, r.rateHz, r.depth, r.feedback, r.mix);

        float yl = inL, yr = inR;
        ModFx::processPair (pairL, pairR, yl, yr);
        const float sl = soloL.process (inL);
        const float sr = soloR.process (inR);
        ASSERT_NEAR (yl, sl, 1.0e-6f * (1.0f + std::abs (sl))) << i;
        ASSERT_NEAR (yr, sr, 1.0e-6f * (1.0f + std::abs (sr))) << i;
        ASSERT_FLOAT_EQ (pairL.tailLevel(), soloL.tailLevel()) << i;
        ASSERT_FLOAT_EQ (pairR.tailLevel(), soloR.tailLevel()) << i;
    }
}

TEST (ModFx, PhaserNotchesSitWhereItsFourAllPassesPutThem)
{
    // Depth 0 holds the sweep at its centre e^6.765 Hz; with mix 1 and no feedback the output is
    // the input plus the four all-passes' output, whose gain the stage frequencies (0.5, 0.85,
    // 1.2 and 1.6 times the centre) fix exactly: a coefficient off by more than rounding moves
    // the notches.
    const double centre = std::exp (6.765);
    const auto expectedDb = [centre] (double hz)
    {
        const std::complex<double> zInv = std::polar (1.0, -2.0 * pi * hz / rate);
        std::complex<double> chain = 1.0;
        for (double ratio : { 0.5, 0.85, 1.2, 1.6 })
        {
            const double t = std::tan (pi * ratio * centre / rate);
            const double a = (1.0 - t) / (1.0 + t);
            chain *= (zInv - a) / (1.0 - a * zInv);
        }
        return toDb (std::abs (1.0 + chain));
    };
    for (double hz : { 60.0, 250.0, 500.0, 700.0, 1500.0, 2500.0, 4000.0, 9000.0 })
    {
        auto fx = makeFx (ModFx::phaser, 1.0f, 0.0f, 1.0f);
        const double measured = sineGainDb ([&] (float x) { return fx.process (x); }, hz, rate, 0.25, 0.1);
        EXPECT_NEAR (measured, expectedDb (hz), 0.05) << hz;
    }
}
