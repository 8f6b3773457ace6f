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
}

void VoiceEngine::noteOn (int, float, bool) {}
void VoiceEngine::releaseNote (int) {}
void VoiceEngine::releaseAll() {}
void VoiceEngine::setPitchBend (int) {}
void VoiceEngine::setModWheel (float) {}
void VoiceEngine::setAftertouch (float) {}
void VoiceEngine::setTempo (float bpm) { master.setTempo (bpm); }

void VoiceEngine::renderVoices (juce::AudioBuffer<float>&, int, int) {}

float VoiceEngine::finishBlock (juce::AudioBuffer<float>& buffer, double sampleRate)
{
    master.updateParameters();
    master.process (buffer);
    scope.push (buffer);
    return meter.update (buffer, sampleRate);
}
} // namespace vantrel::dsp
