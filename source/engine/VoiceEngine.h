#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/ScopeRing.h"
#include "engine/effects/MasterEffects.h"

#include <atomic>

namespace vantrel::dsp
{
/** Synthesis engine owned by the processor. Until the voices exist it renders silence and
    reports no latency; the master rack, the scope ring and the output meter already finish
    every block. Its interface is the one the processor drives. */
class VoiceEngine
{
public:
    VoiceEngine (juce::AudioProcessorValueTreeState& parameters, juce::AudioProcessor& processor);

    void bindParameters (juce::AudioProcessorValueTreeState& parameters);
    void prepare (double sampleRate, int maxBlockSize);
    void reset();

    void noteOn (int note, float velocity, bool legato);
    void releaseNote (int note);
    void releaseAll();
    void setPitchBend (int value14Bit);
    void setModWheel (float value);
    void setAftertouch (float value);
    void setTempo (float bpm);

    void setVoiceLimit (int limit);
    void setStealMode (int mode);
    void setUnisonCount (int count);
    void setUnisonDetune (float cents);
    void setUnisonSpread (float spread);
    int currentVoiceNote() const noexcept { return lastNote; }

    void renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    float finishBlock (juce::AudioBuffer<float>& buffer, double sampleRate);

    int activeVoiceCount() const noexcept { return 0; }
    int getLatencySamples() const noexcept { return 0; }
    float outputLevelDb() const noexcept { return meter.currentDb(); }
    int readScope (float* dest, int maxSamples) noexcept { return scope.read (dest, maxSamples); }

private:
    double currentSampleRate = 44100.0;
    MasterEffects master;
    ScopeRing scope;
    OutputMeter meter;
    std::atomic<int> voiceLimit { 1 };
    int stealMode = 0;
    int unisonCount = 1;
    float unisonDetuneCents = 0.0f;
    float unisonSpread = 0.5f;
    int lastNote = -1;
};
} // namespace vantrel::dsp
