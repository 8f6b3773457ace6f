// What the processor does on the audio thread for every block: voice configuration, the editor's
// queued events, macro values and tempo, the phrase engine, sub-block rendering between event
// positions, the held-note list and MIDI input, and the load estimate. Nothing here allocates or
// locks, but for the first block after a restore or a whole-sound replacement (see
// HostValueSync): in that block the host is told values through setValueNotifyingHost on this
// thread (the restore's, or its own value that stands over a replacement's).
// That takes the parameter listener locks the wrapper itself takes in the same process call to
// deliver the host's own changes, and with the editor open each control attached to one of those
// parameters posts itself a message to follow it on the message thread (a lock and possibly an
// allocation in the framework's message queue). The message thread cannot do it instead: it
// cannot run before that block reports its outputs.

#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

/** Voices of a polyphony or unison choice: index 0..3 gives 1, 2, 4 or 8; anything else 1. */
int voicesForChoice (const std::atomic<float>* raw) noexcept
{
    if (raw == nullptr)
        return 1;
    const auto v = raw->load (relaxed);
    if (! std::isfinite (v))
        return 1;
    const auto index = juce::roundToInt (v);
    return index >= 0 && index <= 3 ? 1 << index : 1;
}

float rawOr (const std::atomic<float>* raw, float fallback) noexcept
{
    if (raw == nullptr)
        return fallback;
    const auto v = raw->load (relaxed);
    return std::isfinite (v) ? v : fallback;
}

int holdStamp (std::uint32_t changes) noexcept { return static_cast<int> (changes & 0x7fffffffu); }
} // namespace

//==============================================================================
void VantrelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const auto startTicks = juce::Time::getHighResolutionTicks();
    const int numSamples = buffer.getNumSamples();
    renderCursor = 0;

    if (! buffer.hasBeenCleared())
        buffer.clear();

    // First, before anything reads a parameter: the host's input changes are in place by now.
    settleHostCalls();
    engine.setBypassed (false);

    if (resetRequested.exchange (false))
        resetPerformanceState();

    configureVoices();
    events.drain ([this] (const vantrel::PerformEvent& event) { handlePerformEvent (event); });
    macros.updateFromParameters();
    for (int m = 0; m < vantrel::MacroBank::numMacros; ++m)
        engine.setMacroValue (m, macros.getValue (m));
    readTempo();

    phrase.snapshotPerformParameters (performParameters);
    phraseEvents.fill ({});
    const int numEvents = phrase.generatePhraseEvents (numSamples, heldNotes.data(), heldCount, phraseEvents.data());

    renderWithEvents (buffer, midi, numEvents);
    const bool fading = engine.isResetFading();
    engine.finishBlock (buffer, currentSampleRate);
    if (fading && ! engine.isResetFading())
        finishedFades.fetch_add (1);
    renderedBlocks.fetch_add (1);

    updateLoadEstimate (startTicks, numSamples);
}

void VantrelAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    // The host's parameter traffic goes on as in any other block.
    settleHostCalls();
    renderBypassed (buffer, midi);
}

void VantrelAudioProcessor::renderBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    engine.setBypassed (true);

    // Cut at once, the output would step from wherever the wave is to nothing: it falls over the
    // reset fade's length instead, from the gain it has (a rise cut short falls from where it got
    // to), so the first blocks of a bypass still render the voices and the master rack for those
    // few milliseconds. The phrase engine makes no steps meanwhile (its clock stands still while
    // bypassed), and a key pressed now starts nothing.
    const bool fading = engine.isResetFading();
    const int fall = juce::jmin (engine.samplesUntilSilent(), buffer.getNumSamples());
    if (fall > 0)
    {
        juce::AudioBuffer<float> falling (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), fall);
        renderCursor = 0;
        engine.renderVoices (falling, 0, fall);
        engine.finishBlock (falling, currentSampleRate);
    }

    followNotesWhileSilent (midi);

    // Silent now, the pause takes hold: a voice let go would keep its release (and the master rack
    // its tails) frozen and play it when blocks render again, so the engine ends them now,
    // silently, and what is still held rises again without a step (see VoiceEngine::pauseBlock);
    // the phrase engine ends, when it plays again, a step of a key let go. A fading reset has
    // nothing left to fade: it ends here, as at its last sample. A block of no length (a host
    // that stopped processing) has no time to fall in: the pause takes hold at once.
    if (buffer.getNumSamples() == 0 || engine.samplesUntilSilent() == 0)
    {
        engine.pauseBlock();
        phrase.pause();
    }
    if (fading && ! engine.isResetFading())
        finishedFades.fetch_add (1);
}

void VantrelAudioProcessor::followNotesWhileSilent (const juce::MidiBuffer& midi)
{
    // Keys let go (and all-notes-off, all-sound-off, wheels, pedals and pressure) still reach the
    // held-note list and the voices, so that playing again sounds only what is still held, as the
    // arpeggiator and the pattern play only what their list still holds. A key pressed now starts
    // nothing, now or when the instance plays again: nothing is heard for it until it is pressed
    // again, as on an instrument that was switched off while it was played.
    for (const auto metadata : midi)
    {
        if (metadata.numBytes > 3)
            continue;
        const auto message = metadata.getMessage();
        if (! message.isNoteOn())
            handleMidiMessage (message);
    }
}

void VantrelAudioProcessor::settleHostCalls() noexcept
{
    hostValues.blockStarting();
}

void VantrelAudioProcessor::configureVoices()
{
    const int polyphonyVoices = voicesForChoice (performParameters.polyphony);
    const int unisonVoices = voicesForChoice (performParameters.unisonCount);

    const int limit = isPhraseEngineActive() ? 1 : juce::jmax (polyphonyVoices, unisonVoices);
    observe (vantrel::EngineCall::Kind::voiceLimit, -1, static_cast<float> (limit));
    engine.setVoiceLimit (limit);

    if (auto* steal = performParameters.voiceSteal)
    {
        const int mode = juce::roundToInt (rawOr (steal, 0.0f)) == 1 ? 1 : 0;
        observe (vantrel::EngineCall::Kind::stealMode, -1, static_cast<float> (mode));
        engine.setStealMode (mode);
    }

    const auto detune = rawOr (performParameters.unisonDetune, 0.0f);
    const auto spread = rawOr (performParameters.unisonSpread, 0.5f);
    observe (vantrel::EngineCall::Kind::unisonCount, -1, static_cast<float> (unisonVoices));
    engine.setUnisonCount (unisonVoices);
    observe (vantrel::EngineCall::Kind::unisonDetune, -1, detune);
    engine.setUnisonDetune (detune);
    observe (vantrel::EngineCall::Kind::unisonSpread, -1, spread);
    engine.setUnisonSpread (spread);
}

float VantrelAudioProcessor::internalTempo() const noexcept
{
    return juce::jlimit (40.0f, 240.0f, rawOr (syncBpmValue, 120.0f));
}

float VantrelAudioProcessor::getEngineTempo() const noexcept
{
    const float host = hostTempo.load (std::memory_order_relaxed);
    return host > 0.0f ? host : internalTempo();
}

void VantrelAudioProcessor::readTempo()
{
    double tempo = internalTempo();
    double quarterNotes = -1.0;
    bool playing = false;
    float fromHost = 0.0f;

    if (auto* host = getPlayHead())
    {
        if (const auto position = host->getPosition())
        {
            // A host tempo is used as it is (not clamped), but one that is not a positive number
            // would stop every tempo-synced clock, so the internal tempo stays then.
            if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
            {
                tempo = *bpm;
                fromHost = static_cast<float> (tempo);
            }
            if (const auto ppq = position->getPpqPosition(); ppq.hasValue())
                quarterNotes = *ppq;
            playing = position->getIsPlaying();
        }
    }

    blockTempo = static_cast<float> (tempo);
    hostTempo.store (fromHost, std::memory_order_relaxed);
    observe (vantrel::EngineCall::Kind::tempo, -1, blockTempo);
    engine.setTempo (blockTempo);
    phrase.setTransport (juce::jmax (tempo, 20.0), quarterNotes, playing);
}

void VantrelAudioProcessor::updateLoadEstimate (juce::int64 startTicks, int numSamples)
{
    if (currentSampleRate <= 0.0 || numSamples <= 0)
        return;

    const auto elapsed = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
    const auto duration = static_cast<double> (numSamples) / currentSampleRate;
    if (duration <= 0.0)
        return;

    const auto load = static_cast<float> (elapsed / duration * 100.0);
    const auto coefficient = static_cast<float> (juce::jlimit (0.005, 0.5, duration));
    const auto previous = cpuLoad.load (relaxed);
    cpuLoad.store (previous + (load - previous) * coefficient, relaxed);
}

//==============================================================================
void VantrelAudioProcessor::renderUpTo (juce::AudioBuffer<float>& buffer, int position)
{
    if (renderCursor >= position)
        return;

    if (auto* observer = engineObserver.load (std::memory_order_acquire))
        observer->engineCalled ({ vantrel::EngineCall::Kind::render, renderCursor, -1, static_cast<float> (position - renderCursor), false });

    engine.renderVoices (buffer, renderCursor, position - renderCursor);
    renderCursor = position;
}

void VantrelAudioProcessor::renderWithEvents (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int numEvents)
{
    const int n = buffer.getNumSamples();
    int next = 0;

    // Generated events at or before a position go first, at their own positions.
    const auto dispatchEventsUpTo = [&] (int position) {
        while (next < numEvents)
        {
            const auto& event = phraseEvents[static_cast<size_t> (next)];
            const int at = juce::jlimit (0, n, event.sampleOffset);
            if (at > position)
                break;
            renderUpTo (buffer, at);
            dispatchPhraseEvent (event);
            ++next;
        }
    };

    for (const auto metadata : midi)
    {
        const int position = juce::jlimit (0, n, metadata.samplePosition);
        dispatchEventsUpTo (position);
        renderUpTo (buffer, position);

        // Everything handled here fits three bytes; a longer message (system exclusive) is not
        // used, and building it would allocate.
        if (metadata.numBytes <= 3)
            handleMidiMessage (metadata.getMessage());
    }

    dispatchEventsUpTo (n);
    renderUpTo (buffer, n);
}

void VantrelAudioProcessor::dispatchPhraseEvent (const vantrel::PhraseEvent& event)
{
    if (event.release)
        engineReleaseAll();
    else
        engineNoteOn (juce::jlimit (0, 127, event.note), juce::jlimit (0.05f, 1.0f, event.velocity), false);
}

//==============================================================================
void VantrelAudioProcessor::handleMidiMessage (const juce::MidiMessage& message)
{
    if (message.isNoteOn())
    {
        heldNoteOn (message.getNoteNumber(), static_cast<float> (message.getVelocity()) / 127.0f);
    }
    else if (message.isNoteOff())
    {
        heldNoteOff (message.getNoteNumber());
    }
    else if (message.isAllNotesOff() || message.isAllSoundOff())
    {
        resetPerformanceState();
    }
    else if (message.isPitchWheel())
    {
        const int value = message.getPitchWheelValue();
        observe (vantrel::EngineCall::Kind::pitchBend, -1, static_cast<float> (value));
        engine.setPitchBend (value);
    }
    else if (message.isController())
    {
        const int controller = message.getControllerNumber();
        const int value = message.getControllerValue();
        midiLearn.handleController (controller, value);

        if (controller == 1)
        {
            const auto wheel = static_cast<float> (value) / 127.0f;
            observe (vantrel::EngineCall::Kind::modWheel, -1, wheel);
            engine.setModWheel (wheel);
        }
    }
    else if (message.isChannelPressure())
    {
        const auto pressure = static_cast<float> (message.getChannelPressureValue()) / 127.0f;
        observe (vantrel::EngineCall::Kind::aftertouch, -1, pressure);
        engine.setAftertouch (pressure);
    }
}

void VantrelAudioProcessor::handlePerformEvent (const vantrel::PerformEvent& event)
{
    using vantrel::PerformEventType;
    switch (event.kind)
    {
        case PerformEventType::heldNoteOn:
            heldNoteOn (event.note, juce::jlimit (0.0f, 1.0f, event.value));
            break;
        case PerformEventType::heldNoteOff:
            heldNoteOff (event.note);
            break;
        case PerformEventType::noteOn:
            engineNoteOn (juce::jlimit (0, 127, event.note), juce::jlimit (0.05f, 1.0f, event.value), false);
            break;
        case PerformEventType::noteOff:
            engineReleaseAll();
            break;
        case PerformEventType::noteRelease:
            releaseUnheldNote (event.note);
            break;
        case PerformEventType::pitchBend:
        {
            const auto bend = juce::jlimit (-1.0f, 1.0f, event.value);
            const auto value = juce::jlimit (0, 16383, juce::roundToInt (bend * 8191.0f + 8192.0f));
            observe (vantrel::EngineCall::Kind::pitchBend, -1, static_cast<float> (value));
            engine.setPitchBend (value);
            break;
        }
        case PerformEventType::modWheel:
            observe (vantrel::EngineCall::Kind::modWheel, -1, event.value);
            engine.setModWheel (event.value);
            break;
        case PerformEventType::pressure:
            observe (vantrel::EngineCall::Kind::aftertouch, -1, event.value);
            engine.setAftertouch (event.value);
            break;
        case PerformEventType::reset:
            // A reset clears the hold latch only when the user has not switched it since the reset
            // was queued: the latch ends in the state the user chose last.
            resetPerformanceState (event.note == holdStamp (holdChanges.load()), event.value > 0.5f);
            break;
        default:
            break;
    }
}

//==============================================================================
bool VantrelAudioProcessor::isPhraseEngineActive() const noexcept
{
    const auto mode = rawOr (performParameters.performMode, 0.0f);
    return static_cast<int> (juce::jlimit (-1000.0f, 1000.0f, mode)) != 0 || phrase.isPreviewLoopOn();
}

bool VantrelAudioProcessor::isPolyStacking() const noexcept
{
    if (isPhraseEngineActive() || performParameters.polyphony == nullptr)
        return false;

    const auto polyphony = rawOr (performParameters.polyphony, 0.0f);
    const auto index = juce::roundToInt (polyphony);
    if (index < 1 || index > 3)
        return false;

    return (1 << index) / voicesForChoice (performParameters.unisonCount) > 1;
}

void VantrelAudioProcessor::setHeldMaskBit (int note, bool isHeld) noexcept
{
    if (note < 0 || note > 127)
        return;
    auto& word = heldMask[static_cast<size_t> (note / 64)];
    const auto bit = std::uint64_t { 1 } << (note % 64);
    const auto current = word.load (relaxed);
    word.store (isHeld ? (current | bit) : (current & ~bit), relaxed);
}

void VantrelAudioProcessor::releaseUnheldNote (int note)
{
    if (note < 0 || note > 127 || isNoteHeld (note))
        return;

    const bool hadTheVoice = engine.currentVoiceNote() == note;
    engineReleaseNote (note);

    // One voice: the released note had taken it from the held keys, which get it back with a new
    // attack (the voice has just been released).
    if (hadTheVoice && heldCount > 0 && ! isPhraseEngineActive() && ! isPolyStacking())
    {
        const auto newest = heldNotes[static_cast<size_t> (heldCount - 1)];
        engineNoteOn (newest.note, newest.velocity, false);
    }
}

bool VantrelAudioProcessor::isNoteHeld (int note) const noexcept
{
    if (note < 0 || note > 127)
        return false;
    return (heldMask[static_cast<size_t> (note / 64)].load (relaxed) >> (note % 64)) & 1u;
}

void VantrelAudioProcessor::heldNoteOn (int note, float velocity)
{
    if (note < 0 || note > 127)
        return;

    const int before = heldCount;

    int kept = 0;
    for (int i = 0; i < heldCount; ++i)
        if (heldNotes[static_cast<size_t> (i)].note != note)
            heldNotes[static_cast<size_t> (kept++)] = heldNotes[static_cast<size_t> (i)];
    heldCount = kept;

    if (heldCount >= static_cast<int> (heldNotes.size()))
        return;

    heldNotes[static_cast<size_t> (heldCount++)] = { note, velocity };
    setHeldMaskBit (note, true);
    lastNote.store (note, relaxed);

    if (isPhraseEngineActive())
        return; // the phrase engine plays the held keys

    const bool legato = isPolyStacking() ? false : (rawOr (performParameters.legato, 0.0f) > 0.5f && before > 0);
    engineNoteOn (note, velocity, legato);
}

void VantrelAudioProcessor::heldNoteOff (int note)
{
    if (note < 0 || note > 127 || hold.load())
        return;

    int kept = 0;
    for (int i = 0; i < heldCount; ++i)
        if (heldNotes[static_cast<size_t> (i)].note != note)
            heldNotes[static_cast<size_t> (kept++)] = heldNotes[static_cast<size_t> (i)];
    heldCount = kept;
    setHeldMaskBit (note, false);
    lastNote.store (heldCount > 0 ? heldNotes[static_cast<size_t> (heldCount - 1)].note : -1, relaxed);

    if (isPolyStacking())
    {
        engineReleaseNote (note);
        return;
    }

    if (heldCount > 0)
    {
        if (isPhraseEngineActive())
            return;

        // Last-note priority: fall back to the newest key still held, always legato.
        const auto newest = heldNotes[static_cast<size_t> (heldCount - 1)];
        if (newest.note != engine.currentVoiceNote())
            engineNoteOn (newest.note, newest.velocity, true);
        return;
    }

    if (! isPhraseEngineActive())
        engineReleaseAll();
}

void VantrelAudioProcessor::resetPerformanceState (bool clearHoldLatch, bool fade)
{
    heldNotes.fill ({});
    heldCount = 0;
    heldMask[0].store (0, relaxed);
    heldMask[1].store (0, relaxed);
    lastNote.store (-1, relaxed);
    if (clearHoldLatch)
        hold.store (false);
    phrase.setPreviewLoop (false);
    phrase.resetCounters();
    engineReset (fade);
}

//==============================================================================
void VantrelAudioProcessor::setEngineCallObserver (vantrel::EngineCallObserver* observer) noexcept
{
    engineObserver.store (observer, std::memory_order_release);
}

void VantrelAudioProcessor::observe (vantrel::EngineCall::Kind kind, int note, float value, bool legato) noexcept
{
    if (auto* observer = engineObserver.load (std::memory_order_acquire))
        observer->engineCalled ({ kind, renderCursor, note, value, legato });
}

void VantrelAudioProcessor::engineNoteOn (int note, float velocity, bool legato)
{
    observe (vantrel::EngineCall::Kind::noteOn, note, velocity, legato);
    engine.noteOn (note, velocity, legato);
}

void VantrelAudioProcessor::engineReleaseNote (int note)
{
    observe (vantrel::EngineCall::Kind::releaseNote, note);
    engine.releaseNote (note);
}

void VantrelAudioProcessor::engineReleaseAll()
{
    observe (vantrel::EngineCall::Kind::releaseAll);
    engine.releaseAll();
}

void VantrelAudioProcessor::engineReset (bool fade)
{
    observe (vantrel::EngineCall::Kind::reset);
    if (fade)
        engine.fadeOutAndReset();
    else
        engine.reset();
}
