#include "engine/oscillators/NoiseGenerator.h"

namespace vantrel::dsp
{
namespace
{
    // Poles and input weights of the pink filter's one-poles b0..b3 and b4, b5.
    const Float4 pinkLowPoles { 0.99886f, 0.99332f, 0.969f, 0.8665f };
    const Float4 pinkLowGains { 0.0555179f, 0.0750759f, 0.153852f, 0.3104856f };
    const Float4 pinkHighPoles { 0.55f, -0.7616f, 0.0f, 0.0f };
    const Float4 pinkHighGains { 0.5329522f, -0.016898f, 0.0f, 0.0f };
} // namespace

void NoiseGenerator::prepare (double rate, std::uint32_t seed) noexcept
{
    crossfadeLength = fadeLengthSamples (rate, 0.005);
    brownCoefficient = (float) std::min (1.0, 100.53096 / std::max (rate, 1.0)); // 2 pi 16 Hz
    setSeed (seed);
    clear();
}

void NoiseGenerator::clear() noexcept
{
    pinkLow = pinkHigh = Float4 {};
    b6 = 0.0f;
    brown = 0.0f;
    crossfadeRemaining = 0;
    previousColour = colour;
}

void NoiseGenerator::setColourImmediately (int newColour) noexcept
{
    colour = previousColour = newColour;
    crossfadeRemaining = 0;
}

void NoiseGenerator::setColour (int newColour) noexcept
{
    if (newColour == colour)
        return;

    previousColour = colour;
    colour = newColour;
    crossfadeRemaining = crossfadeLength;
}

float NoiseGenerator::colourValue (int c, float w) noexcept
{
    switch (c)
    {
        case 0: return w;
        case 1:
        {
            // Pink: the refined seven-pole approximation (-3 dB per octave). The one-poles run side
            // by side, each lane with its own coefficients; the sum keeps the poles' order.
            const Float4 white = splat (w);
            pinkLow = pinkLowPoles * pinkLow + pinkLowGains * white;
            pinkHigh = pinkHighPoles * pinkHigh + pinkHighGains * white;
            const float pink = 0.11f * (pinkLow[0] + pinkLow[1] + pinkLow[2] + pinkLow[3] + pinkHigh[0] + pinkHigh[1] + b6 + 0.5362f * w);
            b6 = 0.115926f * w;
            return pink;
        }
        case 2:
            // Brown: a leaky integration of white noise, kept within -1..1.
            brown = std::clamp (brown + (w - brown) * brownCoefficient + 0.02f * w, -1.0f, 1.0f);
            return brown;
        default: return 0.0f;
    }
}

float NoiseGenerator::next() noexcept
{
    const float w = generator.nextBipolar();

    // Only the colours that are heard run their filters (the one fading out too, during a change).
    float out = colourValue (colour, w);

    if (crossfadeRemaining > 0)
    {
        const float old = previousColour == colour ? out : colourValue (previousColour, w);
        out = old + smoothStep (1.0f - (float) crossfadeRemaining / (float) crossfadeLength) * (out - old);

        if (--crossfadeRemaining == 0)
            previousColour = colour;
    }

    return out;
}

void NoiseGenerator::nextFour (float* out) noexcept
{
    if (crossfadeRemaining > 0)
    {
        for (int k = 0; k < 4; ++k)
            out[k] = next();
        return;
    }

    if (colour == 1)
    {
        pinkFour (out);
        return;
    }

    for (int k = 0; k < 4; ++k)
        out[k] = colourValue (colour, generator.nextBipolar());
}

void NoiseGenerator::pinkFour (float* out) noexcept
{
    // The six one-poles do not depend on each other: they run side by side through the four steps
    // with the very operations of the single step. A transpose then gives each pole's four values
    // in one vector, so the weighted sum is added in the single step's order, four steps at once:
    // the samples are bit for bit those of four next() calls.
    float w[4];
    for (float& v : w)
        v = generator.nextBipolar();

    Float4 lows[4], highs[4];
    for (int k = 0; k < 4; ++k)
    {
        const Float4 white = splat (w[k]);
        pinkLow = pinkLowPoles * pinkLow + pinkLowGains * white;
        pinkHigh = pinkHighPoles * pinkHigh + pinkHighGains * white;
        lows[k] = pinkLow;
        highs[k] = pinkHigh;
    }

   #if VANTREL_DSP_SSE2
    __m128 l0 = (__m128) lows[0], l1 = (__m128) lows[1], l2 = (__m128) lows[2], l3 = (__m128) lows[3];
    _MM_TRANSPOSE4_PS (l0, l1, l2, l3);
    const __m128 h01 = _mm_unpacklo_ps ((__m128) highs[0], (__m128) highs[1]);
    const __m128 h23 = _mm_unpacklo_ps ((__m128) highs[2], (__m128) highs[3]);
    const Float4 pole[6] = { (Float4) l0, (Float4) l1, (Float4) l2, (Float4) l3,
                             (Float4) _mm_movelh_ps (h01, h23), (Float4) _mm_movehl_ps (h23, h01) };
   #else
    Float4 pole[6];
    for (int i = 0; i < 4; ++i)
        pole[i] = Float4 { lows[0][i], lows[1][i], lows[2][i], lows[3][i] };
    for (int i = 0; i < 2; ++i)
        pole[4 + i] = Float4 { highs[0][i], highs[1][i], highs[2][i], highs[3][i] };
   #endif

    const Float4 white { w[0], w[1], w[2], w[3] };
    const Float4 last { b6, 0.115926f * w[0], 0.115926f * w[1], 0.115926f * w[2] };
    const Float4 pink = 0.11f * (pole[0] + pole[1] + pole[2] + pole[3] + pole[4] + pole[5] + last + 0.5362f * white);
    std::memcpy (out, &pink, sizeof (pink));
    b6 = 0.115926f * w[3];
}
} // namespace vantrel::dsp
