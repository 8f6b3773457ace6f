#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/PluginProcessor.h"
#include "targets/Vst3Support.h"
#include "tests/common/SignalMeasures.h"

#include <cmath>
#include <utility>
#include <vector>

// Vantrel.vst3 as a host sees it: loaded from the built bundle through JUCE's own VST3 hosting.
namespace
{
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate = 48000.0, int blockSize = 512)
{
    auto instance = vst3test::loadVst3 (sampleRate, blockSize);
    if (instance == nullptr)
        ADD_FAILURE() << "could not load the built Vantrel.vst3";
    return instance;
}

class Vst3Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    VantrelAudioProcessor reference; // the same layout built in-process, to compare with
};
} // namespace

TEST_F (Vst3Host, DescribesAnInstrumentWithMidiInOnly)
{
    juce::PluginDescription d;
    plugin->fillInPluginDescription (d);
    EXPECT_EQ (d.name, "Vantrel");
    EXPECT_EQ (d.category, "Instrument|Synth");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 0);
    EXPECT_EQ (d.numOutputChannels, 2);

    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_DOUBLE_EQ (plugin->getTailLengthSeconds(), 8.0);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Out");
    EXPECT_EQ (plugin->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

TEST_F (Vst3Host, AcceptsMonoAndStereoOnly)
{
    auto layoutWith = [] (const juce::AudioChannelSet& out) {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (out);
        return layout;
    };

    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::mono())));
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::stereo())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::create5point1())));

    // VST3 lets a host switch a bus off and on separately from its arrangement, so a disabled
    // output is refused by the processor itself: that is what the other wrappers ask.
    EXPECT_FALSE (reference.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::disabled())));
    EXPECT_FALSE (reference.isBusesLayoutSupported (juce::AudioProcessor::BusesLayout {}));

    // A layout with an input bus is judged by its output alone.
    auto withInput = layoutWith (juce::AudioChannelSet::stereo());
    withInput.inputBuses.add (juce::AudioChannelSet::create5point1());
    EXPECT_TRUE (reference.isBusesLayoutSupported (withInput));

    EXPECT_TRUE (plugin->setBusesLayout (layoutWith (juce::AudioChannelSet::mono())));
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 1);
}

TEST_F (Vst3Host, PublishesTheParametersInLayoutOrder)
{
    const auto& hosted = plugin->getParameters();
    const auto& ours = reference.getParameters();
    ASSERT_EQ (ours.size(), 375);

    // After ours: the wrapper's bypass switch, then (hidden, not automatable) one parameter per
    // MIDI controller, pitch bend and pressure on each of 16 channels, through which VST3 hosts
    // deliver those messages. With more than one program (the factory library) the wrapper's
    // program-change parameter comes between the bypass switch and the controllers.
    constexpr int midiControllerParameters = 16 * 130;
    const int programParameters = reference.getNumPrograms() > 1 ? 1 : 0;
    ASSERT_EQ (hosted.size(), 375 + 1 + programParameters + midiControllerParameters);
    EXPECT_EQ (hosted[375]->getName (100), "Bypass");
    if (programParameters > 0)
        EXPECT_EQ (hosted[376]->getName (100), "Program");
    for (int i = 376 + programParameters; i < hosted.size(); ++i)
    {
        EXPECT_FALSE (hosted[i]->isAutomatable()) << i;
        EXPECT_TRUE (hosted[i]->getName (100).startsWith ("MIDI CC ")) << i;
    }

    for (int i = 0; i < ours.size(); ++i)
    {
        auto* h = hosted[i];
        auto* o = ours[i];
        SCOPED_TRACE (o->getName (100));
        EXPECT_EQ (h->getName (100), o->getName (100));
        EXPECT_NEAR (h->getDefaultValue(), o->getDefaultValue(), 1.0e-6f);
        EXPECT_NEAR (h->getValue(), o->getValue(), 1.0e-6f);
        EXPECT_EQ (h->getNumSteps(), o->getNumSteps());
        EXPECT_EQ (h->isDiscrete(), o->isDiscrete());
        EXPECT_TRUE (h->isAutomatable());
        EXPECT_EQ (h->getLabel(), o->getLabel());
        for (float v : { 0.0f, 0.37f, 1.0f })
            EXPECT_EQ (h->getText (v, 128), o->getText (v, 128)) << v;
    }
}

TEST_F (Vst3Host, RendersSilenceWithoutNotes)
{
    plugin->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 20);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 90), 30);

    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        buffer.setSample (0, 0, 0.5f); // whatever the host left in the buffer is replaced
        plugin->processBlock (buffer, midi);
        midi.clear();
        // No note is playing: controllers alone make no sound.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_EQ (buffer.getSample (ch, i), 0.0f);
    }
    EXPECT_EQ (plugin->getLatencySamples(), reference.getLatencySamples());
    plugin->releaseResources();
}

TEST_F (Vst3Host, StateRestoresExactlyIntoASecondInstance)
{
    // Move a spread of parameters away from their defaults.
    auto& params = plugin->getParameters();
    juce::Random random (42);
    std::vector<float> written (375);
    for (int i = 0; i < 375; i += 7)
    {
        params[i]->beginChangeGesture();
        params[i]->setValueNotifyingHost (random.nextFloat());
        params[i]->endChangeGesture();
    }
    for (int i = 0; i < 375; ++i)
        written[(size_t) i] = params[i]->getValue();

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto second = loadPlugin();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    for (int i = 0; i < 375; ++i)
    {
        auto* restored = second->getParameters()[i];
        EXPECT_EQ (restored->getCurrentValueAsText(), params[i]->getCurrentValueAsText()) << params[i]->getName (100);
        if (! params[i]->isDiscrete())
            EXPECT_NEAR (restored->getValue(), written[(size_t) i], 1.0e-6f) << params[i]->getName (100);
    }

    juce::MemoryBlock again;
    second->getStateInformation (again);
    EXPECT_EQ (again, state);
}

// Notes played through the hosted VST3 sound at their pitch and level, and sample for sample as the
// processor built in-process sounds for the same notes.
TEST_F (Vst3Host, PlaysNotesAtTheirPitchAndLevel)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    // A low cutoff leaves little above the fundamental, so the zero crossings give the pitch.
    auto& hosted = plugin->getParameters();
    for (const auto& [id, value] : { std::pair { "filterCutoff", 300.0f }, std::pair { "reverbMix", 0.0f } })
    {
        auto* ours = reference.apvts.getParameter (id);
        const float normalised = ours->convertTo0to1 (value);
        ours->setValueNotifyingHost (normalised);
        hosted[reference.parameterIndexOf (id)]->setValueNotifyingHost (normalised);
    }
    plugin->prepareToPlay (rate, blockSize);
    reference.setRateAndBufferSizeDetails (rate, blockSize);
    reference.prepareToPlay (rate, blockSize);

    struct Note
    {
        int key;
        double hz;
    };
    for (const Note n : { Note { 45, 110.0 }, Note { 57, 220.0 } })
    {
        SCOPED_TRACE (n.key);
        constexpr int noteOnBlock = 4, noteOffBlock = 50, onset = noteOnBlock * blockSize + 100;
        std::vector<float> viaVst3, inProcess;
        juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
        for (int block = 0; block < 80; ++block)
        {
            juce::MidiBuffer midi;
            if (block == noteOnBlock)
                midi.addEvent (juce::MidiMessage::noteOn (1, n.key, 0.8f), 100);
            if (block == noteOffBlock)
                midi.addEvent (juce::MidiMessage::noteOff (1, n.key), 0);
            auto midiCopy = midi;
            a.clear();
            b.clear();
            plugin->processBlock (a, midi);
            reference.processBlock (b, midiCopy);
            viaVst3.insert (viaVst3.end(), a.getReadPointer (0), a.getReadPointer (0) + blockSize);
            inProcess.insert (inProcess.end(), b.getReadPointer (0), b.getReadPointer (0) + blockSize);
        }

        using namespace vantrel::test;
        EXPECT_EQ (peak (viaVst3, 0, onset), 0.0f) << "nothing before the note";
        const auto from = (size_t) onset + 7200, to = (size_t) noteOffBlock * blockSize;
        EXPECT_NEAR (zeroCrossingFrequency (viaVst3, rate, from, to), n.hz, 0.005 * n.hz);
        const double level = rms (viaVst3, from, to);
        EXPECT_GT (level, 0.01);
        EXPECT_NEAR (20.0 * std::log10 (level / rms (inProcess, from, to)), 0.0, 0.01);
        for (size_t i = 0; i < viaVst3.size(); ++i)
            ASSERT_NEAR (viaVst3[i], inProcess[i], 1.0e-5f) << "sample " << i;
    }
    plugin->releaseResources();
}
