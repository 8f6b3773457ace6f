/*
 * Runs a plate reverb on a stereo pair in place: the mono input sum passes a predelay, a one-pole
 * bandwidth filter and four all-pass diffusers into a tank of two cross-coupled halves, each an
 * all-pass, a delay, a damping filter, a modulated all-pass and a second delay. Fourteen taps on
 * the tank's lines form the left and right wet signals, crossfaded with the dry pair by the enable
 * and mix ramps. Every length is given at a reference rate and scaled to the host rate in prepare,
 * which must run before process does anything. After a switch-off the tank keeps running without
 * input or output until it has been silent long enough to refill every line, then it is cleared
 * and goes dormant, skipping all work.
 */
#include "engine/effects/PlateReverb.h"

#include <algorithm>
#include <cmath>

namespace vantrel::dsp
{

namespace
{
constexpr double twoPiDouble = 6.283185307179586;

// Stage lengths at the reference rate.
constexpr double diffuserLengths[4] { 142.0, 107.0, 379.0, 277.0 };
constexpr float diffuserGains[4] { 0.75f, 0.75f, 0.625f, 0.625f };
constexpr double tankAllpass1Lengths[2] { 672.0, 908.0 };
constexpr double tankDelay1Lengths[2] { 4453.0, 4217.0 };
constexpr double tankAllpass2Lengths[2] { 1800.0, 2656.0 };
constexpr double tankDelay2Lengths[2] { 3720.0, 3163.0 };
constexpr float tankAllpass1Gain = -0.7f;

// Output taps at the reference rate.
constexpr double leftFromRightTaps[4] { 266.0, 2974.0, 1913.0, 1996.0 };
constexpr double leftFromLeftTaps[3] { 1990.0, 187.0, 1066.0 };
constexpr double rightFromLeftTaps[4] { 353.0, 3627.0, 1228.0, 2673.0 };
constexpr double rightFromRightTaps[3] { 2111.0, 335.0, 121.0 };

constexpr float outputGain = 0.6f;
constexpr float modulationExcursion = 8.0f;     // samples at the reference rate
constexpr double rightPhaseLead = 2.094;        // radians, about 120 degrees
constexpr float silenceThreshold = 1.0e-9f;     // about -180 dBFS
} // namespace

//==============================================================================
void PlateReverb::AllpassStage::allocate (int samples, int margin, float g)
{
    // The line is rounded up to a power of two with a margin beyond the length, so the index wraps
    // with a mask; e.g. length 142 plus margin 4 gives 146, a 256-sample line and mask 255.
    length = std::max (1, samples);
    line.assign (static_cast<size_t> (nextPowerOfTwo (length + margin)), 0.0f);
    mask = static_cast<int> (line.size()) - 1;
    index = 0;
    gain = g;
}

void PlateReverb::AllpassStage::clear() noexcept
{
    std::fill (line.begin(), line.end(), 0.0f);
    index = 0;
}

float PlateReverb::ModulatedAllpass::process (float x, float offset) noexcept
{
    // The read position sits length + offset behind the write index; e.g. index 10, length 100,
    // offset 2.5 give -92.5, frac 0.5, and the mask wraps -93 to 163 in a 256 line.
    const auto position = static_cast<float> (index) - (static_cast<float> (length) + offset);
    const auto base = std::floor (position);
    const auto frac = position - base;
    const auto i0 = static_cast<int> (base) & mask;
    const auto i1 = (i0 + 1) & mask;
    const auto y = line[static_cast<size_t> (i0)] + (line[static_cast<size_t> (i1)] - line[static_cast<size_t> (i0)]) * frac;
    // All-pass form: v = x - g y is written, g v + y is returned.
    const auto v = x - gain * y;
    line[static_cast<size_t> (index)] = v;
    index = (index + 1) & mask;
    return gain * v + y;
}

void PlateReverb::DelayStage::allocate (int samples)
{
    length = std::max (1, samples);
    // Four spare samples beyond the length before rounding up to a power of two.
    line.assign (static_cast<size_t> (nextPowerOfTwo (length + 4)), 0.0f);
    mask = static_cast<int> (line.size()) - 1;
    index = 0;
}

void PlateReverb::DelayStage::clear() noexcept
{
    std::fill (line.begin(), line.end(), 0.0f);
    index = 0;
}

//==============================================================================
int PlateReverb::scaled (double referenceLength) const noexcept
{
    // Nearest integer with halves away from zero, at least one sample.
    return std::max (1, static_cast<int> (std::round (referenceLength * scale)));
}

void PlateReverb::prepare (double sampleRate)
{
    fs = sampleRate > 0.0 ? sampleRate : 44100.0;
    // All reference lengths are multiplied by this ratio through scaled.
    scale = fs / referenceRate;

    // Room for up to 0.2 s plus four samples; e.g. 48000 Hz needs 9604 and gets 16384.
    predelay.assign (static_cast<size_t> (nextPowerOfTwo (4 + static_cast<int> (0.2 * fs))), 0.0f);
    predelayMask = static_cast<int> (predelay.size()) - 1;

    for (int i = 0; i < 4; ++i)
        diffusers[i].allocate (scaled (diffuserLengths[i]), 4, diffuserGains[i]);

    for (int h = 0; h < 2; ++h)
    {
        auto& half = tank[h];
        half.allpass1.allocate (scaled (tankAllpass1Lengths[h]), 4, tankAllpass1Gain);
        half.delay1.allocate (scaled (tankDelay1Lengths[h]));
        half.allpass2.allocate (scaled (tankAllpass2Lengths[h]), 32, 0.5f);
        half.delay2.allocate (scaled (tankDelay2Lengths[h]));
    }

    for (int i = 0; i < 4; ++i)
    {
        taps.leftFromRight[i] = scaled (leftFromRightTaps[i]);
        taps.rightFromLeft[i] = scaled (rightFromLeftTaps[i]);
    }
    for (int i = 0; i < 3; ++i)
    {
        taps.leftFromLeft[i] = scaled (leftFromLeftTaps[i]);
        taps.rightFromRight[i] = scaled (rightFromRightTaps[i]);
    }

    // The excursion scales with the rate so it spans the same time at any rate.
    modulationDepth = static_cast<float> (modulationExcursion * scale);

    // A tail is gone once every line has been refilled with silence.
    quietSamplesNeeded = static_cast<int> (predelay.size());
    // quietSamplesNeeded is the sum of every line's size, predelay included.
    for (const auto& d : diffusers)
        quietSamplesNeeded += static_cast<int> (d.line.size());
    for (const auto& half : tank)
        quietSamplesNeeded += static_cast<int> (half.allpass1.line.size() + half.delay1.line.size()
                                                + half.allpass2.line.size() + half.delay2.line.size());

    const auto rampLength = fadeLengthSamples (fs, 0.005);
    enableRamp.setLength (rampLength);
    mixRamp.setLength (rampLength);

    // Bandwidth 1 gives coefficient 1 (no filtering) and 0 gives 0.005; damping 0 gives 1 and
    // damping 1 gives 0.05.
    bandwidthCoeff = 0.995f * bandwidth + 0.005f;
    dampingCoeff = 1.0f - 0.95f * damping;
    // Forces the next setParameters to write the tank gains even if decay has not moved.
    tankGainsSet = false;

    reset();

    enableRamp.markUninitialised();
    mixRamp.markUninitialised();
}

void PlateReverb::reset() noexcept
{
    std::fill (predelay.begin(), predelay.end(), 0.0f);
    predelayIndex = 0;

    for (auto& d : diffusers)
        d.clear();

    for (auto& half : tank)
    {
        half.allpass1.clear();
        half.delay1.clear();
        half.allpass2.clear();
        half.delay2.clear();
        half.dampingState = 0.0f;
    }

    bandwidthState = 0.0f;
    modulationAngle = 0.0;
    crossLeft = crossRight = 0.0f;

    enableRamp.settle();
    mixRamp.settle();

    // A reverb cleared while off has nothing to drain, so it starts dormant.
    dormant = ! enabled;
    quietSamples = 0;
}

void PlateReverb::updateTankGains() noexcept
{
    // Decay 0 gives 0.25, decay 0.5 and above give 0.5.
    const auto modulatedGain = std::clamp (0.5f * decay + 0.25f, 0.25f, 0.5f);
    for (auto& half : tank)
    {
        half.allpass1.gain = tankAllpass1Gain;
        half.allpass2.gain = modulatedGain;
    }
    tankGainsSet = true;
}

void PlateReverb::setParameters (const Settings& s) noexcept
{
    enabled = s.enabled;
    enableRamp.setTarget (enabled ? 1.0f : 0.0f);

    if (! predelay.empty())
    {
        // The longest predelay is 0.2 s or the line size minus two samples, whichever is shorter;
        // e.g. 50 ms at 48000 Hz gives 2400 samples.
        const auto maxSeconds = std::min (0.2, static_cast<double> (predelay.size() - 2) / fs);
        const auto seconds = std::clamp (static_cast<double> (s.predelayMs) / 1000.0, 0.0, maxSeconds);
        predelaySamples = static_cast<int> (fs * seconds);
    }

    if (setIfChanged (bandwidth, std::clamp (s.bandwidth, 0.0f, 1.0f), 1.0e-6f))
        bandwidthCoeff = 0.995f * bandwidth + 0.005f;

    if (setIfChanged (decay, std::clamp (s.decay, 0.0f, 0.95f), 1.0e-6f) || ! tankGainsSet)
        updateTankGains();

    if (setIfChanged (damping, std::clamp (s.damping, 0.0f, 1.0f), 1.0e-6f))
        dampingCoeff = 1.0f - 0.95f * damping;

    mix = std::clamp (s.mix, 0.0f, 1.0f);
    mixRamp.setTarget (mix);
}

void PlateReverb::process (float* left, float* right, int numSamples) noexcept
{
    // Not prepared yet, or an empty block.
    if (predelay.empty() || numSamples <= 0)
        return;

    // Enabled or still fading: a full run, which also restarts the silence count.
    if (enabled || ! enableRamp.isSettledAtZero())
    {
        dormant = false;
        quietSamples = 0;
        run<false> (left, right, numSamples);
        return;
    }

    // Off and faded: the mix ramp still advances so it keeps time, and a dormant reverb stops here
    // with the buffers untouched.
    mixRamp.skip (numSamples);
    if (dormant)
        return;

    // Draining runs the tank on silence without reading or writing the buffers.
    run<true> (left, right, numSamples);
}

template <bool Draining>
void PlateReverb::run (float* left, float* right, int numSamples) noexcept
{
    // The 1 Hz modulation sine comes from a rotating phasor, started from the exact angle
    // at each block so rounding cannot build up.
    const auto step = twoPiDouble / fs;
    const auto stepCos = std::cos (step), stepSin = std::sin (step);
    const auto leadCos = std::cos (rightPhaseLead), leadSin = std::sin (rightPhaseLead);
    // The phasor restarts from modulationAngle at each block.
    auto phasorCos = std::cos (modulationAngle), phasorSin = std::sin (modulationAngle);

    auto& L = tank[0];
    auto& R = tank[1];
    float peak = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        float e = 0.0f, m = 0.0f;
        if constexpr (! Draining)
        {
            e = enableRamp.next();
            m = mixRamp.next();
        }

        // Predelay (a predelay of zero passes the sample just written).
        float x = 0.0f;
        // The input is scaled by the enable ramp, so what enters the tank fades in and out with
        // the effect.
        if constexpr (! Draining)
            x = (left[i] + right[i]) * 0.5f * e;
        predelay[static_cast<size_t> (predelayIndex)] = x;
        x = predelay[static_cast<size_t> ((predelayIndex - predelaySamples) & predelayMask)];
        predelayIndex = (predelayIndex + 1) & predelayMask;

        // Input bandwidth.
        bandwidthState += (x - bandwidthState) * bandwidthCoeff;
        x = bandwidthState;

        for (auto& d : diffusers)
            x = d.process (x);

        // Modulation.
        modulationAngle += step;
        // The angle is kept within one cycle because the next block's phasor is rebuilt from it.
        if (modulationAngle >= twoPiDouble)
            modulationAngle -= twoPiDouble;
        const auto c = phasorCos * stepCos - phasorSin * stepSin;
        const auto s = phasorSin * stepCos + phasorCos * stepSin;
        phasorCos = c;
        phasorSin = s;
        const auto offsetLeft = static_cast<float> (s) * modulationDepth;
        // sin(angle + lead) through the angle-addition formula, putting the right half's
        // modulation ahead of the left's.
        const auto offsetRight = static_cast<float> (s * leadCos + c * leadSin) * modulationDepth;

        // Left half.
        auto l = L.allpass1.process (x + decay * crossLeft);
        l = L.delay1.process (l);
        L.dampingState += (l - L.dampingState) * dampingCoeff;
        // The damped signal, scaled by decay, feeds the modulated all-pass.
        l = L.allpass2.process (L.dampingState * decay, offsetLeft);
        const auto outLeft = L.delay2.process (l);

        // Right half.
        auto r = R.allpass1.process (x + decay * crossRight);
        r = R.delay1.process (r);
        R.dampingState += (r - R.dampingState) * dampingCoeff;
        r = R.allpass2.process (R.dampingState * decay, offsetRight);
        const auto outRight = R.delay2.process (r);

        // The cross values are written only after both halves have run, so each half sees the
        // other's output from the previous sample.
        crossRight = outLeft * decay;
        crossLeft = outRight * decay;

        if constexpr (Draining)
        {
            // While draining, the peak covers the tank's input and both halves' outputs over the
            // whole block.
            peak = std::max (peak, std::max (std::abs (x), std::max (std::abs (outLeft), std::abs (outRight))));
        }
        else
        {
            // Each output sums taps from both halves with fixed signs and scales them by
            // outputGain.
            const auto tapLeft = outputGain
                               * (R.delay1.tap (taps.leftFromRight[0]) + R.delay1.tap (taps.leftFromRight[1])
                                  - R.allpass2.tap (taps.leftFromRight[2]) + R.delay2.tap (taps.leftFromRight[3])
                                  - L.delay1.tap (taps.leftFromLeft[0]) - L.allpass2.tap (taps.leftFromLeft[1])
                                  - L.delay2.tap (taps.leftFromLeft[2]));
            const auto tapRight = outputGain
                                * (L.delay1.tap (taps.rightFromLeft[0]) + L.delay1.tap (taps.rightFromLeft[1])
                                   - L.allpass2.tap (taps.rightFromLeft[2]) + L.delay2.tap (taps.rightFromLeft[3])
                                   - R.delay1.tap (taps.rightFromRight[0]) - R.allpass2.tap (taps.rightFromRight[1])
                                   - R.delay2.tap (taps.rightFromRight[2]));

            const auto wet = e * m;
            // Crossfade from dry to the taps by the product of the enable and mix ramps.
            left[i] += wet * (tapLeft - left[i]);
            right[i] += wet * (tapRight - right[i]);
        }
    }

    if constexpr (Draining)
    {
        // Any block with a sample at or above the threshold restarts the count; silent blocks add
        // their length until every line has been refilled with silence.
        quietSamples = peak < silenceThreshold ? quietSamples + numSamples : 0;
        if (quietSamples >= quietSamplesNeeded)
        {
            // reset clears every line, and dormant then makes later process calls return at once.
            reset();
            dormant = true;
        }
    }
}

} // namespace vantrel::dsp
