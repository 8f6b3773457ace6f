// The built plug-in under a host's bypass, through the VST3 wrapper: a key let go while bypassed
// is let go, so nothing sounds once the host enables the instance again.

#include "tests/targets/Vst3Support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST (Vst3BypassedNotes, AKeyLetGoWhileBypassedIsSilentOnceEnabledAgain)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    for (const bool bypass : { false, true })
    {
        SCOPED_TRACE (bypass ? "bypassed from 1 to 2 s" : "never bypassed");
        auto plugin = vst3test::loadVst3 (rate, blockSize);
        ASSERT_NE (plugin, nullptr);
        plugin->enableAllBuses();
        plugin->prepareToPlay (rate, blockSize);
        ASSERT_NE (plugin->getBypassParameter(), nullptr);

        juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), blockSize);
        double squares = 0.0, heldSquares = 0.0;
        long long counted = 0, heldCounted = 0;
        const auto at = [] (double seconds) { return (long long) std::llround (seconds * rate); };

        for (long long now = 0; now < at (5.0); now += blockSize)
        {
            juce::MidiBuffer midi;
            const auto inBlock = [&] (double seconds) { return at (seconds) >= now && at (seconds) < now + blockSize; };
            if (inBlock (0.3))
                midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), (int) (at (0.3) - now));
            if (inBlock (1.5))
                midi.addEvent (juce::MidiMessage::noteOff (1, 48), (int) (at (1.5) - now));

            buffer.clear();
            if (bypass && now >= at (1.0) && now < at (2.0))
                plugin->processBlockBypassed (buffer, midi);
            else
                plugin->processBlock (buffer, midi);

            const auto blockSquares = [&]
            {
                double sum = 0.0;
                for (int i = 0; i < blockSize; ++i)
                    sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
                return sum;
            };
            if (now >= at (0.5) && now < at (1.0))
            {
                heldSquares += blockSquares();
                heldCounted += blockSize;
            }
            if (now >= at (3.0))
            {
                squares += blockSquares();
                counted += blockSize;
            }
        }
        plugin->releaseResources();

        const auto db = [] (double sum, long long n) { return 10.0 * std::log10 (std::max (sum / (double) n, 1.0e-60)); };
        EXPECT_GT (db (heldSquares, heldCounted), -40.0); // the note sounds while held
        EXPECT_LT (db (squares, counted), -120.0);        // and not after it was let go
    }
}
} // namespace
