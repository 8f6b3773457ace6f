#pragma once

namespace vantrel::dsp
{
// A gentle biased tanh saturator with first-order antiderivative anti-aliasing (the output is
// the curve's mean over each input step): the voice's "character" stages. The bias tilts the
// curve so that it adds even harmonics, while the curve stays 0 at 0 with slope 1, so small
// signals pass at their level. A stage whose gain is (near) zero passes its input unchanged.
class CharacterStage
{
public:
    // Gain and bias; negative values are taken as 0.
    void configure (float gain, float bias);
    float process (float x);
    // One step of two stages side by side (a left and right pair): the same results as calling
    // process on each, computed as one vector.
    static void processPair (CharacterStage& a, CharacterStage& b, float& xa, float& xb);
    void reset() noexcept;

    bool isEnabled() const noexcept { return enabled; }

private:
    float g = 0.0f;
    float b = 0.0f;
    float d = 0.0f;
    float dLane = 0.0f; // d as the vector arithmetic computes it, so that 0 in gives 0 out there too
    float e = 1.0f;
    bool enabled = false;
    float x1 = 0.0f;
};
} // namespace vantrel::dsp
