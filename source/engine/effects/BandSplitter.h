#pragma once

#include "engine/DspPrimitives.h"

namespace vantrel::dsp
{
// Fourth-order Linkwitz-Riley crossover (two Butterworth low-passes and two
// Butterworth high-passes in series) whose two outputs sum to an all-pass of
// the input. It also offers that same all-pass on its own, so that a band split
// off earlier can be given the phase this crossover imposes on the others and
// a chain of crossovers still sums flat.
//
// The sections are trapezoidal state-variable filters: the bilinear transform,
// prewarped at the crossover, of the Butterworth prototype (Q = 1/sqrt 2), the
// same responses as the cookbook biquads. Their states hold the filtered signal
// itself, so they stay well conditioned with the crossover at a small fraction
// of the rate, where a direct-form biquad's coefficients crowd against 1. Sample
// is float or double: each state update adds a step of about g = tan (pi f /
// rate) times the signal to it, so a float state at 60 Hz of 768 kHz rounds that
// step to about 12 bits and leaves noise 80 dB down; double keeps it at the
// float signal's own resolution. Above a few hundred hertz float does as well.
template <typename Sample>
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

    void split (Sample x, Sample& low, Sample& high) noexcept;
    // The crossover's phase response alone (the sum of its two outputs), with
    // memories of its own.
    Sample allPass (Sample x) noexcept;

    void reset() noexcept;

    // One step of a state-variable section (coefficients below): the input v0 and the states in, the low-pass output lp and the all-pass output ap out. T is Sample, or a vector of it (several sections side
    // by side, the same arithmetic in every lane).
    template <typename T>
    static void tick (T v0, T& ic1, T& ic2, T a1, T a2, T a3, T& lp, T& ap) noexcept
    {
        const T v3 = v0 - ic2;
        const T v1 = a1 * ic1 + a2 * v3; // band-pass
        // The low-pass's step, g v1; taken apart so as not to wait on v1 (which lengthens the
        // recursion from one step to the next).
        const T t = a2 * ic1 + a3 * v3;
        lp = ic2 + t;
        ic1 = (v1 + v1) - ic1;
        ic2 = lp + t;
        // The all-pass (s^2 - k s + 1) / (s^2 + k s + 1) is the input less 2k times the band-pass.
        ap = v0 - twoK * v1;
    }

private:
    // The multiband drive runs its crossovers side by side, reaching into their sections.
    friend class MultibandDrive;

    struct Section
    {
        Sample ic1 = 0, ic2 = 0;
        void clear() noexcept { ic1 = ic2 = 0; }
    };

    static constexpr Sample twoK = static_cast<Sample> (2.8284271247461900976); // 2 / Q

    void updateCoefficients();

    double rate = 44100.0;
    double frequency = 1000.0;
    // a1 = 1 / (1 + g (g + k)), a2 = g a1, a3 = g a2, with g = tan (pi f / rate), k = 1/Q.
    struct Coefficients
    {
        Sample a1 = 1, a2 = 0, a3 = 0;
    } coefficients;
    Section first, second; // the two low-pass sections of split
    Section compensation;  // the section of allPass
};

extern template class BandSplitter<float>;
extern template class BandSplitter<double>;
} // namespace vantrel::dsp
