#include <gtest/gtest.h>

#include "engine/oscillators/PdOscillator.h"
#include "engine/oscillators/PdWaveform.h"

#include <cmath>

using namespace vantrel::dsp;

namespace
{
constexpr double twoPiD = 6.283185307179586;

double rmsOfShape (int shape, float dcw)
{
    double sum = 0.0;
    for (int i = 0; i < 4096; ++i)
    {
        const double v = renderPdWaveform (shape, (float) i / 4096.0f, dcw, 16.0f);
        sum += v * v;
    }
    return std::sqrt (sum / 4096.0);
}
} // namespace

// Without distortion the cosine family reads a plain cosine; the resonant shapes keep their windows.
TEST (PdWaveform, ShapesAtZeroDistortion)
{
    for (int i = 0; i <= 100; ++i)
    {
        const float p = (float) i / 100.0f;
        const double cosine = std::cos (twoPiD * p);
        for (int shape : { pdSaw, pdSquare, pdPulse, pdHalfSine })
            EXPECT_NEAR (renderPdWaveform (shape, p, 0.0f, 16.0f), cosine, 2.0e-6) << "shape " << shape << " p " << p;

        EXPECT_NEAR (renderPdWaveform (pdSinePulse, p, 0.0f, 16.0f), std::cos (2.0 * twoPiD * p), 2.0e-6);
        EXPECT_NEAR (renderPdWaveform (pdResSaw, p, 0.0f, 16.0f), 1.0 - (1.0 - cosine) * (1.0 - p), 2.0e-6);
        EXPECT_NEAR (renderPdWaveform (pdPwm, p, 0.0f, 16.0f), p < 0.5f ? 1.0 : -1.0, 0.0);
    }
}

// Full distortion bends the saw's knee to 1% of the cycle: it falls from 1 to -1 in the first 1%,
// then rises slowly back.
TEST (PdWaveform, FullDistortionSawFallsWithinTheFirstPercent)
{
    EXPECT_NEAR (renderPdWaveform (pdSaw, 0.0f, 1.0f, 16.0f), 1.0, 1.0e-6);
    EXPECT_NEAR (renderPdWaveform (pdSaw, 0.005f, 1.0f, 16.0f), 0.0, 1.0e-4);
    EXPECT_NEAR (renderPdWaveform (pdSaw, 0.01f, 1.0f, 16.0f), -1.0, 1.0e-5);
    EXPECT_NEAR (renderPdWaveform (pdSaw, 0.505f, 1.0f, 16.0f), 0.0, 1.0e-4);
    EXPECT_GT (renderPdWaveform (pdSaw, 0.9f, 1.0f, 16.0f), renderPdWaveform (pdSaw, 0.8f, 1.0f, 16.0f));
    // The resonant saw climbs to 16 cycles within one.
    int peaks = 0;
    for (int i = 1; i < 4095; ++i)
    {
        const float a = renderPdWaveform (pdResSaw, (i - 1) / 4096.0f, 1.0f, 16.0f);
        const float b = renderPdWaveform (pdResSaw, i / 4096.0f, 1.0f, 16.0f);
        const float c = renderPdWaveform (pdResSaw, (i + 1) / 4096.0f, 1.0f, 16.0f);
        peaks += (b > a && b >= c) ? 1 : 0;
    }
    EXPECT_EQ (peaks, 15);
    EXPECT_EQ (renderPdWaveform (42, 0.3f, 0.5f, 16.0f), 0.0f);
}

// Every shape at full distortion has the loudness of the full saw; gain 0 is 1.
TEST (PdWaveform, LoudnessGainsEqualiseFullDistortion)
{
    const float* gains = waveLoudnessGains();
    EXPECT_NEAR (gains[pdSaw], 1.0f, 1.0e-6f);
    const double reference = rmsOfShape (pdSaw, 1.0f);

    for (int shape = 0; shape < numPdWaves; ++shape)
        EXPECT_NEAR (rmsOfShape (shape, 1.0f) * gains[shape], reference, 1.0e-4) << "shape " << shape;

    EXPECT_EQ (waveLoudnessGains(), gains); // one table for the process
}

// Core behaviour at a fixed increment: pulse width warp, morph toward the next wave, the DCW limit.
TEST (PdOscillator, PulseWidthMorphAndDistortionLimit)
{
    PdOscillator core;
    core.prepare (192000.0);

    // Pulse width 0.05 squeezes the first half of the wave into 5% of the cycle.
    EXPECT_NEAR (core.renderShape (pdSaw, 0.05f, 0.0f, 0.05f, 1.0f, false), -1.0f, 1.0e-5f);
    EXPECT_NEAR (core.renderShape (pdSaw, 0.525f, 0.0f, 0.05f, 1.0f, false), 0.0f, 1.0e-4f);

    // Morph 1 on the saw is the square with the square's gain; morph leaves pwm alone.
    PdOscillator::WaveSettings saw { pdSaw, 1.0f, 0.5f, 1.0f };
    PdOscillator::WaveSettings pwm { pdPwm, waveLoudnessGains()[pdPwm], 0.5f, 1.0f };
    for (float p : { 0.1f, 0.3f, 0.6f, 0.85f })
    {
        EXPECT_NEAR (core.renderWave (p, 0.7f, saw, false), renderPdWaveform (pdSquare, p, 0.7f, 16.0f) * waveLoudnessGains()[pdSquare], 1.0e-5f);
        EXPECT_NEAR (core.renderWave (p, 0.7f, pwm, false), (p < 0.5f ? 1.0f : -1.0f) * waveLoudnessGains()[pdPwm], 1.0e-6f);
    }

    // At fs4 / 60 and above the distortion is gone whatever the envelope: a 3 kHz core at a 44.1 kHz
    // host gives a cosine.
    core.prepare (176400.0);
    core.setWaveImmediately (pdSaw);
    core.setIncrement (3000.0f / 176400.0f);
    core.setDcwDepth (1.0f);
    core.getDcwEnvelope().setParameters ({ 0.001f, 0.1f, 1.0f, 0.1f });
    core.getDcwEnvelope().noteOn();
    for (int i = 0; i < 1000; ++i)
    {
        core.tick();
        ASSERT_EQ (core.getEffectiveDcw(), 0.0f);
    }
}

// The two-sample residual is the standard one: -1 just after an edge, +1 just before, 0 elsewhere,
// and its two halves sum to a smooth step.
TEST (PdOscillator, PolyBlepResidual)
{
    const float dt = 0.01f;
    EXPECT_NEAR (PdOscillator::polyBlep (0.0f, dt), -1.0f, 1.0e-6f);
    EXPECT_NEAR (PdOscillator::polyBlep (0.99999f, dt), 1.0f, 3.0e-3f);
    EXPECT_EQ (PdOscillator::polyBlep (0.5f, dt), 0.0f);
    EXPECT_EQ (PdOscillator::polyBlep (0.001f, 0.0f), 0.0f);
    // An edge at fraction c between two samples: after = -c^2, before = (1-c)^2 (in units of half a step).
    const float c = 0.3f;
    EXPECT_NEAR (PdOscillator::polyBlep ((1.0f - c) * dt, dt), -(c * c), 1.0e-5f);
    EXPECT_NEAR (PdOscillator::polyBlep (1.0f - c * dt, dt), (1.0f - c) * (1.0f - c), 1.0e-4f);
}

// Four steps at once give the samples of four single steps bit for bit, hard sync and its
// corrections, a moving envelope and the pulse-width warp included.
TEST (PdOscillator, FourStepBlocksMatchSingleSteps)
{
    for (const int wave : { pdSaw, pdSquare, pdPulse, pdSinePulse, pdHalfSine, pdResSaw, pdResTriangle, pdResTrapezoid, pdPwm, pdResPulse })
    {
        PdOscillator master[2], slave[2];
        for (int i = 0; i < 2; ++i)
        {
            master[i].prepare (192000.0);
            slave[i].prepare (192000.0);
            slave[i].setSyncSource (&master[i]);
            slave[i].setSyncEnabled (true);
            slave[i].setWaveImmediately (wave);
            slave[i].setDcwDepth (0.7f);
            slave[i].setMorph (0.3f);
            slave[i].setPulseWidth (0.4f);
            slave[i].setIncrement (1234.5f / 192000.0f);
            master[i].setIncrement (517.3f / 192000.0f);
            slave[i].getDcwEnvelope().setParameters ({ 0.002f, 0.01f, 0.6f, 0.1f });
            slave[i].getDcwEnvelope().noteOn();
        }

        float worst = 0.0f;
        for (int block = 0; block < 2000; ++block)
        {
            float single[4], four[4];
            for (int k = 0; k < 4; ++k)
            {
                single[k] = slave[0].tick(); // the slave ticks first and sees the master's latest wrap
                master[0].tick();
            }

            master[1].planFour (nullptr, nullptr);
            const bool wraps[4] = { master[1].wrappedBeforePlan(), master[1].plannedWraps()[0], master[1].plannedWraps()[1], master[1].plannedWraps()[2] };
            const float fractions[4] = { master[1].wrapFractionBeforePlan(), master[1].plannedWrapFractions()[0],
                                         master[1].plannedWrapFractions()[1], master[1].plannedWrapFractions()[2] };
            slave[1].planFour (wraps, fractions);
            slave[1].renderFour (four);
            master[1].skipRender();

            for (int k = 0; k < 4; ++k)
                worst = std::max (worst, std::abs (single[k] - four[k]));
        }
        EXPECT_EQ (worst, 0.0f) << "wave " << wave;
    }
}

#if VANTREL_DSP_SSE2
// Four samples with a distortion amount per lane (a moving envelope) are the samples of the shapes
// prepared one amount at a time, no distortion included.
TEST (PdWaveform, FourAmountsAtOnceMatchSinglePreparedShapes)
{
    const float amounts[] = { 0.0f, 1.0e-7f, 0.013f, 0.25f, 0.5f, 0.731f, 0.99f, 1.0f };
    for (int shape = 0; shape < numPdWaves; ++shape)
    {
        int mismatches = 0;
        for (int i = 0; i < 512; ++i)
        {
            float phases[4], dcw[4], out[4];
            for (int k = 0; k < 4; ++k)
            {
                phases[k] = (float) ((i * 4 + k) * 37 % 2048) / 2048.0f;
                dcw[k] = amounts[(i + 3 * k) % 8];
            }
            _mm_storeu_ps (out, PdShape::evaluate4 (shape, _mm_loadu_ps (dcw), 16.0f, _mm_loadu_ps (phases)));
            for (int k = 0; k < 4; ++k)
                mismatches += out[k] != renderPdWaveform (shape, phases[k], dcw[k], 16.0f) ? 1 : 0;
        }
        EXPECT_EQ (mismatches, 0) << "shape " << shape;
    }
}
#endif
