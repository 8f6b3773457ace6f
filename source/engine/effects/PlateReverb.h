#pragma once

#include "engine/DspPrimitives.h"

#include <vector>

namespace vantrel::dsp
{

// Figure-eight plate reverb: predelay, input bandwidth filter, four input diffusers and
// two cross-coupled tank halves with modulated all-passes, damping and multi-tap outputs.
// Its delay lengths are set at a reference rate of 29761 Hz and scaled to the host rate.
class PlateReverb
{
public:
    struct Settings
    {
        bool enabled = false;
        float predelayMs = 10.0f;
        float bandwidth = 0.7f;
        float decay = 0.6f;
        float damping = 0.4f;
        float mix = 0.25f;
    };

    static constexpr double referenceRate = 29761.0;

    void prepare (double sampleRate);
    void reset() noexcept;
    void setParameters (const Settings& settings) noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

private:
    struct AllpassStage
    {
        std::vector<float> line;
        int mask = 0, length = 1, index = 0;
        float gain = 0.0f;

        void allocate (int samples, int margin, float g);
        float process (float x) noexcept
        {
            const auto y = line[static_cast<size_t> ((index - length) & mask)];
            const auto v = x - gain * y;
            line[static_cast<size_t> (index)] = v;
            index = (index + 1) & mask;
            return gain * v + y;
        }
        float tap (int samples) const noexcept { return line[static_cast<size_t> ((index - std::max (1, samples)) & mask)]; }
        void clear() noexcept;
    };

    struct ModulatedAllpass : AllpassStage
    {
        float process (float x, float offset) noexcept;
    };

    struct DelayStage
    {
        std::vector<float> line;
        int mask = 0, length = 1, index = 0;

        void allocate (int samples);
        float process (float x) noexcept
        {
            line[static_cast<size_t> (index)] = x;
            index = (index + 1) & mask;
            return line[static_cast<size_t> ((index - length) & mask)];
        }
        float tap (int samples) const noexcept { return line[static_cast<size_t> ((index - std::max (1, samples)) & mask)]; }
        void clear() noexcept;
    };

    struct TankHalf
    {
        AllpassStage allpass1;
        DelayStage delay1;
        float dampingState = 0.0f;
        ModulatedAllpass allpass2;
        DelayStage delay2;
    };

    // Output tap positions in samples at the host rate, in the order of the tap sums.
    struct Taps
    {
        int leftFromRight[4] {}; // right delay 1, right delay 1, right all-pass 2, right delay 2
        int leftFromLeft[3] {};  // left delay 1, left all-pass 2, left delay 2
        int rightFromLeft[4] {};
        int rightFromRight[3] {};
    };

    template <bool Draining>
    void run (float* left, float* right, int numSamples) noexcept;

    int scaled (double referenceLength) const noexcept;
    void updateTankGains() noexcept;

    double fs = 44100.0;
    double scale = 44100.0 / referenceRate;

    bool enabled = false;
    float bandwidth = 0.7f, bandwidthCoeff = 0.995f * 0.7f + 0.005f;
    float damping = 0.4f, dampingCoeff = 1.0f - 0.95f * 0.4f;
    float decay = 0.6f;
    float mix = 0.25f;
    bool tankGainsSet = false;

    EffectRamp enableRamp, mixRamp;

    std::vector<float> predelay;
    int predelayMask = 0, predelayIndex = 0, predelaySamples = 0;
    float bandwidthState = 0.0f;

    AllpassStage diffusers[4];
    TankHalf tank[2];
    Taps taps;

    double modulationAngle = 0.0;
    float modulationDepth = 0.0f;
    float crossLeft = 0.0f, crossRight = 0.0f;

    // See StereoDelay: a switched-off reverb rings out internally, then goes to sleep.
    bool dormant = true;
    int quietSamples = 0;
    int quietSamplesNeeded = 0;
};

} // namespace vantrel::dsp
