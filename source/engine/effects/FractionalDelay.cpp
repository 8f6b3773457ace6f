#include "engine/effects/FractionalDelay.h"

#include "engine/DspPrimitives.h"

#include <algorithm>
#include <cmath>

namespace vantrel::dsp
{
void FractionalDelay::prepare (int minSamples)
{
    const int size = nextPowerOfTwo (minSamples);
    buffer.assign (static_cast<size_t> (size), 0.0f);
    mask = size - 1;
    writeIndex = 0;
}

void FractionalDelay::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
}

float FractionalDelay::read (float delaySamples) const noexcept
{
    if (buffer.empty())
        return 0.0f;
    const int size = static_cast<int> (buffer.size());
    const float d = std::clamp (delaySamples, 0.0f, static_cast<float> (size - 1));
    const float position = static_cast<float> (writeIndex) - d;
    // floorFast and a mask (the size is a power of two, so the mask wraps negative indices
    // too): no library call, no integer division.
    const float fl = floorFast (position);
    const int index = static_cast<int> (fl) & mask;
    const float a = buffer[static_cast<size_t> (index)];
    const float b = buffer[static_cast<size_t> ((index + 1) & mask)];
    return a + (b - a) * (position - fl);
}

void FractionalDelay::write (float x) noexcept
{
    if (buffer.empty())
        return;
    buffer[static_cast<size_t> (writeIndex)] = x;
    writeIndex = (writeIndex + 1) & mask;
}
} // namespace vantrel::dsp
