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
        EXPECT_GT (peakOf (y, 0, 480), 0.01f) << mode;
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
    EXPECT_LT (peakOf (y), 3.0f);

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
