#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "processor/PresetManifest.h"
#include "tests/common/SignalMeasures.h"

#include <cmath>

// When the last voice of a chord ends, the output dies away before it falls to exact silence: no
// step to zero, which in a quiet mix is a click at every note end. Played through the whole
// processor with the master effects off, so the voices' own end is what comes out.
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

struct Ending
{
    const char* preset;
    std::vector<std::pair<const char*, float>> settings; // after the preset, plain values
};

struct Heard
{
    std::vector<float> left, right;
};

/** A chord struck twice with staggered releases, then rendered until long after the last tail. */
Heard playChords (const Ending& e)
{
    Heard out;
    VantrelAudioProcessor processor;
    processor.prepareToPlay (rate, block);
    const auto xml = vantrel::loadFactoryPresetXml (e.preset);
    if (xml == nullptr || ! processor.loadPresetFromXml (*xml, false))
        return out;

    auto set = [&processor] (const juce::String& id, float plain) {
        auto* p = processor.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    };
    for (const auto* id : { "limiterEnable", "delayEnable", "reverbEnable", "crushEnable" })
        set (id, 0.0f);
    for (const auto& [id, value] : e.settings)
        set (id, value);

    struct Event
    {
        int time;
        juce::MidiMessage message;
    };
    std::vector<Event> events;
    auto at = [] (double seconds) { return (int) std::lround (seconds * rate); };
    for (const auto& [on, off, note] : std::vector<std::tuple<double, double, int>> {
             { 0.0, 0.4, 48 }, { 0.0, 0.45, 52 }, { 0.0, 0.5, 55 }, { 0.8, 1.2, 43 }, { 0.8, 1.3, 50 }, { 0.8, 1.25, 59 } })
    {
        events.push_back ({ at (on), juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) });
        events.push_back ({ at (off), juce::MidiMessage::noteOff (1, note) });
    }

    const int total = at (7.0);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int now = 0; now < total; now += block)
    {
        midi.clear();
        for (const auto& ev : events)
            if (ev.time >= now && ev.time < now + block)
                midi.addEvent (ev.message, ev.time - now);
        buffer.clear();
        processor.processBlock (buffer, midi);
        out.left.insert (out.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        out.right.insert (out.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + block);
    }
    return out;
}

double db (float level) { return 20.0 * std::log10 (std::max (level, 1.0e-12f)); }
} // namespace

TEST (VoiceEnding, TheLastVoiceDiesAwayBeforeExactSilence)
{
    const Ending endings[] = {
        { "keys_clavinet.xml", {} },
        { "bass_deep_sub.xml", {} },
        { "bass_formant.xml", {} },
        { "bass_growl.xml", {} },
        // Driven hard into a resonant filter with the character stages on.
        { "init_clean.xml", { { "drive", 24.0f }, { "driveMode", 1.0f }, { "filterReso", 0.85f }, { "filterCutoff", 600.0f },
                              { "character", 1.0f }, { "ampRelease", 0.05f } } },
    };

    const auto lastTwoMs = (size_t) std::lround (0.002 * rate);
    for (const auto& e : endings)
    {
        const auto heard = playChords (e);
        ASSERT_FALSE (heard.left.empty()) << e.preset;
        const auto end = std::max (vantrel::test::silenceStart (heard.left), vantrel::test::silenceStart (heard.right));
        ASSERT_GT (end, (size_t) (1.3 * rate)) << e.preset;
        ASSERT_LT (end, heard.left.size() - block) << e.preset << ": never falls exactly silent";

        const auto from = end - lastTwoMs;
        const auto level = std::max (vantrel::test::peak (heard.left, from, end), vantrel::test::peak (heard.right, from, end));
        EXPECT_LT (db (level), -90.0) << e.preset << " ends at " << (double) end / rate << " s";
    }
}
