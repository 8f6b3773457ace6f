#include <gtest/gtest.h>

#include "engine/ScopeRing.h"

#include <thread>
#include <vector>

using vantrel::dsp::OutputMeter;
using vantrel::dsp::ScopeRing;

namespace
{
// A stereo block whose samples count up from `first`, identical in both channels.
juce::AudioBuffer<float> countingBlock (int first, int n, int channels = 2)
{
    juce::AudioBuffer<float> b (channels, n);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < n; ++i)
            b.setSample (ch, i, static_cast<float> (first + i));
    return b;
}
} // namespace

TEST (ScopeRing, ReadsInOrderAndKeepsOnlyTheNewest)
{
    auto ring = std::make_unique<ScopeRing>();
    std::vector<float> out (ScopeRing::capacity);

    ring->push (countingBlock (0, 512));
    ASSERT_EQ (ring->read (out.data(), 100), 100);
    EXPECT_EQ (out[0], 0.0f);
    EXPECT_EQ (out[99], 99.0f);
    ASSERT_EQ (ring->read (out.data(), 100), 100);
    EXPECT_EQ (out[0], 100.0f);

    // A block larger than the ring stores only its last 4096 samples.
    ring->reset();
    ring->push (countingBlock (0, 8192));
    EXPECT_EQ (ring->samplesWritten(), 8192u);
    ASSERT_EQ (ring->read (out.data(), ScopeRing::capacity), ScopeRing::capacity);
    EXPECT_EQ (out[0], 4096.0f);
    EXPECT_EQ (out[4095], 8191.0f);

    // A reader that fell behind continues from the oldest sample still stored.
    ring->reset();
    for (int b = 0; b < 20; ++b)
        ring->push (countingBlock (b * 512, 512));
    ASSERT_EQ (ring->read (out.data(), ScopeRing::capacity), ScopeRing::capacity);
    EXPECT_EQ (out[0], static_cast<float> (20 * 512 - 4096));

    // Mono blocks store the channel value itself; left and right are averaged otherwise.
    ring->reset();
    ring->push (countingBlock (7, 1, 1));
    juce::AudioBuffer<float> stereo (2, 1);
    stereo.setSample (0, 0, 1.0f);
    stereo.setSample (1, 0, 0.0f);
    ring->push (stereo);
    ASSERT_EQ (ring->read (out.data(), 10), 2);
    EXPECT_EQ (out[0], 7.0f);
    EXPECT_EQ (out[1], 0.5f);
    EXPECT_EQ (ring->read (nullptr, 10), 0);
}

TEST (ScopeRing, ConcurrentReaderSeesNoTornOrStaleSamples)
{
    auto ring = std::make_unique<ScopeRing>();
    constexpr int blocks = 4000, blockSize = 256;
    std::atomic<bool> done { false };

    std::thread writer ([&] {
        for (int b = 0; b < blocks; ++b)
            ring->push (countingBlock (b * blockSize, blockSize));
        done = true;
    });

    std::vector<float> out (ScopeRing::capacity);
    float last = -1.0f;
    bool increasing = true;
    long total = 0;
    while (! done.load() || total == 0)
    {
        const int n = ring->read (out.data(), 1000);
        for (int i = 0; i < n; ++i)
        {
            increasing = increasing && out[(size_t) i] > last; // samples are their own sequence numbers
            last = out[(size_t) i];
        }
        total += n;
    }
    writer.join();
    EXPECT_TRUE (increasing);
    EXPECT_GT (total, 0);
}

TEST (OutputMeter, FollowsPeaksAndFallsAt24dBPerSecond)
{
    OutputMeter meter;
    juce::AudioBuffer<float> block (2, 480);
    block.clear();
    block.setSample (1, 10, -1.0f);
    EXPECT_NEAR (meter.update (block, 48000.0), 0.0f, 1.0e-6f);

    block.clear();
    EXPECT_NEAR (meter.update (block, 48000.0), -0.24f, 1.0e-5f);
    EXPECT_NEAR (meter.update (block, 48000.0), -0.48f, 1.0e-5f);

    // A quieter block does not pull the falling meter down faster.
    block.setSample (0, 0, 0.5f);
    EXPECT_NEAR (meter.update (block, 48000.0), -0.72f, 1.0e-5f);
    meter.reset();
    EXPECT_NEAR (meter.update (block, 48000.0), -6.0206f, 1.0e-3f);

    block.clear();
    for (int i = 0; i < 1000; ++i)
        meter.update (block, 48000.0);
    EXPECT_EQ (meter.currentDb(), -120.0f);
}
