#include "processor/PluginProcessor.h"

#include "processor/LifeProbe.h"
#include "processor/ParameterLayout.h"
#include "ui/Editor.h"

#include <utility>

namespace
{
constexpr const char* stateTypeName = "PARAMS";
} // namespace

//==============================================================================
VantrelAudioProcessor::VantrelAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
      constructionHold (std::in_place, wrapperType),
      messageParts (vantrel::MessageThreadParts::make()),
      apvts (*this, &undoManager, stateTypeName, vantrel::createParameterLayout()),
      engine (apvts, *this)
{
    // The tree's timer is stopped for good before the message thread can come to it: it restarts
    // itself from inside its own call, where an ending processor could not stop it, so the tick,
    // a call of messageParts, writes the tree in its place.
    parameterTreeTimer().stopTimer();
    messageParts->startTicking (30, [this] { tick(); });
    vantrel::LifeProbe::reportConstructing (messageParts.get(), constructionHold.has_value() ? &*constructionHold : nullptr);

    apvts.state.addListener (&treeWatch);

    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        jassert (ranged != nullptr);
        parameterList.push_back (ranged);
        rawValues.push_back (apvts.getRawParameterValue (ranged->getParameterID()));
    }

    engine.bindParameters (apvts);
    cacheParameterPointers();
    midiLearn.attach (parameterList, rawValues);
    hostEdits.attach (parameterList, wrapperType == wrapperType_VST3);
    hostValues.attach (parameterList, hostEdits);

    for (auto* parameter : parameterList)
        apvts.addParameterListener (parameter->getParameterID(), &dirtyTracker);

    stateParameters = vantrel::state::ParameterSet (parameterList);

    // The factory list is constant data: parsed once for the init preset's name and the host's
    // programs.
    factoryManifest = vantrel::loadPresetManifest();
    factoryPrograms = vantrel::FactoryProgramList (factoryManifest);
    loadInitPreset();

    // An action of the user's lands on the user's own sound, never on one a preview plays.
    undoSteps.beforeUserAction = [this] { putUserSoundBack(); };

    if (wrapperType == wrapperType_VST3)
        learnedCourier.emplace (*this);
    messageParts->open();
    constructionHold.reset();
}

VantrelAudioProcessor::~VantrelAudioProcessor()
{
    // First of all: from here on nothing the message thread runs comes into this processor (see
    // "Whole sounds" in the header).
    messageParts->close();
    vantrel::LifeProbe::reportEnding (messageParts.get());
    // Nor anything the courier runs: stopping waits for a call of its under way to return.
    learnedCourier.reset();

    apvts.state.removeListener (&treeWatch);
    for (auto* parameter : parameterList)
        apvts.removeParameterListener (parameter->getParameterID(), &dirtyTracker);
}

void VantrelAudioProcessor::cacheParameterPointers()
{
    polyphonyRaw = apvts.getRawParameterValue ("polyphony");
    unisonCountRaw = apvts.getRawParameterValue ("unisonCount");
    performParameters.lookUp (apvts);
    syncBpmValue = apvts.getRawParameterValue ("lfoSyncBpm");
}

int VantrelAudioProcessor::parameterIndexOf (const juce::String& identifier) const
{
    for (size_t i = 0; i < parameterList.size(); ++i)
        if (parameterList[i]->getParameterID() == identifier)
            return static_cast<int> (i);
    return -1;
}

//==============================================================================
const juce::String VantrelAudioProcessor::getName() const { return "Vantrel"; }

void VantrelAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    currentSampleRate = sampleRate;
    if (sampleRate > 0.0)
        blockFlow.setBlockLength (1000.0 * maximumBlockSize / sampleRate);
    engine.prepare (sampleRate, maximumBlockSize);
    engine.reset();
    setLatencySamples (engine.getLatencySamples());

    heldNotes.fill ({});
    heldCount = 0;
    heldMask[0].store (0, std::memory_order_relaxed);
    heldMask[1].store (0, std::memory_order_relaxed);

    // The hold latch and the preview loop stay as the user left them.
    phrase.setSampleRate (sampleRate);
    phrase.resetCounters();

    // Learned moves are reported at the end of process calls, which come only while the host has
    // the plug-in active; the courier runs meanwhile (see releaseResources).
    if (learnedCourier.has_value())
        learnedCourier->startTimer (33);
}

void VantrelAudioProcessor::releaseResources()
{
    // A host deactivates the plug-in before it ends the controller, the wrapper's listener that
    // the courier calls: stopping waits for a call under way to return. Moves learned meanwhile
    // stay in the parameters (a saved state holds them) and are published once it is active again.
    if (learnedCourier.has_value())
        learnedCourier->stopTimer();
}

// processBlock and the rest of block processing live in BlockProcessing.cpp.

double VantrelAudioProcessor::getTailLengthSeconds() const { return 8.0; }
bool VantrelAudioProcessor::acceptsMidi() const { return true; }
bool VantrelAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* VantrelAudioProcessor::createEditor()
{
    // A host makes the editor on its user-interface thread, which runs the message loop while the
    // editor is open.
    editorThread.store (std::this_thread::get_id());
    editorShown.store (true);
    return new vantrel::ui::Editor (*this);
}
bool VantrelAudioProcessor::hasEditor() const { return true; }

bool VantrelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

void VantrelAudioProcessor::setIComponentHandler (Steinberg::FUnknown* handler) { hostEdits.setHandler (handler); }

void VantrelAudioProcessor::setIHostApplication (Steinberg::FUnknown* hostContext) { vantrel::LifeProbe::takeFrom (hostContext); }

//==============================================================================
void VantrelAudioProcessor::queueHeldNoteOn (int note, float velocity)
{
    events.push ({ vantrel::PerformEventType::heldNoteOn, juce::jlimit (0, 127, note), juce::jlimit (0.0f, 1.0f, velocity) });
}

void VantrelAudioProcessor::queueHeldNoteOff (int note)
{
    events.push ({ vantrel::PerformEventType::heldNoteOff, juce::jlimit (0, 127, note), 0.0f });
}

void VantrelAudioProcessor::queueNoteOn (int note, float velocity)
{
    events.push ({ vantrel::PerformEventType::noteOn, juce::jlimit (0, 127, note), juce::jlimit (0.05f, 1.0f, velocity) });
}

void VantrelAudioProcessor::queueNoteOff (int note)
{
    events.push ({ vantrel::PerformEventType::noteOff, juce::jlimit (0, 127, note), 0.0f });
}

void VantrelAudioProcessor::queueNoteRelease (int note)
{
    events.push ({ vantrel::PerformEventType::noteRelease, juce::jlimit (0, 127, note), 0.0f });
}

void VantrelAudioProcessor::queuePitchBend (float bend)
{
    events.push ({ vantrel::PerformEventType::pitchBend, 0, juce::jlimit (-1.0f, 1.0f, bend) });
}

void VantrelAudioProcessor::queueModWheel (float value)
{
    events.push ({ vantrel::PerformEventType::modWheel, 0, juce::jlimit (0.0f, 1.0f, value) });
}

void VantrelAudioProcessor::queuePressure (float value)
{
    events.push ({ vantrel::PerformEventType::pressure, 0, juce::jlimit (0.0f, 1.0f, value) });
}

void VantrelAudioProcessor::queueReset()
{
    // The reset carries the hold-switch count it was queued at (see setHoldEnabled).
    events.push ({ vantrel::PerformEventType::reset, static_cast<int> (holdChanges.load() & 0x7fffffffu), 0.0f });
}

void VantrelAudioProcessor::queueFadingReset()
{
    // A reset event's value tells a fading reset (1) from one that stops at once (0).
    events.push ({ vantrel::PerformEventType::reset, static_cast<int> (holdChanges.load() & 0x7fffffffu), 1.0f });
}

//==============================================================================
int VantrelAudioProcessor::choiceIndexOrDefault (std::atomic<float>* raw, int fallback) const
{
    return raw != nullptr ? juce::roundToInt (raw->load (std::memory_order_relaxed)) : fallback;
}

int VantrelAudioProcessor::getUnisonVoices() const
{
    return 1 << juce::jlimit (0, 3, choiceIndexOrDefault (unisonCountRaw, 0));
}

int VantrelAudioProcessor::getPolyphonyVoices() const
{
    return 1 << juce::jlimit (0, 3, choiceIndexOrDefault (polyphonyRaw, 0));
}

void VantrelAudioProcessor::LearnedCourier::hiResTimerCallback()
{
    if (! processor.editorShown.load())
        processor.midiLearn.publishLearnedValues (false);
}

void VantrelAudioProcessor::tick()
{
    // The editor is gone once the framework has let go of it; until then (from its making to this
    // tick) the courier leaves learned moves to this tick, which takes them on the thread that
    // made the editor.
    const bool editorOpen = getActiveEditor() != nullptr;
    if (! editorOpen)
        editorShown.store (false);
    if (wrapperType != wrapperType_VST3 || (editorOpen && editorThread.load() == std::this_thread::get_id()))
        publishLearnedParameters();

    // The tree's flush, as its own timer makes it; that call starts the timer again, and it is
    // stopped at once (this thread runs the timers: it cannot tick in between).
    auto& treeTimer = parameterTreeTimer();
    treeTimer.timerCallback();
    treeTimer.stopTimer();

    if (const auto arriving = blockFlow.arriving(); std::exchange (blocksWereArriving, arriving) != arriving)
        blockFlowChanges.sendChangeMessage();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new VantrelAudioProcessor(); }
