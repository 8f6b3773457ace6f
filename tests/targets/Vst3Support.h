#pragma once

// The built Vantrel.vst3 loaded through the framework's VST3 hosting, as a host loads it, and our
// state block inside the host's saved state.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace Steinberg::Vst
{
class IComponent;
class IEditController;
class IAudioProcessor;
} // namespace Steinberg::Vst

namespace vantrel
{
class LifeProbe;
} // namespace vantrel

namespace vst3test
{
inline std::unique_ptr<juce::AudioPluginInstance> loadVst3 (double sampleRate = 48000.0, int blockSize = 512)
{
    // The binary sits at Vantrel.vst3/Contents/<arch>/Vantrel.so.
    const auto bundle = juce::File (VANTREL_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.size() != 1)
        return nullptr;

    juce::String error;
    return format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
}

inline juce::MemoryBlock stateOf (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

/** Our state block at the start of the plug-in component's stream (the wrapper appends data of
    its own after it). */
inline juce::MemoryBlock ourBlockIn (const juce::MemoryBlock& component)
{
    if (component.getSize() < 9)
        return {};

    const auto textLength = juce::ByteOrder::littleEndianInt (static_cast<const char*> (component.getData()) + 4);
    const auto ourSize = juce::jmin (static_cast<size_t> (8 + textLength + 1), component.getSize());
    return juce::MemoryBlock (component.getData(), ourSize);
}

/** Our state block inside a host's saved state. */
inline juce::MemoryBlock ourStateIn (const juce::MemoryBlock& hostState)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
        return {};

    juce::MemoryBlock component;
    component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
    return ourBlockIn (component);
}

/** The built Vantrel.vst3 driven through its own VST3 interfaces, in the order a host of our
    choosing calls them, by a host that behaves as a common Linux host does: it records every
    edit the plug-in announces (performEdit) and every change the processor reports, sets the
    latter on the edit controller, and sends both back to the processor as input parameter
    changes in the next process call; asked to restart because values changed, it reads every
    value from the controller and sends those that differ from what it held the same way; it
    sets a program both on the edit controller and as an input change. With the editor open (attached under a frame that offers the host's run loop)
    this thread is the plug-in's message thread, as in a host with a window open, and the plug-in
    announces its changes as edits; without it the plug-in's own thread is, as in a host running
    without windows, and the processor reports them.

    Hosts differ in two ways that matter here, and a Kind says which way this one goes: whether
    it takes what the processor reports for its own view (some keep the controls they save and
    automate from edits alone, as Ardour does), and whether it gives the controller its handler
    before connecting the two halves (as Ardour does) or after. */
class SdkHost
{
public:
    struct Kind
    {
        bool followsReports = true;
        bool handlerBeforeConnecting = false;
        /** Changes the host keeps for the next process call at most (0: all), the plug-in's edits
            and its own (a value, a program, the bypass) alike, in the order they came: Ardour 7.3
            keeps 512 changes between two of its cycles and drops the newest beyond them, though
            its controls take every one. */
        size_t keptEdits = 0;
        /** The longest block the host prepares the plug-in for (its setup's largest block). */
        int longestBlock = 512;
        /** Whether the host lets go of the plug-in's component before it terminates the edit
            controller (the interface allows either order), or, as most do, after. */
        bool componentEndsFirst = false;
        /** A probe the host's application context hands the plug-in when asked for one (see
            LifeProbe; the plug-in keeps it for every instance from then on). */
        vantrel::LifeProbe* probe = nullptr;
    };

    /** Loaded, connected, attached when the editor is to be open, and active (48 kHz, blocks of
        up to the Kind's longest); null when any of it fails. */
    static std::unique_ptr<SdkHost> load (bool editorOpen, Kind kind);
    static std::unique_ptr<SdkHost> load (bool editorOpen = true) { return load (editorOpen, Kind {}); }
    ~SdkHost();

    int numPrograms() const;
    int longestBlock() const;
    /** The host's program choice: the program parameter set on the controller and queued. */
    void setProgram (int index);
    /** A saved component state, given to the component and then to the controller. */
    void restore (const juce::MemoryBlock& componentState);
    /** The host's bypass switch: the bypass parameter set on the controller and queued. */
    void setBypass (bool bypassed);
    /** A value of the host's own (automation, or the user moving the host's control) for the
        parameter at this position (layout order): set on the controller and queued. */
    void sendValue (int parameterIndex, double value);
    /** One block of that many samples with the output bus (0 is a block of no length); the
        host's queued changes and the recorded edits go in as input changes. */
    void processBlock (int numSamples = 512);
    /** A parameter flush: a process call with no samples and no buses, which carries the queued
        changes in and takes what the processor reports, as a block does. */
    void flush();
    /** What the host tells of its time in the process context of every block from now on (none
        until set: no context at all). */
    struct Time
    {
        bool hasSystemTime = false;
        std::int64_t systemTime = 0; // in the host's unit (the SDK asks for nanoseconds)
        bool hasContinuousTime = false;
        std::int64_t continuousSamples = 0;
        double sampleRate = 48000.0;
    };
    void setTime (const Time& time);
    /** A key pressed (velocity above 0) or let go at the first sample of the next block. */
    void sendNote (int note, float velocity);
    /** A MIDI controller (channel 1) at the first sample of the next block, sent as a host sends
        one: as a change of the parameter the plug-in maps it to. False when none is mapped. */
    bool sendController (int controller, int value);
    /** The parameter the plug-in maps a controller of channel 1 to (kNoParamId for none). */
    std::uint32_t controllerParameterId (int controller) const;
    /** The newest block's output on channel 0 or 1, as many samples as the block had. */
    std::vector<float> output (int channel) const;
    /** Handles what the plug-in called from a thread of its own, then services the plug-in's
        file descriptors that are ready, as the host's run loop would. */
    void idle();
    /** The component's state as the host would save it. */
    juce::MemoryBlock componentState();
    /** What the controller reports for the parameter at this position (layout order). */
    double controllerValue (int parameterIndex);
    /** What the host itself holds for that parameter: the last of what it set, what the plug-in
        announced or reported, and what it read again from the controller on a restart that
        says the values changed. */
    double hostValue (int parameterIndex);
    /** The program the host holds: what it set, or what the plug-in announced or reported. */
    int hostProgram() const;
    /** The program the edit controller reports. */
    int controllerProgram();
    /** Edits the plug-in has announced since the host was loaded. */
    int announcedEdits() const;
    /** The most edits the plug-in has announced for one parameter since the last forgetEditCounts
        (or the load). */
    int mostEditsOfOneParameter() const;
    void forgetEditCounts();
    /** Changes dropped so far for want of room before the next process call (see Kind). */
    int droppedChanges() const;
    /** Edits the plug-in has called into the host with so far, from any thread, counted as they
        come (before the host takes those from other threads in). */
    int editsArrived() const;
    /** Of those, the ones the plug-in called with from a thread other than the host's. */
    int editsFromOtherThreads() const;
    /** Calls of any kind into the host's handler (an edit begun, performed or ended, a restart)
        from a thread other than the host's, counted as they come. */
    int handlerCallsFromOtherThreads() const;
    /** Edits taken in on the host's thread that the plug-in performed without beginning an edit
        of that parameter first. */
    int editsOutsideGestures() const;
    /** The host deactivates the plug-in (processing off, then inactive), as before it ends an
        instance, or activates it again. */
    void setActive (bool active);
    /** Plays blocks (or none, not processing), servicing the host's run loop and the calls the
        plug-in made from its own thread before each, until the condition holds, at most that
        many rounds: for what the plug-in does on its own thread (without the editor, the
        framework's message thread is the plug-in's own), which comes when that thread runs.
        True once the condition holds. */
    bool waitUntil (const std::function<bool()>& holds, int rounds = 3000, bool processing = true);
    /** Runs the action inside the plug-in's nth edit from now (counted from 1), on the thread that
        announces it, before the host takes the edit in; 0 runs nothing. */
    void atEdit (int n, std::function<void()> action);
    /** Restarts the plug-in has asked for whose flags include this one. */
    int restartsWith (int flag) const;

    /** A call the plug-in made into the host's component handler, as it arrived, on the thread it
        came from (before the host takes calls from other threads in on its own). */
    struct HandlerCall
    {
        enum class Kind { beginEdit, performEdit, endEdit, restart };
        Kind kind;
        std::uint32_t id; // the parameter; the flags of a restart
        std::thread::id thread;
    };
    /** Every call into the handler since the load, from any thread, in the order they arrived. */
    std::vector<HandlerCall> handlerCalls() const;
    /** Parameters with more edits begun than ended among the calls that have arrived: a host
        holds such a control as the plug-in's, taking none of its own values for it, until the
        edit ends. */
    int editsLeftOpen() const;

    /** The plug-in's own interfaces, for a host that calls them from threads of its own choosing
        (none of the host's bookkeeping above is done for such calls). */
    Steinberg::Vst::IComponent& component();
    Steinberg::Vst::IEditController& controller();
    Steinberg::Vst::IAudioProcessor& audioProcessor();
    /** The identifiers of the program parameter and of the parameter at this position. */
    std::uint32_t programParameterId() const;
    std::uint32_t parameterId (int parameterIndex) const;
    int numParameters() const;

    struct Parts;

private:
    explicit SdkHost (std::unique_ptr<Parts>);
    void process (int numSamples);
    std::unique_ptr<Parts> parts;
};

/** A component made through the built plug-in's factory on the calling thread, as a host makes
    one, and nothing more done with it (null when it cannot be made); the caller releases it. */
Steinberg::Vst::IComponent* makeComponent();

/** A host's audio thread beside calls from the host's other threads: blocks of the longest length
    the host prepared for (512 samples unless its Kind says otherwise) at a device's pace (48 kHz)
    straight through the plug-in's process call, none of the host's
    bookkeeping done, each carrying the host's automation, a value moving from block to block, on
    that many parameters, and a move of that MIDI controller when one is given. Renders until that
    many blocks are done (each counted in rendered) or stop is set. */
void renderAtDevicePace (SdkHost& host, int blocks, int automatedParameters, std::atomic<int>& rendered,
                         const std::atomic<bool>* stop = nullptr, int movedController = -1);
} // namespace vst3test
