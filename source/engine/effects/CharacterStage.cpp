/*
 * configure turns gain and bias into an offset d (with its vector twin dLane) and a scale e.
 * process and processPair then take the tanh curve's mean between the previous input x1 and the
 * current one, subtract d and scale by e. processPair works in one vector only when both stages
 * are enabled.
 */
#include "engine/effects/CharacterStage.h"

#include "engine/effects/ToneMath.h"

#include <algorithm>
#include <cmath>

namespace vantrel::dsp
{
void CharacterStage::configure (float gain, float bias)
{
    const float newG = std::max (0.0f, gain);
    const float newB = std::max (0.0f, bias);
    // Unchanged settings skip the cosh and tanh-mean work, so configure can be called on every
    // block.
    if (newG == g && newB == b)
        return;
    g = newG;
    b = newB;
    enabled = g > 1.0e-4f;
    if (enabled)
    {
        // d from the same tanh the signal path uses, so that 0 in gives exactly 0 out.
        d = tone::tanhSegmentMean (b * g, b * g);
        dLane = tone::tanhSegmentMean4 (tone::splat (b * g), tone::splat (b * g))[0];
        // e = cosh²(b g) / g cancels the curve's slope g sech²(b g) at x = 0, giving unity
        // small-signal gain; for b = 0 and g = 2, e = 0.5.
        const double ch = std::cosh (static_cast<double> (b) * static_cast<double> (g));
        e = static_cast<float> (ch * ch / static_cast<double> (g));
    }
}

float CharacterStage::process (float x)
{
    float y = x;
    if (enabled)
    {
        // (tanh((b + x) g) - d) e, anti-aliased: its mean over the input's step.
        y = (tone::tanhSegmentMean ((b + x1) * g, (b + x) * g) - d) * e;
    }
    x1 = x;
    return y;
}

void CharacterStage::processPair (CharacterStage& a, CharacterStage& b, float& xa, float& xb)
{
    // A disabled stage must pass its input unchanged, so if either stage is off, both go through
    // process.
    if (!(a.enabled && b.enabled))
    {
        xa = a.process (xa);
        xb = b.process (xb);
        return;
    }
    const tone::Float4 u1{ (a.b + a.x1) * a.g, (b.b + b.x1) * b.g, 0.0f, 0.0f };
    const tone::Float4 u{ (a.b + xa) * a.g, (b.b + xb) * b.g, 0.0f, 0.0f };
    const tone::Float4 mean = tone::tanhSegmentMean4 (u1, u);
    a.x1 = xa;
    b.x1 = xb;
    xa = (mean[0] - a.dLane) * a.e;
    xb = (mean[1] - b.dLane) * b.e;
}

void CharacterStage::reset() noexcept
{
    x1 = 0.0f;
}
} // namespace vantrel::dsp
