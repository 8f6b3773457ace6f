#include "engine/effects/ModFx.h"

#include <algorithm>
#include <cmath>

namespace vantrel::dsp
{
ModFx::ModFx()
{
    enableRamp.jumpTo (0.0f);
    mixRamp.jumpTo (0.5f);
    modeGain.jumpTo (1.0f);
    lfoIncrement = tone::twoPi * static_cast<double> (rateHz) / rate;
}

void ModFx::prepare (double sampleRate, bool rightChannel)
{
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    lfoOffset = rightChannel ? 0.5 * tone::pi : 0.0;
    lfoIncrement = tone::twoPi * static_cast<double> (rateHz) / rate;
    // 40 ms of modulated delay plus room for the interpolation.
    delay.prepare (static_cast<int> (std::ceil (0.04 * rate)) + 4);
    chorusCoefficient = static_cast<float> (1.0 - std::exp (-tone::twoPi * 4000.0 / rate));
    const int steps = fadeLengthSamples (rate, 0.005);
    enableRamp.setLength (steps);
    mixRamp.setLength (steps);
    enableRamp.jumpTo (enableRamp.getTarget());
    mixRamp.jumpTo (mixRamp.getTarget());
    modeGain.setLength (fadeLengthSamples (rate, 0.0025));
    reset();
}

void ModFx::clearMemories() noexcept
{
    for (auto& s : stages)
        s = {};
    phaserFeedback = 0.0f;
    chorusMemory = 0.0f;
    needsReset = false;
}

void ModFx::reset() noexcept
{
    clearMemories();
    delay.clear();
    finishModeChange();
    tail = 0.0f;
    lfoPhase = 0.0;
    enableRamp.jumpTo (enabled ? 1.0f : 0.0f);
}

void ModFx::setEnabled (bool shouldBeEnabled)
{
    if (shouldBeEnabled == enabled)
        return;
    enabled = shouldBeEnabled;
    if (enabled && needsReset)
        clearMemories();
    enableRamp.setTarget (enabled ? 1.0f : 0.0f);
    if (!enabled)
        needsReset = true;
}

void ModFx::setMode (int newMode) noexcept
{
    if (newMode == getMode())
    {
        if (pendingMode >= 0 && newMode == mode)
        {
            // Back to the mode still sounding: fade it in again from where the fade-out is.
            pendingMode = -1;
            modeGain.setTarget (1.0f);
        }
        return;
    }

    pendingMode = newMode;
    if (enableRamp.getCurrent() == 0.0f) // nothing of the effect is heard yet, or any more
        finishModeChange();
    else
        modeGain.setTarget (0.0f);
}

void ModFx::finishModeChange() noexcept
{
    if (pendingMode >= 0)
    {
        mode = pendingMode;
        pendingMode = -1;
        // The new mode starts from rest (the delay line keeps its history).
        for (auto& s : stages)
            s = {};
        phaserFeedback = 0.0f;
        chorusMemory = 0.0f;
    }
    modeGain.jumpTo (1.0f);
}

void ModFx::setRate (float hz) noexcept
{
    hz = std::clamp (hz, 0.05f, 8.0f);
    if (std::abs (hz - rateHz) >= 1.0e-6f)
    {
        rateHz = hz;
        lfoIncrement = tone::twoPi * static_cast<double> (rateHz) / rate;
    }
}

void ModFx::setDepth (float newDepth) noexcept
{
    newDepth = std::clamp (newDepth, 0.0f, 1.0f);
    if (std::abs (newDepth - depth) >= 1.0e-6f)
        depth = newDepth;
}

void ModFx::setFeedback (float newFeedback) noexcept
{
    newFeedback = std::clamp (newFeedback, 0.0f, 0.95f);
    if (std::abs (newFeedback - feedback) >= 1.0e-6f)
        feedback = newFeedback;
}

void ModFx::setMix (float newMix) noexcept
{
    newMix = std::clamp (newMix, 0.0f, 1.0f);
    if (!mixInitialised)
    {
        mixInitialised = true;
        mixRamp.jumpTo (newMix);
        return;
    }
    mixRamp.setTarget (newMix);
}

void ModFx::setParameters (bool shouldBeEnabled, int newMode, float newRateHz, float newDepth, float newFeedback,
                           float newMix) noexcept
{
    setEnabled (shouldBeEnabled);
    setMode (newMode);
    setRate (newRateHz);
    setDepth (newDepth);
    setFeedback (newFeedback);
    setMix (newMix);
}

float ModFx::processPhaser (float x, float lfo) noexcept
{
    // Centre about 867 Hz, swept up to a factor of e^1.245 (about 3.5) each way. The four stage
    // coefficients a = (1 - tan w) / (1 + tan w) = (cos w - sin w) / (cos w + sin w), w = pi f / fs,
    // follow the LFO every sample, computed side by side.
    const float f0 = exp2Fast ((depth * 1.245f * lfo + 6.765f) * 1.44269504089f);
    const Float4 f = clamp4 (f0 * Float4 { 0.5f, 0.85f, 1.2f, 1.6f }, 20.0f, static_cast<float> (0.45 * rate));
    const Float4 turns = f * static_cast<float> (0.5 / rate); // w / 2 pi
   #if VANTREL_DSP_SSE2
    const auto sine = (Float4) simd::sin2Pi ((__m128) turns);
    const auto cosine = (Float4) simd::cos2Pi ((__m128) turns);
   #else
    Float4 sine, cosine;
    for (int k = 0; k < 4; ++k)
    {
        sine[k] = sin2Pi (turns[k]);
        cosine[k] = cos2Pi (turns[k]);
    }
   #endif
    const Float4 coefficients = (cosine - sine) / (cosine + sine);

    float u = x + feedback * phaserFeedback;
    for (size_t k = 0; k < stages.size(); ++k)
    {
        const float a = coefficients[k];
        auto& st = stages[k];
        // The memories' part first: the input then passes a multiply and a subtraction only.
        const float y = (st.x1 + a * st.y1) - a * u;
        st.x1 = u;
        st.y1 = y;
        u = y;
    }
    phaserFeedback = u;
    // The dry signal belongs to the wet one: the sum makes the notches.
    return u + x;
}

float ModFx::process (float x)
{
    const float e = enableRamp.next();
    const float m = mixRamp.next();
    if (e * m <= 1.0e-7f && !enabled)
    {
        tail *= 0.995f;
        if (needsReset)
            clearMemories();
        if (pendingMode >= 0)
            finishModeChange();
        delay.write (x);
        return x;
    }

    const float g = modeGain.next();
    if (pendingMode >= 0 && g == 0.0f)
    {
        finishModeChange();
        modeGain.jumpTo (0.0f);
        modeGain.setTarget (1.0f);
    }

    tail = std::max (tail * 0.995f, std::abs (x));

    const auto lfo = static_cast<float> (tone::fastSin (lfoPhase + lfoOffset));
    lfoPhase += lfoIncrement;
    if (lfoPhase >= tone::twoPi)
        lfoPhase -= tone::twoPi;

    float wet;
    switch (mode)
    {
        case chorus:
        {
            // 18 +- 8 ms, darkened at 4 kHz and gently saturated.
            const auto d = static_cast<float> ((static_cast<double> (depth) * 8.0 * lfo + 18.0) * 0.001 * rate);
            const float r = delay.read (d);
            delay.write (x);
            chorusMemory += (r - chorusMemory) * chorusCoefficient;
            wet = 0.85f * fastTanh (1.2f * chorusMemory);
            break;
        }
        case flanger:
        {
            // 4 +- 3.5 ms; the feedback passes a tanh, so it stays bounded. It is written in with
            // the enable and mode fades, so the line's content turns from the dry history into the
            // flanger's own (and back) without a step that the read would meet a delay later.
            const auto d = static_cast<float> ((static_cast<double> (depth) * 3.5 * lfo + 4.0) * 0.001 * rate);
            wet = delay.read (d);
            delay.write (e * g * fastTanh (wet * feedback) + x);
            break;
        }
        case phaser:
            wet = processPhaser (x, lfo);
            delay.write (x);
            break;
        default:
            wet = 0.0f;
            delay.write (x);
            break;
    }

    const float out = x + e * m * g * (wet - x);
    tail = std::max (tail, std::abs (out));
    if (!enabled && ! enableRamp.isRamping() && needsReset)
        clearMemories();
    return out;
}

float ModFx::syncedRate (double tempoBpm, int divisionIndex) noexcept
{
    if (!(tempoBpm > 0.0))
        return 0.6f;
    static constexpr std::array<double, 7> beats{ 1.0, 2.0 / 3.0, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125 };
    const double b = divisionIndex >= 0 && divisionIndex < static_cast<int> (beats.size())
                         ? beats[static_cast<size_t> (divisionIndex)]
                         : 1.0;
    return static_cast<float> (std::clamp (tempoBpm / 60.0 / b, 0.05, 8.0));
}
} // namespace vantrel::dsp
