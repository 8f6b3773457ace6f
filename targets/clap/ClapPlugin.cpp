/*
 * Presents the framework processor to a host as one CLAP plug-in instance. The host calls C
 * function pointers in the plug-in struct and in the extension tables, and ClapPluginCallbacks
 * recovers the instance from pluginData and forwards each call. init runs first on the main
 * thread: it starts the framework, creates the processor and builds the parameter records and a
 * sorted id table. activate then prepares the processor, and process renders each block in
 * sub-blocks split at parameter and transport events. Processor notifications return to the host
 * as events in the current call, through a queue, or as main-thread work.
 */
#include "targets/clap/ClapPlugin.h"

#include "targets/clap/ClapEditorHost.h"
#include "targets/clap/DeferredLibraries.h"
#include "targets/clap/ClapParameterIds.h"
#include "targets/clap/HostRunLoop.h"
#include "targets/clap/VantrelClapExtensions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vantrel::clap
{
namespace
{
/** Set while this thread applies a change the host asked for (an automation value, a state load):
    the processor's notifications about it must not travel back to the host. */
thread_local const ClapPlugin* hostChangeInProgress = nullptr;

/** Set while this thread runs an instance's process or flush. */
thread_local const ClapPlugin* processingInstance = nullptr;

/** The framework renders at most this many samples per call; longer host blocks are split. */
constexpr std::uint32_t maxRenderBlock = 8192;

/** A state larger than this is not one of ours. */
constexpr std::size_t maxStateBytes = 64u << 20;

/** Room for the MIDI of one block before the buffer would have to grow. */
constexpr int midiBufferBytes = 64 * 1024;

// The header is treated as an Event only when its declared size covers the whole struct, so an
// event shorter than its type's struct is skipped.
template <typename Event>
const Event* eventAs (const EventHeader* header) noexcept
{
    return header->size >= sizeof (Event) ? reinterpret_cast<const Event*> (header) : nullptr;
}

void copyText (const juce::String& text, char* buffer, std::size_t capacity)
{
    // A capacity of zero writes nothing at all, not even a terminator.
    if (capacity == 0)
        return;
    // Zeroing the whole field first leaves the bytes after shorter text as zeros, so the
    // fixed-size field is always terminated.
    std::memset (buffer, 0, capacity);
    text.copyToUTF8 (buffer, capacity);
}
} // namespace

//==============================================================================
// The C entry points of the plug-in object and its extensions forward to the instance.
struct ClapPluginCallbacks
{
    // The constructor stores the instance in pluginData, and every callback here gets the
    // ClapPlugin back through it.
    static ClapPlugin& self (const Plugin* p) { return *static_cast<ClapPlugin*> (p->pluginData); }

    static bool init (const Plugin* p) { return self (p).init(); }
    // This deletes the instance, and the destructor tears everything down; the host's plugin
    // pointer refers to freed memory afterwards.
    static void destroy (const Plugin* p) { delete &self (p); }
    static bool activate (const Plugin* p, double rate, std::uint32_t minFrames, std::uint32_t maxFrames)
    {
        return self (p).activate (rate, minFrames, maxFrames);
    }
    static void deactivate (const Plugin* p) { self (p).deactivate(); }
    // Starting only reports whether activate succeeded and changes no state; process checks active
    // on its own.
    static bool startProcessing (const Plugin* p) { return self (p).active; }
    static void stopProcessing (const Plugin* p) { self (p).stopProcessing(); }
    static void reset (const Plugin* p) { self (p).reset(); }
    static ProcessStatus process (const Plugin* p, const Process* pr)
    {
        // A null process struct is answered with an error instead of a rendered block.
        return pr != nullptr ? self (p).process (*pr) : processError;
    }
    static const void* getExtension (const Plugin* p, const char* id) { return self (p).getExtension (id); }
    static void onMainThread (const Plugin* p) { self (p).onMainThread(); }

    // audio ports
    static std::uint32_t audioPortCount (const Plugin*, bool isInput) { return isInput ? 0u : 1u; }
    // There is exactly one port, output 0; every other index or direction fails.
    static bool audioPortGet (const Plugin* p, std::uint32_t index, bool isInput, AudioPortInfo* info)
    {
        if (isInput || index != 0 || info == nullptr)
            return false;

        auto& instance = self (p);
        const auto* bus = instance.processor != nullptr ? instance.processor->getBus (false, 0) : nullptr;
        // Uses the processor's first output bus, with at least 1 channel; with no processor or no
        // bus it reports 2 channels.
        const int channels = bus != nullptr ? juce::jmax (1, bus->getNumberOfChannels()) : 2;

        std::memset (info, 0, sizeof (*info));
        info->id = 0;
        copyText (bus != nullptr ? bus->getName() : juce::String ("Out"), info->name, sizeof (info->name));
        info->flags = audioPortIsMain;
        info->channelCount = static_cast<std::uint32_t> (channels);
        // Only 1 and 2 channels map to a named port type; any other count gets a null type.
        info->portType = channels == 1 ? portMono : (channels == 2 ? portStereo : nullptr);
        // No input ports exist, so no output is paired with an input for in-place processing.
        info->inPlacePair = invalidId;
        return true;
    }

    // note ports
    static std::uint32_t notePortCount (const Plugin*, bool isInput) { return isInput ? 1u : 0u; }
    static bool notePortGet (const Plugin*, std::uint32_t index, bool isInput, NotePortInfo* info)
    {
        if (! isInput || index != 0 || info == nullptr)
            return false;
        std::memset (info, 0, sizeof (*info));
        info->id = 0;
        // Both CLAP note events and raw MIDI are accepted; process handles the two separately.
        info->supportedDialects = noteDialectClap | noteDialectMidi;
        info->preferredDialect = noteDialectClap;
        copyText ("In", info->name, sizeof (info->name));
        return true;
    }

    // parameters
    static std::uint32_t paramCount (const Plugin* p)
    {
        // Counts records, not processor parameters: non-ranged parameters skipped in init do not
        // appear, so host indexes are record indexes.
        return static_cast<std::uint32_t> (self (p).parameters.size());
    }
    static bool paramGetInfo (const Plugin* p, std::uint32_t index, ParamInfo* info)
    {
        return info != nullptr && self (p).getParameterInfo (index, *info);
    }
    static bool paramGetValue (const Plugin* p, ClapId id, double* value)
    {
        return value != nullptr && self (p).getParameterValue (id, *value);
    }
    static bool paramValueToText (const Plugin* p, ClapId id, double value, char* buffer, std::uint32_t capacity)
    {
        return self (p).parameterValueToText (id, value, buffer, capacity);
    }
    static bool paramTextToValue (const Plugin* p, ClapId id, const char* text, double* value)
    {
        return value != nullptr && self (p).parameterTextToValue (id, text, *value);
    }
    static void paramFlush (const Plugin* p, const InputEvents* in, const OutputEvents* out)
    {
        self (p).flushParameters (in, out);
    }

    // state
    static bool stateSave (const Plugin* p, const OutputStream* stream) { return self (p).saveState (stream); }
    static bool stateLoad (const Plugin* p, const InputStream* stream) { return self (p).loadState (stream); }

    // latency and tail
    static std::uint32_t latencyGet (const Plugin* p)
    {
        auto& instance = self (p);
        // A negative latency from the processor is reported as 0.
        return instance.processor != nullptr ? static_cast<std::uint32_t> (juce::jmax (0, instance.processor->getLatencySamples())) : 0u;
    }
    static std::uint32_t tailGet (const Plugin* p) { return self (p).getTailSamples(); }

    // GUI
    static bool guiIsApiSupported (const Plugin* p, const char* api, bool isFloating)
    {
        auto& instance = self (p);
        // The GUI is offered only as an embedded X11 window, and only when the processor has an
        // editor.
        return api != nullptr && std::strcmp (api, windowApiX11) == 0 && ! isFloating && instance.processor != nullptr
               && instance.processor->hasEditor();
    }
    static bool guiGetPreferredApi (const Plugin*, const char** api, bool* isFloating)
    {
        if (api == nullptr || isFloating == nullptr)
            return false;
        *api = windowApiX11;
        *isFloating = false;
        return true;
    }
    static bool guiCreate (const Plugin* p, const char* api, bool isFloating)
    {
        auto& instance = self (p);
        // A second create while an editor host exists fails instead of replacing it.
        if (! guiIsApiSupported (p, api, isFloating) || instance.editorHost != nullptr)
            return false;

        auto editorHost = std::make_unique<ClapEditorHost> (*instance.processor, instance.host, instance.hostGui);
        // If the processor creates no editor, nothing is kept and create fails.
        if (! editorHost->isValid())
            return false;
        instance.editorHost = std::move (editorHost);
        return true;
    }
    static void guiDestroy (const Plugin* p) { self (p).editorHost.reset(); }
    static bool guiSetScale (const Plugin*, double)
    {
        // The framework takes the scale of the display its X11 window is on.
        return false;
    }
    static bool guiGetSize (const Plugin* p, std::uint32_t* width, std::uint32_t* height)
    {
        auto* editor = self (p).editorHost.get();
        return editor != nullptr && width != nullptr && height != nullptr && editor->getSize (*width, *height);
    }
    static bool guiCanResize (const Plugin* p)
    {
        auto* editor = self (p).editorHost.get();
        return editor != nullptr && editor->canResize();
    }
    static bool guiGetResizeHints (const Plugin* p, GuiResizeHints* hints)
    {
        auto* editor = self (p).editorHost.get();
        return editor != nullptr && hints != nullptr && editor->getResizeHints (*hints);
    }
    static bool guiAdjustSize (const Plugin* p, std::uint32_t* width, std::uint32_t* height)
    {
        auto* editor = self (p).editorHost.get();
        return editor != nullptr && width != nullptr && height != nullptr && editor->adjustSize (*width, *height);
    }
    static bool guiSetSize (const Plugin* p, std::uint32_t width, std::uint32_t height)
    {
        auto* editor = self (p).editorHost.get();
        return editor != nullptr && editor->setSize (width, height);
    }
    static bool guiSetParent (const Plugin* p, const Window* window)
    {
        auto* editor = self (p).editorHost.get();
        // The window's own api string must also be X11 before its handle is used as an X11 window.
        return editor != nullptr && window != nullptr && window->api != nullptr
               && std::strcmp (window->api, windowApiX11) == 0 && editor->setParent (window->x11);
    }
    // Floating windows are refused in guiIsApiSupported, so a transient parent or a title has no
    // window of its own to apply to.
    static bool guiSetTransient (const Plugin*, const Window*) { return false; }
    static void guiSuggestTitle (const Plugin*, const char*) {}
    static bool guiShow (const Plugin* p)
    {
        auto* editor = self (p).editorHost.get();
        return editor != nullptr && editor->show();
    }
    static bool guiHide (const Plugin* p)
    {
        auto* editor = self (p).editorHost.get();
        return editor != nullptr && editor->hide();
    }

    // the host's run loop
    static void onTimer (const Plugin* p, ClapId timerId) { HostRunLoop::onTimer (&self (p), timerId); }
    // The fd's event flags are not passed on; HostRunLoop gets only the descriptor.
    static void onFd (const Plugin*, int fd, std::uint32_t) { HostRunLoop::onFd (fd); }

    // editor gestures for automated hosts
    static bool editorGesture (const Plugin* p, ClapId id, double value) { return self (p).performEditorGesture (id, value); }

    // These static tables are what getExtension hands out. They exist for the whole program, so
    // the host may keep their addresses.
    static constexpr PluginAudioPorts audioPorts { audioPortCount, audioPortGet };
    static constexpr PluginNotePorts notePorts { notePortCount, notePortGet };
    static constexpr PluginParams params { paramCount, paramGetInfo, paramGetValue, paramValueToText, paramTextToValue, paramFlush };
    static constexpr PluginState state { stateSave, stateLoad };
    static constexpr PluginLatency latency { latencyGet };
    static constexpr PluginTail tail { tailGet };
    static constexpr PluginGui gui { guiIsApiSupported, guiGetPreferredApi, guiCreate,       guiDestroy,         guiSetScale,
                                     guiGetSize,        guiCanResize,       guiGetResizeHints, guiAdjustSize,     guiSetSize,
                                     guiSetParent,      guiSetTransient,    guiSuggestTitle,   guiShow,           guiHide };
    static constexpr PluginTimerSupport timerSupport { onTimer };
    static constexpr PluginPosixFdSupport fdSupport { onFd };
    static constexpr PluginEditorGesture editorGestures { editorGesture };
};

namespace
{
/** Marks this thread as running the instance's process or flush. */
struct ScopedProcessingThread
{
    // The previous marker is saved and restored, so nested scopes on one thread unwind correctly.
    explicit ScopedProcessingThread (const ClapPlugin& instance) : previous (processingInstance)
    {
        processingInstance = &instance;
    }
    ~ScopedProcessingThread() { processingInstance = previous; }

    const ClapPlugin* previous;
};
} // namespace

//==============================================================================
ClapPlugin::ClapPlugin (const Host* h, const PluginDescriptor* descriptor) : host (h)
{
    // The C struct carries only the descriptor, this pointer and static forwarders; all state
    // lives in the instance.
    plugin.desc = descriptor;
    plugin.pluginData = this;
    plugin.init = ClapPluginCallbacks::init;
    plugin.destroy = ClapPluginCallbacks::destroy;
    plugin.activate = ClapPluginCallbacks::activate;
    plugin.deactivate = ClapPluginCallbacks::deactivate;
    plugin.startProcessing = ClapPluginCallbacks::startProcessing;
    plugin.stopProcessing = ClapPluginCallbacks::stopProcessing;
    plugin.reset = ClapPluginCallbacks::reset;
    plugin.process = ClapPluginCallbacks::process;
    plugin.getExtension = ClapPluginCallbacks::getExtension;
    plugin.onMainThread = ClapPluginCallbacks::onMainThread;
}

ClapPlugin::~ClapPlugin()
{
    // A host that destroys an active instance still gets releaseResources called on the processor.
    if (active)
        deactivate();

    // The editor host goes first, because the editor belongs to the processor that is reset below.
    editorHost.reset();

    // Detaching only after a successful init matches the attach at the end of init.
    if (initialised)
        HostRunLoop::detach (this);

    if (processor != nullptr)
    {
        processor->removeListener (this);
        // The play head is a member of this object, so the processor must not keep a pointer to
        // it.
        processor->setPlayHead (nullptr);
        processor.reset();
    }

    // The framework is shut down last, after every framework object of this instance is gone.
    juceInitialiser.reset();
}

template <typename Extension>
const Extension* ClapPlugin::hostExtension (const char* id) const
{
    // Without a host or its getExtension, every extension is null; each use of a host extension
    // checks for this.
    if (host == nullptr || host->getExtension == nullptr)
        return nullptr;
    return static_cast<const Extension*> (host->getExtension (host, id));
}

bool ClapPlugin::init()
{
    // A repeated init succeeds without doing anything again.
    if (initialised)
        return true;

    // If the deferred libraries do not load, init fails before the framework is started.
    if (! loadDeferredLibraries())
        return false;

    // The host's main thread is the framework's message thread from here on.
    juceInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    // Any of these may be null when the host lacks the extension, and every call through them
    // checks first.
    hostParams = hostExtension<HostParams> (extParams);
    hostState = hostExtension<HostState> (extState);
    hostLatency = hostExtension<HostLatency> (extLatency);
    hostGui = hostExtension<HostGui> (extGui);
    hostTimers = hostExtension<HostTimerSupport> (extTimerSupport);
    hostFds = hostExtension<HostPosixFdSupport> (extPosixFdSupport);

    processor.reset (createPluginFilter());
    // Without a processor, the framework started above is shut down again and init fails.
    if (processor == nullptr)
    {
        juceInitialiser.reset();
        return false;
    }

    processor->setPlayHead (&playHead);

    const auto& all = processor->getParameters();
    parameters.reserve ((size_t) all.size());
    // -1 marks processor parameters that have no record, so listener callbacks for them are
    // ignored.
    recordOfProcessorIndex.assign ((size_t) all.size(), -1);
    for (int i = 0; i < all.size(); ++i)
    {
        ParameterRecord record;
        record.parameter = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
        // Keeps the processor's index. For processor parameters 0..3 where 1 is not ranged,
        // records hold 0, 2 and 3 at positions 0..2, and recordOfProcessorIndex is {0, -1, 1, 2}.
        record.index = static_cast<std::uint32_t> (i);
        if (record.parameter == nullptr)
            continue; // every parameter of the program is ranged; anything else has no plain range
        recordOfProcessorIndex[(size_t) i] = static_cast<int> (parameters.size());
        record.id = parameterIdFor (record.parameter->getParameterID().toStdString());
        // Choice and bool parameters are reported as stepped; choices are also reported as enums
        // (see getParameterInfo).
        record.isChoice = dynamic_cast<juce::AudioParameterChoice*> (record.parameter) != nullptr;
        record.isSwitch = dynamic_cast<juce::AudioParameterBool*> (record.parameter) != nullptr;
        parameters.push_back (record);
    }

    parameterIdOrder.reserve (parameters.size());
    for (std::uint32_t i = 0; i < parameters.size(); ++i)
        parameterIdOrder.emplace_back (parameters[i].id, i);
    // Pairs sort by id, then by record index, so findParameter can binary search for an id.
    std::sort (parameterIdOrder.begin(), parameterIdOrder.end());

    // After sorting, equal ids sit next to each other. A collision is only logged and asserted,
    // and init still succeeds.
    for (size_t i = 1; i < parameterIdOrder.size(); ++i)
    {
        if (parameterIdOrder[i].first == parameterIdOrder[i - 1].first)
        {
            // Two identifiers hashing alike would make one of them unreachable for the host.
            juce::Logger::writeToLog ("clap: parameter id collision between "
                                      + parameters[parameterIdOrder[i - 1].second].parameter->getParameterID() + " and "
                                      + parameters[parameterIdOrder[i].second].parameter->getParameterID());
            jassertfalse;
        }
    }

    // One gesture flag per record, atomic because listener callbacks may come from any thread; at
    // least one element, so the array is never empty.
    gestureOpen = std::make_unique<std::atomic<bool>[]> (juce::jmax<size_t> (1, parameters.size()));
    for (size_t i = 0; i < parameters.size(); ++i)
        gestureOpen[i] = false;

    // The listener is added only after the records and gesture flags exist, because every callback
    // indexes them.
    processor->addListener (this);

    // HostRunLoop gets the host together with its timer and fd extensions, either of which may be
    // null.
    HostRunLoop::attach (this, { host, hostTimers, hostFds });
    initialised = true;
    return true;
}

bool ClapPlugin::activate (double rate, std::uint32_t, std::uint32_t maxFrames)
{
    // Fails before init, on a second activate, and on a rate that is not finite and positive; the
    // minimum frame count is not used.
    if (! initialised || active || ! std::isfinite (rate) || rate <= 0.0)
        return false;

    sampleRate = rate;
    // For example, a host maximum of 16384 frames gives 8192, so renderRange renders a
    // 16384-sample span in two chunks.
    blockLimit = juce::jlimit<std::uint32_t> (1, maxRenderBlock, maxFrames);

    // The stereo scratch buffer holds one chunk and is used whenever the host's first port is not
    // two 32-bit channels.
    scratch.setSize (2, (int) blockLimit, false, true, false);
    midi.ensureSize (midiBufferBytes);
    notes.clear();
    resetPending = false;
    pausePending = false;
    // The host's maximum frame count is clamped to int range before SkippedTime takes it.
    skippedTime.reset (static_cast<int> (juce::jmin<std::uint32_t> (maxFrames, std::numeric_limits<int>::max())));

    // While activating is set, a latency notification from prepareToPlay is only recorded, instead
    // of asking the host for a restart.
    activating = true;
    latencyChangedWhileActivating = false;
    processor->setRateAndBufferSizeDetails (rate, (int) blockLimit);
    processor->prepareToPlay (rate, (int) blockLimit);
    activating = false;

    const int latencyNow = processor->getLatencySamples();
    // Latency counts as moved if the processor announced a change during prepare, or if a later
    // activation finds a value other than the one last reported.
    const bool latencyMoved = latencyChangedWhileActivating || (hasBeenActivated && latencyNow != reportedLatency);
    reportedLatency = latencyNow;
    hasBeenActivated = true;
    // A restart request still pending is dropped: this activation already carries the new latency.
    latencyChangePending = false;
    active = true;

    // Activation is the one moment the host accepts a new latency.
    if (latencyMoved && hostLatency != nullptr && hostLatency->changed != nullptr)
        hostLatency->changed (host);

    return true;
}

void ClapPlugin::deactivate()
{
    if (! active)
        return;
    // active is cleared before releasing resources, so process and reset reject calls from here
    // on.
    active = false;
    processor->releaseResources();
}

void ClapPlugin::reset()
{
    if (! active)
        return;
    // Only works while active; the MIDI that silences voices waits for the next block (see below).
    processor->reset();
    notes.clear();
    // The voices are silenced at the start of the next block, where MIDI reaches the processor.
    resetPending = true;
}

void ClapPlugin::stopProcessing()
{
    // Until the host starts processing again no block renders: the voices would hold still and
    // a release would go on from where it stopped once blocks come again.
    pausePending = true;
}

const void* ClapPlugin::getExtension (const char* id) const
{
    if (id == nullptr)
        return nullptr;

    // Extension ids must match exactly, byte for byte.
    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };

    if (is (extAudioPorts))
        return &ClapPluginCallbacks::audioPorts;
    if (is (extNotePorts))
        return &ClapPluginCallbacks::notePorts;
    if (is (extParams))
        return &ClapPluginCallbacks::params;
    if (is (extState))
        return &ClapPluginCallbacks::state;
    if (is (extLatency))
        return &ClapPluginCallbacks::latency;
    if (is (extTail))
        return &ClapPluginCallbacks::tail;
    if (is (extGui))
        return &ClapPluginCallbacks::gui;
    if (is (extTimerSupport))
        return &ClapPluginCallbacks::timerSupport;
    if (is (extPosixFdSupport))
        return &ClapPluginCallbacks::fdSupport;
    if (is (extEditorGesture))
        return &ClapPluginCallbacks::editorGestures;
    return nullptr;
}

void ClapPlugin::onMainThread()
{
    if (! initialised)
        return;

    // onMainThread runs after the host answers requestCallback. Each pending flag is swapped back
    // to false, so one callback serves any number of requests made before it.
    HostRunLoop::dispatchPending();

    // A value rescan makes the host read every parameter's value again, instead of receiving each
    // change as an event.
    if (valuesRescanPending.exchange (false) && hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (host, paramRescanValues);

    // Tells the host that its saved state of this plug-in is out of date.
    if (stateDirtyPending.exchange (false) && hostState != nullptr && hostState->markDirty != nullptr)
        hostState->markDirty (host);

    // Outside activation a new latency needs a restart: the host deactivates and activates again.
    if (latencyChangePending.exchange (false) && active && processor->getLatencySamples() != reportedLatency
        && host->requestRestart != nullptr)
        host->requestRestart (host);
}

void ClapPlugin::requestMainThreadWork()
{
    // Asks the host to call onMainThread later, on its main thread.
    if (host != nullptr && host->requestCallback != nullptr)
        host->requestCallback (host);
}

//==============================================================================
ProcessStatus ClapPlugin::process (const Process& p)
{
    // Blocks before activate, or after deactivate, are an error.
    if (! active)
        return processError;

    // While this is in scope, listener callbacks on this thread queue their events for the end of
    // this call.
    const ScopedProcessingThread processing (*this);
    numAudioThreadEvents = 0;
    renderPosition = 0;

    const auto frames = p.framesCount;
    // Every block starts from the transport it carries; a transport event below replaces it
    // partway through.
    playHead.beginBlock (p.transport, sampleRate);
    midi.clear();

    // Time the host did not process, after stop_processing or skipped (its steady time moved on
    // by a whole block or more beyond the block before: SkippedTime), is a pause as a bypass is:
    // a bypassed block of no length (no time to fall in: the host has already stopped listening)
    // ends the voices let go and the effects' tails, and what is still held rises again in the
    // first block rendered, without a step.
    bool skipped = false;
    // A negative steady time means the host gives none, and SkippedTime is told of a block without
    // time.
    if (p.steadyTime >= 0)
        skipped = skippedTime.blockAtSteadyTime (p.steadyTime, static_cast<int> (frames));
    else
        skippedTime.blockWithoutTime();
    // pausePending is swapped back to false, so one stop_processing causes exactly one zero-length
    // bypassed block.
    if (pausePending.exchange (false) || skipped)
    {
        // A zero-length view over scratch's channel pointers: the bypass call gets MIDI but
        // renders no audio.
        juce::AudioBuffer<float> nothing (scratch.getArrayOfWritePointers(), 2, 0);
        processor->processBlockBypassed (nothing, midi);
    }

    // All-sound-off on channel 1 at sample 0, ahead of this block's notes, carries out a reset
    // requested earlier.
    if (resetPending.exchange (false))
        midi.addEvent (juce::MidiMessage::allSoundOff (1), 0);

    // Notes gather in the MIDI buffer; a parameter value or a transport change ends the sub-block
    // before it, so every sample before an automation event is rendered with the old value.
    std::uint32_t cursor = 0;
    const auto* in = p.inEvents;
    // A missing or incomplete input list counts as zero events.
    const std::uint32_t numEvents = in != nullptr && in->size != nullptr && in->get != nullptr ? in->size (in) : 0;

    for (std::uint32_t i = 0; i < numEvents; ++i)
    {
        const auto* header = in->get (in, i);
        // Events outside the core event space are ignored.
        if (header == nullptr || header->spaceId != coreEventSpaceId)
            continue;

        // Event times are clamped into [cursor, frames]. With cursor 100 and frames 256, time 50
        // becomes 100 and time 300 becomes 256, so early or late events land at the sub-block's
        // start or end.
        const std::uint32_t at = juce::jlimit (cursor, frames, header->time);
        // MIDI offsets are relative to cursor, because the next renderRange call starts at cursor.
        const int offset = static_cast<int> (at - cursor);

        switch (header->type)
        {
            case eventNoteOn:
            case eventNoteOff:
            case eventNoteChoke:
                if (const auto* note = eventAs<EventNote> (header))
                    notes.addNote (*note, midi, offset);
                break;

            case eventMidi:
                if (const auto* message = eventAs<EventMidi> (header))
                    notes.addMidi (*message, midi, offset);
                break;

            case eventParamValue:
                if (const auto* change = eventAs<EventParamValue> (header))
                {
                    // An unknown parameter id is skipped without splitting the block.
                    if (const auto* record = findParameter (change->paramId, change->cookie))
                    {
                        // Samples up to the event render with the old value; the new value applies
                        // from at on.
                        renderRange (p, cursor, at);
                        cursor = at;
                        applyHostValue (*record, change->value);
                    }
                }
                break;

            case eventTransport:
                if (const auto* transport = eventAs<EventTransport> (header))
                {
                    renderRange (p, cursor, at);
                    cursor = at;
                    // Positions after this point are measured from at, where the new transport
                    // applies.
                    playHead.updateTransport (*transport, at);
                }
                break;

            default:
                break;
        }
    }

    // Renders the rest of the block, even an empty span when MIDI is left over at the block's last
    // position.
    renderRange (p, cursor, frames);

    // Channels beyond the stereo pair the plug-in declared stay silent.
    for (std::uint32_t b = 0; b < p.audioOutputsCount && p.audioOutputs != nullptr; ++b)
    {
        auto& buffer = p.audioOutputs[b];
        // Channels 0 and 1 of the first port are rendered; every other channel of every port is
        // zeroed.
        const std::uint32_t firstSilent = b == 0 ? 2u : 0u;
        for (std::uint32_t ch = firstSilent; ch < buffer.channelCount; ++ch)
        {
            if (buffer.data32 != nullptr && buffer.data32[ch] != nullptr)
                std::fill (buffer.data32[ch], buffer.data32[ch] + frames, 0.0f);
            else if (buffer.data64 != nullptr && buffer.data64[ch] != nullptr)
                std::fill (buffer.data64[ch], buffer.data64[ch] + frames, 0.0);
        }
        // No channel is flagged as constant, so the host reads every sample.
        buffer.constantMask = 0;
    }

    // Queued and in-call parameter events go out last, with the times they were made at.
    sendOutgoing (p.outEvents, frames);
    return processContinue;
}

void ClapPlugin::renderRange (const Process& p, std::uint32_t start, std::uint32_t end)
{
    // The do-while makes even an empty span render once when MIDI is waiting; for example, a note
    // clamped to frames still reaches the processor in a zero-length block.
    if (end <= start && midi.isEmpty())
        return;

    AudioBuffer* out = p.audioOutputsCount > 0 ? p.audioOutputs : nullptr;
    // Renders straight into the host's buffer when the first port has two 32-bit channels;
    // otherwise it renders into scratch and copies.
    const bool direct = out != nullptr && out->data32 != nullptr && out->channelCount >= 2 && out->data32[0] != nullptr
                        && out->data32[1] != nullptr;

    do
    {
        // A span from 0 to 20000 with blockLimit 8192 renders in chunks of 8192, 8192 and 3616.
        const std::uint32_t length = juce::jmin (end - start, blockLimit);
        renderPosition = start;
        // Both markers follow the chunk, so play-head positions and queued parameter events refer
        // to its first sample.
        playHead.setSampleOffset (start);

        float* channels[2];
        if (direct)
        {
            channels[0] = out->data32[0] + start;
            channels[1] = out->data32[1] + start;
        }
        else
        {
            channels[0] = scratch.getWritePointer (0);
            channels[1] = scratch.getWritePointer (1);
        }

        juce::AudioBuffer<float> view (channels, 2, static_cast<int> (length));
        // A suspended processor is still given the MIDI, through the bypass path.
        if (processor->isSuspended())
            processor->processBlockBypassed (view, midi); // falls silent; what is let go ends there
        else
            processor->processBlock (view, midi);
        // The MIDI is cleared after each chunk, so messages reach the processor once.
        midi.clear();

        // Copies only when rendering went to scratch and the host gave at least one output port.
        if (! direct && out != nullptr)
        {
            // A host that gave another shape than the declared stereo 32-bit port gets what fits.
            for (std::uint32_t ch = 0; ch < juce::jmin (2u, out->channelCount); ++ch)
            {
                // A 64-bit host channel is filled sample by sample from the float render.
                if (out->data32 != nullptr && out->data32[ch] != nullptr)
                    std::copy (channels[ch], channels[ch] + length, out->data32[ch] + start);
                else if (out->data64 != nullptr && out->data64[ch] != nullptr)
                    for (std::uint32_t i = 0; i < length; ++i)
                        out->data64[ch][start + i] = channels[ch][i];
            }
        }

        start += length;
    } while (start < end);
}

std::uint32_t ClapPlugin::getTailSamples() const
{
    if (processor == nullptr)
        return 0;

    const double seconds = processor->getTailLengthSeconds();
    // A non-finite tail reports the largest uint32. Finite tails are capped one below it, so only
    // non-finite tails report the maximum.
    if (! std::isfinite (seconds))
        return std::numeric_limits<std::uint32_t>::max();

    // For example, a 2.5 s tail at 48000 Hz gives 120000 samples; a negative length gives 0.
    const double samples = std::round (juce::jmax (0.0, seconds) * sampleRate);
    constexpr double longest = static_cast<double> (std::numeric_limits<std::uint32_t>::max() - 1);
    return static_cast<std::uint32_t> (juce::jmin (samples, longest));
}

//==============================================================================
const ClapPlugin::ParameterRecord* ClapPlugin::findParameter (ClapId id, const void* cookie) const noexcept
{
    // The cookie handed out in the parameter info saves the search when the host returns it.
    if (cookie != nullptr && ! parameters.empty())
    {
        const auto* record = static_cast<const ParameterRecord*> (cookie);
        // The cookie is used only if it points into the records array and its record has the same
        // id; any other cookie falls back to the search.
        if (record >= parameters.data() && record < parameters.data() + parameters.size() && record->id == id)
            return record;
    }

    // With record index 0 as the second key, lower_bound lands on the first pair that has this id.
    const auto it = std::lower_bound (parameterIdOrder.begin(), parameterIdOrder.end(), std::make_pair (id, std::uint32_t (0)));
    if (it == parameterIdOrder.end() || it->first != id)
        return nullptr;
    // Returns the record the id table points to.
    return &parameters[it->second];
}

bool ClapPlugin::getParameterInfo (std::uint32_t index, ParamInfo& info) const
{
    if (index >= parameters.size())
        return false;

    const auto& record = parameters[index];
    auto* parameter = record.parameter;
    const auto& range = parameter->getNormalisableRange();

    std::memset (&info, 0, sizeof (info));
    info.id = record.id;
    // Choices and switches are stepped, and only choices are enums; automatable comes from the
    // parameter itself.
    info.flags = (parameter->isAutomatable() ? paramIsAutomatable : 0u)
                 | (record.isChoice || record.isSwitch ? paramIsStepped : 0u) | (record.isChoice ? paramIsEnum : 0u);
    // The cookie is the record's address. The records are filled only in init, so the address
    // stays valid while the instance lives.
    info.cookie = const_cast<ParameterRecord*> (&record);
    // The name is shortened to fit CLAP's name field, leaving room for the terminator.
    copyText (parameter->getName ((int) nameSize - 1), info.name, sizeof (info.name));
    // The host sees plain values in the parameter's own range. Each boundary converts between
    // plain values and the processor's 0..1 values.
    info.minValue = range.start;
    info.maxValue = range.end;
    // The default is stored as 0..1 and reported in plain units.
    info.defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
    return true;
}

bool ClapPlugin::getParameterValue (ClapId id, double& value) const
{
    const auto* record = findParameter (id);
    if (record == nullptr)
        return false;
    // The current 0..1 value is converted to plain units for the host.
    value = record->parameter->convertFrom0to1 (record->parameter->getValue());
    return true;
}

bool ClapPlugin::parameterValueToText (ClapId id, double value, char* buffer, std::uint32_t capacity) const
{
    const auto* record = findParameter (id);
    if (record == nullptr || buffer == nullptr || capacity == 0 || ! std::isfinite (value))
        return false;

    auto* parameter = record->parameter;
    // The host's plain value becomes 0..1 for getText, and the text is limited to capacity − 1
    // characters so the terminator fits.
    const auto text = parameter->getText (parameter->convertTo0to1 (static_cast<float> (value)), (int) capacity - 1);
    copyText (text, buffer, capacity);
    return true;
}

bool ClapPlugin::parameterTextToValue (ClapId id, const char* text, double& value) const
{
    const auto* record = findParameter (id);
    if (record == nullptr || text == nullptr)
        return false;

    auto* parameter = record->parameter;
    // getValueForText returns a 0..1 value; a non-finite result means the text could not be used.
    const auto normalised = parameter->getValueForText (juce::String::fromUTF8 (text));
    if (! std::isfinite (normalised))
        return false;
    // The parsed value is clamped to 0..1 before it is converted to plain units.
    value = parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised));
    return true;
}

void ClapPlugin::applyHostValue (const ParameterRecord& record, double plainValue)
{
    // A non-finite value from the host is ignored, and nothing changes.
    if (! std::isfinite (plainValue))
        return;

    auto* parameter = record.parameter;
    const float normalised = parameter->convertTo0to1 (static_cast<float> (plainValue));

    // Listeners (the parameter tree's raw values among them) hear the change; this instance's own
    // listener knows it came from the host and keeps it from echoing back.
    const juce::ScopedValueSetter<const ClapPlugin*> fromHost (hostChangeInProgress, this);
    // setValue alone notifies no listeners, so the change is also sent on explicitly.
    parameter->setValue (normalised);
    parameter->sendValueChangedMessageToListeners (normalised);
}

void ClapPlugin::flushParameters (const InputEvents* in, const OutputEvents* out)
{
    // Does nothing before init; unlike process, flushing does not require activation.
    if (! initialised)
        return;

    // Marks this thread the same way process does, so events made during the flush go out in this
    // call's output list.
    const ScopedProcessingThread processing (*this);
    numAudioThreadEvents = 0;
    renderPosition = 0;

    const std::uint32_t numEvents = in != nullptr && in->size != nullptr && in->get != nullptr ? in->size (in) : 0;
    for (std::uint32_t i = 0; i < numEvents; ++i)
    {
        const auto* header = in->get (in, i);
        // A flush applies only parameter values; notes and transport changes in the list are
        // ignored.
        if (header == nullptr || header->spaceId != coreEventSpaceId || header->type != eventParamValue)
            continue;
        if (const auto* change = eventAs<EventParamValue> (header))
            if (const auto* record = findParameter (change->paramId, change->cookie))
                applyHostValue (*record, change->value);
    }

    // A blockEnd of 0 gives every outgoing event time 0.
    sendOutgoing (out, 0);
}

bool ClapPlugin::performEditorGesture (ClapId id, double plainValue)
{
    const auto* record = findParameter (id);
    if (record == nullptr || ! std::isfinite (plainValue))
        return false;

    // hostChangeInProgress is not set here, so the listener sees this as an editor edit and sends
    // begin, value and end events to the host.
    auto* parameter = record->parameter;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (plainValue)));
    parameter->endChangeGesture();
    return true;
}

//==============================================================================
void ClapPlugin::queueOutgoing (const OutgoingParameterEvent& event)
{
    // Inside this instance's own process or flush, the event is stored with the start of the chunk
    // being rendered, up to the array's capacity.
    if (processingInstance == this)
    {
        // Made inside this instance's own process or flush: sent at the end of that call.
        if (numAudioThreadEvents < audioThreadEvents.size())
            audioThreadEvents[numAudioThreadEvents++] = { event, renderPosition };
        return;
    }

    // Events from other threads go through the queue; push fails when the queue is full.
    if (! outgoing.push (event))
    {
        // The host has not flushed for a long while; it re-reads every value instead.
        valuesRescanPending = true;
        requestMainThreadWork();
        return;
    }

    // Asks the host for a flush or process call soon, so the queued event is delivered.
    if (hostParams != nullptr && hostParams->requestFlush != nullptr)
        hostParams->requestFlush (host);
}

bool ClapPlugin::pushToHost (const OutputEvents* out, const OutgoingParameterEvent& event, std::uint32_t time) const
{
    // A record index beyond the records counts as sent, so the caller removes it from the queue.
    if (event.parameterIndex >= parameters.size())
        return true; // nothing to send; drop it

    const auto& record = parameters[event.parameterIndex];

    if (event.kind == OutgoingParameterEvent::Kind::value)
    {
        EventParamValue value {};
        // The header gives the event's size, sample time, core space and type, with no flags set.
        value.header = { sizeof (EventParamValue), time, coreEventSpaceId, eventParamValue, 0 };
        value.paramId = record.id;
        value.cookie = const_cast<ParameterRecord*> (&record);
        // -1 for note id, port, channel and key means the value applies to the whole parameter,
        // not to one note.
        value.noteId = -1;
        value.portIndex = -1;
        value.channel = -1;
        value.key = -1;
        value.value = event.plainValue;
        // The result tells the caller whether the host accepted the event.
        return out->tryPush (out, &value.header);
    }

    EventParamGesture gesture {};
    const auto type = event.kind == OutgoingParameterEvent::Kind::gestureBegin ? eventParamGestureBegin : eventParamGestureEnd;
    gesture.header = { sizeof (EventParamGesture), time, coreEventSpaceId, type, 0 };
    gesture.paramId = record.id;
    return out->tryPush (out, &gesture.header);
}

void ClapPlugin::sendOutgoing (const OutputEvents* out, std::uint32_t blockEnd)
{
    // Without an output list, this call's own events are discarded, while queued events wait for a
    // later call.
    if (out == nullptr || out->tryPush == nullptr)
    {
        numAudioThreadEvents = 0;
        return;
    }

    // Events from other threads first (they happened before this call), then this call's own, in
    // time order; whatever the host does not take waits in the queue for the next call.
    while (const auto* event = outgoing.front())
    {
        // Queued events carry time 0 because they came before this block. One is popped only after
        // the host accepts it, so a refused event stays at the front.
        if (! pushToHost (out, *event, 0))
            break;
        outgoing.pop();
    }

    // With blockEnd 256, every event time is clamped to at most 255; flush passes 0, so its events
    // all go at time 0.
    const std::uint32_t lastTime = blockEnd > 0 ? blockEnd - 1 : 0;
    for (std::size_t i = 0; i < numAudioThreadEvents; ++i)
        pushToHost (out, audioThreadEvents[i].event, juce::jmin (audioThreadEvents[i].time, lastTime));
    numAudioThreadEvents = 0;
}

//==============================================================================
int ClapPlugin::recordIndexFor (int processorIndex) const noexcept
{
    // Negative or out-of-range processor indexes map to -1, the same as a parameter without a
    // record.
    if (processorIndex < 0 || (size_t) processorIndex >= recordOfProcessorIndex.size())
        return -1;
    return recordOfProcessorIndex[(size_t) processorIndex];
}

void ClapPlugin::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    const int r = recordIndexFor (parameterIndex);
    // Changes this instance applies for the host, and parameters without a record, are not
    // reported back.
    if (hostChangeInProgress == this || r < 0)
        return;

    // Inside an edit gesture, each change goes to the host as a value event in plain units.
    if (gestureOpen[(size_t) r].load())
    {
        auto* parameter = parameters[(size_t) r].parameter;
        queueOutgoing ({ OutgoingParameterEvent::Kind::value, (std::uint32_t) r,
                         static_cast<double> (parameter->convertFrom0to1 (newValue)) });
        return;
    }

    // A change outside any edit gesture is a bulk change (preset, state, MIDI learn, macros): the
    // host re-reads the values rather than recording each as automation. One request covers a
    // whole burst of changes.
    if (! valuesRescanPending.exchange (true))
        requestMainThreadWork();
}

void ClapPlugin::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    const int r = recordIndexFor (parameterIndex);
    if (hostChangeInProgress == this || r < 0)
        return;
    // The flag is swapped, so a repeated begin sends only one begin event, and an end below is
    // sent only if a begin was.
    if (! gestureOpen[(size_t) r].exchange (true))
        queueOutgoing ({ OutgoingParameterEvent::Kind::gestureBegin, (std::uint32_t) r, 0.0 });
}

void ClapPlugin::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    const int r = recordIndexFor (parameterIndex);
    if (hostChangeInProgress == this || r < 0)
        return;
    if (gestureOpen[(size_t) r].exchange (false))
        queueOutgoing ({ OutgoingParameterEvent::Kind::gestureEnd, (std::uint32_t) r, 0.0 });
}

void ClapPlugin::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    bool needsMainThread = false;

    if (details.latencyChanged)
    {
        if (activating)
        {
            // Only recorded here; activate compares latencies after prepareToPlay and tells the
            // host then.
            latencyChangedWhileActivating = true;
        }
        else if (! latencyChangePending.exchange (true))
        {
            // Only the first change sets the pending flag and asks for main-thread work; later
            // changes before onMainThread add nothing.
            needsMainThread = true;
        }
    }

    // A host-driven state load neither marks the state dirty nor triggers a rescan here; loadState
    // asks for its own rescan.
    if (hostChangeInProgress != this)
    {
        if ((details.parameterInfoChanged || details.programChanged) && ! valuesRescanPending.exchange (true))
            needsMainThread = true;

        if (details.nonParameterStateChanged && ! stateDirtyPending.exchange (true))
            needsMainThread = true;
    }

    // Several changes in one notification lead to one callback request.
    if (needsMainThread)
        requestMainThreadWork();
}

//==============================================================================
bool ClapPlugin::saveState (const OutputStream* stream)
{
    if (! initialised || stream == nullptr || stream->write == nullptr)
        return false;

    juce::MemoryBlock data;
    // The processor writes its whole state into the memory block in a single call.
    processor->getStateInformation (data);

    // The host's stream may take fewer bytes than offered: keep writing until all are taken.
    const auto* bytes = static_cast<const char*> (data.getData());
    std::uint64_t remaining = data.getSize();
    while (remaining > 0)
    {
        const auto written = stream->write (stream, bytes, remaining);
        // A write that returns zero or less, or claims more bytes than were offered, fails the
        // whole save.
        if (written <= 0 || static_cast<std::uint64_t> (written) > remaining)
            return false;
        bytes += written;
        remaining -= static_cast<std::uint64_t> (written);
    }
    return true;
}

bool ClapPlugin::loadState (const InputStream* stream)
{
    if (! initialised || stream == nullptr || stream->read == nullptr)
        return false;

    // The host's stream may hand out the data in pieces of any size: read to its end.
    juce::MemoryBlock data;
    // The state is read in 16 KiB pieces and appended to the memory block.
    char chunk[16384];
    for (;;)
    {
        const auto got = stream->read (stream, chunk, sizeof (chunk));
        // A negative count, or more bytes than the chunk holds, is an error; zero marks the end of
        // the stream.
        if (got < 0 || static_cast<std::uint64_t> (got) > sizeof (chunk))
            return false;
        if (got == 0)
            break;
        data.append (chunk, static_cast<size_t> (got));
        // Reading stops with failure as soon as the data passes 64 MiB.
        if (data.getSize() > maxStateBytes)
            return false;
    }

    // Empty data, or data that does not parse as the framework's binary XML, is refused before the
    // processor's state is touched.
    if (data.isEmpty() || juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize()) == nullptr)
        return false;

    {
        // Listener callbacks made while the state loads see a host change, so no values or dirty
        // flag are sent back.
        const juce::ScopedValueSetter<const ClapPlugin*> fromHost (hostChangeInProgress, this);
        processor->setStateInformation (data.getData(), (int) data.getSize());
    }

    // The host loaded this state, so it is not dirty; its values are new to the host, though.
    if (hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (host, paramRescanValues);
    // Loading succeeds once the processor has taken the data and the host has been told to reread
    // every value.
    return true;
}
} // namespace vantrel::clap
