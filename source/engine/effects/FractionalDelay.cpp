/*
 * Sizes the ring buffer to nextPowerOfTwo(minSamples) with mask = size - 1. clear zeroes it and
 * rewinds the write index without reallocating.
 */
#include "engine/effects/FractionalDelay.h"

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
} // namespace vantrel::dsp
