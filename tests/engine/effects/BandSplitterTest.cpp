#include <gtest/gtest.h>

#include "engine/effects/BandSplitter.h"

#include <cmath>
#include <complex>
#include <vector>

// The crossover measured from its impulse responses against the bilinear-transformed
// fourth-order Linkwitz-Riley pair it stands for, from its lowest setting at the highest rate up.
namespace
{
using vantrel::dsp::BandSplitter;
using Complex = std::complex<double>;
constexpr double pi = 3.14159265358979323846;

// The responses at `freq` of the analog Butterworth low-pass squared (the low band), high-pass
// squared (the high band) and their sum (the all-pass), mapped by the bilinear transform
// prewarped at the crossover.
struct Reference
{
    Complex low, high, allPass;
};

Reference reference (double crossover, double freq, double rate)
{
    const Complex z = std::polar (1.0, 2.0 * pi * freq / rate);
    const Complex s = (z - 1.0) / ((z + 1.0) * std::tan (pi * crossover / rate));
    const Complex lp = 1.0 / (s * s + std::sqrt (2.0) * s + 1.0);
    const Complex hp = s * s * lp;
    return { lp * lp, hp * hp, lp * lp + hp * hp };
}

// Response at `freq` of an impulse response (its discrete-time Fourier transform).
Complex responseAt (const std::vector<double>& h, double freq, double rate)
{
    Complex acc;
    const Complex step = std::polar (1.0, -2.0 * pi * freq / rate);
    Complex w = 1.0;
    for (double v : h)
    {
        acc += v * w;
        w *= step;
    }
    return acc;
}

template <typename Sample>
void expectLinkwitzRiley (double crossover, double rate, double tolerance)
{
    BandSplitter<Sample> splitter;
    splitter.prepare (rate);
    splitter.setFrequency (static_cast<float> (crossover));
    // Long enough for the slowest response (60 Hz at 768 kHz) to decay far below the tolerance.
    const auto length = static_cast<size_t> (rate * 0.25);
    std::vector<double> low (length), high (length), allPass (length);
    for (size_t n = 0; n < length; ++n)
    {
        const Sample x = n == 0 ? Sample (1) : Sample (0);
        Sample l, h;
        splitter.split (x, l, h);
        low[n] = l;
        high[n] = h;
        allPass[n] = splitter.allPass (x);
    }
    for (double ratio : { 0.1, 0.5, 0.9, 1.0, 1.2, 2.0, 10.0 })
    {
        const double f = crossover * ratio;
        if (f > 0.45 * rate)
            continue;
        const auto ref = reference (crossover, f, rate);
        EXPECT_LT (std::abs (responseAt (low, f, rate) - ref.low), tolerance) << crossover << " Hz at " << rate << ", " << f;
        EXPECT_LT (std::abs (responseAt (high, f, rate) - ref.high), tolerance) << crossover << " Hz at " << rate << ", " << f;
        EXPECT_LT (std::abs (responseAt (allPass, f, rate) - ref.allPass), tolerance)
            << crossover << " Hz at " << rate << ", " << f;
    }
}
} // namespace

TEST (BandSplitter, BandsAreTheLinkwitzRileyPairAtEveryRateAndSetting)
{
    // The multiband drive's low crossover (60..600 Hz) runs in double, its high one (800..8000 Hz)
    // in float; both at the oversampled rates of 44.1 kHz and 192 kHz. In float the rounding of
    // the states leaves errors up to about 1e-5 (-100 dB) at 800 Hz of 768 kHz.
    for (double rate : { 4.0 * 44100.0, 4.0 * 192000.0 })
    {
        for (double f : { 60.0, 200.0, 600.0 })
            expectLinkwitzRiley<double> (f, rate, 1.0e-10);
        for (double f : { 800.0, 2200.0, 8000.0 })
            expectLinkwitzRiley<float> (f, rate, 3.0e-5);
    }
}
