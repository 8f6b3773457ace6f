#include "engine/oscillators/NoiseGenerator.h"

namespace vantrel::dsp
{
void NoiseGenerator::prepare (double rate, std::uint32_t seed) noexcept
{
    crossfadeLength = fadeLengthSamples (rate, 0.005);
    brownCoefficient = (float) std::min (1.0, 100.53096 / std::max (rate, 1.0)); // 2 pi 16 Hz
    setSeed (seed);
    clear();
}

void NoiseGenerator::clear() noexcept
{
    b0 = b1 = b2 = b3 = b4 = b5 = b6 = 0.0f;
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
            // Pink: the refined seven-pole approximation (-3 dB per octave).
            b0 = 0.99886f * b0 + 0.0555179f * w;
            b1 = 0.99332f * b1 + 0.0750759f * w;
            b2 = 0.969f * b2 + 0.153852f * w;
            b3 = 0.8665f * b3 + 0.3104856f * w;
            b4 = 0.55f * b4 + 0.5329522f * w;
            b5 = -0.7616f * b5 - 0.016898f * w;
            const float pink = 0.11f * (b0 + b1 + b2 + b3 + b4 + b5 + b6 + 0.5362f * w);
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
} // namespace vantrel::dsp
