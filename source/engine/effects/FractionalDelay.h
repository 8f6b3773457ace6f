#pragma once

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
    float read (float delaySamples) const noexcept;
    // Writes at the write position and advances it.
    void write (float x) noexcept;

    int getSize() const noexcept { return static_cast<int> (buffer.size()); }

private:
    std::vector<float> buffer;
    int writeIndex = 0;
    int mask = 0;
};
} // namespace vantrel::dsp
