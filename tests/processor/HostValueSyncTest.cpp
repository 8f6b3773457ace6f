#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <gtest/gtest.h>

#include "tests/common/TestComponentHandler.h"

#include "processor/PluginProcessor.h"
#include "processor/PresetIdentity.h"
#include "processor/PresetManifest.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// A block may start at any moment while a whole sound replaces the parameters: between two
// replacements made in a row (a previewed preset loaded, next then previous, a run of programs, a
// compare recall during a preview) or in the middle of one. Whatever the moment, the sound that
// replaced the others plays whole.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

std::unique_ptr<juce::XmlElement> factorySound (const char* file)
{
    auto xml = vantrel::loadFactoryPresetXml (file);
    EXPECT_NE (xml, nullptr) << file;
    return xml;
}

void render (VantrelAudioProcessor& p)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

/** Runs a block at the moment of the Nth parameter change a call makes (counted from 1): the
    call is then exactly that far into its writing when the block runs. The block runs on a thread
    of its own, as a host's audio thread, while the writer waits inside the change's notification.
    It may carry values of the host's, which it sets first, as the wrapper applies a host's
    changes before the block: never the parameter being notified, whose listeners' lock the writer
    holds until the block is over (a host's value for it would come just after). */
class BlockAtChange : public juce::AudioProcessorListener
{
public:
    explicit BlockAtChange (VantrelAudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~BlockAtChange() override { processor.removeListener (this); }

    /** Counts the changes the action makes and starts the block at change `at` (0: none). */
    int run (int at, const std::function<void()>& action)
    {
        blockAt = at;
        changes = 0;
        writer = std::this_thread::get_id();
        action();
        blockAt = 0;
        return changes;
    }

    bool blockRan = false;
    /** What the block carries from the host: parameter index and value. */
    std::vector<std::pair<size_t, float>> hostValues;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        if (std::this_thread::get_id() != writer)
            return;
        if (++changes == blockAt)
        {
            std::thread audio ([&]
                               {
                                   for (const auto& [i, value] : hostValues)
                                       if ((int) i != index)
                                           processor.parameterList[i]->setValueNotifyingHost (value);
                                   render (processor);
                               });
            audio.join();
            blockRan = true;
        }
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    VantrelAudioProcessor& processor;
    int blockAt = 0, changes = 0;
    std::thread::id writer;
};

/** A VST3 host's component handler, as a host that keeps its controls from edits alone holds
    them: the last value edited of each parameter. */
class EditsOnlyHost : public vantrel::test::TestComponentHandler
{
public:
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        held[id] = value;
        return Steinberg::kResultOk;
    }

    std::mutex mutex;
    std::map<Steinberg::Vst::ParamID, double> held;
};

/** The host holds what plays for every parameter it was told of, and was told of every one that
    moved since `start`: what a replacement off the message thread moved is told in its own call. */
void expectHostHolds (EditsOnlyHost& host, VantrelAudioProcessor& p, const std::vector<float>& start, const juce::String& what)
{
    const std::lock_guard<std::mutex> lock (host.mutex);
    int wrong = 0;
    for (size_t i = 0; i < p.parameterList.size(); ++i)
    {
        const auto value = p.parameterList[i]->getValue();
        const auto id = vantrel::Vst3EditLine::vst3ParameterId (p.parameterList[i]->getParameterID());
        const auto told = host.held.find (id);
        const auto holds = told != host.held.end() ? (float) told->second : start[i];
        if (std::abs (holds - value) > 1.0e-6f && ++wrong <= 5)
            ADD_FAILURE() << what << ": the host holds " << holds << " for " << p.parameterList[i]->getParameterID() << ", " << value << " plays";
    }
    EXPECT_EQ (wrong, 0) << what << ": values the host holds that do not play";
}

std::vector<float> valuesOf (VantrelAudioProcessor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.parameterList)
        values.push_back (parameter->getValue());
    return values;
}

struct Sequence
{
    const char* name;
    /** What comes before (played, with blocks after it). */
    std::function<void (VantrelAudioProcessor&)> before;
    /** The replacements in a row with no block between them, and the last of them, which the
        block is placed in. */
    std::function<void (VantrelAudioProcessor&)> first, last;
    /** Whether every value that moved reaches the host by edits (a restore's values reach it as
        the host reads them from the controller, which no host here does). */
    bool toldByEdits = true;
};

/** A state of program 40 with three values edited, restored; then the controller reads the
    current program, as the framework's does as it takes the restored state. */
void restoreEditedProgram40 (VantrelAudioProcessor& p)
{
    VantrelAudioProcessor session;
    session.setCurrentProgram (40);
    for (const auto& [id, value] : { std::pair { "drive", 14.4f }, { "filterSustain", 0.6f }, { "outputGain", -20.4f } })
        if (auto* parameter = session.apvts.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    juce::MemoryBlock saved;
    session.getStateInformation (saved);
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    p.getCurrentProgram();
}

void loadPreviewed (VantrelAudioProcessor& p)
{
    VantrelAudioProcessor::SoundValues candidate;
    ASSERT_TRUE (p.getPresetSoundValues (*factorySound ("pad_celestial.xml"), candidate));
    p.holdUserSoundAside (candidate);
}

const std::vector<Sequence>& sequences()
{
    static const std::vector<Sequence> all {
        { "a previewed preset loaded as the browser loads it",
          [] (VantrelAudioProcessor& p) { loadPreviewed (p); },
          [] (VantrelAudioProcessor& p) { p.putUserSoundBack(); },
          [] (VantrelAudioProcessor& p) { ASSERT_TRUE (p.loadPresetFromXml (*factorySound ("pad_celestial.xml"), false)); } },
        { "next then previous program",
          [] (VantrelAudioProcessor& p) { p.setCurrentProgram (5); },
          [] (VantrelAudioProcessor& p) { p.setCurrentProgram (6); },
          [] (VantrelAudioProcessor& p) { p.setCurrentProgram (5); } },
        { "a run of ten programs",
          [] (VantrelAudioProcessor& p) { p.setCurrentProgram (1); },
          [] (VantrelAudioProcessor& p) {
              for (const auto program : { 2, 63, 30, 82, 25, 7, 5, 69, 10 })
                  p.setCurrentProgram (program);
          },
          [] (VantrelAudioProcessor& p) { p.setCurrentProgram (1); } },
        { "a compare recall during a preview (the user's sound put back, then the recalled one)",
          [] (VantrelAudioProcessor& p) {
              p.setCurrentProgram (3);
              loadPreviewed (p);
          },
          [] (VantrelAudioProcessor& p) { p.putUserSoundBack(); },
          [] (VantrelAudioProcessor& p) {
              VantrelAudioProcessor other;
              other.setCurrentProgram (40);
              p.recallParameterState (other.copyUserParameterState());
          } },
        { "a preview's swap after a program, and its end",
          [] (VantrelAudioProcessor& p) { p.setCurrentProgram (12); },
          [] (VantrelAudioProcessor& p) {
              p.setCurrentProgram (20);
              loadPreviewed (p);
          },
          [] (VantrelAudioProcessor& p) { p.putUserSoundBack(); } },
        { "a saved state restored after a program",
          [] (VantrelAudioProcessor& p) { p.setCurrentProgram (5); },
          [] (VantrelAudioProcessor&) {},
          [] (VantrelAudioProcessor& p) { restoreEditedProgram40 (p); },
          false },
    };
    return all;
}

std::unique_ptr<VantrelAudioProcessor> prepared()
{
    auto p = std::make_unique<VantrelAudioProcessor>();
    p->prepareToPlay (sampleRate, blockSize);
    return p;
}

void expectSameValues (VantrelAudioProcessor& got, VantrelAudioProcessor& want, const juce::String& what)
{
    int wrong = 0;
    for (size_t i = 0; i < want.parameterList.size(); ++i)
        if (std::abs (got.parameterList[i]->getValue() - want.parameterList[i]->getValue()) > 1.0e-6f && ++wrong <= 5)
            ADD_FAILURE() << what << ": " << want.parameterList[i]->getParameterID() << " plays "
                          << got.parameterList[i]->getValue() << ", the sound has " << want.parameterList[i]->getValue();
    EXPECT_EQ (wrong, 0) << what << ": values not of the sound";
}
} // namespace

TEST (HostValueSync, ABlockAtAnyMomentOfReplacementsInARowLeavesTheLastSoundWhole)
{
    for (const auto& sequence : sequences())
    {
        SCOPED_TRACE (sequence.name);
        // The sound as it comes out with no block inside the replacements.
        auto reference = prepared();
        sequence.before (*reference);
        render (*reference);
        sequence.first (*reference);
        int total = 0;
        {
            BlockAtChange counter (*reference);
            total = counter.run (0, [&] { sequence.last (*reference); });
        }
        render (*reference);
        ASSERT_GT (total, 40);

        for (const bool onHostThread : { false, true })
            for (const bool carriesHostValues : { false, true })
                for (const auto at : { 1, 10, 40, total / 2, total })
                {
                    // On the message thread, as from the editor (the wrapper tells the host there);
                    // or on a host's own thread with the editor closed, in a host that keeps its
                    // controls from edits alone (told through its handler). The block may bring
                    // the host's whole view of the sound being replaced, as a host that has not
                    // heard of the new one yet sends it back.
                    const auto what = juce::String (onHostThread ? "on a host's thread: " : "on the message thread: ")
                                      + "a block at change " + juce::String (at) + " of " + juce::String (total)
                                      + (carriesHostValues ? ", carrying the host's view" : "");
                    auto p = prepared();
                    EditsOnlyHost host;
                    sequence.before (*p);
                    render (*p);
                    const auto start = valuesOf (*p);
                    if (onHostThread)
                        p->setIComponentHandler (&host);
                    BlockAtChange block (*p);
                    auto replace = [&] {
                        sequence.first (*p);
                        if (carriesHostValues)
                        {
                            const auto view = valuesOf (*p);
                            for (size_t i = 0; i < view.size(); ++i)
                                block.hostValues.emplace_back (i, view[i]);
                        }
                        block.run (at, [&] { sequence.last (*p); });
                    };
                    if (onHostThread)
                        std::thread (replace).join();
                    else
                        replace();
                    ASSERT_TRUE (block.blockRan) << what;
                    render (*p);
                    render (*p);
                    expectSameValues (*p, *reference, what);
                    if (onHostThread)
                    {
                        if (sequence.toldByEdits)
                            expectHostHolds (host, *p, start, what);
                        p->setIComponentHandler (nullptr);
                    }
                }
    }
}

TEST (HostValueSync, AnAudioThreadAtAHostsPaceNeverMixesAPreviewedPresetLoadedWithTheUsersSound)
{
    // The browser's way, over and over, while an audio thread renders 256-sample blocks at the
    // pace of 48 kHz: preview the preset (the user's sound held aside), then load it (the user's
    // sound put back, then the preset). Each load is checked once two blocks have followed it.
    auto p = prepared();
    auto reference = prepared();
    const auto preset = factorySound ("pad_celestial.xml");
    const auto user = factorySound ("bass_303_acid.xml");
    ASSERT_TRUE (reference->loadPresetFromXml (*preset, false));
    VantrelAudioProcessor::SoundValues candidate;
    ASSERT_TRUE (p->getPresetSoundValues (*preset, candidate));

    std::atomic<bool> running { true };
    std::thread audio ([&] {
        const auto period = std::chrono::microseconds (static_cast<int> (1.0e6 * blockSize / sampleRate));
        auto next = std::chrono::steady_clock::now();
        while (running.load())
        {
            render (*p);
            next += period;
            std::this_thread::sleep_until (next);
        }
    });
    auto afterBlocks = [&] (std::uint32_t blocks) {
        const auto start = p->getRenderedBlocks();
        while (p->getRenderedBlocks() - start < blocks)
            std::this_thread::yield();
    };

    int mixed = 0;
    const int loads = 300;
    for (int load = 0; load < loads; ++load)
    {
        ASSERT_TRUE (p->loadPresetFromXml (*user, false));
        afterBlocks (1);
        p->holdUserSoundAside (candidate);
        afterBlocks ((std::uint32_t) (load % 2));
        p->putUserSoundBack();
        ASSERT_TRUE (p->loadPresetFromXml (*preset, false));
        afterBlocks (2);
        for (size_t i = 0; i < p->parameterList.size(); ++i)
            if (std::abs (p->parameterList[i]->getValue() - reference->parameterList[i]->getValue()) > 1.0e-6f)
            {
                ++mixed;
                break;
            }
    }
    running.store (false);
    audio.join();
    EXPECT_EQ (mixed, 0) << "loads that kept values of the user's sound, of " << loads;
}
