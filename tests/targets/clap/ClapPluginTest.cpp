// Vantrel.clap loaded the way a CLAP host loads it: dlopen, clap_entry, the factory, one instance.

#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "targets/clap/ClapParameterIds.h"
#include "targets/clap/ClapTestHost.h"
#include "tests/common/SkipOrFail.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace vantrel::test
{
namespace
{
// A silent engine skips these tests, or fails them under the test command.
#define REQUIRE_SOUNDING_ENGINE()                                                                                      \
    if (! engineProducesSound())                                                                                       \
    VANTREL_SKIP_OR_FAIL ("the engine renders silence for a held note; nothing to hear")

// The buffer is filled with 'x' first, so the result only ends where the plug-in wrote a
// terminator. A refused call returns a marker text that no expected value matches.
std::string textOf (PluginInstance& p, clap::ClapId id, double value, std::uint32_t capacity = 256)
{
    std::vector<char> buffer (capacity, 'x');
    if (! p.params->valueToText (p.plugin, id, value, buffer.data(), capacity))
        return "<failed>";
    return buffer.data();
}

/** Renders with a note held from the first block, returning the left channel. */
std::vector<float> renderHeldNote (PluginInstance& p, EventList& firstBlockEvents, int blocks, std::uint32_t frames)
{
    // Only block 0 gets the given events and later blocks get the empty list. The output list is
    // shared by every block, and only the left channel is kept.
    std::vector<float> result, left (frames), right (frames);
    EventList none, out;
    for (int b = 0; b < blocks; ++b)
    {
        p.process (frames, b == 0 ? firstBlockEvents : none, out, left.data(), right.data());
        result.insert (result.end(), left.begin(), left.end());
    }
    return result;
}
} // namespace

//==============================================================================
TEST (ClapEntry, ExportsOneFactoryWithTheVantrelDescriptor)
{
    // The module is loaded once per process; on failure, error holds the reason, which the
    // assertion prints.
    auto& module = ClapModule::get();
    ASSERT_NE (module.entry, nullptr) << module.error;
    EXPECT_TRUE (clap::isCompatible (module.entry->clapVersion));

    // init and deinit are counted: an extra matched pair leaves the module usable.
    EXPECT_TRUE (module.entry->init (module.path.c_str()));
    // The deinit matches the extra init, so the module's count goes back to where it was.
    module.entry->deinit();

    ASSERT_NE (module.factory, nullptr);
    // No preset discovery factory is offered, and a null factory id returns null.
    EXPECT_EQ (module.entry->getFactory ("clap.preset-discovery-factory"), nullptr);
    EXPECT_EQ (module.entry->getFactory (nullptr), nullptr);

    ASSERT_EQ (module.factory->getPluginCount (module.factory), 1u);
    // Index 1 is past the only descriptor, so null comes back.
    EXPECT_EQ (module.factory->getPluginDescriptor (module.factory, 1), nullptr);

    const auto* d = module.factory->getPluginDescriptor (module.factory, 0);
    ASSERT_NE (d, nullptr);
    EXPECT_TRUE (clap::isCompatible (d->clapVersion));
    EXPECT_STREQ (d->id, "audio.corvel.vantrel");
    EXPECT_STREQ (d->name, "Vantrel");
    EXPECT_STREQ (d->vendor, "Corvel Audio");
    ASSERT_NE (d->version, nullptr);
    EXPECT_STRNE (d->version, "");

    std::set<std::string> features;
    // features is a null-terminated array of strings, and the loop also stops at once when the
    // array pointer itself is null.
    for (auto* f = d->features; f != nullptr && *f != nullptr; ++f)
        features.insert (*f);
    EXPECT_EQ (features, (std::set<std::string> { "instrument", "synthesizer", "bass", "phase distortion" }));

    TestHost host;
    // An unknown plug-in id and a null host are both refused.
    EXPECT_EQ (module.factory->createPlugin (module.factory, host.clapHost(), "audio.corvel.other"), nullptr);
    EXPECT_EQ (module.factory->createPlugin (module.factory, nullptr, d->id), nullptr);
}

TEST (ClapPlugin, DeclaresOneNoteInputAndOneStereoOutput)
{
    TestHost host;
    PluginInstance p (host);
    ASSERT_TRUE (p.isValid());
    ASSERT_NE (p.audioPorts, nullptr);
    ASSERT_NE (p.notePorts, nullptr);

    // The bool picks inputs: there are no audio inputs and one output.
    EXPECT_EQ (p.audioPorts->count (p.plugin, true), 0u);
    ASSERT_EQ (p.audioPorts->count (p.plugin, false), 1u);
    clap::AudioPortInfo port {};
    ASSERT_TRUE (p.audioPorts->get (p.plugin, 0, false, &port));
    EXPECT_STREQ (port.name, "Out");
    EXPECT_EQ (port.channelCount, 2u);
    EXPECT_STREQ (port.portType, clap::portStereo);
    EXPECT_TRUE (port.flags & clap::audioPortIsMain);
    // invalidId means the output is paired with no input for in-place processing.
    EXPECT_EQ (port.inPlacePair, clap::invalidId);
    EXPECT_FALSE (p.audioPorts->get (p.plugin, 1, false, &port));

    ASSERT_EQ (p.notePorts->count (p.plugin, true), 1u);
    EXPECT_EQ (p.notePorts->count (p.plugin, false), 0u);
    clap::NotePortInfo notes {};
    ASSERT_TRUE (p.notePorts->get (p.plugin, 0, true, &notes));
    // The mask checks only that both the CLAP and MIDI dialects are among those offered; more may
    // be offered as well.
    EXPECT_EQ (notes.supportedDialects & (clap::noteDialectClap | clap::noteDialectMidi),
               clap::noteDialectClap | clap::noteDialectMidi);
    // There is one note port, an input, and index 0 on the output side does not exist.
    EXPECT_FALSE (p.notePorts->get (p.plugin, 0, false, &notes));

    // No per-note voice information is offered, so hosts expect no note-end events.
    EXPECT_EQ (p.plugin->getExtension (p.plugin, "clap.voice-info"), nullptr);
}

TEST (ClapPlugin, TheMessageLoopMovesToTheNextInstanceWhenItsHostGoes)
{
    TestHost first, second;
    // The first instance is held by pointer so the test can destroy it while the second is still
    // alive.
    auto a = std::make_unique<PluginInstance> (first);
    PluginInstance b (second);
    ASSERT_TRUE (a->isValid() && b.isValid());

    // One instance at a time lends its host's timer and descriptors to the process-wide loop.
    EXPECT_FALSE (first.timers.empty());
    EXPECT_FALSE (first.fds.empty());
    EXPECT_TRUE (second.timers.empty());
    EXPECT_TRUE (second.fds.empty());

    // Destroying the instance that lent the loop must take the registrations off its host and make
    // them again on the other host.
    a.reset();
    EXPECT_TRUE (first.timers.empty());
    EXPECT_TRUE (first.fds.empty());
    EXPECT_FALSE (second.timers.empty());
    EXPECT_FALSE (second.fds.empty());
}

TEST (ClapPlugin, ActivatesAtHostRatesAndBlockSizes)
{
    TestHost host;
    PluginInstance p (host);
    ASSERT_TRUE (p.isValid());

    // The reference processor gives the expected tail and latency at each rate.
    VantrelAudioProcessor reference;
    int previousLatency = -1;
    int announced = 0;

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const std::uint32_t maxFrames : { 1u, 2u, 17u, 64u, 512u, 4096u })
        {
            SCOPED_TRACE (std::to_string (rate) + " Hz, blocks up to " + std::to_string (maxFrames));
            ASSERT_TRUE (p.activate (rate, maxFrames));

            // The tail in samples is the processor's tail in seconds times the rate, rounded to
            // the nearest sample by lround.
            EXPECT_EQ (p.tail->get (p.plugin), static_cast<std::uint32_t> (std::lround (reference.getTailLengthSeconds() * rate)));

            // The latency is the processor's own; a change from one activation to the next is
            // announced during the activation.
            reference.prepareToPlay (rate, (int) maxFrames);
            // The reference was prepared at the same rate and block size just above, so its
            // latency is the value to compare with.
            const auto latency = p.latency->get (p.plugin);
            EXPECT_EQ (latency, static_cast<std::uint32_t> (reference.getLatencySamples()));
            // The first activation only records the count so far. After that, each change of
            // latency must add exactly one announcement.
            if (previousLatency < 0)
                announced = host.latencyChanges.load();
            else if (latency != static_cast<std::uint32_t> (previousLatency))
            {
                EXPECT_EQ (host.latencyChanges.load(), ++announced);
            }
            previousLatency = static_cast<int> (latency);

            std::vector<float> left (maxFrames), right (maxFrames);
            EventList out;
            bool finite = true;
            // The block sizes are one frame, a third of the largest (at least 1, so 2 / 3 = 0
            // becomes 1), the largest itself, and an empty block.
            for (const std::uint32_t frames : { 1u, std::max (1u, maxFrames / 3), maxFrames, 0u })
            {
                EventList in;
                // The note lands mid-block, or at frame 0 when the block has 0 or 1 frames.
                in.add (noteEvent (clap::eventNoteOn, frames / 2, 40, 0, 1.0));
                // Samples the plug-in leaves unwritten keep the value 99 and fail the bound of 4.
                std::fill (left.begin(), left.end(), 99.0f);
                EXPECT_EQ (p.process (frames, in, out, left.data(), right.data()), clap::processContinue);
                // Only the first frames samples belong to this call, so only those are checked.
                for (std::uint32_t i = 0; i < frames; ++i)
                    finite = finite && std::isfinite (left[i]) && std::isfinite (right[i]) && std::abs (left[i]) < 4.0f;
            }
            EXPECT_TRUE (finite);
            // Deactivating before the next pass lets the following activate take a new rate and
            // block size.
            p.deactivate();
        }
    }
}

//==============================================================================
TEST (ClapParameters, PublishesEveryParameterWithStableIdsRangesAndFlags)
{
    TestHost host;
    PluginInstance p (host);
    ASSERT_TRUE (p.isValid());

    VantrelAudioProcessor reference;
    const auto& expected = reference.parameterList;
    // All 375 of the processor's parameters must be published, in the same order as its own list.
    ASSERT_EQ (expected.size(), 375u);
    ASSERT_EQ (p.params->count (p.plugin), 375u);

    std::set<clap::ClapId> ids;
    for (std::uint32_t i = 0; i < expected.size(); ++i)
    {
        auto* parameter = expected[i];
        const auto identifier = parameter->getParameterID();
        SCOPED_TRACE (identifier.toStdString());

        clap::ParamInfo info {};
        ASSERT_TRUE (p.params->getInfo (p.plugin, i, &info));
        // The id is derived from the identifier string, not from the position, so reordering
        // parameters keeps the ids.
        EXPECT_EQ (info.id, clap::parameterIdFor (identifier.toStdString()));
        EXPECT_NE (info.id, clap::invalidId);
        ids.insert (info.id);

        EXPECT_EQ (juce::String::fromUTF8 (info.name), parameter->getName (255));
        const auto& range = parameter->getNormalisableRange();
        // Min, max and default are plain values; the default is converted from its normalised form
        // by convertFrom0to1.
        EXPECT_EQ (info.minValue, range.start);
        EXPECT_EQ (info.maxValue, range.end);
        EXPECT_DOUBLE_EQ (info.defaultValue, parameter->convertFrom0to1 (parameter->getDefaultValue()));
        EXPECT_LE (info.minValue, info.defaultValue);
        EXPECT_LE (info.defaultValue, info.maxValue);

        // A choice must be stepped and an enum, a bool must be stepped only, and any other
        // parameter neither.
        const bool isChoice = dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr;
        const bool isSwitch = dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr;
        EXPECT_TRUE (info.flags & clap::paramIsAutomatable);
        EXPECT_EQ ((info.flags & clap::paramIsStepped) != 0, isChoice || isSwitch);
        EXPECT_EQ ((info.flags & clap::paramIsEnum) != 0, isChoice);
        EXPECT_FALSE (info.flags & (clap::paramIsHidden | clap::paramIsReadonly | clap::paramIsBypass));

        double value = -1.0;
        // A new instance holds every parameter at its default.
        ASSERT_TRUE (p.params->getValue (p.plugin, info.id, &value));
        EXPECT_DOUBLE_EQ (value, info.defaultValue);
    }
    EXPECT_EQ (ids.size(), 375u) << "CLAP ids must be unique";

    // The ids are part of every saved host session: they must never change.
    EXPECT_EQ (p.idOf ("outputGain"), 0x5878a3a7u);
    EXPECT_EQ (p.idOf ("filterCutoff"), 0x679923d2u);
    EXPECT_EQ (p.idOf ("osc1Wave"), 0xe2d89f0eu);
    EXPECT_EQ (p.idOf ("macro4Value"), 0xaa86c18au);

    clap::ParamInfo info {};
    // Index 375 is one past the end, and 12345 is an id no parameter has; both are refused.
    EXPECT_FALSE (p.params->getInfo (p.plugin, 375, &info));
    double value = 0.0;
    EXPECT_FALSE (p.params->getValue (p.plugin, 12345u, &value));
}

TEST (ClapParameters, ValueTextsAreTheParametersOwnAndReadBack)
{
    TestHost host;
    PluginInstance p (host);
    ASSERT_TRUE (p.isValid());

    struct Case
    {
        const char* identifier;
        double value;
        const char* text;
    };
    const Case cases[] = {
        { "filterCutoff", 2500.0, "2.50 kHz" },  { "filterCutoff", 440.0, "440 Hz" },
        { "ampAttack", 0.25, "250 ms" },         { "glideTime", 1.5, "1.50 s" },
        { "osc1Level", -6.0, "-6.00 dB" },       { "outputGain", -12.0, "-12.0 dB" },
        { "osc1Semitone", 12.0, "12" },          { "osc1Fine", 5.0, "5.0 ct" },
        { "filterEnvAmount", 24.0, "+50%" },     { "reverbMix", 0.25, "25%" },
        { "arpRate", 2.0, "1/8" },               { "performMode", 2.0, "arp" },
        { "legato", 1.0, "on" },                 { "legato", 0.0, "off" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.identifier) + " " + c.text);
        const auto id = p.idOf (c.identifier);
        ASSERT_NE (id, clap::invalidId);
        // Each text is then parsed back; the tolerance is relative plus a small absolute part. For
        // 2500 Hz, for example, that is 0.025 + 0.000001.
        EXPECT_EQ (textOf (p, id, c.value), c.text);

        // back starts as NaN, so a call that succeeds without writing a value fails the
        // comparison.
        double back = std::nan ("");
        ASSERT_TRUE (p.params->textToValue (p.plugin, id, c.text, &back));
        EXPECT_NEAR (back, c.value, std::abs (c.value) * 1.0e-5 + 1.0e-6);
    }

    // Typed input goes through the same parser as the editor's value fields.
    const auto cutoff = p.idOf ("filterCutoff");
    // "1.2kHz" parses without a space; 99999 is clamped to 20000, the end of the cutoff range.
    double typed = 0.0;
    ASSERT_TRUE (p.params->textToValue (p.plugin, cutoff, "1.2kHz", &typed));
    EXPECT_NEAR (typed, 1200.0, 0.01);
    ASSERT_TRUE (p.params->textToValue (p.plugin, cutoff, "99999", &typed));
    EXPECT_NEAR (typed, 20000.0, 0.01) << "text beyond the range is clamped";

    // A host's small buffer cuts the text and keeps it terminated.
    EXPECT_EQ (textOf (p, cutoff, 2500.0, 5), "2.50");
    // "2.50" plus its terminator fills a capacity of 5 exactly. With capacity 1, only the
    // terminator fits: the call still succeeds and the result is empty.
    std::vector<char> tiny (1, 'x');
    EXPECT_TRUE (p.params->valueToText (p.plugin, cutoff, 2500.0, tiny.data(), 1));
    EXPECT_EQ (tiny[0], '\0');

    // An unknown id, a NaN value and a null text are each refused.
    EXPECT_FALSE (p.params->valueToText (p.plugin, 12345u, 1.0, tiny.data(), 1));
    EXPECT_FALSE (p.params->valueToText (p.plugin, cutoff, std::nan (""), tiny.data(), 1));
    EXPECT_FALSE (p.params->textToValue (p.plugin, cutoff, nullptr, &typed));
}

TEST (ClapParameters, HostValuesApplyWhileInactiveAndAreNotEchoed)
{
    TestHost host;
    PluginInstance p (host);
    ASSERT_TRUE (p.isValid());

    const auto cutoff = p.idOf ("filterCutoff");
    const auto wave = p.idOf ("osc1Wave");

    EventList in, out;
    in.add (paramValueEvent (0, cutoff, 880.0));
    in.add (paramValueEvent (0, wave, 3.0));
    in.add (paramValueEvent (0, 12345u, 1.0)); // unknown: ignored
    in.add (paramValueEvent (0, p.idOf ("outputGain"), 1000.0)); // out of range: clamped
    // While inactive, flush is how host values reach the parameters without a process call.
    p.params->flush (p.plugin, in.input(), out.output());

    EXPECT_NEAR (p.value (cutoff), 880.0, 0.01);
    EXPECT_DOUBLE_EQ (p.value (wave), 3.0);
    // 1000 dB is clamped to 6 dB, the end of the gain range.
    EXPECT_DOUBLE_EQ (p.value (p.idOf ("outputGain")), 6.0);
    EXPECT_EQ (out.size(), 0u) << "a value the host set goes nowhere back";

    // Host-set values must not lead to a rescan request when the loop runs.
    host.pump (p.plugin, 50);
    EXPECT_TRUE (host.rescans.empty());

    // The same while active, through process.
    ASSERT_TRUE (p.activate (48000.0, 256));
    // Active, the same kind of event arrives through process, here at sample 10 of the block.
    EventList in2, out2;
    in2.add (paramValueEvent (10, cutoff, 1500.0));
    std::vector<float> left (256), right (256);
    p.process (256, in2, out2, left.data(), right.data());
    EXPECT_NEAR (p.value (cutoff), 1500.0, 0.01);
    EXPECT_EQ (out2.size(), 0u);
    p.deactivate();
}

TEST (ClapParameters, EditorGestureReachesTheHostAsGestureAndValueEvents)
{
    TestHost host;
    PluginInstance p (host);
    ASSERT_TRUE (p.isValid());
    ASSERT_NE (p.editorGesture, nullptr);

    const auto cutoff = p.idOf ("filterCutoff");

    // A gesture reaches the host as exactly begin, value, end, in that order, all three for the
    // cutoff and all in the core event space.
    const auto expectGesture = [&] (const EventList& out, double value) {
        ASSERT_EQ (out.size(), 3u);
        EXPECT_EQ (out.header (0).type, clap::eventParamGestureBegin);
        EXPECT_EQ (out.header (1).type, clap::eventParamValue);
        EXPECT_EQ (out.header (2).type, clap::eventParamGestureEnd);
        EXPECT_EQ (out.at<clap::EventParamGesture> (0).paramId, cutoff);
        EXPECT_EQ (out.at<clap::EventParamValue> (1).paramId, cutoff);
        EXPECT_NEAR (out.at<clap::EventParamValue> (1).value, value, 0.01);
        EXPECT_EQ (out.at<clap::EventParamGesture> (2).paramId, cutoff);
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ (out.header (i).spaceId, clap::coreEventSpaceId);
    };

    // Inactive: the plug-in asks for a flush, and the flush carries the gesture.
    ASSERT_TRUE (p.editorGesture->perform (p.plugin, cutoff, 2500.0));
    // The plug-in asks the host for a flush, since no process call is coming while it is inactive.
    EXPECT_GE (host.flushRequests.load(), 1);
    {
        EventList in, out;
        p.params->flush (p.plugin, in.input(), out.output());
        expectGesture (out, 2500.0);
    }
    EXPECT_NEAR (p.value (cutoff), 2500.0, 0.01);

    // A host list that takes only one event at a time loses nothing.
    ASSERT_TRUE (p.editorGesture->perform (p.plugin, cutoff, 3000.0));
    {
        EventList in, all;
        // With room for one event per flush, three flushes must deliver begin, value and end in
        // turn, so events the host refused stay queued until the next call.
        for (int call = 0; call < 3; ++call)
        {
            EventList out;
            out.outputCapacity = 1;
            p.params->flush (p.plugin, in.input(), out.output());
            ASSERT_EQ (out.size(), 1u);
            // Each event is copied by its type so the combined list can be checked like a single
            // flush.
            if (out.header (0).type == clap::eventParamValue)
                all.add (out.at<clap::EventParamValue> (0));
            else
                all.add (out.at<clap::EventParamGesture> (0));
        }
        expectGesture (all, 3000.0);
    }

    // Active: the next process call carries it.
    ASSERT_TRUE (p.activate (48000.0, 512));
    // Active, the queued gesture leaves through the next process call's output.
    ASSERT_TRUE (p.editorGesture->perform (p.plugin, cutoff, 700.0));
    {
        EventList in, out;
        std::vector<float> left (512), right (512);
        p.process (512, in, out, left.data(), right.data());
        expectGesture (out, 700.0);
    }
    p.deactivate();

    host.pump (p.plugin, 50);
    EXPECT_TRUE (host.rescans.empty()) << "edits inside a gesture are not bulk changes";
    // An unknown id is refused at perform.
    EXPECT_FALSE (p.editorGesture->perform (p.plugin, 12345u, 1.0));
}

//==============================================================================
TEST (ClapState, SavedStateRestoresExactlyIntoAnotherInstance)
{
    TestHost hostA, hostB;
    PluginInstance a (hostA), b (hostB);
    ASSERT_TRUE (a.isValid() && b.isValid());

    // Values of several kinds are set: continuous, choice, switch, gain, semitone and macro.
    a.setValue (a.idOf ("filterCutoff"), 1234.0);
    a.setValue (a.idOf ("osc1Wave"), 3.0);
    a.setValue (a.idOf ("legato"), 1.0);
    a.setValue (a.idOf ("outputGain"), -10.5);
    a.setValue (a.idOf ("osc1Semitone"), 7.0);
    a.setValue (a.idOf ("macro2Value"), 0.4);

    // Host streams that move a few bytes per call.
    const auto saved = a.saveState (7);
    // saveState (7) moves at most 7 bytes per stream call; the blob must still match one saved
    // without that limit.
    ASSERT_FALSE (saved.empty());
    EXPECT_EQ (saved, a.saveState()) << "saving twice gives the same blob";

    // Loading reads at most 3 bytes per call, so the reader must handle partial reads.
    ASSERT_TRUE (b.loadState (saved, 3));
    // All 375 values are compared in the first instance's order.
    for (std::uint32_t i = 0; i < 375; ++i)
    {
        clap::ParamInfo info {};
        ASSERT_TRUE (a.params->getInfo (a.plugin, i, &info));
        EXPECT_EQ (b.value (info.id), a.value (info.id)) << info.name;
    }
    // Saving the restored instance gives back the same bytes, so load and save round-trip exactly.
    EXPECT_EQ (b.saveState(), saved);

    // A state the host loads is a bulk change: one values rescan, no events, not dirty.
    EXPECT_FALSE (hostB.rescans.empty());
    // Every rescan the load caused asks only for values to be re-read.
    for (const auto flags : hostB.rescans)
        EXPECT_EQ (flags, clap::paramRescanValues);
    hostB.pump (b.plugin, 50);
    EventList in, out;
    b.params->flush (b.plugin, in.input(), out.output());
    EXPECT_EQ (out.size(), 0u);
    // A loaded state is not marked dirty.
    EXPECT_EQ (hostB.dirtyMarks.load(), 0);
}

TEST (ClapState, RefusesStreamsThatHoldNoState)
{
    TestHost host;
    PluginInstance p (host);
    ASSERT_TRUE (p.isValid());

    const auto cutoff = p.idOf ("filterCutoff");
    p.setValue (cutoff, 321.0);
    const auto good = p.saveState();
    ASSERT_FALSE (good.empty());

    // A fixed seed makes the 4096 noise bytes the same on every run; each byte is the top byte of
    // the next step.
    std::vector<std::uint8_t> noise (4096);
    std::uint32_t seed = 12345;
    for (auto& byte : noise)
        byte = static_cast<std::uint8_t> ((seed = seed * 1664525u + 1013904223u) >> 24);

    // An empty stream, noise, and the first 8 bytes of a good state are all refused.
    EXPECT_FALSE (p.loadState ({}));
    EXPECT_FALSE (p.loadState (noise));
    EXPECT_FALSE (p.loadState (std::vector<std::uint8_t> (good.begin(), good.begin() + 8)));
    EXPECT_NEAR (p.value (cutoff), 321.0, 0.01) << "a refused state changes nothing";

    // Streams that fail midway.
    clap::InputStream badIn { nullptr, [] (const clap::InputStream*, void* buffer, std::uint64_t size) -> std::int64_t {
                                 // calls is static, so it counts across every read. Every second
                                 // read fails, as does any read of fewer than 4 bytes; the others
                                 // return the same 4 bytes.
                                 static int calls = 0;
                                 if (++calls % 2 == 0 || size < 4)
                                     return -1;
                                 std::memcpy (buffer, "VC2!", 4);
                                 return 4;
                             } };
    EXPECT_FALSE (p.state->load (p.plugin, &badIn));
    // An output that always errors and one that never takes a byte must both make save return
    // false, not loop.
    clap::OutputStream badOut { nullptr, [] (const clap::OutputStream*, const void*, std::uint64_t) -> std::int64_t { return -1; } };
    EXPECT_FALSE (p.state->save (p.plugin, &badOut));
    clap::OutputStream stuckOut { nullptr, [] (const clap::OutputStream*, const void*, std::uint64_t) -> std::int64_t { return 0; } };
    EXPECT_FALSE (p.state->save (p.plugin, &stuckOut));
}

//==============================================================================
TEST (ClapNotes, NoteEventAndMidiNoteEachProduceTheSameSound)
{
    REQUIRE_SOUNDING_ENGINE();

    TestHost host;
    PluginInstance clapNote (host), midiNote (host);
    ASSERT_TRUE (clapNote.activate (48000.0, 512));
    ASSERT_TRUE (midiNote.activate (48000.0, 512));

    EventList viaClap, viaMidi;
    viaClap.add (noteEvent (clap::eventNoteOn, 100, 45, 0, 0.8));
    viaMidi.add (midiEvent (100, 0x90, 45, 102)); // 0.8 x 127, rounded

    const auto a = renderHeldNote (clapNote, viaClap, 40, 512);
    const auto b = renderHeldNote (midiNote, viaMidi, 40, 512);

    // The note starts at sample 100, so samples 0 to 99 must be exactly silent.
    EXPECT_EQ (peak (a, 0, 100), 0.0f) << "nothing sounds before the note";
    EXPECT_GT (peak (a), 1.0e-3f);
    ASSERT_EQ (a.size(), b.size());
    // The two renders must agree to within 1e-6 on every sample.
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR (a[i], b[i], 1.0e-6f) << "sample " << i;
}

TEST (ClapNotes, WildcardNoteOffReleasesAndChokeSilencesEveryKey)
{
    REQUIRE_SOUNDING_ENGINE();

    for (const auto type : { clap::eventNoteOff, clap::eventNoteChoke })
    {
        SCOPED_TRACE (type == clap::eventNoteOff ? "note off" : "choke");
        TestHost host;
        PluginInstance p (host);
        // With reverb off, no tail holds up the level after release.
        p.setValue (p.idOf ("reverbMix"), 0.0);
        p.setValue (p.idOf ("polyphony"), 3.0);
        ASSERT_TRUE (p.activate (48000.0, 480));

        EventList start;
        start.add (noteEvent (clap::eventNoteOn, 0, 40, 0, 1.0));
        // Two keys are held, the second with 3 in the field after the key.
        start.add (noteEvent (clap::eventNoteOn, 0, 47, 3, 1.0));
        const auto held = renderHeldNote (p, start, 50, 480);
        // The sustained level is the peak of the last 0.1 s (4800 samples) of the 24000 rendered.
        const float sustained = peak (held, held.size() - 4800);
        ASSERT_GT (sustained, 1.0e-3f);

        EventList stop;
        // -1 in the key and the field after it is the CLAP wildcard, matching every held note.
        stop.add (noteEvent (type, 0, -1, -1, 0.0));
        const auto after = renderHeldNote (p, stop, 200, 480); // two seconds

        if (type == clap::eventNoteChoke)
        {
            // A choke must already be under 1% between 50 and 150 ms (samples 2400 to 7200), where
            // a release could still sound.
            EXPECT_LT (peak (after, 2400, 7200), sustained * 0.01f) << "a choke cuts without the release";
        }
        // Either kind must be under 1% in the last 0.1 s of the two seconds.
        EXPECT_LT (peak (after, after.size() - 4800), sustained * 0.01f);
    }
}

// A parameter value or a transport change splits the block; the notes after a split still start on
// their own sample of the block. Each mix is compared with the same notes sent alone (the parameter
// and transport events change nothing audible), sample by sample.
TEST (ClapNotes, NotesAfterASplitInTheBlockStartOnTheirOwnSample)
{
    REQUIRE_SOUNDING_ENGINE();

    struct Event
    {
        enum Kind { note, param, transport } kind;
        std::uint32_t time;
        // Events that are not notes leave the key at 0.
        int key = 0;
    };
    struct Case
    {
        const char* what;
        std::vector<Event> events;
    };
    const Case cases[] = {
        { "parameter at 100, note at 300", { { Event::param, 100 }, { Event::note, 300, 45 } } },
        { "transport at 200, note at 250", { { Event::transport, 200 }, { Event::note, 250, 45 } } },
        { "notes around two splits",
          { { Event::note, 40, 40 }, { Event::param, 150 }, { Event::note, 260, 47 }, { Event::transport, 300 },
            { Event::param, 300 }, { Event::note, 420, 52 } } },
    };

    constexpr std::uint32_t frames = 512;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestHost host;
        PluginInstance mixed (host), alone (host);
        for (auto* p : { &mixed, &alone })
        {
            // Reverb is already 0, so a parameter event setting it to 0 splits the block without
            // changing the sound.
            p->setValue (p->idOf ("reverbMix"), 0.0);
            ASSERT_TRUE (p->activate (48000.0, frames));
        }

        EventList mixedEvents, noteEvents;
        for (const auto& e : c.events)
        {
            if (e.kind == Event::note)
            {
                mixedEvents.add (noteEvent (clap::eventNoteOn, e.time, e.key, 0, 1.0));
                noteEvents.add (noteEvent (clap::eventNoteOn, e.time, e.key, 0, 1.0));
            }
            else if (e.kind == Event::param)
            {
                mixedEvents.add (paramValueEvent (e.time, mixed.idOf ("reverbMix"), 0.0));
            }
            else
            {
                // The transport event says 120 bpm at beat 0, playing.
                auto t = transportEvent (120.0, 0.0, true);
                t.header.time = e.time;
                mixedEvents.add (t);
            }
        }

        const auto a = renderHeldNote (mixed, mixedEvents, 4, frames);
        const auto b = renderHeldNote (alone, noteEvents, 4, frames);
        // The index of the first nonzero sample, or the length when all are zero.
        const auto firstSound = [] (const std::vector<float>& x) {
            return (std::size_t) (std::find_if (x.begin(), x.end(), [] (float v) { return v != 0.0f; }) - x.begin());
        };
        const auto firstNote = std::find_if (c.events.begin(), c.events.end(), [] (const Event& e) { return e.kind == Event::note; })->time;
        // The note alone must start sounding on its own sample or up to 2 samples later.
        EXPECT_GE (firstSound (b), firstNote);
        EXPECT_LE (firstSound (b), firstNote + 2);
        EXPECT_EQ (firstSound (a), firstSound (b));
        ASSERT_GT (peak (b), 1.0e-3f);
        for (std::size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR (a[i], b[i], 1.0e-5f) << "sample " << i;
    }
}

//==============================================================================
TEST (ClapAutomation, OutputGainAtMidBlockLeavesEarlierSamplesAndRampsWithin5ms)
{
    REQUIRE_SOUNDING_ENGINE();

    TestHost host;
    PluginInstance plain (host), automated (host);
    for (auto* p : { &plain, &automated })
    {
        p->setValue (p->idOf ("reverbMix"), 0.0);
        ASSERT_TRUE (p->activate (48000.0, 512));
    }

    const auto gain = automated.idOf ("outputGain");
    const double before = automated.value (gain);
    const double after = before - 6.0;

    // The change falls at 30 x 512 + 301 = 15661 samples.
    constexpr std::uint32_t frames = 512, offset = 301;
    std::vector<float> a, b, left (frames), right (frames);
    for (int block = 0; block < 40; ++block)
    {
        EventList inA, inB, out;
        if (block == 0)
        {
            inA.add (noteEvent (clap::eventNoteOn, 0, 38, 0, 0.5));
            inB.add (noteEvent (clap::eventNoteOn, 0, 38, 0, 0.5));
        }
        if (block == 30)
            inB.add (paramValueEvent (offset, gain, after));

        plain.process (frames, inA, out, left.data(), right.data());
        a.insert (a.end(), left.begin(), left.end());
        automated.process (frames, inB, out, left.data(), right.data());
        b.insert (b.end(), left.begin(), left.end());
    }

    const std::size_t change = 30 * frames + offset;
    // The 0.1 s before the change must be audible, so the equality check below compares sound and
    // not silence.
    ASSERT_GT (peak (a, change - 4800, change), 1.0e-3f);
    // Every sample before the event must be bit-identical to the plain render.
    for (std::size_t i = 0; i < change; ++i)
        ASSERT_EQ (a[i], b[i]) << "sample " << i << " precedes the automation event";

    // Within the 5 ms ramp (240 samples) the gain has arrived: the level ratio is -6 dB.
    const std::size_t settled = change + 240 + 8;
    // Energies over 2048 samples after the ramp; -6 dB is a level ratio of 10^(-6/20), about
    // 0.501.
    double energyA = 0.0, energyB = 0.0;
    for (std::size_t i = settled; i < settled + 2048; ++i)
    {
        energyA += double (a[i]) * a[i];
        energyB += double (b[i]) * b[i];
    }
    EXPECT_NEAR (std::sqrt (energyB / energyA), std::pow (10.0, -6.0 / 20.0), 0.02);
}

//==============================================================================
TEST (ClapTransport, HostTempoDrivesTheArpeggiator)
{
    REQUIRE_SOUNDING_ENGINE();

    // One key arpeggiated in sixteenths with a short gate and quick amp envelope: a burst of sound
    // at every step, 60 / tempo / 4 seconds apart.
    const auto stepSamplesAt = [] (double tempo, bool withTransport) {
        TestHost host;
        PluginInstance p (host);
        p.setValue (p.idOf ("reverbMix"), 0.0);
        // performMode 2 is "arp", as the text test above shows.
        p.setValue (p.idOf ("performMode"), 2.0);
        p.setValue (p.idOf ("arpRate"), 4.0);
        p.setValue (p.idOf ("arpGate"), 0.5);
        // Set to 120, the tempo the check without transport expects.
        p.setValue (p.idOf ("lfoSyncBpm"), 120.0);
        p.setValue (p.idOf ("ampAttack"), 0.001);
        p.setValue (p.idOf ("ampSustain"), 1.0);
        p.setValue (p.idOf ("ampRelease"), 0.005);
        constexpr double rate = 48000.0;
        constexpr std::uint32_t frames = 480;
        EXPECT_TRUE (p.activate (rate, frames));

        std::vector<float> samples, left (frames), right (frames);
        double beats = 0.0;
        // 400 blocks of 480 samples at 48 kHz make four seconds.
        for (int block = 0; block < 400; ++block)
        {
            EventList in, out;
            if (block == 0)
                in.add (noteEvent (clap::eventNoteOn, 0, 57, 0, 1.0));
            // Beats advance by 480 / 48000 x tempo / 60 per block: 0.015 at 90 bpm.
            const auto transport = transportEvent (tempo, beats, true);
            // Without transport, null is passed and the arpeggiator has only its own tempo.
            p.process (frames, in, out, left.data(), right.data(), withTransport ? &transport : nullptr);
            samples.insert (samples.end(), left.begin(), left.end());
            beats += frames / rate * tempo / 60.0;
        }

        // Onsets: where the level rises through half its maximum. The level is the peak over the
        // last 512 samples (longer than a period of the note), taken every 64 samples.
        std::vector<float> envelope;
        // Each window ends at i, so the windows step by 64 samples.
        for (std::size_t i = 512; i <= samples.size(); i += 64)
            envelope.push_back (peak (samples, i - 512, i));
        const float threshold = 0.5f * *std::max_element (envelope.begin(), envelope.end());

        std::vector<double> onsets;
        // An onset is a window at or above the threshold right after one below it, placed at w x
        // 64.
        for (std::size_t w = 1; w < envelope.size(); ++w)
            if (envelope[w] >= threshold && envelope[w - 1] < threshold)
                onsets.push_back (double (w * 64));

        // Fewer than five onsets gives 0, which fails both checks below.
        if (onsets.size() < 5)
            return 0.0;
        std::vector<double> intervals;
        for (std::size_t i = 1; i < onsets.size(); ++i)
            intervals.push_back (onsets[i] - onsets[i - 1]);
        // The median interval ignores an odd onset from the start of the note.
        std::sort (intervals.begin(), intervals.end());
        return intervals[intervals.size() / 2];
    };

    // One sixteenth at 90 bpm is 60 / 90 / 4 x 48000 = 8000 samples, and at 120 it is 6000; each
    // is allowed 2%.
    EXPECT_NEAR (stepSamplesAt (90.0, true), 8000.0, 8000.0 * 0.02) << "host tempo 90";
    EXPECT_NEAR (stepSamplesAt (90.0, false), 6000.0, 6000.0 * 0.02) << "no transport: the internal tempo 120";
}
} // namespace vantrel::test
