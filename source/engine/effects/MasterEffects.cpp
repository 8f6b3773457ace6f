#include "engine/effects/MasterEffects.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace vantrel::dsp
{

namespace
{
// True when every sample is finite; written on the bit patterns so that it vectorises.
bool allFinite (const float* samples, int numSamples) noexcept
{
    std::uint32_t nonFinite = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, samples + i, sizeof (bits));
        nonFinite |= static_cast<std::uint32_t> ((bits & 0x7F800000u) == 0x7F800000u);
    }
    return nonFinite == 0;
}

// Replaces every sample that is not finite by silence; true when one was found.
bool clearNonFinite (float* samples, int numSamples) noexcept
{
    if (allFinite (samples, numSamples))
        return false;

    for (int i = 0; i < numSamples; ++i)
        if (! std::isfinite (samples[i]))
            samples[i] = 0.0f;
    return true;
}
} // namespace

const std::array<const char*, MasterEffects::numParams>& MasterEffects::parameterIds()
{
    static const std::array<const char*, numParams> ids {
        "delayEnable", "delayPingPong", "delayTimeMs", "delayFeedback", "delayTone", "delayMix", "delaySync", "delaySyncDiv",
        "reverbEnable", "reverbPredelayMs", "reverbBandwidth", "reverbDecay", "reverbDamping", "reverbMix",
        "crushEnable", "crushBits", "crushRateHz", "crushJitter", "crushDither", "crushMix",
        "outputGain", "limiterEnable", "limiterCeilingDb", "limiterReleaseMs"
    };
    return ids;
}

void MasterEffects::bindParameters (juce::AudioProcessorValueTreeState& tree)
{
    const auto& ids = parameterIds();
    for (size_t i = 0; i < ids.size(); ++i)
        raw[i] = tree.getRawParameterValue (ids[i]);
}

float MasterEffects::read (Param p, float fallback) const noexcept
{
    const auto* value = raw[static_cast<size_t> (p)];
    return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
}

void MasterEffects::setTempo (float bpm) noexcept
{
    // A tempo that is not finite counts as no tempo; the free delay time then applies.
    tempoBpm = std::isfinite (bpm) ? bpm : 0.0f;
}

void MasterEffects::prepare (double sampleRate)
{
    fs = sampleRate > 0.0 ? sampleRate : 44100.0;

    delay.prepare (fs);
    reverb.prepare (fs);
    crusher.prepare (fs);
    limiter.prepare (fs);

    outputRamp.setLength (fadeLengthSamples (fs, 0.005));
    outputRamp.markUninitialised();
}

void MasterEffects::reset() noexcept
{
    delay.reset();
    reverb.reset();
    crusher.reset();
    limiter.reset();
    outputRamp.settle();
}

void MasterEffects::updateParameters() noexcept
{
    StereoDelay::Settings d;
    d.enabled = read (delayEnable, 0.0f) > 0.5f;
    d.pingPong = read (delayPingPong, 0.0f) > 0.5f;
    d.timeSeconds = StereoDelay::timeSecondsFor (read (delaySync, 0.0f) > 0.5f,
                                                 static_cast<int> (std::lround (read (delaySyncDiv, 0.0f))),
                                                 tempoBpm,
                                                 read (delayTimeMs, 250.0f));
    d.feedback = read (delayFeedback, 0.4f);
    d.toneHz = read (delayTone, 6000.0f);
    d.mix = read (delayMix, 0.3f);
    delay.setParameters (d);

    PlateReverb::Settings r;
    r.enabled = read (reverbEnable, 0.0f) > 0.5f;
    r.predelayMs = read (reverbPredelayMs, 10.0f);
    r.bandwidth = read (reverbBandwidth, 0.7f);
    r.decay = read (reverbDecay, 0.6f);
    r.damping = read (reverbDamping, 0.4f);
    r.mix = read (reverbMix, 0.25f);
    reverb.setParameters (r);

    BitCrusher::Settings c;
    c.enabled = read (crushEnable, 0.0f) > 0.5f;
    c.bits = read (crushBits, 12.0f);
    c.rateHz = read (crushRateHz, 22050.0f);
    c.jitter = read (crushJitter, 0.0f);
    c.dither = read (crushDither, 0.0f) > 0.5f;
    c.mix = read (crushMix, 0.5f);
    crusher.setParameters (c);

    PeakLimiter::Settings l;
    l.enabled = read (limiterEnable, 1.0f) > 0.5f;
    l.ceilingDb = read (limiterCeilingDb, -0.3f);
    l.releaseMs = read (limiterReleaseMs, 80.0f);
    limiter.setParameters (l);

    auto gainDb = read (outputGain, -6.0f);
    if (! std::isfinite (gainDb))
        gainDb = -6.0f;
    outputRamp.setTarget (gainDb > -90.0f ? std::pow (10.0f, gainDb * 0.05f) : 0.0f);
}

void MasterEffects::applyOutputGain (float* left, float* right, int numSamples) noexcept
{
    if (! outputRamp.isRamping())
    {
        const auto g = outputRamp.getCurrent();
        if (g == 1.0f)
            return;
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] *= g;
            right[i] *= g;
        }
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const auto g = outputRamp.next();
        left[i] *= g;
        right[i] *= g;
    }
}

void MasterEffects::processFrames (float* left, float* right, int numSamples) noexcept
{
    // The stages run one after another over the block; none feeds back into an earlier
    // one, so this equals running the whole chain sample by sample.
    delay.process (left, right, numSamples);
    reverb.process (left, right, numSamples);
    crusher.process (left, right, numSamples);
    applyOutputGain (left, right, numSamples);
    limiter.process (left, right, numSamples);
}

void MasterEffects::recoverFromNonFiniteOutput() noexcept
{
    // Something overflowed inside the rack: start the stateful stages afresh rather than
    // let a poisoned line keep producing garbage.
    delay.reset();
    reverb.reset();
    crusher.reset();
    limiter.reset();
}

void MasterEffects::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    if (numChannels <= 0)
        return;

    // The feedback lines and the reverb tank decay toward zero; keep that from ever
    // running through denormal arithmetic, whatever mode the caller left the FPU in.
    juce::ScopedNoDenormals noDenormals;

    bool nonFiniteOutput = false;

    if (numChannels >= 2)
    {
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);

        // Garbage from upstream must not enter the delay lines or the tank.
        clearNonFinite (left, numSamples);
        clearNonFinite (right, numSamples);

        processFrames (left, right, numSamples);

        nonFiniteOutput |= clearNonFinite (left, numSamples);
        nonFiniteOutput |= clearNonFinite (right, numSamples);
    }
    else
    {
        auto* mono = buffer.getWritePointer (0);
        clearNonFinite (mono, numSamples);

        for (int start = 0; start < numSamples; start += monoChunk)
        {
            const auto n = std::min (monoChunk, numSamples - start);
            std::copy (mono + start, mono + start + n, monoLeft.data());
            std::copy (mono + start, mono + start + n, monoRight.data());

            processFrames (monoLeft.data(), monoRight.data(), n);

            // The voices arrive with the same mono mix on both sides, so the average
            // keeps its level whether or not the effects made the sides differ.
            for (int i = 0; i < n; ++i)
                mono[start + i] = 0.5f * (monoLeft[static_cast<size_t> (i)] + monoRight[static_cast<size_t> (i)]);
        }

        nonFiniteOutput |= clearNonFinite (mono, numSamples);
    }

    if (nonFiniteOutput)
        recoverFromNonFiniteOutput();
}

} // namespace vantrel::dsp
