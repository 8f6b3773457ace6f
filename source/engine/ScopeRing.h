#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace vantrel::dsp
{
/** The most recent 4096 mono samples of the engine's output, written once per block by the audio
    thread and read by the editor's scope on the message thread without locks. Every slot carries
    a sequence stamp (0 while it is being written), so the reader accepts only whole, current
    samples and never waits for the writer. */
class ScopeRing
{
public:
    static constexpr int capacity = 4096;

    /** Audio thread: stores the last (at most 4096) samples of the block as (left + right) / 2. */
    void push (const juce::AudioBuffer<float>& block) noexcept;

    /** Message thread: copies the samples not read yet, oldest first; returns how many. */
    int read (float* dest, int maxSamples) noexcept;

    /** Clears the ring: the audio thread (an engine reset inside a block) or while neither side
        runs. The reader starts over from the first sample written after it at its next read. */
    void reset() noexcept;

    std::uint64_t samplesWritten() const noexcept { return writeCount.load (std::memory_order_acquire); }

private:
    static constexpr std::uint64_t mask = capacity - 1;

    std::array<std::atomic<float>, capacity> samples {};
    std::array<std::atomic<std::uint64_t>, capacity> stamps {};
    std::atomic<std::uint64_t> writeCount { 0 };
    std::atomic<std::uint32_t> resets { 0 };
    std::uint64_t readCursor = 0; // the reader's own
    std::uint32_t resetsSeen = 0; // the reader's own
};

/** Falling peak meter of the engine's output in dB: follows a louder block at once and falls by
    24 dB per second of audio otherwise. Written by the audio thread, read by the editor. */
class OutputMeter
{
public:
    static constexpr float floorDb = -120.0f;

    float update (const juce::AudioBuffer<float>& block, double sampleRate) noexcept;
    void reset() noexcept { levelDb.store (floorDb, std::memory_order_release); }
    float currentDb() const noexcept { return levelDb.load (std::memory_order_acquire); }

private:
    std::atomic<float> levelDb { floorDb };
};
} // namespace vantrel::dsp
