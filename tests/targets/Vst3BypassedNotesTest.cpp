// The built plug-in under a host's bypass, through the VST3 wrapper (the framework's bypass, which
// sets the plug-in's bypass parameter, as Ardour's bypass button does): from its first sample the
// sound falls over a few milliseconds, without a step; measured from the first sample after the
// bypass ends, a key let go while bypassed is silent, the effects' tails too, and a key held
// through the bypass comes back rising over a few milliseconds, without a step. With a short
// release (init clean) and a long one with a reverb (the "celestial" pad).

#include "tests/targets/Vst3Support.h"

#include "processor/PluginProcessor.h"
#include "processor/PresetManifest.h"
#include "tests/common/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
using vantrel::test::largestStep;
using vantrel::test::peak;
using vantrel::test::rms;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** Gives the hosted plug-in a factory sound: every parameter's value as the processor has it
    once the sound is loaded, through the host's side of the parameters. */
void giveFactorySound (juce::AudioPluginInstance& plugin, const char* file)
{
    VantrelAudioProcessor reference;
    const auto xml = vantrel::loadFactoryPresetXml (file);
    ASSERT_NE (xml, nullptr) << file;
    ASSERT_TRUE (reference.loadPresetFromXml (*xml, false)) << file;

    const auto& hosted = plugin.getParameters();
    ASSERT_GE ((size_t) hosted.size(), reference.parameterList.size());
    for (size_t i = 0; i < reference.parameterList.size(); ++i)
    {
        auto* ours = reference.parameterList[i];
        auto* theirs = hosted[(int) i];
        ASSERT_EQ (theirs->getName (100), ours->getName (100)) << "parameter " << i;
        theirs->setValue (ours->getValue());
    }
}

struct Run
{
    std::vector<float> left, right;
    size_t firstOfBypass = 0, firstAfterBypass = 0;

    float stepsIn (size_t from, size_t to) const { return std::max (largestStep (left, from, to), largestStep (right, from, to)); }
    float peakFrom (size_t from) const { return std::max (peak (left, from), peak (right, from)); }
    double seconds (size_t sample) const { return (double) sample / rate; }

    /** Where the output falls below -100 dBFS for good. */
    size_t endOfSound() const
    {
        size_t end = left.size();
        while (end > 0 && std::abs (left[end - 1]) < 1.0e-5f && std::abs (right[end - 1]) < 1.0e-5f)
            --end;
        return end;
    }
};

/** Note 48 on at 0.3 s, bypassed from 1.0 to 2.0 s (in whole blocks) where asked, the key let go
    at noteOff; five seconds in all. */
Run play (const char* sound, bool bypass, double noteOff)
{
    Run run;
    auto plugin = vst3test::loadVst3 (rate, blockSize);
    if (plugin == nullptr)
    {
        ADD_FAILURE() << "the VST3 does not load";
        return run;
    }
    plugin->enableAllBuses();
    plugin->prepareToPlay (rate, blockSize);
    EXPECT_NE (plugin->getBypassParameter(), nullptr);
    giveFactorySound (*plugin, sound);

    juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), blockSize);
    const auto at = [] (double seconds) { return (long long) std::llround (seconds * rate); };
    bool wasBypassed = false;

    for (long long now = 0; now < at (5.0); now += blockSize)
    {
        juce::MidiBuffer midi;
        const auto inBlock = [&] (double seconds) { return at (seconds) >= now && at (seconds) < now + blockSize; };
        if (inBlock (0.3))
            midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), (int) (at (0.3) - now));
        if (inBlock (noteOff))
            midi.addEvent (juce::MidiMessage::noteOff (1, 48), (int) (at (noteOff) - now));

        buffer.clear();
        const bool bypassed = bypass && now >= at (1.0) && now < at (2.0);
        if (bypassed)
            plugin->processBlockBypassed (buffer, midi);
        else
            plugin->processBlock (buffer, midi);

        if (wasBypassed && ! bypassed)
            run.firstAfterBypass = run.left.size();
        if (! wasBypassed && bypassed)
            run.firstOfBypass = run.left.size();
        wasBypassed = bypassed;

        for (int i = 0; i < blockSize; ++i)
        {
            run.left.push_back (buffer.getSample (0, i));
            run.right.push_back (buffer.getSample (buffer.getNumChannels() > 1 ? 1 : 0, i));
        }
    }
    if (! bypass)
        run.firstAfterBypass = (size_t) ((at (2.0) + blockSize - 1) / blockSize * blockSize);
    plugin->releaseResources();
    return run;
}

TEST (Vst3BypassedNotes, FromTheFirstSampleAfterTheBypassOnlyAKeyStillHeldSoundsAndItRisesWithoutAStep)
{
    for (const auto* sound : { "init_clean.xml", "pad_celestial.xml" })
    {
        for (const bool held : { false, true })
        {
            for (const bool bypass : { false, true })
            {
                SCOPED_TRACE (juce::String (sound) + (held ? ", key held through" : ", key let go at 1.5 s")
                              + (bypass ? ", bypassed from 1 to 2 s" : ", never bypassed"));
                const auto run = play (sound, bypass, held ? 3.0 : 1.5);
                ASSERT_GT (run.firstAfterBypass, 0u);
                const auto first = run.firstAfterBypass;
                const auto ms = [] (double milliseconds) { return (size_t) std::llround (milliseconds * rate / 1000.0); };

                const auto start = run.firstOfBypass;
                std::printf ("%-18s %-7s %-9s largest step in the bypass's first ms %.4f (before it %.4f); first sample after "
                             "the bypass (%.4f s) %+.4f, peak from it %7.1f dBFS, largest step in 10 ms %.4f (then %.4f), "
                             "-100 dBFS for good at %.3f s\n",
                             sound, held ? "held" : "let go", bypass ? "bypassed" : "never", (double) run.stepsIn (start, start + ms (1)),
                             (double) run.stepsIn (ms (500), start), run.seconds (first), (double) run.left[first],
                             20.0 * std::log10 (std::max (run.peakFrom (first), 1.0e-30f)), (double) run.stepsIn (first, first + ms (10)),
                             (double) run.stepsIn (first + ms (10), first + ms (500)), run.seconds (run.endOfSound()));

                EXPECT_GT (rms (run.left, (size_t) (0.5 * rate), (size_t) (1.0 * rate)), 0.01); // the note sounds while held
                if (bypass)
                {
                    // Entering it, the key still held: the sound falls over 5 ms, from its first
                    // sample, with no change larger than the sound's own; then it is silent.
                    ASSERT_GT (start, 0u);
                    const auto ordinary = run.stepsIn (ms (500), start);
                    ASSERT_GT (ordinary, 0.0f);
                    EXPECT_LE (run.stepsIn (start, start + ms (1)), 1.25f * ordinary);
                    EXPECT_GT (rms (run.left, start, start + ms (1)), 0.5 * rms (run.left, start - ms (10), start));
                    EXPECT_EQ (peak (run.left, start + ms (5), first), 0.0f);
                    EXPECT_EQ (peak (run.right, start + ms (5), first), 0.0f);
                }

                if (held)
                {
                    // It comes back at once, from silence, without a step.
                    const auto ordinary = run.stepsIn (first + ms (10), first + ms (500));
                    EXPECT_GT (rms (run.left, first + ms (10), first + ms (500)), 0.01);
                    if (bypass)
                        EXPECT_LT (std::abs (run.left[first]), 0.05f * ordinary);
                    EXPECT_LE (run.stepsIn (first, first + ms (10)), 1.25f * ordinary);
                }
                else if (bypass || std::string (sound) == "init_clean.xml")
                {
                    // Let go while bypassed: nothing from the first sample after it. (Never
                    // bypassed, the short release has ended 0.24 s after the key; the pad's has
                    // not.)
                    EXPECT_EQ (run.left[first], 0.0f);
                    EXPECT_LT (run.peakFrom (first), 1.0e-6f) << "-120 dBFS";
                }
            }
        }
    }
}
} // namespace
