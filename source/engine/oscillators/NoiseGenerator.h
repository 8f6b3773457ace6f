#pragma once

#include "engine/DspPrimitives.h"

#include <cstdint>

namespace vantrel::dsp
{
/** White, pink or brown noise from a 32-bit xorshift generator; colour changes crossfade. */
class NoiseGenerator
{
public:
    /** Rate at which next() is called on average (the brown filter's corner follows it); clears
        the filters and sets the seed. */
    void prepare (double rate, std::uint32_t seed) noexcept;

    /** Zeroes the colour filters and ends a colour crossfade; the generator runs on. */
    void clear() noexcept;

    void setSeed (std::uint32_t seed) noexcept { generator.state = seed != 0 ? seed : 0xC0FFEE13u; }

    /** Sets the colour at once (0 white, 1 pink, 2 brown). */
    void setColourImmediately (int colour) noexcept;

    /** Changes colour with a crossfade that restarts from the current colour. */
    void setColour (int colour) noexcept;
    int getColour() const noexcept { return colour; }

    float next() noexcept;

    /** Four samples at once: the same samples, from the same draws, as four calls of next(). */
    void nextFour (float* out) noexcept;

private:
    float colourValue (int colour, float white) noexcept;
    void pinkFour (float* out) noexcept;

    XorShift32 generator;
    int colour = 0, previousColour = 0;
    int crossfadeLength = 1, crossfadeRemaining = 0;
    // Pink filter memories: the one-poles b0..b3 and b4, b5 (two lanes unused) side by side, as
    // the four-step path runs them; b6 is the previous step's weighted white sample.
    Float4 pinkLow {}, pinkHigh {};
    float b6 = 0;
    float brown = 0.0f, brownCoefficient = 100.53096f / 44100.0f;
};
} // namespace vantrel::dsp
