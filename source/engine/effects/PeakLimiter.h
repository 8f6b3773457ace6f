#pragma once

#include "engine/DspPrimitives.h"

namespace vantrel::dsp
{

// The last stage of the master rack: a peak limiter without look-ahead. The gain drops
// at once to whatever keeps the louder side at the ceiling and recovers exponentially
// with the release time; the result is clipped to the ceiling as a final guard.
class PeakLimiter
{
public:
    struct Settings
    {
        bool enabled = true;
        float ceilingDb = -0.3f;
        float releaseMs = 80.0f;
    };

    void prepare (double sampleRate);
    void reset() noexcept;
    void setParameters (const Settings& settings) noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

    float getCeiling() const noexcept { return ceiling; }
    float getReleaseCoefficient() const noexcept { return releaseCoeff; }

private:
    void updateReleaseCoefficient() noexcept;

    double fs = 44100.0;
    bool enabled = true;
    float ceilingDb = -0.3f;
    float ceiling = 0.96605f;
    float releaseMs = 80.0f;
    float releaseCoeff = 0.0f;
    float gain = 1.0f;

    EffectRamp enableRamp;
};

} // namespace vantrel::dsp
