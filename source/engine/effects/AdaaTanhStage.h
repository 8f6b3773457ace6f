#pragma once

namespace vantrel::dsp
{
// A gentle biased tanh saturator with first-order antiderivative
// anti-aliasing: the voice's "character" stages. The bias tilts the curve so
// that it adds even harmonics, while the curve stays 0 at 0 with slope 1, so
// small signals pass at their level. A stage whose gain is (near) zero passes
// its input unchanged.
class AdaaTanhStage
{
public:
    // Gain and bias; negative values are taken as 0.
    void configure (float gain, float bias);
    float process (float x);
    void reset() noexcept;

    bool isEnabled() const noexcept { return enabled; }

private:
    // Antiderivative of the curve, up to the factor e: L(f)/g - d x.
    double antiderivative (double x) const noexcept;

    double g = 0.0;
    double b = 0.0;
    double d = 0.0;
    double e = 1.0;
    bool enabled = false;

    double x1 = 0.0;
    double cachedX = 0.0;
    double cachedValue = 0.0;
    bool cacheValid = false;
};
} // namespace vantrel::dsp
