#pragma once

#include "engine/DspPrimitives.h"

namespace vantrel::dsp
{
/** Wave indices of the oscillator and sub wave choices. */
enum PdWave
{
    pdSaw = 0,
    pdSquare,
    pdPulse,
    pdSinePulse,
    pdHalfSine,
    pdResSaw,
    pdResTriangle,
    pdResTrapezoid,
    pdPwm,
    pdResPulse,
    numPdWaves
};

/** One sample of a phase-distortion shape at phase 0..1 with the distortion amount dcw (0..1);
    resonanceRatio sets how far the resonant shapes climb (the voices use 16). Pure and
    thread-safe: the editor's visualisers call it on the message thread. */
inline float renderPdWaveform (int shape, float phase, float dcw, float resonanceRatio) noexcept;

/** Gains that give every shape at full distortion the loudness (RMS) of the full saw. The table is
    built by the first call; the engine calls it while it is constructed, so the audio thread only
    ever reads it. */
const float* waveLoudnessGains() noexcept;

//==============================================================================
namespace detail
{
// The bent phase of the saw and sine-pulse shapes: the first half of the cosine is read within the
// first m of the cycle, the second half over the rest.
inline float kneePhase (float p, float m) noexcept
{
    const float k = 1.0f - p;
    return p + std::min ((0.5f - m) / m * p, (0.5f - m) / (1.0f - m) * k);
}
} // namespace detail

inline float renderPdWaveform (int shape, float p, float dcw, float resonanceRatio) noexcept
{
    const float d = std::clamp (dcw, 0.0f, 1.0f);

    // Without distortion the first five shapes are plain cosines (the sine pulse at twice the rate).
    if (d == 0.0f && (unsigned) shape <= (unsigned) pdHalfSine)
        return cos2Pi (shape == pdSinePulse ? 2.0f * p : p);

    const float k = 1.0f - p;
    const float r = std::max ((resonanceRatio - 1.0f) * d + 1.0f, 1.0f);

    switch (shape)
    {
        case pdSaw:
        {
            const float m = std::clamp (0.5f - 0.5f * d, 0.01f, 0.5f);
            return cos2Pi (detail::kneePhase (p, m));
        }
        case pdSquare:
        {
            const float q = std::clamp (std::sqrt (std::sqrt (d)), 0.0f, 0.999f);
            const float h = fractionalPart (2.0f * p + 1.0f);
            const float phi = h - std::min (q / (1.0f - q) * (1.0f - h), h) + (p >= 0.5f ? 1.0f : 0.0f);
            return cos2Pi (0.5f * phi);
        }
        case pdPulse:
        {
            const float t = std::clamp (d, 0.0f, 0.99f);
            const float phi = p - std::min (t / (1.0f - t) * k, p);
            return cos2Pi (phi);
        }
        case pdSinePulse:
        {
            const float m = std::clamp (0.5f - 0.49f * d, 0.01f, 0.5f);
            return cos2Pi (2.0f * detail::kneePhase (p, m));
        }
        case pdHalfSine:
        {
            if (p < 0.5f)
                return cos2Pi (p);

            const float m = std::clamp (0.5f - 0.5f * d, 0.01f, 0.5f);
            return cos2Pi (std::min (0.5f + (p - 0.5f) * 0.5f / m, 1.0f));
        }
        case pdResSaw:
        {
            const float c = cos2Pi (fractionalPart (r * p));
            return 1.0f - (1.0f - c) * k;
        }
        case pdResTriangle:
        {
            const float c = cos2Pi (fractionalPart (r * p));
            const float w = p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
            return 2.0f * w * (0.5f * c + 0.5f) - 1.0f;
        }
        case pdResTrapezoid:
            return sin2Pi (fractionalPart (r * p)) * std::min (2.0f * k, 1.0f);
        case pdPwm:
            return p < 0.5f ? 1.0f : -1.0f;
        case pdResPulse:
            return sin2Pi (fractionalPart (r * p)) * k * k;
        default:
            return 0.0f;
    }
}

} // namespace vantrel::dsp
