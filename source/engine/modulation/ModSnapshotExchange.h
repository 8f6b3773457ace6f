#pragma once

#include "engine/modulation/ModSnapshot.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace vantrel::dsp
{
/** Hands a ModSnapshot from the audio thread (one writer) to the message thread (one reader)
    without locks: every value is an atomic, and a sequence counter that is odd while a copy is
    being written lets the reader accept only a whole snapshot from one moment. The writer never
    waits; a reader that keeps meeting a write in progress keeps the last whole snapshot it got. */
class ModSnapshotExchange
{
public:
    static constexpr int numValues = modsrc::count + 8 + 1;

    /** Audio thread. */
    void publish (const ModSnapshot& snapshot) noexcept
    {
        const auto s = sequence.load (std::memory_order_relaxed);
        sequence.store (s + 1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);

        int i = 0;
        for (float v : snapshot.sources)
            values[(size_t) i++].store (v, std::memory_order_relaxed);
        for (float v : snapshot.slotOutputs)
            values[(size_t) i++].store (v, std::memory_order_relaxed);
        values[(size_t) i].store (snapshot.level, std::memory_order_relaxed);

        sequence.store (s + 2, std::memory_order_release);
    }

    /** Message thread (one reader): the newest whole snapshot. */
    const ModSnapshot& read() const noexcept
    {
        for (int attempt = 0; attempt < 16; ++attempt)
        {
            const auto before = sequence.load (std::memory_order_acquire);
            if ((before & 1u) != 0)
                continue;

            ModSnapshot copy;
            int i = 0;
            for (float& v : copy.sources)
                v = values[(size_t) i++].load (std::memory_order_relaxed);
            for (float& v : copy.slotOutputs)
                v = values[(size_t) i++].load (std::memory_order_relaxed);
            copy.level = values[(size_t) i].load (std::memory_order_relaxed);

            std::atomic_thread_fence (std::memory_order_acquire);
            if (sequence.load (std::memory_order_relaxed) == before)
            {
                lastRead = copy;
                break;
            }
        }

        return lastRead;
    }

    /** How many snapshots were published (audio thread's count, for tests and diagnostics). */
    std::uint32_t publishedCount() const noexcept { return sequence.load (std::memory_order_acquire) / 2; }

private:
    std::atomic<std::uint32_t> sequence { 0 };
    std::array<std::atomic<float>, numValues> values {};
    mutable ModSnapshot lastRead; // the reader's own
};
} // namespace vantrel::dsp
