/*
 * Biased tanh saturation with first-order antiderivative anti-aliasing: configure sets d and e so
 * that the curve e (tanh ((b + x) g) - d) is 0 at 0 with slope 1, and process returns the
 * difference quotient of its antiderivative between successive inputs.
 */
#include "engine/effects/AdaaTanhStage.h"

#include "engine/effects/ToneMath.h"

#include <algorithm>
#include <cmath>

namespace vantrel::dsp
{
void AdaaTanhStage::configure (float gain, float bias)
{
    const double newG = std::max (0.0, static_cast<double> (gain));
    const double newB = std::max (0.0, static_cast<double> (bias));
    if (newG == g && newB == b)
        return;
    g = newG;
    b = newB;
    enabled = g > 1.0e-4;
    if (enabled)
    {
        d = std::tanh (b * g);
        const double ch = std::cosh (b * g);
        e = ch * ch / g;
    }
    cacheValid = false;
}

double AdaaTanhStage::antiderivative (double x) const noexcept
{
    return tone::logCosh ((b + x) * g) / g - d * x;
}

float AdaaTanhStage::process (float xf)
{
    if (!enabled)
    {
        x1 = xf;
        cacheValid = false;
        return xf;
    }
    const double x = xf;
    const double F = antiderivative (x);
    double F1;
    // Reuses the previous sample's antiderivative while x1 still matches the cached input.
    if (cacheValid && cachedX == x1)
        F1 = cachedValue;
    else
        F1 = antiderivative (x1);
    cachedX = x;
    cachedValue = F;
    cacheValid = true;

    double y;
    // Near-equal inputs would divide by almost zero, so the curve itself is used instead.
    if (std::abs (x - x1) < 0.001)
        y = (std::tanh ((b + x) * g) - d) * e;
    else
        y = e * (F - F1) / (x - x1);
    x1 = x;
    return static_cast<float> (y);
}

void AdaaTanhStage::reset() noexcept
{
    x1 = 0.0;
    cacheValid = false;
}
} // namespace vantrel::dsp
