// Time a CLAP host does not process the instance (between stop_processing and start_processing, or
// skipped in its steady time, as a host does to an instance it bypasses or puts aside) is a pause
// as the host's bypass of a VST3 is: measured from the first sample after it, nothing let go
// before it sounds, and a key still held comes back rising over a few milliseconds, without a step.
// Deactivating and activating again starts from silence. A suspended processor (the framework's
// bypass of a running instance) falls silent over a few milliseconds from its first block, as the
// host's bypass of a VST3 does, with no step.

#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "processor/PresetManifest.h"
#include "targets/clap/ClapPlugin.h"
#include "targets/clap/ClapTestHost.h"
#include "tests/common/SkipOrFail.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vantrel::test
{
namespace
{
constexpr double rate = 48000.0;
constexpr std::uint32_t frames = 480; // 100 blocks a second

enum class Pause
{
    stopAndStartProcessing,
    steadyTimeSkip,
    deactivateAndActivate
};

const char* nameOf (Pause pause)
{
    switch (pause)
    {
        case Pause::stopAndStartProcessing: return "stop and start processing";
        case Pause::steadyTimeSkip: return "a second skipped in the steady time";
        case Pause::deactivateAndActivate: return "deactivated and activated";
    }
    return "";
}

/** A factory sound's state as the processor saves it, for the instance to load. */
std::vector<std::uint8_t> factorySoundState (const char* file)
{
    VantrelAudioProcessor processor;
    const auto xml = vantrel::loadFactoryPresetXml (file);
    if (xml == nullptr || ! processor.loadPresetFromXml (*xml, false))
        return {};
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
    return { bytes, bytes + block.getSize() };
}

struct Output
{
    std::vector<float> left, right;
    std::size_t firstAfterPause = 0;
};

/** Note 48 on at 0.3 s; let go at noteOffBlock (-1: never, or a block after the pause); one second
    of the host not processing after 1.0 s; then two seconds more. */
Output playAroundAPause (PluginInstance& p, Pause pause, int noteOffBlock)
{
    Output out;
    std::vector<float> left (frames), right (frames);
    EventList none, events, sent;

    const auto block = [&] (int index) {
        events.clear();
        if (index == 30)
            events.add (noteEvent (clap::eventNoteOn, 0, 48, 0, 0.8));
        if (index == noteOffBlock)
            events.add (noteEvent (clap::eventNoteOff, 0, 48, 0, 0.0));
        p.process (frames, events, sent, left.data(), right.data());
        out.left.insert (out.left.end(), left.begin(), left.end());
        out.right.insert (out.right.end(), right.begin(), right.end());
    };

    for (int b = 0; b < 100; ++b)
        block (b);

    switch (pause)
    {
        case Pause::stopAndStartProcessing:
            p.plugin->stopProcessing (p.plugin);
            p.plugin->startProcessing (p.plugin);
            break;
        case Pause::steadyTimeSkip:
            p.steadyTime += static_cast<std::int64_t> (rate);
            break;
        case Pause::deactivateAndActivate:
            p.deactivate();
            p.activate (rate, frames);
            break;
    }

    out.firstAfterPause = out.left.size();
    for (int b = 200; b < 400; ++b)
        block (b);
    return out;
}

/** Largest change from one sample to the next in [from, to), the change into `from` included. */
float stepsIn (const Output& o, std::size_t from, std::size_t to)
{
    float worst = 0.0f;
    for (const auto* x : { &o.left, &o.right })
        for (std::size_t i = std::max<std::size_t> (from, 1); i < std::min (to, x->size()); ++i)
            worst = std::max (worst, std::abs ((*x)[i] - (*x)[i - 1]));
    return worst;
}

double rms (const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
}

float peakFrom (const Output& o, std::size_t from) { return std::max (peak (o.left, from), peak (o.right, from)); }
} // namespace

TEST (ClapPause, NothingLetGoSoundsAfterItAndAHeldKeyRisesWithoutAStep)
{
    if (! engineProducesSound())
        VANTREL_SKIP_OR_FAIL ("the engine renders silence for a held note; nothing to hear");

    for (const auto* sound : { "init_clean.xml", "pad_celestial.xml" })
    {
        const auto state = factorySoundState (sound);
        ASSERT_FALSE (state.empty()) << sound;

        for (const auto pause : { Pause::stopAndStartProcessing, Pause::steadyTimeSkip, Pause::deactivateAndActivate })
        {
            // Let go before the pause (still releasing, and the pad's reverb ringing, when it
            // starts), at the first sample after it, or held on.
            for (const int noteOffBlock : { 90, 200, -1 })
            {
                SCOPED_TRACE (juce::String (sound) + ", " + nameOf (pause) + ", key "
                              + (noteOffBlock < 0 ? "held" : noteOffBlock < 100 ? "let go before" : "let go at the first sample after"));
                TestHost host;
                PluginInstance p (host);
                ASSERT_TRUE (p.loadState (state));
                p.steadyTime = 0;
                ASSERT_TRUE (p.activate (rate, frames));

                const auto o = playAroundAPause (p, pause, noteOffBlock);
                const auto first = o.firstAfterPause;
                ASSERT_GT (peak (o.left, 20000, 40000), 1.0e-2f) << "it sounds before the pause";

                // Activation starts from silence, and so does every pause of a key let go.
                if (noteOffBlock >= 0 || pause == Pause::deactivateAndActivate)
                {
                    EXPECT_EQ (o.left[first], 0.0f);
                    EXPECT_EQ (o.right[first], 0.0f);
                    EXPECT_LT (peakFrom (o, first), 1.0e-6f) << "-120 dBFS";
                    continue;
                }

                // A key held through comes back at once, rising from silence without a step.
                const auto tenMs = static_cast<std::size_t> (rate / 100.0);
                const auto ordinary = stepsIn (o, first + tenMs, first + 50 * tenMs);
                ASSERT_GT (ordinary, 0.0f);
                EXPECT_GT (rms (o.left, first + tenMs, first + 50 * tenMs), 1.0e-2);
                EXPECT_LT (std::abs (o.left[first]), 0.05f * ordinary);
                EXPECT_LT (std::abs (o.right[first]), 0.05f * ordinary);
                // (The host played nothing between the last sample before the pause and the first
                // after it: the step into the first is its own size.)
                EXPECT_LE (stepsIn (o, first + 1, first + tenMs), 1.25f * ordinary);
            }
        }
    }
}

TEST (ClapPause, ASuspendedInstanceFallsSilentOverAFewMillisecondsWithoutAStep)
{
    if (! engineProducesSound())
        VANTREL_SKIP_OR_FAIL ("the engine renders silence for a held note; nothing to hear");

    for (const auto* sound : { "init_clean.xml", "pad_celestial.xml" })
    {
        SCOPED_TRACE (sound);
        const auto state = factorySoundState (sound);
        ASSERT_FALSE (state.empty());
        TestHost host;
        PluginInstance p (host);
        ASSERT_TRUE (p.loadState (state));
        ASSERT_TRUE (p.activate (rate, frames));
        auto* wrapped = clap::ClapPlugin::fromPlugin (p.plugin);
        ASSERT_NE (wrapped, nullptr);
        ASSERT_NE (wrapped->getProcessor(), nullptr);

        // Note 48 held from block 30; suspended from block 100 (1.0 s) on, in blocks of 2 ms,
        // so the fall spans several of them.
        Output o;
        EventList events, sent;
        std::vector<float> left (frames), right (frames);
        const auto block = [&] (std::uint32_t n) {
            p.process (n, events, sent, left.data(), right.data());
            events.clear();
            o.left.insert (o.left.end(), left.begin(), left.begin() + n);
            o.right.insert (o.right.end(), right.begin(), right.begin() + n);
        };
        for (int b = 0; b < 100; ++b)
        {
            if (b == 30)
                events.add (noteEvent (clap::eventNoteOn, 0, 48, 0, 0.8));
            block (frames);
        }
        wrapped->getProcessor()->suspendProcessing (true);
        const auto first = o.left.size();
        for (int b = 0; b < 50; ++b)
            block (96);

        const auto ms = [] (double milliseconds) { return static_cast<std::size_t> (milliseconds * rate / 1000.0); };
        const auto ordinary = stepsIn (o, first - ms (500), first);
        ASSERT_GT (ordinary, 0.0f);
        EXPECT_LE (stepsIn (o, first, first + ms (1)), 1.25f * ordinary);
        EXPECT_GT (rms (o.left, first, first + ms (1)), 0.5 * rms (o.left, first - ms (10), first));
        EXPECT_EQ (peakFrom (o, first + ms (5)), 0.0f);
        wrapped->getProcessor()->suspendProcessing (false);
    }
}
} // namespace vantrel::test
