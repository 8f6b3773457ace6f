#include "engine/effects/BandSplitter.h"

#include <algorithm>
#include <cmath>

namespace vantrel::dsp
{
template <typename Sample>
BandSplitter<Sample>::BandSplitter()
{
    updateCoefficients();
}

template <typename Sample>
void BandSplitter<Sample>::prepare (double newRate)
{
    rate = newRate > 0.0 ? newRate : 44100.0;
    frequency = std::clamp (frequency, 20.0, 0.45 * rate);
    updateCoefficients();
    reset();
}

template <typename Sample>
void BandSplitter<Sample>::setFrequency (float hz)
{
    const double f = std::clamp (static_cast<double> (hz), 20.0, 0.45 * rate);
    if (std::abs (f - frequency) < 0.01)
        return;
    frequency = f;
    updateCoefficients();
}

template <typename Sample>
void BandSplitter<Sample>::updateCoefficients()
{
    // Butterworth sections (Q = 1/sqrt 2) by the bilinear transform, prewarped at the crossover.
    const double g = std::tan (3.14159265358979323846 * frequency / rate);
    const double k = std::sqrt (2.0);
    const double a1 = 1.0 / (1.0 + g * (g + k));
    coefficients.a1 = static_cast<Sample> (a1);
    coefficients.a2 = static_cast<Sample> (g * a1);
    coefficients.a3 = static_cast<Sample> (g * g * a1);
}

template <typename Sample>
void BandSplitter<Sample>::split (Sample x, Sample& low, Sample& high) noexcept
{
    const auto& c = coefficients;
    Sample lp1, ap, unused;
    tick (x, first.ic1, first.ic2, c.a1, c.a2, c.a3, lp1, ap);
    tick (lp1, second.ic1, second.ic2, c.a1, c.a2, c.a3, low, unused);
    // LP^2 + HP^2 of these sections is the all-pass with the same poles, so the high band is
    // that all-pass (a by-product of the first section) less the low band.
    high = ap - low;
}

template <typename Sample>
Sample BandSplitter<Sample>::allPass (Sample x) noexcept
{
    const auto& c = coefficients;
    Sample lp, ap;
    tick (x, compensation.ic1, compensation.ic2, c.a1, c.a2, c.a3, lp, ap);
    return ap;
}

template <typename Sample>
void BandSplitter<Sample>::reset() noexcept
{
    first.clear();
    second.clear();
    compensation.clear();
}

template class BandSplitter<float>;
template class BandSplitter<double>;
} // namespace vantrel::dsp
