#pragma once

#include "engine/effects/BitCrusher.h"
#include "engine/DspPrimitives.h"
#include "engine/effects/PeakLimiter.h"
#include "engine/effects/PlateReverb.h"
#include "engine/effects/StereoDelay.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace vantrel::dsp
{

// The master rack that finishes the summed voices once per host block, at the host rate:
// delay, plate reverb, bit crusher, output gain and peak limiter, in that order. It reads
// its parameters from the parameter tree by identifier, once per block.
class MasterEffects
{
public:
    // Binding order of the raw parameter values.
    enum Param
    {
        delayEnable, delayPingPong, delayTimeMs, delayFeedback, delayTone, delayMix, delaySync, delaySyncDiv,
        reverbEnable, reverbPredelayMs, reverbBandwidth, reverbDecay, reverbDamping, reverbMix,
        crushEnable, crushBits, crushRateHz, crushJitter, crushDither, crushMix,
        outputGain, limiterEnable, limiterCeilingDb, limiterReleaseMs,
        numParams
    };

    static const std::array<const char*, numParams>& parameterIds();

    MasterEffects() = default;

    void bindParameters (juce::AudioProcessorValueTreeState& tree);
    void prepare (double sampleRate);
    void updateParameters() noexcept;
    void process (juce::AudioBuffer<float>& buffer) noexcept;
    void reset() noexcept;

    // The tempo in beats per minute; only the synced delay time depends on it.
    void setTempo (float bpm) noexcept;
    float getTempo() const noexcept { return tempoBpm; }

private:
    float read (Param p, float fallback) const noexcept;
    void processFrames (float* left, float* right, int numSamples) noexcept;
    void applyOutputGain (float* left, float* right, int numSamples) noexcept;
    void recoverFromNonFiniteOutput() noexcept;

    static constexpr int monoChunk = 256;

    double fs = 44100.0;
    float tempoBpm = 120.0f;
    std::array<std::atomic<float>*, numParams> raw {};

    StereoDelay delay;
    PlateReverb reverb;
    BitCrusher crusher;
    PeakLimiter limiter;
    EffectRamp outputRamp;

    // A mono bus runs the stereo chain on copies of its one channel.
    std::array<float, monoChunk> monoLeft {}, monoRight {};
};

} // namespace vantrel::dsp
