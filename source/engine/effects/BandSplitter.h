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

    void split (double x, double& low, double& high) noexcept;
    // The crossover's phase response alone (the sum of its two outputs), with
    // memories of its own.
    double allPass (double x) noexcept;

    void reset() noexcept;

    // split and allPass of two crossovers side by side (a left and right pair), the same
    // arithmetic as on each.
    static void splitPair (BandSplitter& a, BandSplitter& b, Double2 x, Double2& low,
                           Double2& high) noexcept;
    static Double2 allPassPair (BandSplitter& a, BandSplitter& b, Double2 x) noexcept;

private:
    void updateCoefficients();

    double rate = 44100.0;
    double frequency = 1000.0;
    tone::Biquad lp1, lp2;
    tone::Biquad splitAp; // the high band is this all-pass minus the low band
    tone::Biquad ap;      // the same all-pass with memories of its own, for allPass
};
} // namespace vantrel::dsp
