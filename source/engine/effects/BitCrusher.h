#pragma once

#include "engine/DspPrimitives.h"

#include <cstdint>

namespace vantrel::dsp
{

// Sample-rate and bit-depth reduction of the master rack, with optional clock jitter
// and high-passed triangular dither. Its state is cleared when it is switched on again
// after having been off, so an old held sample never reappears.
class BitCrusher
{
public:
    struct Settings
    {
        bool enabled = false;
        float bits = 12.0f;
        float rateHz = 22050.0f;
        float jitter = 0.0f;
        bool dither = false;
        float mix = 0.5f;
    };

    static constexpr std::uint32_t seed = 0xC0FFEEu;

    void prepare (double sampleRate);
    void reset() noexcept;
    void setParameters (const Settings& settings) noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

private:
    void clearState() noexcept;
    float quantise (float x, int side) noexcept;
    float nextUnitNoise() noexcept; // uniform 0..1 from the low 24 bits of one generator step

    double fs = 44100.0;

    float bits = 12.0f;
    float steps = 2048.0f; // quantisation steps per unit: 2^(bits - 1)
    float rateHz = 22050.0f;
    float jitter = 0.0f;
    bool dither = false;
    float mix = 0.5f;

    bool enabled = false;
    bool switchedOff = false;

    float held[2] {};
    float phase = 0.0f;
    bool started = false;
    float previousDither[2] {};
    std::uint32_t rng = seed;

    EffectRamp enableRamp, mixRamp;
};

} // namespace vantrel::dsp
