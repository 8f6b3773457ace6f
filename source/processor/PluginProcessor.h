#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/VoiceEngine.h"
#include "processor/BlockFlow.h"
#include "processor/EngineCallObserver.h"
#include "processor/MacroBank.h"
#include "processor/MessageThreadHold.h"
#include "processor/MessageThreadParts.h"
#include "processor/MidiLearnMap.h"
#include "processor/PerformEventQueue.h"
#include "processor/PerformanceState.h"
#include "processor/PhraseEngine.h"
#include "processor/PresetIdentity.h"
#include "processor/PresetManifest.h"
#include "processor/HostValueSync.h"
#include "processor/StateFormat.h"
#include "processor/UndoSteps.h"

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

/** The one audio processor of the synthesizer, created by every deliverable's wrapper. */
class VantrelAudioProcessor : public juce::AudioProcessor,
                              public juce::VST3ClientExtensions
{
    // Declared first, so made first: held from before the parameter tree is made (it starts its
    // timer while it is being filled) until the constructor's end.
    std::optional<vantrel::MessageThreadHold> constructionHold;
    // What the message thread runs of this processor, made before everything that uses it and
    // handed to the message thread to end after everything else (see "Whole sounds" below).
    vantrel::MessageThreadParts::Owned messageParts;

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

    using HeldNote = vantrel::HeldNote;

    VantrelAudioProcessor();
    ~VantrelAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    /** A host's bypass: the sound falls silent over a few milliseconds (at once in a block of no
        length, a host's pause), and the host still sends and hears parameter values. A pause
        comes only so, on a host's exact word (the CLAP layer's stop and steady time): none is
        taken from when a host calls, which tells nothing of what it played. */
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;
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
    /** The VST3 host's handler, as the wrapper passes it on while connecting. */
    void setIComponentHandler (Steinberg::FUnknown* handler) override;
    /** The VST3 host's application context, as the wrapper passes it on while connecting: asked
        for a test's probe only (see LifeProbe). */
    void setIHostApplication (Steinberg::FUnknown* hostContext) override;

    //==============================================================================
    // Editor-to-audio events (message thread).
    void queueHeldNoteOn (int note, float velocity);
    void queueHeldNoteOff (int note);
    void queueNoteOn (int note, float velocity);
    void queueNoteOff (int note);
    /** Releases the voices of this note only, unless the note is held (MIDI, keys, latch): ending
        an audition must not stop what is being played. */
    void queueNoteRelease (int note);
    void queuePitchBend (float bend);
    void queueModWheel (float value);
    void queuePressure (float value);
    void queueReset();
    /** A reset for the end of a sound that may still ring: what sounds fades out over the
        voices' steal fade instead of stopping at once. */
    void queueFadingReset();
    /** Fading resets whose fall the audio thread has finished; any thread. */
    std::uint32_t getFinishedFades() const noexcept { return finishedFades.load(); }
    /** Blocks rendered so far (bypassed ones render nothing); any thread. */
    std::uint32_t getRenderedBlocks() const noexcept { return renderedBlocks.load(); }
    /** Whether blocks are being rendered, for the editor (message thread): the processor looks 30
        times a second and tells blockFlowChanges when that changes. */
    vantrel::BlockFlow& getBlockFlow() noexcept { return blockFlow; }
    juce::ChangeBroadcaster& blockFlowChanges { messageParts->blockFlowChanges };

    //==============================================================================
    // Pattern sequencer and arpeggiator (message thread).
    void setHoldEnabled (bool shouldHold);
    void setPreviewLoopRunning (bool shouldRun);
    bool isPreviewLoopRunning() const;
    int getCurrentPatternStep() const;
    int getCurrentPhraseNote() const;
    int getPatternStepCount() const;
    int getPatternStepNote (int step) const;
    int getPatternStepFlags (int step) const;
    float getPatternStepVelocity (int step) const;
    void setPatternStep (int step, int note, bool tie, bool accent, float velocity);
    void setPatternStepCount (int count);
    void clearPattern();
    static int scalePitchClassMask (int scaleIndex);
    static double syncDivisionBeats (int divisionIndex);

    // Macros (message thread; getMacroValue also on the audio thread).
    float getMacroValue (int macro) const;
    void setMacroValue (int macro, float value, int phase);
    juce::String getMacroName (int macro) const;
    void setMacroName (int macro, const juce::String& name);
    vantrel::MacroTargetInfo getMacroTarget (int macro, int target) const;
    vantrel::MacroTargetArray getMacroTargets (int macro) const;
    bool macroHasTargets (int macro) const;
    void randomizeMacro (int macro, float amount);
    void randomizeAllMacros (float amount);
    void resetMacros();

    // MIDI learn (message thread).
    int beginMidiLearn (const juce::String& parameterId);
    void cancelMidiLearn();
    bool isMidiLearnPending (const juce::String& parameterId) const;
    /** Identifier of the parameter bound to a controller 0..127, or empty. */
    juce::String getMidiLearnBinding (int controller) const;
    /** Binds a controller 0..127 to a parameter; false (nothing bound) for an unknown identifier. */
    bool setMidiLearnBinding (int controller, const juce::String& parameterId);
    void clearMidiLearnBindings();
    /** Tells the host and the listeners about parameters moved by learned controllers, as edits,
        where the calling thread is one the host calls from (the processor's timer calls it). */
    void publishLearnedParameters();

    // Modulation routing operations (message thread).
    bool addModulationRoute (int source, int destination);
    void ensureLfoAudible (int source);
    int findRouteSlot (int source, int destination) const;
    int findModSlotForDestination (int destination) const;
    int findTargetForDestination (int slot, int destination) const;
    int findFreeTargetSlot (int slot) const;
    float getParameterPlainValue (const juce::String& identifier) const;

    //==============================================================================
    // Block processing (audio thread).
    bool isPhraseEngineActive() const noexcept;
    bool isPolyStacking() const noexcept;

    /** Installs an observer of the calls block processing makes into the engine (null removes it).
        Only while no block is being processed. */
    void setEngineCallObserver (vantrel::EngineCallObserver* observer) noexcept;

    /** The tempo the tempo-synced clocks run at, for the editor (any thread): the host's tempo as
        the newest block read it, else the internal tempo. The editor reads this in place of the
        host's play head, which is valid only inside the audio callback. */
    float getEngineTempo() const noexcept;

    int getUnisonVoices() const;
    int getPolyphonyVoices() const;
    int getActiveVoiceCount() const { return engine.activeVoiceCount(); }

    /** Copies the engine's newest output samples for the voice scope (message thread). */
    int readScopeSamples (float* destination, int maximum) { return engine.readScope (destination, maximum); }

    //==============================================================================
    // Plug-in state, presets, preset identity and unsaved changes (message thread).

    /** setStateInformation with a success flag: false, with nothing changed, for data that is
        not a state of this synthesizer. The restored state is the clean point of the unsaved-changes
        check, except that a state saved with unsaved changes comes back as changed: the sound they
        were made to is not in it, so nothing reads as clean again until the next save or load. */
    bool restoreStateInformation (const void* data, int sizeInBytes);

    /** The preset document for saving: parameters without the macro values, macros, pattern and
        the state version, of the user's sound (see holdUserSoundAside). Null only when the
        parameter tree cannot be written. */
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
    /** Sets both and leaves the unsaved mark as it is: the preset's file was renamed with it. */
    void renamePreset (const juce::String& name, const juce::String& source);
    /** Names a sound that no file holds under that name (a factory sound): it counts as changed
        until it is saved, whatever the parameters do, so the name is never dropped silently. */
    void renameUnsavedSound (const juce::String& name);

    /** The current user preset's file when the preset source names one inside the user preset
        folder; an invalid File otherwise (a restored source is only a display value). */
    juce::File getCurrentUserPresetFile (const juce::File& userFolder = vantrel::defaultUserPresetFolder()) const;

    void markStateClean();
    /** Recomputes stateDirty against the clean snapshot when a change asked for it. */
    void recheckDirtyState();

    /** The sound a live preview swaps out and back: every parameter's value in layout order,
        the macro slots and the pattern. */
    struct SoundValues
    {
        std::vector<float> parameters;
        vantrel::state::MacroSlotRecords macroSlots;
        vantrel::state::PatternRecord pattern;
    };
    SoundValues getSoundValues();
    /** The sound a preset (root PARAMS) holds, as a load applies it (macro values at 0, its own
        pattern); false for any other document. */
    bool getPresetSoundValues (const juce::XmlElement& preset, SoundValues& values) const;
    /** Writes the values into the existing parameter tree without the undo manager and with the
        dirty tracker quiet: the undo history, the preset identity, MIDI learn and the
        unsaved-changes state stay as they are. Counts as a replacement of the whole sound. */
    void writeSoundValuesQuietly (const SoundValues& values);

    /** A live preview's swap: the user's sound is held aside and the candidate's written in its
        place, quietly. Until it is put back, everything that stands for the user's sound reads the
        held one: the state a host saves, the preset document every save writes, the unsaved-changes
        check and copyUserParameterState (the compare snapshots). A second swap keeps the sound
        held first. */
    void holdUserSoundAside (const SoundValues& candidate);
    /** Writes the held sound back, quietly; false when none is held. A load, a restore, a compare
        recall and every user action (an edit, randomise, morph, undo, redo) put it back first, so
        nothing of theirs lands on the candidate's sound, which they would then lose. */
    bool putUserSoundBack();
    bool isUserSoundHeldAside() const;
    /** The parameter tree as apvts.copyState gives it, but with the user's sound held aside
        during a preview. */
    juce::ValueTree copyUserParameterState();

    /** Replaces every parameter's value with the snapshot's (a compare recall), as a whole
        sound replaces them: the undo history is emptied, the rest of the sound is the user's. */
    void recallParameterState (const juce::ValueTree& parameters);


    void sanitiseState (juce::ValueTree& tree) const;
    void readMacrosFrom (const juce::ValueTree& tree);
    void readPatternFrom (const juce::ValueTree& tree);

    /** Canonical text of the user's sound as the unsaved-changes check compares it: every
        parameter but the macro values, the macro slots and the pattern. */
    juce::String snapshotString() const;

    /** The embedded manifest, parsed once per instance. */
    const vantrel::PresetManifest& getFactoryManifest() const noexcept { return factoryManifest; }

    //==============================================================================
    // Performance data that states and presets carry, as whole records (message thread). The
    // setters mark nothing as changed: they are for restoring.
    vantrel::state::PatternRecord getPatternRecord() const;
    void setPatternRecord (const vantrel::state::PatternRecord& pattern);
    vantrel::state::MacroSlotRecords getMacroSlotRecords() const;
    void setMacroSlotRecords (const vantrel::state::MacroSlotRecords& slots);
    vantrel::state::MidiLearnRecord getMidiLearnRecord() const;
    void setMidiLearnRecord (const vantrel::state::MidiLearnRecord& learn);

    /** Position of the parameter with exactly this identifier in layout order, or -1. */
    int parameterIndexOf (const juce::String& identifier) const;

    //==============================================================================
    juce::UndoManager& undoManager { messageParts->undoManager };
    juce::AudioProcessorValueTreeState apvts;
    /** One undo step per user action; every undo and redo goes through it. */
    vantrel::UndoSteps undoSteps { *this, apvts, *messageParts };
    juce::ChangeBroadcaster& macroChanges { messageParts->macroChanges };
    juce::ChangeBroadcaster& patternChanges { messageParts->patternChanges };
    vantrel::dsp::VoiceEngine engine;
    vantrel::PhraseEngine phrase;
    vantrel::MacroBank macros { apvts, macroChanges };
    vantrel::MidiLearnMap midiLearn;

    std::vector<juce::RangedAudioParameter*> parameterList;
    std::vector<std::atomic<float>*> rawValues;

    std::array<HeldNote, 128> heldNotes {};
    int heldCount = 0;
    std::atomic<bool> hold { false };
    /** While set, preset loads keep the current pattern with its root and division. Not part of
        the saved state: it is the player's choice for this session. */
    std::atomic<bool> patternLock { false };
    std::array<std::atomic<std::uint64_t>, 2> heldMask {};
    /** The newest note of the held list, -1 when none is held; written on the audio thread. */
    std::atomic<int> lastNote { -1 };

    std::atomic<float> cpuLoad { 0.0f };
    std::atomic<bool> stateDirty { false };
    std::atomic<bool> recheckDirty { false };
    std::atomic<int> activeView { 0 };
    std::atomic<int> canvasDisclosure { 0 };
    std::atomic<bool> resetRequested { false };
    /** Written by program changes, restores and the editor's loads, read by any host thread. */
    std::atomic<int> currentProgram { 0 };

    /** Changes to the parameter tree made on another thread than the message thread since the
        processor was made. The tree and the undo history are the message thread's (its timers
        write into them): each such change is a race with it, which tests catch without a
        sanitizer. */
    int getTreeChangesOffTheMessageThread() const noexcept { return treeWatch.offThread.load(); }

    /** Counts replacements of the whole sound (restore, preset load, A/B recall, a preview's swap
        and its undoing), so that views keeping parameters in step can tell a replaced state, which
        they must take as it is, from an edit they should follow. Message thread. */
    std::uint32_t getStateReplacementCount() const noexcept { return stateReplacements.load(); }
    void noteStateReplaced() noexcept { stateReplacements.fetch_add (1); }

private:
    /** The host program that a preset key names: its factory entry, else the init entry. */
    int programOfIdentity (const juce::String& presetKey) const;
    // The program a state restore put in place, until the next program change or preset load: a
    // host that sets that same program again after the restore reloads nothing.
    std::atomic<int> programPutInPlaceByRestore { -1 };
    // What a replaced sound passed on to the host never comes back over a restored state; the
    // program a host sets while it reopens a session loads nothing.
    vantrel::Vst3EditLine hostEdits;
    vantrel::HostValueSync hostValues;

    /** A program the host sets that does not load (the reopening one, or one whose sound cannot
        be read) is stored by the VST3 wrapper all the same, and the host reads it back: once the
        host's call has returned, the wrapper is told, on the message thread, the program that
        plays, and tells the host. Not sooner: within the call the wrapper would set the program
        again while the host's call still runs. Only while the editor is open (the message thread
        is then the host's user-interface thread): the wrapper then also asks the host to read
        every value again, which with the editor closed may come late, after other programs
        changed values the controller has not been told of, and bring those old values back. */
    vantrel::MessageThreadParts::Update& programShown {
        messageParts->addUpdate ([this] { updateHostDisplay (ChangeDetails().withProgramChanged (true)); })
    };
    void programSetNotLoaded (int setIndex);
    /** Audio thread, first thing in every block, bypassed or not: the host's calls since the last
        block have all returned, so what they left the host holding can be put right. */
    void settleHostCalls() noexcept;

    /** The message thread's work, 30 times a second: controllers' moves told, the parameter tree
        written, the block flow watched. */
    void tick();
    /** The parameter tree's own timer, which the processor's tick stands in for. The tree derives
        from it privately: the cast is the language's way to an inaccessible base. */
    juce::Timer& parameterTreeTimer() noexcept { return (juce::Timer&) apvts; }

    // Learned moves reach the host only on its own threads. The VST3 wrapper announces a change
    // made on its message thread as an edit, at once, through the host's handler; elsewhere it
    // keeps the value and reports it at the end of the next process call. With the editor open
    // its message thread is the host's user-interface thread (the thread that made the editor and
    // now runs the framework's loop in the host's run loop), and the tick publishes there, as
    // edits. With it closed the message thread is the wrapper's private one, which the host never
    // calls from: the moves are then published from a thread of the processor's own (running
    // while the host has the plug-in active), as plain changes, so that the wrapper reports them
    // from the audio thread at the end of a process call, the host's own place for a plug-in's
    // output changes. The audio thread itself only
    // writes atomics (it must not take the listeners' locks). Other wrappers run the message
    // thread as the host's main thread (CLAP) or have no host: there the tick publishes always.
    std::atomic<std::thread::id> editorThread {};
    std::atomic<bool> editorShown { false };
    struct LearnedCourier : juce::HighResolutionTimer
    {
        explicit LearnedCourier (VantrelAudioProcessor& p) : processor (p) {}
        ~LearnedCourier() override { stopTimer(); }
        void hiResTimerCallback() override;
        VantrelAudioProcessor& processor;
    };
    std::optional<LearnedCourier> learnedCourier;

    void cacheParameterPointers();
    int choiceIndexOrDefault (std::atomic<float>* raw, int fallback) const;
    void handlePerformEvent (const vantrel::PerformEvent& event);
    void resetPerformanceState (bool clearHoldLatch = true, bool fade = false);
    void configureVoices();
    void readTempo();
    float internalTempo() const noexcept;
    void renderWithEvents (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int numEvents);
    void renderUpTo (juce::AudioBuffer<float>& buffer, int position);
    void dispatchPhraseEvent (const vantrel::PhraseEvent& event);
    void handleMidiMessage (const juce::MidiMessage& message);
    /** A bypassed block once the host's calls are settled: the fall, the MIDI followed, the pause. */
    void renderBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    /** A bypassed or suspended block: the MIDI that ends or bends notes. */
    void followNotesWhileSilent (const juce::MidiBuffer& midi);
    void heldNoteOn (int note, float velocity);
    void heldNoteOff (int note);
    void setHeldMaskBit (int note, bool isHeld) noexcept;
    bool isNoteHeld (int note) const noexcept;
    void releaseUnheldNote (int note);
    void updateLoadEstimate (juce::int64 startTicks, int numSamples);

    // Every call into the engine from block processing goes through these, so an observer sees it.
    void observe (vantrel::EngineCall::Kind kind, int note = -1, float value = 0.0f, bool legato = false) noexcept;
    void engineNoteOn (int note, float velocity, bool legato);
    void engineReleaseNote (int note);
    void engineReleaseAll();
    void engineReset (bool fade = false);

    vantrel::PerformEventQueue events;

    juce::CriticalSection presetLock;
    juce::String presetName, presetSource;

    // While whole sounds are told to the parameters' listeners: the dirty tracker ignores their
    // changes. A count: writers on different threads may overlap.
    std::atomic<int> loading { 0 };
    juce::CriticalSection snapshotLock;
    juce::String cleanSnapshot;

    vantrel::state::ParameterSet stateParameters;
    vantrel::PresetManifest factoryManifest;
    vantrel::FactoryProgramList factoryPrograms;

    //==============================================================================
    // Whole sounds, from any thread. A host calls the state and program functions from threads of
    // its own (the VST3 wrapper's private message thread may be busy, or held by the host inside
    // one of its callbacks), and nothing a host calls may wait for the message thread. So:
    // - Parameters are atomics: a whole sound is written into them on the caller's thread,
    //   under soundLock, which also keeps the macro slots, the pattern, the MIDI learn map and the
    //   held sound in step with them. The lock is held only for that bounded work of the
    //   processor's, never while anything calls into the host: the parameters' listeners (the
    //   wrapper among them, which on its message thread calls the host's performEdit at once)
    //   are told after it is let go, each of the value its parameter holds by then.
    // - The parameter tree and the undo history belong to the message thread (the processor's
    //   tick writes the parameters' values into both there, standing in for the tree's own timer).
    //   A whole sound written on another thread leaves them to it: the tree takes the new values
    //   and the undo history is emptied when the message thread comes to it (posted, never waited
    //   for).
    // - The state a host saves is built from the parameters' values and the other records,
    //   under soundLock, never from the tree.
    // - Construction waits for nothing: constructionHold keeps the message thread's timers out
    //   until the constructor ends, without the host's thread waiting.
    // - Destruction waits for nothing of the host's. A host may end the processor on a thread of
    //   its own while the message thread runs: the VST3 wrapper holds the message manager's lock
    //   only when its component lets go of the processor last, not when its edit controller does
    //   (a host may release the two in either order), and the message thread may be the host's
    //   user-interface thread. Everything that thread runs of the processor (the tick, the
    //   updates, the broadcasters' and the undo manager's messages) lives in messageParts, whose
    //   calls reach the processor only while it is open: the destructor first shuts them out,
    //   waiting only for a call already under way (the processor's own bounded work), and the
    //   parts are deleted on the message thread after the processor, so a call the framework had
    //   already taken from its queue finds them alive and closed.
    std::mutex soundLock;

    /** Sets the parameters to a whole sound (plain values, layout order); soundLock must be held.
        Returns those that moved, for tellListeners. A switch or a choice takes exactly its step;
        a continuous parameter that already holds the value is left alone (its conversions are
        not exact inverses: setting it again could move it by an ulp, off an exact default). */
    std::vector<juce::RangedAudioParameter*> setParameterValues (const std::vector<float>& plainValues);
    /** Tells each moved parameter's listeners the value it holds now. Never under soundLock. */
    void tellListeners (const std::vector<juce::RangedAudioParameter*>& moved);
    /** The plain values of a preset's or state's PARAM children in layout order, a parameter the
        tree lacks at its default. */
    std::vector<float> parameterValuesOf (juce::ValueTree tree) const;
    /** A parameter's raw value, unless the parameter already holds another (a writer set it and
        has not yet told its listeners). */
    float soundValueOf (size_t index) const;
    /** The parameter tree's bookkeeping after a whole sound replaced the parameters: the tree
        takes their values and the undo history is emptied, at once on the message thread,
        otherwise when the message thread comes to it. */
    void parameterTreeReplaced();
    void takeParameterTreeReplacement();
    struct TreeWatch : juce::ValueTree::Listener
    {
        std::atomic<int> offThread { 0 };
        void changed()
        {
            if (auto* manager = juce::MessageManager::getInstanceWithoutCreating(); manager != nullptr && ! manager->isThisTheMessageThread())
                offThread.fetch_add (1);
        }
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { changed(); }
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { changed(); }
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { changed(); }
        void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { changed(); }
        void valueTreeRedirected (juce::ValueTree&) override { changed(); }
    };
    TreeWatch treeWatch;
    /** Writes a sound quietly (see writeSoundValuesQuietly): the candidate's, holding the user's
        sound aside first when asked and none is held, or, without a candidate, the held sound
        back. False when there was nothing to write back. Message thread. */
    bool writeSoundQuietly (const SoundValues* candidate, bool holdUsersFirst);
    /** The sound the parameters and records hold now; soundLock must be held. */
    SoundValues currentSound() const;
    /** What a restored state, a loaded preset or a recalled snapshot holds that this version does
        not read (values of parameters it lacks, children and properties it does not know), saved
        again as it came. Under soundLock. */
    juce::ValueTree unknownParts { vantrel::state::ids::params() };
    juce::ValueTree unknownPartsOf (const juce::ValueTree& tree) const;
    /** The user's sound's PARAMs (the held one during a preview) with the unknown parts; soundLock
        must be held. */
    juce::ValueTree userParameterTree() const;

    /** Parameters, macro slots, pattern and state version of the user's sound, as states and
        presets store them; soundLock must be held. */
    juce::ValueTree copyUserSoundTree();
    vantrel::state::MacroSlotRecords userMacroSlotRecords() const;
    vantrel::state::PatternRecord userPatternRecord() const;

    /** Changed, with no clean sound to return to: a restored state that had unsaved changes. */
    void markStateChangedFromAnUnknownSound();

    // The user's sound while a preview plays another; written on the message thread only.
    juce::CriticalSection heldSoundLock;
    std::optional<SoundValues> heldSound;

    std::atomic<float>* polyphonyRaw = nullptr;
    std::atomic<float>* unisonCountRaw = nullptr;

    double currentSampleRate = 44100.0;

    // Block processing.
    vantrel::PerformParameterPointers performParameters;
    std::atomic<float>* syncBpmValue = nullptr;
    std::array<vantrel::PhraseEvent, vantrel::PhraseEngine::maxEventsPerBlock> phraseEvents {};
    int renderCursor = 0;
    float blockTempo = 120.0f;
    /** The host's tempo at the newest block; 0 when the host gave none. Written by the audio thread. */
    std::atomic<float> hostTempo { 0.0f };
    // Counts hold switches, so a queued reset only clears the latch when the user has not switched
    // it again since the reset was queued.
    std::atomic<std::uint32_t> holdChanges { 0 };
    std::atomic<std::uint32_t> stateReplacements { 0 };
    std::atomic<std::uint32_t> finishedFades { 0 }, renderedBlocks { 0 };
    vantrel::BlockFlow blockFlow { renderedBlocks };
    bool blocksWereArriving = false; // as blockFlowChanges last told it
    std::atomic<vantrel::EngineCallObserver*> engineObserver { nullptr };

    DirtyTracker dirtyTracker { *this };
    vantrel::MessageThreadParts::Update& treeFollower { messageParts->addUpdate ([this] { takeParameterTreeReplacement(); }) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantrelAudioProcessor)
};
