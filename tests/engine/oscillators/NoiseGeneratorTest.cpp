#include <gtest/gtest.h>

#include "engine/oscillators/NoiseGenerator.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace vantrel::dsp;

namespace
{
// The colours written out step by step from their definitions, as the reference for the
// generator's side-by-side filter lanes and its four-step path.
struct ReferenceNoise
{
    std::uint32_t x;
    float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0, brown = 0, brownCoefficient;

    ReferenceNoise (std::uint32_t seed, double rate) : x (seed), brownCoefficient ((float) std::min (1.0, 100.53096 / rate)) {}

    float next (int colour)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const float w = (float) (std::int32_t) x * 4.656612873077392578125e-10f;
        b0 = 0.99886f * b0 + 0.0555179f * w;
        b1 = 0.99332f * b1 + 0.0750759f * w;
        b2 = 0.969f * b2 + 0.153852f * w;
        b3 = 0.8665f * b3 + 0.3104856f * w;
        b4 = 0.55f * b4 + 0.5329522f * w;
        b5 = -0.7616f * b5 - 0.016898f * w;
        const float pink = 0.11f * (b0 + b1 + b2 + b3 + b4 + b5 + b6 + 0.5362f * w);
        b6 = 0.115926f * w;
        brown = std::clamp (brown + (w - brown) * brownCoefficient + 0.02f * w, -1.0f, 1.0f);
        return colour == 0 ? w : colour == 1 ? pink : colour == 2 ? brown : 0.0f;
    }
};
} // namespace

// Every colour gives, sample for sample, the written-out filters on the seeded sequence, whether
// drawn one at a time or four at once (the voice draws one post sample, then four pre-drive ones).
TEST (NoiseGenerator, ColoursMatchTheirDefinitionsInSingleAndFourStepDraws)
{
    constexpr double rate = 48000.0;
    for (const int colour : { 0, 1, 2, 3 })
    {
        NoiseGenerator generator;
        generator.prepare (rate, 0xA1B2C3D4u);
        generator.setColourImmediately (colour);
        ReferenceNoise reference (0xA1B2C3D4u, rate);

        int mismatches = 0;
        for (int i = 0; i < 4000; ++i)
        {
            float four[4];
            mismatches += generator.next() != reference.next (colour) ? 1 : 0;
            generator.nextFour (four);
            for (float v : four)
                mismatches += v != reference.next (colour) ? 1 : 0;
        }
        EXPECT_EQ (mismatches, 0) << "colour " << colour;
    }
}

// Colour crossfades (a change during a running one included) give the same samples through the
// four-step path as through single steps.
TEST (NoiseGenerator, FourStepDrawsMatchSingleStepsAcrossColourChanges)
{
    NoiseGenerator single, four;
    for (auto* g : { &single, &four })
    {
        g->prepare (44100.0, 0xD4C3B2A1u);
        g->setColourImmediately (1);
    }

    const std::vector<std::pair<int, int>> changes { { 50, 2 }, { 70, 0 }, { 300, 1 }, { 301, 2 }, { 600, 1 } };
    int mismatches = 0;
    for (int i = 0; i < 1000; ++i)
    {
        for (const auto& [at, colour] : changes)
            if (at == i)
            {
                single.setColour (colour);
                four.setColour (colour);
            }

        float a[5], b[5];
        for (float& v : a)
            v = single.next();
        b[0] = four.next();
        four.nextFour (b + 1);
        for (int k = 0; k < 5; ++k)
            mismatches += a[k] != b[k] ? 1 : 0;
    }
    EXPECT_EQ (mismatches, 0);
}
