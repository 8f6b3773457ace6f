#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/VoiceEngine.h"
#include "processor/PerformEventQueue.h"

#include <array>
#include <atomic>
#include <vector>

/** The one audio processor of the synthesizer, created by every deliverable's wrapper. */
class VantrelAudioProcessor : public juce::AudioProcessor,
                              private juce::Timer
{
public:
    /** Marks the state as possibly changed whenever any parameter moves. */
    class DirtyTracker : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit DirtyTracker (VantrelAudioProcessor& owner) : processor (owner) {}
        void parameterChanged (const juce::String& parameterID, float newValue) override;

    private:
        VantrelAudioProcessor& processor;
    };

    struct HeldNote
    {
        int note = -1;
        float velocity = 0.0f;
    };

    VantrelAudioProcessor();
    ~VantrelAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Editor-to-audio events (message thread).
    void queueHeldNoteOn (int note, float velocity);
    void queueHeldNoteOff (int note);
    void queueNoteOn (int note, float velocity);
    void queueNoteOff (int note);
    void queuePitchBend (float bend);
    void queueModWheel (float value);
    void queuePressure (float value);
    void queueReset();

    int getUnisonVoices() const;
    int getPolyphonyVoices() const;
    int getActiveVoiceCount() const { return engine.activeVoiceCount(); }

    /** Copies the engine's newest output samples for the voice scope (message thread). */
    int readScopeSamples (float* destination, int maximum) { return engine.readScope (destination, maximum); }

    juce::String getPresetName() const;
    juce::String getPresetSource() const;

    /** Position of the parameter with exactly this identifier in layout order, or -1. */
    int parameterIndexOf (const juce::String& identifier) const;

    //==============================================================================
    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState apvts;
    juce::ChangeBroadcaster macroChanges;
    juce::ChangeBroadcaster patternChanges;
    vantrel::dsp::VoiceEngine engine;

    std::vector<juce::RangedAudioParameter*> parameterList;
    std::vector<std::atomic<float>*> rawValues;

    std::array<HeldNote, 128> heldNotes {};
    int heldCount = 0;
    std::atomic<bool> hold { false };
    std::array<std::atomic<std::uint64_t>, 2> heldMask {};

    std::atomic<float> cpuLoad { 0.0f };
    std::atomic<bool> stateDirty { false };
    std::atomic<bool> recheckDirty { false };
    std::atomic<int> activeView { 0 };
    int canvasDisclosure = 0;
    std::atomic<bool> resetRequested { false };

private:
    void timerCallback() override;
    void cacheParameterPointers();
    int choiceIndexOrDefault (std::atomic<float>* raw, int fallback) const;
    void handlePerformEvent (const vantrel::PerformEvent& event);
    void resetPerformanceState();

    vantrel::PerformEventQueue events;

    juce::CriticalSection presetLock;
    juce::String presetName, presetSource;

    std::atomic<float>* polyphonyRaw = nullptr;
    std::atomic<float>* unisonCountRaw = nullptr;

    double currentSampleRate = 44100.0;
    DirtyTracker dirtyTracker { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantrelAudioProcessor)
};
