#include <gtest/gtest.h>

#include "engine/DspPrimitives.h"

#include <cmath>
#include <vector>

using namespace vantrel::dsp;

namespace
{
// The character stage's anti-aliased output computed in long double from its definition.
struct ReferenceCharacterStage
{
    long double g = 0, b = 0, d = 0, e = 0, x1 = 0;

    void configure (float gain, float bias)
    {
        g = gain;
        b = bias;
        d = tanhl (b * g);
        const long double c = coshl (b * g);
        e = c * c / g;
    }

    float process (float input)
    {
        const long double x = input;
        const long double f = (b + x) * g, f1 = (b + x1) * g;
        long double y;
        if (fabsl (x - x1) < 0.001L)
            y = (tanhl (f) - d) * e;
        else
            y = e * ((logl (coshl (f)) - logl (coshl (f1))) / (f - f1) - d);
        x1 = x;
        return (float) y;
    }
};
} // namespace

// The character stages must stay exact at the small gains every ramp out of 0 passes through
// (the textbook float form errs by more than 1 at character 0.005), and at the largest gain.
TEST (AdaaTanhStage, MatchesItsDefinitionAtSmallAndLargeGains)
{
    std::vector<float> input (20000);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 0.9f * std::sin ((float) i * 0.013f) + 0.4f * std::sin ((float) i * 0.41f) + ((i % 997) == 0 ? 0.8f : 0.0f);

    for (float character : { 0.0002f, 0.005f, 0.05f, 0.35f, 1.0f })
    {
        for (const float gainScale : { 1.4f, 0.55f })
        {
            AdaaTanhStage stage, blockStage;
            ReferenceCharacterStage reference;
            stage.configure (gainScale * character, 0.2f * character);
            blockStage.configure (gainScale * character, 0.2f * character);
            reference.configure (gainScale * character, 0.2f * character);

            std::vector<float> block (input);
            blockStage.processBlock (block.data(), (int) block.size());

            float worst = 0.0f;
            for (size_t i = 0; i < input.size(); ++i)
            {
                const float expected = reference.process (input[i]);
                worst = std::max (worst, std::abs (stage.process (input[i]) - expected));
                worst = std::max (worst, std::abs (block[i] - expected));
            }

            EXPECT_LT (worst, 2.0e-6f) << "character " << character;
        }
    }
}

TEST (AdaaTanhStage, ZeroGainIsExactlyTransparentAndZeroMapsToZero)
{
    AdaaTanhStage stage;
    stage.configure (0.0f, 0.0f);
    for (float x : { 0.3f, -1.7f, 0.0f, 2.5f })
        EXPECT_EQ (stage.process (x), x);

    stage.configure (1.4f, 0.28f);
    stage.reset();
    EXPECT_NEAR (stage.process (0.0f), 0.0f, 1.0e-7f);
    // Unity slope at 0 and saturation for large inputs.
    stage.reset();
    stage.process (0.0005f);
    EXPECT_NEAR (stage.process (0.001f) / 0.001f, 1.0f, 0.01f);
    float last = 0.0f;
    for (int i = 0; i < 10; ++i)
        last = stage.process (20.0f);
    EXPECT_LT (last, 2.0f);

    // The bias makes the curve asymmetric: a loud sine gains a second harmonic, a quiet one passes
    // at its level.
    auto harmonic = [] (AdaaTanhStage& s, float amplitude, int k)
    {
        s.reset();
        constexpr int period = 400, n = 40 * period;
        double re = 0.0, im = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double phase = 6.283185307179586 * (double) i / period;
            const double y = s.process (amplitude * (float) std::sin (phase));
            re += y * std::cos (k * phase);
            im += y * std::sin (k * phase);
        }
        return 2.0 * std::hypot (re, im) / n;
    };
    EXPECT_GT (harmonic (stage, 0.8f, 2), 0.02 * harmonic (stage, 0.8f, 1));
    EXPECT_NEAR (harmonic (stage, 0.001f, 1), 0.001, 2.0e-5);
}

TEST (Ramps, LinearAndMultiplicativeReachTheirTargetsInTheirLength)
{
    LinearRamp linear;
    linear.setLength (10);
    linear.setCurrentAndTarget (0.0f);
    linear.setTarget (1.0f);
    for (int i = 1; i < 10; ++i)
        EXPECT_NEAR (linear.next(), 0.1f * (float) i, 1.0e-6f);
    EXPECT_EQ (linear.next(), 1.0f);
    EXPECT_FALSE (linear.isRamping());

    linear.setTarget (0.0f);
    linear.skip (4);
    EXPECT_NEAR (linear.getCurrent(), 0.6f, 1.0e-6f);
    linear.skip (100);
    EXPECT_EQ (linear.getCurrent(), 0.0f);

    MultiplicativeRamp ratio;
    ratio.setLength (4);
    ratio.setCurrentAndTarget (100.0f);
    ratio.setTarget (1600.0f);
    EXPECT_NEAR (ratio.next(), 200.0f, 0.01f);
    EXPECT_NEAR (ratio.next(), 400.0f, 0.02f);
    EXPECT_NEAR (ratio.next(), 800.0f, 0.05f);
    EXPECT_EQ (ratio.next(), 1600.0f);
}

TEST (FastMath, SineExponentAndLogAgreeWithTheLibrary)
{
    for (int i = -4000; i <= 4000; ++i)
    {
        const float x = (float) i * 0.00731f;
        // Beyond the polynomial's error, a float phase carries its own rounding (2 pi ulp (x)).
        const double tolerance = 3.0e-6 + 1.0e-6 * std::abs ((double) x);
        ASSERT_NEAR (sin2Pi (x), std::sin (6.283185307179586 * (double) x), tolerance) << x;
        ASSERT_NEAR (cos2Pi (x), std::cos (6.283185307179586 * (double) x), tolerance) << x;
        ASSERT_NEAR (exp2Fast (x) / std::exp2 ((double) x), 1.0, 5.0e-7) << x;
        ASSERT_NEAR (fastTanh (x), std::tanh ((double) x), 4.0e-7 * std::abs (std::tanh ((double) x))) << x;
    }
    EXPECT_EQ (fastTanh (0.0f), 0.0f);
    EXPECT_EQ (fastTanh (40.0f), 1.0f);
    EXPECT_EQ (floorFast (-0.5f), -1.0f);
    EXPECT_EQ (floorFast (2.0f), 2.0f);
    EXPECT_EQ (decibelsToGain (-90.0f), 0.0f);
    EXPECT_NEAR (decibelsToGain (-6.0f), 0.501187f, 1.0e-5f);
}

// The anti-aliased tanh's segment mean against the exact antiderivative difference: short
// segments by the midpoint series, long ones (and jumps far into saturation) by the float
// difference, scalar and four-lane forms alike, with relative precision kept for tiny values.
TEST (FastMath, TanhSegmentMeanMatchesTheExactMean)
{
    auto exact = [] (long double a, long double b)
    {
        if (a == b)
            return tanhl (a);
        if (fabsl (a) < 1.0e-3L && fabsl (b) < 1.0e-3L) // the series, where the log cosh difference cancels
            return 0.5L * (a + b) * (1.0L - (a * a + b * b) / 6.0L);
        auto logCosh = [] (long double t) { return fabsl (t) + log1pl (expl (-2.0L * fabsl (t))) - logl (2.0L); };
        return (logCosh (b) - logCosh (a)) / (b - a);
    };

    float worst = 0.0f, worstTiny = 0.0f;
    for (float start = -24.0f; start <= 24.0f; start += 0.37f)
    {
        for (float step : { 0.0f, 1.0e-4f, 0.01f, 0.3f, -0.7f, 0.999f, -1.0f, 1.7f, -6.0f, 30.0f })
        {
            const float u1 = start, u = start + step;
            const auto reference = (float) exact (u1, u);
            const float scalar = tanhSegmentMean (u1, u);
            const Float4 lanes = tanhSegmentMean4 (Float4 { u1, -u1, 0.5f, u1 }, Float4 { u, -u, 0.5f, u });
            worst = std::max ({ worst, std::abs (scalar - reference), std::abs (lanes[0] - reference), std::abs (lanes[1] + reference) });
        }
        const float tiny = start * 1.0e-6f; // relative precision near 0
        const auto reference = (float) exact (tiny, 1.5f * tiny);
        if (reference != 0.0f)
            worstTiny = std::max (worstTiny, std::abs (tanhSegmentMean (tiny, 1.5f * tiny) / reference - 1.0f));
    }
    EXPECT_LT (worst, 2.0e-6f);
    EXPECT_LT (worstTiny, 1.0e-6f);
}

TEST (OnePoleFilters, HighpassRemovesDcAndPassesAtZeroHertz)
{
    OnePoleHighpass hp;
    hp.setRate (48000.0);
    hp.setFrequency (10.0f);
    float y = 0.0f;
    for (int i = 0; i < 48000; ++i)
        y = hp.process (1.0f);
    EXPECT_LT (std::abs (y), 1.0e-3f);

    OnePoleHighpass open;
    open.setRate (48000.0);
    open.setFrequency (0.0f);
    EXPECT_EQ (open.process (0.7f), 0.7f);
    open.setFrequency (1.0e6f); // clamped to 0.45 of the rate
    EXPECT_LT (std::abs (open.getFrequency() - 21600.0f), 0.5f);
}
