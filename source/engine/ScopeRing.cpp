/*
 * Implements the lock-free scope ring and the falling output meter. push mixes each block to mono
 * and writes it into slots chosen by a running sample count masked to the capacity, stamping each
 * slot with its sequence number plus one. read starts at its own cursor and skips samples already
 * overwritten. It stops at the first slot whose stamp is wrong before or after the value load.
 * reset clears the slots and bumps a counter that makes the reader rewind on its next read.
 */
#include "engine/ScopeRing.h"

#include <cmath>

namespace vantrel::dsp
{
void ScopeRing::push (const juce::AudioBuffer<float>& block) noexcept
{
    const int n = block.getNumSamples();
    if (n <= 0 || block.getNumChannels() <= 0)
        return;

    const int k = juce::jmin (n, capacity);
    const float* left = block.getReadPointer (0);
    const float* right = block.getReadPointer (block.getNumChannels() > 1 ? 1 : 0);
    // Only the last k samples fit, so first is the sequence number of sample n - k; for example, n
    // = 5000 keeps samples 904 to 4999, starting at writeCount + 904.
    const auto first = writeCount.load (std::memory_order_relaxed) + static_cast<std::uint64_t> (n - k);

    for (int i = 0; i < k; ++i)
    {
        const auto s = first + static_cast<std::uint64_t> (i);
        const auto slot = s & mask;
        const int at = n - k + i;
        // Zeroing the stamp first, then the release fence, means a reader that loaded the old
        // stamp sees a mismatch on its second check if the value changed.
        stamps[slot].store (0, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);
        samples[slot].store ((left[at] + right[at]) * 0.5f, std::memory_order_relaxed);
        stamps[slot].store (s + 1, std::memory_order_release);
    }

    writeCount.store (first + static_cast<std::uint64_t> (k), std::memory_order_release);
}

int ScopeRing::read (float* dest, int maxSamples) noexcept
{
    if (dest == nullptr || maxSamples <= 0)
        return 0;

    const auto oldestKept = [] (std::uint64_t written) {
        return written > static_cast<std::uint64_t> (capacity) ? written - capacity : std::uint64_t { 0 };
    };

    if (const auto r = resets.load (std::memory_order_acquire); r != resetsSeen)
    {
        resetsSeen = r;
        readCursor = 0;
    }
    const auto w = writeCount.load (std::memory_order_acquire);
    // Anything more than capacity behind w is already overwritten; for example, w = 10000 makes
    // the oldest kept sample 5904.
    const auto start = juce::jmax (readCursor, oldestKept (w));
    if (start >= w)
    {
        readCursor = w;
        return 0;
    }

    const auto count = static_cast<int> (juce::jmin<std::uint64_t> (w - start, static_cast<std::uint64_t> (capacity),
                                                                     static_cast<std::uint64_t> (maxSamples)));
    int copied = 0;
    for (; copied < count; ++copied)
    {
        const auto s = start + static_cast<std::uint64_t> (copied);
        const auto slot = s & mask;
        if (stamps[slot].load (std::memory_order_acquire) != s + 1)
            break;
        const float value = samples[slot].load (std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_acquire);
        // A second stamp check after the fence rejects a value the writer replaced while it was
        // being loaded.
        if (stamps[slot].load (std::memory_order_relaxed) != s + 1)
            break;
        dest[copied] = value;
    }

    if (copied > 0)
        readCursor = start + static_cast<std::uint64_t> (copied);
    else
        readCursor = oldestKept (writeCount.load (std::memory_order_acquire));

    return copied;
}

void ScopeRing::reset() noexcept
{
    for (auto& s : samples)
        s.store (0.0f, std::memory_order_relaxed);
    for (auto& s : stamps)
        s.store (0, std::memory_order_relaxed);
    writeCount.store (0, std::memory_order_release);
    // The cursor is the reader's: it sees the count change and goes back itself.
    resets.fetch_add (1, std::memory_order_release);
}

float OutputMeter::update (const juce::AudioBuffer<float>& block, double sampleRate) noexcept
{
    float peak = 0.0f;
    if (! block.hasBeenCleared())
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            peak = juce::jmax (peak, block.getMagnitude (ch, 0, block.getNumSamples()));

    // A peak of 0.001 gives -60 dB; silence or a cleared block gives floorDb.
    const float level = peak > 0.0f ? juce::jmax (20.0f * std::log10 (peak), floorDb) : floorDb;
    // The fall allowed for this block: 480 samples at 48 kHz is 0.24 dB, and 1 dB when the rate is
    // unknown.
    const float fall = sampleRate > 0.0 ? static_cast<float> (block.getNumSamples() * 24.0 / sampleRate) : 1.0f;
    const float next = juce::jmax (levelDb.load (std::memory_order_relaxed) - fall, level, floorDb);
    levelDb.store (next, std::memory_order_release);
    return next;
}
} // namespace vantrel::dsp
