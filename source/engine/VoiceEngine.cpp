#include "engine/VoiceEngine.h"

#include "engine/DspPrimitives.h"

#include "engine/modulation/ModulationMatrix.h"
#include "engine/voice/Voice.h"

#include <cmath>

namespace vantrel::dsp
{
VoiceEngine::VoiceEngine (juce::AudioProcessorValueTreeState& parameters, juce::AudioProcessor&)
    : parameterSource (parameters)
{
    for (int i = 0; i < numVoices; ++i)
    {
        auto voice = std::make_unique<Voice> (parameterSource);
        voice->setVoiceIndex (i);
        voice->setMacroValues (macroValues.data());
        voice->setModulationMatrix (std::make_unique<ModulationMatrix>());
        voices[(size_t) i] = std::move (voice);
    }
}

VoiceEngine::~VoiceEngine() = default;

void VoiceEngine::bindParameters (juce::AudioProcessorValueTreeState& parameters) { master.bindParameters (parameters); }

void VoiceEngine::prepare (double sampleRate, int maxBlockSize)
{
    currentSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;

    for (auto& voice : voices)
        voice->prepare (currentSampleRate, maxBlockSize);

    voiceGain.reset (currentSampleRate, 0.005);
    voiceGain.setCurrentAndTargetValue (1.0f);
    resetFadeLength = fadeLengthSamples (currentSampleRate, 0.005);
    resetFadeRemaining = resetRiseRemaining = 0;
    paused = bypassed = false;
    pauseGainPosition = resetFadeLength;
    master.prepare (currentSampleRate);
    scope.reset();
    meter.reset();
    publishReadOuts();
}

void VoiceEngine::reset()
{
    for (auto& voice : voices)
        voice->reset();

    slots.fill ({});
    ageCounter = 0;
    lastVoice = 0;
    voiceGain.setCurrentAndTargetValue (1.0f);
    master.reset();
    resetFadeRemaining = resetRiseRemaining = 0;
    scope.reset();
    meter.reset();
    publishReadOuts();
}

void VoiceEngine::fadeOutAndReset()
{
    for (auto& voice : voices)
        voice->quickRelease();

    slots.fill ({});
    ageCounter = 0;
    lastVoice = 0;

    // A fall already running goes on from where it is; a rise gives way to a new fall at once,
    // from the level it had reached.
    if (resetFadeRemaining == 0)
    {
        resetFadeRemaining = resetRiseRemaining > 0 ? juce::jmax (1, resetFadeLength - resetRiseRemaining) : resetFadeLength;
        resetRiseRemaining = 0;
    }
}

void VoiceEngine::pauseBlock() noexcept
{
    endVoicesNotHeld();

    if (! paused)
    {
        // What the rack still holds was played before the pause; a voice still held builds its
        // own tail again. Once is enough: nothing reaches the rack while paused.
        master.reset();
        paused = true;
    }

    // A fall ends as at its last sample: the voices it faded are ended above (its reset let go of
    // every key), the rack is clear; what plays next rises from silence when the pause ends.
    resetFadeRemaining = resetRiseRemaining = 0;
    pauseGainPosition = 0;
    publishReadOuts();
}

void VoiceEngine::resumeAfterPause() noexcept
{
    paused = false;

    // Voices let go at the first sample (a note-off there, the phrase engine's release of keys let
    // go while paused, an editor's key queued meanwhile) end as silently as those let go before.
    // The output rises from the silence the pause left (applyPauseGain).
    endVoicesNotHeld();
}

void VoiceEngine::endVoicesNotHeld() noexcept
{
    for (size_t v = 0; v < voices.size(); ++v)
        if (! slots[v].held && voices[v]->isSounding())
            voices[v]->reset();
}

//==============================================================================
float VoiceEngine::voiceLevel (int index) const noexcept
{
    return voices[(size_t) index]->getModSnapshot().sources[modsrc::ampEnv];
}

int VoiceEngine::heldVoiceCount() const noexcept
{
    int count = 0;
    for (const auto& slot : slots)
        count += slot.held ? 1 : 0;
    return count;
}

int VoiceEngine::soundingVoiceCount() const noexcept
{
    int count = 0;
    for (const auto& voice : voices)
        count += voice->isSounding() ? 1 : 0;
    return count;
}

int VoiceEngine::pickVoiceToSteal (std::uint32_t excludedMask) const noexcept
{
    int oldest = -1, quietest = -1;

    for (int i = 0; i < numVoices; ++i)
    {
        if (! slots[(size_t) i].held || (excludedMask & (1u << i)) != 0)
            continue;

        if (oldest < 0 || slots[(size_t) i].age < slots[(size_t) oldest].age)
            oldest = i;
        if (quietest < 0 || voiceLevel (i) < voiceLevel (quietest))
            quietest = i;
    }

    return stealMode == 1 && quietest >= 0 ? quietest : oldest;
}

void VoiceEngine::takeVoiceAway (int index)
{
    slots[(size_t) index].held = false;
    auto& voice = *voices[(size_t) index];
    if (voice.isSounding())
        voice.quickRelease();
}

void VoiceEngine::enforceVoiceLimit (int incoming)
{
    const int limit = voiceLimit.load (std::memory_order_relaxed);

    for (;;)
    {
        if (heldVoiceCount() + incoming <= limit)
            return;

        const int victim = pickVoiceToSteal (0);
        if (victim < 0)
            return;

        takeVoiceAway (victim);
    }
}

void VoiceEngine::noteOn (int note, float velocity, bool legato)
{
    const int limit = voiceLimit.load (std::memory_order_relaxed);
    // Never more copies than the limit allows, so a note can never hold more voices than it.
    const int copies = limit <= 1 ? 1 : juce::jmin (juce::jlimit (1, maxUnison, unisonCount), limit);
    const int previous = juce::jlimit (0, numVoices - 1, lastVoice);

    if (legato && copies == 1)
    {
        auto& voice = *voices[(size_t) previous];
        voice.setUnisonPlacement (0.0f, 0.5f, 0.5f);
        slots[(size_t) previous] = { note, velocity, ++ageCounter, true };
        lastVoice = previous;
        voice.noteOn (note, velocity, true);
        return;
    }

    // First release what the new note replaces.
    for (int i = 0; i < numVoices; ++i)
        if (slots[(size_t) i].held && (limit <= 1 || slots[(size_t) i].note == note))
            takeVoiceAway (i);

    if (limit > 1)
        enforceVoiceLimit (copies);

    std::uint32_t taken = 0;

    for (int copy = 0; copy < copies; ++copy)
    {
        int chosen = -1;

        // A free voice, else the quietest released one, else a held one by the steal rule.
        for (int i = 0; i < numVoices && chosen < 0; ++i)
            if ((taken & (1u << i)) == 0 && ! voices[(size_t) i]->isSounding())
                chosen = i;

        if (chosen < 0)
            for (int i = 0; i < numVoices; ++i)
                if ((taken & (1u << i)) == 0 && ! slots[(size_t) i].held
                    && (chosen < 0 || voiceLevel (i) < voiceLevel (chosen)))
                    chosen = i;

        if (chosen < 0)
        {
            chosen = pickVoiceToSteal (taken);
            if (chosen >= 0)
                takeVoiceAway (chosen);
            else
                chosen = 0;
        }

        taken |= 1u << chosen;
        auto& voice = *voices[(size_t) chosen];

        // Consecutive notes and all unison copies continue one LFO.
        if (chosen != previous)
            voice.copyLfoFrom (*voices[(size_t) previous]);

        if (copies >= 2)
        {
            const float t = (float) copy / (float) (copies - 1);
            voice.setUnisonPlacement ((t - 0.5f) * unisonDetuneCents, (t - 0.5f) * unisonSpread + 0.5f, t);
        }
        else
        {
            voice.setUnisonPlacement (0.0f, 0.5f, 0.5f);
        }

        slots[(size_t) chosen] = { note, velocity, ++ageCounter, true };
        lastVoice = chosen;
        voice.noteOn (note, velocity, false);
    }
}

void VoiceEngine::releaseNote (int note)
{
    for (int i = 0; i < numVoices; ++i)
    {
        auto& slot = slots[(size_t) i];
        if (slot.held && slot.note == note)
        {
            voices[(size_t) i]->noteOff();
            slot.held = false;
        }
    }
}

void VoiceEngine::releaseAll()
{
    for (int i = 0; i < numVoices; ++i)
    {
        auto& slot = slots[(size_t) i];
        if (slot.held)
        {
            voices[(size_t) i]->noteOff();
            slot.held = false;
        }
    }
}

//==============================================================================
void VoiceEngine::setPitchBend (int value14Bit)
{
    const float semitones = (float) (juce::jlimit (0, 16383, value14Bit) - 8192) / 8192.0f * 2.0f;
    for (auto& voice : voices)
        voice->setPitchBendSemitones (semitones);
}

void VoiceEngine::setModWheel (float value)
{
    const float v = value < 0.0f ? 0.0f : juce::jmin (1.0f, value);
    for (auto& voice : voices)
        voice->setModWheel (v);
}

void VoiceEngine::setAftertouch (float value)
{
    const float v = value < 0.0f ? 0.0f : juce::jmin (1.0f, value);
    for (auto& voice : voices)
        voice->setAftertouch (v);
}

void VoiceEngine::setTempo (float bpm)
{
    for (auto& voice : voices)
        voice->setTempo (bpm);
    master.setTempo (bpm);
}

void VoiceEngine::setMacroValue (int macro, float value) noexcept
{
    if (macro >= 0 && macro < (int) macroValues.size())
        macroValues[(size_t) macro] = std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
}

void VoiceEngine::setVoiceLimit (int limit)
{
    const int newLimit = juce::jlimit (1, maxVoiceLimit, limit);
    const int oldLimit = voiceLimit.exchange (newLimit);
    if (newLimit < oldLimit)
        enforceVoiceLimit (0);
}

void VoiceEngine::setStealMode (int mode) { stealMode = mode; }
void VoiceEngine::setUnisonCount (int count) { unisonCount = count; }
void VoiceEngine::setUnisonDetune (float cents) { unisonDetuneCents = cents; }
void VoiceEngine::setUnisonSpread (float spread) { unisonSpread = spread; }

int VoiceEngine::currentVoiceNote() const noexcept
{
    return voices[(size_t) juce::jlimit (0, numVoices - 1, lastVoice)]->getNote();
}

int VoiceEngine::getLatencySamples() const noexcept { return voices[0]->getLatencySamples(); }

//==============================================================================
void VoiceEngine::renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (numSamples <= 0)
        return;

    // The first span of a block is the one from its start.
    if (paused && ! bypassed)
        resumeAfterPause();

    int rendered = 0;
    for (auto& voice : voices)
    {
        if (voice->isSounding())
        {
            // A voice whose envelope has ended while its stages die away counts no more.
            rendered += voice->isAmpEnvelopeActive() || voice->hasEffectTail() ? 1 : 0;
            voice->render (buffer, startSample, numSamples);
        }
    }

    // Voices still releasing count too: the sum's level follows every voice that is heard.
    voiceGain.setTargetValue (rendered >= 2 ? 1.0f / std::sqrt ((float) rendered) : 1.0f);

    const int numChannels = buffer.getNumChannels();
    if (voiceGain.isSmoothing())
    {
        auto* const* channels = buffer.getArrayOfWritePointers();
        for (int i = startSample; i < startSample + numSamples; ++i)
        {
            const float g = voiceGain.getNextValue();
            for (int ch = 0; ch < numChannels; ++ch)
                channels[ch][i] *= g;
        }
    }
    else if (! juce::approximatelyEqual (voiceGain.getCurrentValue(), 1.0f))
    {
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.applyGain (ch, startSample, numSamples, voiceGain.getCurrentValue());
    }
}

float VoiceEngine::finishBlock (juce::AudioBuffer<float>& buffer, double sampleRate)
{
    master.updateParameters();
    master.process (buffer);
    applyResetFade (buffer);
    applyPauseGain (buffer);
    scope.push (buffer);
    const float level = meter.update (buffer, sampleRate);
    publishReadOuts();
    return level;
}

void VoiceEngine::applyResetFade (juce::AudioBuffer<float>& buffer) noexcept
{
    if (resetFadeRemaining == 0 && resetRiseRemaining == 0)
        return;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto length = static_cast<float> (resetFadeLength);
    const auto scale = [&] (int i, float g)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] *= g;
    };

    int i = 0;
    if (resetFadeRemaining > 0)
    {
        for (; i < numSamples && resetFadeRemaining > 0; ++i, --resetFadeRemaining)
            scale (i, 1.0f - smoothStep (1.0f - static_cast<float> (resetFadeRemaining) / length));

        if (resetFadeRemaining == 0)
        {
            // Silent now: the rack's tails go, every voice no note took since the reset starts
            // afresh, as after a reset that stops at once, and whatever plays next rises from
            // nothing.
            for (; i < numSamples; ++i)
                scale (i, 0.0f);
            for (size_t v = 0; v < voices.size(); ++v)
                if (slots[v].note < 0)
                    voices[v]->reset();
            master.reset();
            resetRiseRemaining = resetFadeLength;
        }
        return;
    }

    for (; i < numSamples && resetRiseRemaining > 0; ++i, --resetRiseRemaining)
        scale (i, smoothStep (1.0f - static_cast<float> (resetRiseRemaining) / length));
}

void VoiceEngine::applyPauseGain (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! bypassed && pauseGainPosition >= resetFadeLength)
        return;

    // The fall's samples are the rise's in reverse order: the rise's first sample is silent, the
    // fall's last one too, and a turn either way repeats the gain it turns at.
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto length = static_cast<float> (resetFadeLength);

    for (int i = 0; i < numSamples; ++i)
    {
        float g;
        if (bypassed)
        {
            pauseGainPosition = juce::jmax (0, pauseGainPosition - 1);
            g = smoothStep (static_cast<float> (pauseGainPosition) / length);
        }
        else
        {
            g = smoothStep (static_cast<float> (pauseGainPosition) / length);
            pauseGainPosition = juce::jmin (resetFadeLength, pauseGainPosition + 1);
        }

        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] *= g;
    }
}

int VoiceEngine::displayVoiceIndex() const noexcept
{
    auto playing = [this] (int i) { return ! voices[(size_t) i]->isFinished() && voices[(size_t) i]->isAmpEnvelopeActive(); };

    const int newest = juce::jlimit (0, numVoices - 1, lastVoice);
    if (playing (newest))
        return newest;

    for (int i = 0; i < numVoices; ++i)
        if (playing (i))
            return i;

    return 0;
}

void VoiceEngine::publishReadOuts() noexcept
{
    publishedSnapshot.publish (voices[(size_t) displayVoiceIndex()]->getModSnapshot());
    soundingCount.store (soundingVoiceCount(), std::memory_order_release);
}

int VoiceEngine::activeVoiceCount() const noexcept
{
    return juce::jmin (soundingCount.load (std::memory_order_acquire), voiceLimit.load (std::memory_order_acquire));
}
} // namespace vantrel::dsp
