/*
 * Defines the shared vector constants for the four-sample shapes and builds, once, a table of
 * per-wave gains that match every shape's loudness at full distortion to the saw's.
 */
#include "engine/oscillators/PdWaveform.h"

#include "engine/DspPrimitives.h"

#include <array>

namespace vantrel::dsp
{
#if VANTREL_DSP_SSE2
namespace
{
    constexpr Float4 four (float v) { return Float4 { v, v, v, v }; }
} // namespace

// The sine's coefficients are those of the scalar sin2Pi, so both give the same samples.
const PdVectorConstants pdVectorConstants {
    four (0.5f), four (0.25f), four (1.0f), four (2.0f), four (-1.0f), four (-0.0f),
    four (6.283185160130781f), four (-41.3416550388212f), four (81.60100446186564f),
    four (-76.5497901083029f), four (39.53675939855148f)
};
#endif

const float* waveLoudnessGains() noexcept
{
    // The lambda runs once, on the first call; the static local's initialisation is thread-safe by
    // the language rules.
    static const std::array<float, numPdWaves> gains = []
    {
        constexpr int numPhases = 4096;

        auto rms = [] (int shape)
        {
            double sum = 0.0;

            for (int i = 0; i < numPhases; ++i)
            {
                // Sampled at full distortion and resonance ratio 16, as the voices play them.
                const double v = renderPdWaveform (shape, (float) i / (float) numPhases, 1.0f, 16.0f);
                sum += v * v;
            }

            return std::sqrt (sum / numPhases);
        };

        std::array<float, numPdWaves> table {};
        const double reference = rms (pdSaw);

        for (int shape = 0; shape < numPdWaves; ++shape)
        {
            const double level = rms (shape);
            // A shape whose RMS is half the saw's gets gain 2; a near-silent shape keeps 1 rather
            // than dividing by almost zero.
            table[(size_t) shape] = level > 1.0e-6 ? (float) (reference / level) : 1.0f;
        }

        return table;
    }();

    return gains.data();
}
} // namespace vantrel::dsp
