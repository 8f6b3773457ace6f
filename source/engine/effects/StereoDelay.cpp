/*
 * A stereo or ping-pong feedback delay over two power-of-two lines. prepare sizes the lines for
 * 1.5 s and sets the filter coefficients, setParameters sets the targets, and process picks one of
 * three paths. When enabled or still fading out, run<false> mixes the input in and echoes out.
 * When switched off with a tail left, run<true> keeps the loop circulating without input and
 * watches for silence. When dormant, nothing runs. The read point glides toward the target time
 * and is read with linear interpolation. process does nothing until prepare has allocated the
 * lines.
 */
#include "engine/effects/StereoDelay.h"

#include <algorithm>
#include <cmath>

namespace vantrel::dsp
{

namespace
{
// Sizes the lines in prepare and caps every requested time.
constexpr float maxTimeSeconds = 1.5f;
constexpr float minTimeSeconds = 0.001f;

// A loop signal below this (about -180 dBFS) is treated as silence.
constexpr float silenceThreshold = 1.0e-9f;
} // namespace

float StereoDelay::beatsForDivision (int divisionIndex) noexcept
{
    switch (divisionIndex)
    {
        case 0: return 1.0f;
        case 1: return 2.0f / 3.0f;
        case 2: return 0.5f;
        case 3: return 1.0f / 3.0f;
        case 4: return 0.25f;
        case 5: return 1.0f / 6.0f;
        case 6: return 0.125f;
        default: return 1.0f;
    }
}

float StereoDelay::timeSecondsFor (bool sync, int divisionIndex, float tempoBpm, float timeMs) noexcept
{
    float seconds = timeMs / 1000.0f;
    // With sync, 120 BPM and division 2 give 60 / 120 x 0.5 = 0.25 s; a tempo of 0 or below falls
    // back to the millisecond time.
    if (sync && tempoBpm > 0.0f)
        seconds = 60.0f / tempoBpm * beatsForDivision (divisionIndex);

    // std::clamp cannot sort out NaN, so a non-finite time is replaced before it reaches the
    // clamp.
    if (! std::isfinite (seconds))
        seconds = 0.25f;
    return std::clamp (seconds, minTimeSeconds, maxTimeSeconds);
}

void StereoDelay::prepare (double sampleRate)
{
    fs = sampleRate > 0.0 ? sampleRate : 44100.0;

    // At 44100 Hz, 66150 + 4 samples rounds up to 131072, so mask can wrap any index with a
    // bitwise and.
    lineLength = nextPowerOfTwo (static_cast<int> (std::ceil (maxTimeSeconds * fs)) + 4);
    mask = lineLength - 1;
    lineL.assign (static_cast<size_t> (lineLength), 0.0f);
    lineR.assign (static_cast<size_t> (lineLength), 0.0f);
    writeIndex = 0;

    const auto rampLength = fadeLengthSamples (fs, 0.005);
    enableRamp.setLength (rampLength);
    mixRamp.setLength (rampLength);

    // A one-pole glide with a 30 ms time constant: at 44100 Hz the coefficient is about 0.00076
    // per sample.
    glideCoeff = static_cast<float> (1.0 - std::exp (-1.0 / (fs * 0.03)));
    // Pole of the in-loop 120 Hz high-pass; at 44100 Hz it is about 0.983.
    highPassCoeff = static_cast<float> (std::exp (-2.0 * 3.141592653589793 * 120.0 / fs));
    updateCoefficients();

    reset();

    enableRamp.markUninitialised();
    mixRamp.markUninitialised();
}

void StereoDelay::updateCoefficients() noexcept
{
    // Coefficient of the tone low-pass; 6000 Hz at 44100 Hz gives about 0.575.
    toneCoeff = static_cast<float> (1.0 - std::exp (-static_cast<double> (twoPi) * toneHz / fs));
}

void StereoDelay::clearLines() noexcept
{
    std::fill (lineL.begin(), lineL.end(), 0.0f);
    std::fill (lineR.begin(), lineR.end(), 0.0f);
    for (int side = 0; side < 2; ++side)
        lowPass[side] = highPassIn[side] = highPassOut[side] = 0.0f;
    quietSamples = 0;
}

void StereoDelay::reset() noexcept
{
    clearLines();
    writeIndex = 0;
    currentTime = targetTime;
    // The time set by the next setParameters call also applies without a glide.
    snapTime = true;
    enableRamp.settle();
    mixRamp.settle();
    // A disabled delay starts dormant, so process skips the loop entirely.
    dormant = ! enabled;
}

void StereoDelay::setParameters (const Settings& s) noexcept
{
    enabled = s.enabled;
    pingPong = s.pingPong;
    enableRamp.setTarget (enabled ? 1.0f : 0.0f);

    if (lineLength > 0)
    {
        // The read stays at least two samples inside the line, because interpolation also reads
        // the sample after base.
        const auto maxSeconds = static_cast<float> ((lineLength - 2) / fs);
        const auto seconds = std::min (std::clamp (s.timeSeconds, minTimeSeconds, maxTimeSeconds), maxSeconds);
        const auto samples = static_cast<float> (fs * seconds);
        if (std::abs (samples - targetTime) >= 1.0e-6f)
            targetTime = samples;
    }

    // After a preparation or reset the first known time applies at once; later changes glide.
    if (snapTime)
    {
        currentTime = targetTime;
        snapTime = false;
    }

    // Feedback is capped at 0.95; with tanh bounding each repeat, the loop stays bounded.
    feedback = std::clamp (s.feedback, 0.0f, 0.95f);
    if (setIfChanged (toneHz, std::clamp (s.toneHz, 200.0f, 20000.0f), 0.001f))
        updateCoefficients();

    mix = std::clamp (s.mix, 0.0f, 1.0f);
    mixRamp.setTarget (mix);
}

void StereoDelay::process (float* left, float* right, int numSamples) noexcept
{
    if (lineLength == 0 || numSamples <= 0)
        return;

    // The loop keeps running while enabled and while the enable ramp is still fading out.
    if (enabled || ! enableRamp.isSettledAtZero())
    {
        dormant = false;
        quietSamples = 0;
        run<false> (left, right, numSamples);
        return;
    }

    // Switched off and faded out: the output is the input, untouched.
    mixRamp.skip (numSamples);
    if (dormant)
    {
        // While dormant the time snaps to its target, so switching on starts at the right delay
        // with no glide.
        currentTime = targetTime;
        return;
    }

    // Input and output are left untouched here; only the loop keeps cycling until it falls silent.
    run<true> (left, right, numSamples);
}

template <bool Draining>
void StereoDelay::run (float* left, float* right, int numSamples) noexcept
{
    float* const lines[2] { lineL.data(), lineR.data() };
    float* const io[2] { left, right };
    const int firstLine = pingPong ? 1 : 0; // ping-pong sends each side's input to the other line
    float peak = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        float d = 0.0f, m = 0.0f;
        if constexpr (! Draining)
        {
            // In the draining run d and m stay zero and are never used.
            d = enableRamp.next();
            m = mixRamp.next();
        }

        currentTime += (targetTime - currentTime) * glideCoeff;

        // Linear interpolation at the fractional read position behind the write index.
        const auto position = static_cast<float> (writeIndex) - currentTime;
        const auto base = std::floor (position);
        const auto frac = position - base;
        const auto i0 = static_cast<size_t> (static_cast<int> (base) & mask);
        const auto i1 = static_cast<size_t> ((static_cast<int> (base) + 1) & mask);

        float lineInput[2];
        for (int side = 0; side < 2; ++side)
        {
            const auto* line = lines[side];
            const auto wet = line[i0] + (line[i1] - line[i0]) * frac;

            // Only the repeats are coloured: tone low-pass, 120 Hz high-pass, soft saturation.
            lowPass[side] += (wet - lowPass[side]) * toneCoeff;
            // One-pole high-pass, y = c (y_prev + x - x_prev), applied to the low-passed repeat.
            const auto hp = highPassCoeff * (highPassOut[side] + lowPass[side] - highPassIn[side]);
            highPassIn[side] = lowPass[side];
            highPassOut[side] = hp;
            const auto fed = feedback * std::tanh (hp);

            if constexpr (Draining)
            {
                lineInput[side] = fed;
                // The largest value fed back in this block decides whether the block counts as
                // quiet.
                peak = std::max (peak, std::abs (fed));
            }
            else
            {
                const auto input = io[side][i];
                // The enable ramp scales what enters the loop, so switching on or off fades the
                // input in or out rather than cutting it.
                lineInput[side] = fed + d * input;
                // With d 1 and m 0.3 the output is 0.7 x input + 0.3 x echo.
                io[side][i] = input + d * m * (wet - input);
            }
        }

        // In ping-pong mode the left input and left repeats are written to the right line, and the
        // reverse, so echoes alternate sides.
        lines[firstLine][writeIndex] = lineInput[0];
        lines[1 - firstLine][writeIndex] = lineInput[1];
        writeIndex = (writeIndex + 1) & mask;
    }

    if constexpr (Draining)
    {
        // Any louder block resets the count; only an unbroken run of quiet blocks adds up.
        quietSamples = peak < silenceThreshold ? quietSamples + numSamples : 0;

        // Once a whole line length has been written below the threshold, nothing audible is left.
        if (quietSamples >= lineLength)
        {
            clearLines();
            dormant = true;
        }
    }
}

} // namespace vantrel::dsp
