#include <gtest/gtest.h>

#include "engine/effects/MultibandDrive.h"

#include "ToneTestSignals.h"

// The three-band drive measured on rendered sines at the voice's oversampled rate.
namespace
{
using vantrel::dsp::DriveShaper;
using vantrel::dsp::MultibandDrive;
using namespace vantrel::tonetest;

MultibandDrive makeMultiband (float lowHz, float highHz, float lowDb = 0.0f, float midDb = 0.0f, float highDb = 0.0f)
{
    MultibandDrive m;
    m.prepare (fs4);
    m.setEnabled (true);
    m.setMix (1.0f);
    m.setCrossovers (lowHz, highHz);
    m.setBandDrive (MultibandDrive::lowBand, lowDb);
    m.setBandDrive (MultibandDrive::midBand, midDb);
    m.setBandDrive (MultibandDrive::highBand, highDb);
    return m;
}
} // namespace

TEST (MultibandDrive, BandsSumFlatAtAnyCrossoverPair)
{
    // Regression: the low band lacked the high crossover's phase, so the sum dipped by up to
    // 10 dB where the crossovers sit close together.
    const std::pair<float, float> pairs[] = {
        { 200.0f, 2200.0f }, { 600.0f, 800.0f }, { 60.0f, 8000.0f }, { 60.0f, 800.0f }, { 450.0f, 1200.0f }
    };
    const double freqs[] = { 20.0,  60.0,   150.0,  300.0,  500.0,   650.0,  700.0,
                             800.0, 1000.0, 2200.0, 5000.0, 12000.0, 20000.0 };
    for (auto [lowHz, highHz] : pairs)
        for (double f : freqs)
        {
            auto m = makeMultiband (lowHz, highHz);
            const double settle = std::max (0.05, 4.0 / f);
            EXPECT_NEAR (sineGainDb ([&] (float x) { return m.process (x); }, f, fs4, 0.25, settle), 0.0, 0.1)
                << lowHz << "/" << highHz << " at " << f << " Hz";
        }

    // The default crossovers are in effect from the start.
    MultibandDrive fresh;
    fresh.prepare (fs4);
    EXPECT_FLOAT_EQ (fresh.getLowCrossover(), 200.0f);
    EXPECT_FLOAT_EQ (fresh.getHighCrossover(), 2200.0f);
}

TEST (MultibandDrive, EachBandDrivesOnlyItsOwnRange)
{
    // Only the high band driven: a bass note stays clean, a bright tone distorts.
    auto m = makeMultiband (200.0f, 2200.0f, 0.0f, 0.0f, 24.0f);
    const auto bass = renderSine ([&] (float x) { return m.process (x); }, 70.0, fs4, 0.7, 0.1, 0.2);
    auto n = makeMultiband (200.0f, 2200.0f, 0.0f, 0.0f, 24.0f);
    const auto bright = renderSine ([&] (float x) { return n.process (x); }, 6000.0, fs4, 0.7, 0.02, 0.05);
    EXPECT_LT (thd (bass, 70.0, fs4), 0.01);
    EXPECT_GT (thd (bright, 6000.0, fs4), 0.1);

    // Only the low band driven: the other way round.
    auto lo = makeMultiband (200.0f, 2200.0f, 24.0f, 0.0f, 0.0f);
    const auto bassLo = renderSine ([&] (float x) { return lo.process (x); }, 70.0, fs4, 0.7, 0.1, 0.2);
    EXPECT_GT (thd (bassLo, 70.0, fs4), 0.1);

    // Band modes: "follow" takes the main drive's mode; explicit choices override it.
    auto folded = makeMultiband (200.0f, 2200.0f, 24.0f, 0.0f, 0.0f);
    folded.setBandMode (MultibandDrive::lowBand, MultibandDrive::resolveBandMode (0, DriveShaper::fold), true);
    auto soft = makeMultiband (200.0f, 2200.0f, 24.0f, 0.0f, 0.0f);
    soft.setBandMode (MultibandDrive::lowBand, MultibandDrive::resolveBandMode (1, DriveShaper::fold), true);
    const auto yf = renderSine ([&] (float x) { return folded.process (x); }, 70.0, fs4, 0.7, 0.1, 0.2);
    const auto ys = renderSine ([&] (float x) { return soft.process (x); }, 70.0, fs4, 0.7, 0.1, 0.2);
    // A folded bass keeps its level; a soft-clipped one at 24 dB is pressed down to about 1/a.
    EXPECT_GT (rmsOf (yf), 3.0 * rmsOf (ys));
}

TEST (MultibandDrive, SwitchingOffFadesToDryThenClears)
{
    auto m = makeMultiband (200.0f, 2200.0f, 12.0f, 12.0f, 12.0f);
    Noise noise;
    for (int i = 0; i < 10000; ++i)
        m.process (noise.next());
    m.setEnabled (false);
    const int length = static_cast<int> (0.005 * fs4 + 0.5);
    for (int i = 0; i < length; ++i)
        m.process (noise.next());
    // Afterwards the input passes untouched.
    for (int i = 0; i < 1000; ++i)
    {
        const float x = noise.next();
        ASSERT_EQ (m.process (x), x);
    }
    // Back on, it starts from cleared memories: silence in gives silence out.
    m.setEnabled (true);
    for (int i = 0; i < 2 * length; ++i)
        ASSERT_EQ (m.process (0.0f), 0.0f) << i;

    // Mix 0 passes the dry signal.
    auto dry = makeMultiband (200.0f, 2200.0f, 24.0f, 24.0f, 24.0f);
    dry.setMix (0.0f);
    for (int i = 0; i < 2 * length; ++i)
        dry.process (0.0f);
    for (int i = 0; i < 500; ++i)
    {
        const float x = noise.next();
        ASSERT_EQ (dry.process (x), x);
    }
}

TEST (MultibandDrive, FourStepsAtOnceMatchOneByOne)
{
    // The voice runs four oversampled steps at once, a left/right pair side by side or one
    // channel alone; both give what the channels give step by step, through a band mode
    // crossfade and the fade-out after switching off.
    auto a = makeMultiband (150.0f, 1800.0f, 18.0f, 6.0f, 12.0f),
         b = makeMultiband (150.0f, 1800.0f, 18.0f, 6.0f, 12.0f);
    auto c = a;
    auto a1 = a, b1 = b, c1 = a;
    Noise noise;
    for (int i = 0; i < 2000; ++i)
    {
        if (i == 750)
            for (auto* m : { &a, &b, &c, &a1, &b1, &c1 })
                m->setBandMode (MultibandDrive::midBand, DriveShaper::diode);
        if (i == 1500)
            for (auto* m : { &a, &b, &c, &a1, &b1, &c1 })
                m->setEnabled (false);
        float p[4], q[4], r[4];
        for (int k = 0; k < 4; ++k)
        {
            p[k] = 0.6f * noise.next();
            q[k] = 0.6f * noise.next();
            r[k] = 0.6f * noise.next();
        }
        float pFour[4], qFour[4], rFour[4];
        std::copy (p, p + 4, pFour);
        std::copy (q, q + 4, qFour);
        std::copy (r, r + 4, rFour);
        MultibandDrive::processFourPair (a, b, pFour, qFour);
        c.processFour (rFour);
        for (int k = 0; k < 4; ++k)
        {
            ASSERT_NEAR (pFour[k], a1.process (p[k]), 1.0e-6f) << i;
            ASSERT_NEAR (qFour[k], b1.process (q[k]), 1.0e-6f) << i;
            ASSERT_NEAR (rFour[k], c1.process (r[k]), 1.0e-6f) << i;
        }
    }
}
