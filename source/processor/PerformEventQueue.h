#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace vantrel
{
enum class PerformEventType : std::uint8_t
{
    heldNoteOn = 0,
    heldNoteOff = 1,
    noteOn = 2,
    noteOff = 3,
    pitchBend = 4,
    modWheel = 5,
    pressure = 6,
    reset = 7,
    noteRelease = 8,
};

struct PerformEvent
{
    PerformEventType kind = PerformEventType::reset;
    int note = 0;
    float value = 0.0f; // velocity for the note kinds, the controller value otherwise
};

/** Fixed ring from the editor (one producer, the message thread) to the audio thread (one
    consumer). Lock-free and allocation-free; holds at most capacity - 1 events, and a push onto a
    full ring is dropped. */
class PerformEventQueue
{
public:
    static constexpr std::uint64_t capacity = 256;

    /** Producer side. Returns false when the ring was full and the event was dropped. */
    bool push (const PerformEvent& event) noexcept
    {
        const auto w = writeIndex.load (std::memory_order_relaxed);
        const auto next = (w + 1) % capacity;
        if (next == readIndex.load (std::memory_order_acquire))
            return false;

        slots[w] = event;
        writeIndex.store (next, std::memory_order_release);
        return true;
    }

    /** Consumer side: hands every event that was queued when the drain began to the handler, in
        push order. Events pushed meanwhile wait for the next drain. */
    template <typename Handler>
    void drain (Handler&& handler) noexcept
    {
        const auto end = writeIndex.load (std::memory_order_acquire);
        auto r = readIndex.load (std::memory_order_relaxed);

        while (r != end)
        {
            handler (static_cast<const PerformEvent&> (slots[r]));
            r = (r + 1) % capacity;
            readIndex.store (r, std::memory_order_release);
        }
    }

    bool isEmpty() const noexcept
    {
        return writeIndex.load (std::memory_order_acquire) == readIndex.load (std::memory_order_acquire);
    }

private:
    std::array<PerformEvent, capacity> slots {};
    std::atomic<std::uint64_t> writeIndex { 0 };
    std::atomic<std::uint64_t> readIndex { 0 };
};
} // namespace vantrel
