#include "engine/VoiceEngine.h"

namespace vantrel::dsp
{
VoiceEngine::VoiceEngine (juce::AudioProcessorValueTreeState&, juce::AudioProcessor&) {}

void VoiceEngine::bindParameters (juce::AudioProcessorValueTreeState&) {}

void VoiceEngine::prepare (double sampleRate, int) { currentSampleRate = sampleRate; }

void VoiceEngine::reset() {}

void VoiceEngine::noteOn (int, float, bool) {}
void VoiceEngine::releaseNote (int) {}
void VoiceEngine::releaseAll() {}
void VoiceEngine::setPitchBend (int) {}
void VoiceEngine::setModWheel (float) {}
void VoiceEngine::setAftertouch (float) {}

void VoiceEngine::renderVoices (juce::AudioBuffer<float>&, int, int) {}

float VoiceEngine::finishBlock (juce::AudioBuffer<float>&, double) { return outputLevelDb(); }
} // namespace vantrel::dsp
