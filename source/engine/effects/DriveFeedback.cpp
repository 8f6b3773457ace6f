/*
 * prepare, setAmount and setTone turn the rate, the amount and the tone corner into the loop
 * weight and the one-pole coefficient that tap and update use.
 */
#include "engine/effects/DriveFeedback.h"

#include "engine/effects/ToneMath.h"

#include <algorithm>
#include <cmath>

namespace vantrel::dsp
{
void DriveFeedback::prepare (double newRate)
{
    rate = newRate > 0.0 ? newRate : 44100.0;
    if (toneHz > 0.0f)
        updateCoefficient();
    reset();
}

void DriveFeedback::setAmount (float amount) noexcept
{
    weight = 0.35f * std::clamp (amount, 0.0f, 1.0f);
}

void DriveFeedback::setTone (float hz)
{
    if (hz == toneHz)
        return;
    toneHz = hz;
    updateCoefficient();
}

void DriveFeedback::updateCoefficient()
{
    // coefficient = 1 - exp(-2π f / rate). A negative tone clamps to 0 Hz, giving coefficient 0,
    // which freezes the memory.
    coefficient =
        static_cast<float> (1.0 - std::exp (-tone::twoPi * static_cast<double> (std::max (0.0f, toneHz)) / rate));
}

} // namespace vantrel::dsp
