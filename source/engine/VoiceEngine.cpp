#include "engine/VoiceEngine.h"

namespace vantrel::dsp
{
VoiceEngine::VoiceEngine (juce::AudioProcessorValueTreeState&, juce::AudioProcessor&) {}

void VoiceEngine::bindParameters (juce::AudioProcessorValueTreeState& parameters) { master.bindParameters (parameters); }

void VoiceEngine::prepare (double sampleRate, int)
{
    currentSampleRate = sampleRate;
    master.prepare (sampleRate);
    scope.reset();
    meter.reset();
}

void VoiceEngine::reset()
{
    master.reset();
    scope.reset();
    meter.reset();
    lastNote = -1;
}

void VoiceEngine::noteOn (int note, float, bool) { lastNote = note; }

void VoiceEngine::releaseNote (int note)
{
    if (note == lastNote)
        lastNote = -1;
}

void VoiceEngine::releaseAll() { lastNote = -1; }
void VoiceEngine::setPitchBend (int) {}
void VoiceEngine::setModWheel (float) {}
void VoiceEngine::setAftertouch (float) {}
void VoiceEngine::setTempo (float bpm) { master.setTempo (bpm); }

void VoiceEngine::setVoiceLimit (int limit) { voiceLimit.exchange (juce::jlimit (1, 8, limit)); }
void VoiceEngine::setStealMode (int mode) { stealMode = mode; }
void VoiceEngine::setUnisonCount (int count) { unisonCount = count; }
void VoiceEngine::setUnisonDetune (float cents) { unisonDetuneCents = cents; }
void VoiceEngine::setUnisonSpread (float spread) { unisonSpread = spread; }

void VoiceEngine::renderVoices (juce::AudioBuffer<float>&, int, int) {}

float VoiceEngine::finishBlock (juce::AudioBuffer<float>& buffer, double sampleRate)
{
    master.updateParameters();
    master.process (buffer);
    scope.push (buffer);
    return meter.update (buffer, sampleRate);
}
} // namespace vantrel::dsp
