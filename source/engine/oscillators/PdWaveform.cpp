#include "engine/oscillators/PdWaveform.h"

#include "engine/DspPrimitives.h"

#include <array>

namespace vantrel::dsp
{
const float* waveLoudnessGains() noexcept
{
    static const std::array<float, numPdWaves> gains = []
    {
        constexpr int numPhases = 4096;

        auto rms = [] (int shape)
        {
            double sum = 0.0;

            for (int i = 0; i < numPhases; ++i)
            {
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
            table[(size_t) shape] = level > 1.0e-6 ? (float) (reference / level) : 1.0f;
        }

        return table;
    }();

    return gains.data();
}
} // namespace vantrel::dsp
