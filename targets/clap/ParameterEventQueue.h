#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace vantrel::clap
{
/** A parameter event the plug-in itself caused (an edit in its editor), on its way to the host. */
struct OutgoingParameterEvent
{
    enum class Kind : std::uint8_t
    {
        gestureBegin,
        value,
        gestureEnd
    };

    Kind kind = Kind::value;
    std::uint32_t parameterIndex = 0; // position in the plug-in's published parameter list
    double plainValue = 0.0;
};

/** Carries the plug-in's own parameter events from the threads that make them (the message
    thread, occasionally another non-audio thread) to the one that hands them to the host (the
    audio thread in process, or whichever thread calls flush). Producers are serialised by a mutex
    that the consumer never takes; the consumer reads without locks and takes an event off the
    queue only once the host has accepted it, so a full host list loses nothing. */
class ParameterEventQueue
{
public:
    static constexpr std::uint32_t capacity = 4096; // power of two

    /** Any non-audio thread. Returns false (and drops the event) when the queue is full. */
    bool push (const OutgoingParameterEvent& event)
    {
        const std::lock_guard<std::mutex> lock (producerMutex);
        const auto w = writeIndex.load (std::memory_order_relaxed);
        const auto r = readIndex.load (std::memory_order_acquire);
        if (w - r >= capacity)
            return false;

        slots[w & (capacity - 1)] = event;
        writeIndex.store (w + 1, std::memory_order_release);
        return true;
    }

    /** Consumer only: the oldest event, or nullptr. */
    const OutgoingParameterEvent* front() const noexcept
    {
        const auto r = readIndex.load (std::memory_order_relaxed);
        if (r == writeIndex.load (std::memory_order_acquire))
            return nullptr;
        return &slots[r & (capacity - 1)];
    }

    /** Consumer only: removes the event returned by front(). */
    void pop() noexcept { readIndex.store (readIndex.load (std::memory_order_relaxed) + 1, std::memory_order_release); }

private:
    std::array<OutgoingParameterEvent, capacity> slots {};
    std::atomic<std::uint32_t> writeIndex { 0 };
    std::atomic<std::uint32_t> readIndex { 0 };
    std::mutex producerMutex;
};
} // namespace vantrel::clap
