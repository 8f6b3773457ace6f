#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/VoiceEngine.h"
#include "processor/PerformEventQueue.h"
#include "processor/PerformanceState.h"
#include "processor/PresetIdentity.h"
#include "processor/PresetManifest.h"
#include "processor/StateFormat.h"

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

    //==============================================================================
    // Plug-in state, presets, preset identity and unsaved changes (message thread).

    /** setStateInformation with a success flag: false, with nothing changed, for data that is
        not a state of this synthesizer. */
    bool restoreStateInformation (const void* data, int sizeInBytes);

    /** The preset document for saving: parameters without the macro values, macros, pattern and
        the state version. Null only when the parameter tree cannot be written. */
    std::unique_ptr<juce::XmlElement> createPresetXml();

    /** Applies a preset (root PARAMS); keepPattern keeps the current pattern with its root and
        division. False, with nothing changed, for any other document. The identity is left
        for the caller to set. */
    bool loadPresetFromXml (const juce::XmlElement& preset, bool keepPattern);
    bool applyPresetXml (const juce::XmlElement& preset);

    /** Applies "init_clean.xml" and names it; false when the resource is missing. */
    bool loadInitPreset();

    juce::String getPresetName() const;
    juce::String getPresetSource() const;
    void setPresetName (const juce::String& name);
    /** Sets both, then marks the current state clean. */
    void setPresetIdentity (const juce::String& name, const juce::String& source);

    /** The current user preset's file when the preset source names one inside the user preset
        folder; an invalid File otherwise (a restored source is only a display value). */
    juce::File getCurrentUserPresetFile (const juce::File& userFolder = vantrel::defaultUserPresetFolder()) const;

    void markStateClean();
    /** Recomputes stateDirty against the clean snapshot when a change asked for it. */
    void recheckDirtyState();

    /** The unsaved-changes flag and the clean snapshot it is judged against. A live preview
        takes this before it swaps a preset in and puts it back after restoring the state, so
        edits made before the preview still count as unsaved. */
    struct UnsavedChangesState
    {
        bool dirty = false;
        juce::String cleanSnapshot;
    };
    UnsavedChangesState saveUnsavedChangesState();
    void restoreUnsavedChangesState (const UnsavedChangesState& saved);

    /** Every parameter takes its raw value again, without host notification. */
    void syncParametersFromRawValues();

    void sanitiseState (juce::ValueTree& tree) const;
    void writeMacrosTo (juce::ValueTree& tree) const;
    void readMacrosFrom (const juce::ValueTree& tree);
    void writePatternTo (juce::ValueTree& tree) const;
    void readPatternFrom (const juce::ValueTree& tree);

    /** Canonical text of the sound as the unsaved-changes check compares it: every parameter but
        the macro values, the macro slots and the pattern. */
    juce::String snapshotString() const;

    /** The embedded manifest, parsed once per instance. */
    const vantrel::PresetManifest& getFactoryManifest() const noexcept { return factoryManifest; }

    //==============================================================================
    // Performance data that states and presets carry. Interim storage in PerformanceState.h;
    // the sequencer, macros and MIDI learn read and write the same data.
    vantrel::state::PatternRecord getPatternRecord() const;
    void setPatternRecord (const vantrel::state::PatternRecord& pattern);
    vantrel::state::MacroSlotRecords getMacroSlotRecords() const;
    void setMacroSlotRecords (const vantrel::state::MacroSlotRecords& slots);
    vantrel::state::MidiLearnRecord getMidiLearnRecord() const;
    void setMidiLearnRecord (const vantrel::state::MidiLearnRecord& learn);
    float getCachedMacroValue (int macro) const;
    /** Sets the macro value the voices use; forceUpdate makes the next block take the
        parameter's value even when it did not move. */
    void setCachedMacroValue (int macro, float value, bool forceUpdate);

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
    int currentProgram = 0;

private:
    void timerCallback() override;
    void cacheParameterPointers();
    int choiceIndexOrDefault (std::atomic<float>* raw, int fallback) const;
    void handlePerformEvent (const vantrel::PerformEvent& event);
    void resetPerformanceState();

    vantrel::PerformEventQueue events;

    juce::CriticalSection presetLock;
    juce::String presetName, presetSource;

    // While a state or preset replaces the parameter tree: the dirty tracker ignores its changes.
    std::atomic<bool> loading { false };
    juce::CriticalSection snapshotLock;
    juce::String cleanSnapshot;

    vantrel::state::ParameterSet stateParameters;
    vantrel::PresetManifest factoryManifest;
    vantrel::FactoryProgramList factoryPrograms;
    vantrel::state::PerformanceStore performanceStore;

    /** The parameter tree takes a sanitised tree: its MACROS, PATTERN, MIDILEARN and UISTATE
        have been read already, so only the parameters stay in it, one each. */
    void replaceParameterTree (juce::ValueTree tree);

    std::atomic<float>* polyphonyRaw = nullptr;
    std::atomic<float>* unisonCountRaw = nullptr;

    double currentSampleRate = 44100.0;
    DirtyTracker dirtyTracker { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantrelAudioProcessor)
};
