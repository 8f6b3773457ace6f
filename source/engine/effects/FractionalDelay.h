#pragma once

#include "engine/DspPrimitives.h"

#include <algorithm>
#include <vector>

namespace vantrel::dsp
{
// A power-of-two circular delay line read with linear interpolation. Sized in
// prepare, never resized while rendering.
class FractionalDelay
{
public:
    // Allocates at least minSamples (rounded up to a power of two) and clears.
    void prepare (int minSamples);
    void clear() noexcept;

    // Reads delaySamples behind the write position (1 = the sample written
    // last); clamped to the line; an unprepared line reads 0.
    float read (float delaySamples) const noexcept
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

    // Writes at the write position and advances it. Inline: the voice writes every line once per
    // host sample and channel, whatever the effect's mode.
    void write (float x) noexcept
    {
        if (buffer.empty())
            return;
        buffer[static_cast<size_t> (writeIndex)] = x;
        writeIndex = (writeIndex + 1) & mask;
    }

    int getSize() const noexcept { return static_cast<int> (buffer.size()); }

private:
    std::vector<float> buffer;
    int writeIndex = 0;
    int mask = 0;
};
} // namespace vantrel::dsp
