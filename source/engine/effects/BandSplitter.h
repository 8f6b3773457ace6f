#pragma once

#include "engine/effects/ToneMath.h"

namespace vantrel::dsp
{
// Fourth-order Linkwitz-Riley crossover (two Butterworth low-passes and two
// Butterworth high-passes in series) whose two outputs sum to an all-pass of
// the input. It also offers that same all-pass on its own, so that a band split
// off earlier can be given the phase this crossover imposes on the others and
// a chain of crossovers still sums flat.
class BandSplitter
{
public:
    BandSplitter();

    // Rate of the signal (the voice's oversampled rate); clears the memories and
    // recomputes the coefficients at the current frequency.
    void prepare (double rate);
    // Crossover frequency, clamped to 20 .. 0.45 x rate; changes under 0.01 Hz
    // are ignored.
    void setFrequency (float hz);
    float getFrequency() const noexcept { return static_cast<float> (frequency); }

    void split (float x, float& low, float& high) noexcept;
    // The crossover's phase response alone (the sum of its two outputs), with
    // memories of its own.
    float allPass (float x) noexcept;

    void reset() noexcept;

private:
    void updateCoefficients();

    double rate = 44100.0;
    double frequency = 1000.0;
    tone::Biquad lp1, lp2, hp1, hp2, ap;
};
} // namespace vantrel::dsp
