#include "engine/effects/BandSplitter.h"

#include <algorithm>
#include <cmath>

namespace vantrel::dsp
{
BandSplitter::BandSplitter()
{
    updateCoefficients();
}

void BandSplitter::prepare (double newRate)
{
    rate = newRate > 0.0 ? newRate : 44100.0;
    frequency = std::clamp (frequency, 20.0, 0.45 * rate);
    updateCoefficients();
    reset();
}

void BandSplitter::setFrequency (float hz)
{
    const double f = std::clamp (static_cast<double> (hz), 20.0, 0.45 * rate);
    if (std::abs (f - frequency) < 0.01)
        return;
    frequency = f;
    updateCoefficients();
}

void BandSplitter::updateCoefficients()
{
    // Butterworth sections (Q = 1/sqrt 2) by the bilinear transform.
    const double w = tone::twoPi * frequency / rate;
    const double cw = std::cos (w);
    const double alpha = std::sin (w) / std::sqrt (2.0);
    const double n = 1.0 / (1.0 + alpha);
    const double a1 = -2.0 * cw * n;
    const double a2 = (1.0 - alpha) * n;

    for (auto* s : { &lp1, &lp2 })
    {
        s->b0 = s->b2 = 0.5 * (1.0 - cw) * n;
        s->b1 = (1.0 - cw) * n;
        s->a1 = a1;
        s->a2 = a2;
    }
    // LP^2 + HP^2 of these sections (the high-passes being b0 = b2 = (1 + cos w) n / 2,
    // b1 = -(1 + cos w) n) is exactly the second-order all-pass with the same poles: numerator =
    // the denominator reversed. So the high band is that all-pass minus the low band, one
    // section instead of two.
    for (auto* s : { &ap, &splitAp })
    {
        s->b0 = a2;
        s->b1 = a1;
        s->b2 = 1.0;
        s->a1 = a1;
        s->a2 = a2;
    }
}

void BandSplitter::split (double x, double& low, double& high) noexcept
{
    low = lp2.process (lp1.process (x));
    high = splitAp.process (x) - low;
}

double BandSplitter::allPass (double x) noexcept
{
    return ap.process (x);
}

void BandSplitter::splitPair (BandSplitter& a, BandSplitter& b, Double2 x, Double2& low,
                              Double2& high) noexcept
{
    low = tone::Biquad::processPair (a.lp2, b.lp2, tone::Biquad::processPair (a.lp1, b.lp1, x));
    high = tone::Biquad::processPair (a.splitAp, b.splitAp, x) - low;
}

Double2 BandSplitter::allPassPair (BandSplitter& a, BandSplitter& b, Double2 x) noexcept
{
    return tone::Biquad::processPair (a.ap, b.ap, x);
}

void BandSplitter::reset() noexcept
{
    lp1.clear();
    lp2.clear();
    splitAp.clear();
    ap.clear();
}
} // namespace vantrel::dsp
