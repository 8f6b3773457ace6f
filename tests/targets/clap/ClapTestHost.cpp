/*
 * Loads a CLAP plugin binary once and drives it from tests through a minimal host. ClapModule
 * opens the shared library and resolves its entry and factory. PluginInstance creates a plugin
 * from that factory against a TestHost, caches the plugin's extension tables, and wraps the
 * activate, process, parameter and state calls. EventList backs both input and output event queues
 * with the raw bytes of each event, and the free helpers build the note, MIDI, parameter and
 * transport events put into them. TestHost records the plugin's requests in counters and maps, and
 * pump runs its timers, descriptors and main-thread callbacks for a bounded time.
 */
#include "targets/clap/ClapTestHost.h"

#include "processor/PluginProcessor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <dlfcn.h>
#include <poll.h>

namespace vantrel::test
{
namespace
{
// Monotonic milliseconds for timer due times and pump deadlines, so changes to the wall clock
// cannot skip or repeat timers.
std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}
} // namespace

//==============================================================================
ClapModule& ClapModule::get()
{
    // Function-local static: the library is opened and its entry initialised at most once per test
    // process, on first use, and nothing here closes it again.
    static ClapModule module;
    return module;
}

ClapModule::ClapModule() : path (VANTREL_CLAP_BINARY)
{
    // RTLD_NOW resolves every symbol at load so unresolved ones fail here rather than mid-test;
    // RTLD_LOCAL keeps the plugin's symbols out of the global namespace.
    handle = ::dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        // Only the loader message is kept; factory stays null, so every PluginInstance built
        // afterwards is left without a plugin.
        error = ::dlerror();
        return;
    }

    entry = static_cast<const clap::PluginEntry*> (::dlsym (handle, "clap_entry"));
    // init runs only when the symbol exists; on failure entry is cleared so nothing later calls
    // into a module whose init failed.
    if (entry == nullptr || ! entry->init (path.c_str()))
    {
        error = "clap_entry missing or its init failed";
        entry = nullptr;
        return;
    }

    // factory can still be null if the entry offers no plugin factory; the PluginInstance
    // constructor checks for that.
    factory = static_cast<const clap::PluginFactory*> (entry->getFactory (clap::pluginFactoryId));
}

//==============================================================================
const clap::InputEvents* EventList::input()
{
    // The callbacks are captureless lambdas, so they find this list again through ctx; the
    // returned pointer stays valid only while this EventList lives at this address.
    in.ctx = this;
    in.size = [] (const clap::InputEvents* list) {
        return static_cast<std::uint32_t> (static_cast<EventList*> (list->ctx)->events.size());
    };
    in.get = [] (const clap::InputEvents* list, std::uint32_t index) -> const clap::EventHeader* {
        auto& stored = static_cast<EventList*> (list->ctx)->events;
        // Each stored vector holds one event's bytes, starting with its header; an index out of
        // range yields null instead of a read past the end.
        return index < stored.size() ? reinterpret_cast<const clap::EventHeader*> (stored[index].data()) : nullptr;
    };
    return &in;
}

const clap::OutputEvents* EventList::output()
{
    out.ctx = this;
    out.tryPush = [] (const clap::OutputEvents* list, const clap::EventHeader* event) {
        auto& self = *static_cast<EventList*> (list->ctx);
        // An event smaller than a header is refused, because its declared size is the only length
        // the copy relies on.
        if (event == nullptr || event->size < sizeof (clap::EventHeader))
            return false;
        // An outputCapacity of zero means no limit; otherwise a push fails once that many events
        // are stored, so a capacity of 2 refuses the third event.
        if (self.outputCapacity != 0 && self.events.size() >= self.outputCapacity)
            return false;
        // The whole event is copied by its declared size, so subtype fields after the header are
        // kept and the caller's event may go away at once.
        std::vector<std::uint8_t> bytes (event->size);
        std::memcpy (bytes.data(), event, event->size);
        self.events.push_back (std::move (bytes));
        return true;
    };
    return &out;
}

clap::EventNote noteEvent (std::uint16_t type, std::uint32_t time, int key, int channel, double velocity)
{
    clap::EventNote e {};
    e.header = { sizeof (clap::EventNote), time, clap::coreEventSpaceId, type, 0 };
    // A noteId of -1 leaves the note addressed only by key and channel.
    e.noteId = -1;
    e.portIndex = 0;
    e.channel = static_cast<std::int16_t> (channel);
    e.key = static_cast<std::int16_t> (key);
    e.velocity = velocity;
    return e;
}

clap::EventMidi midiEvent (std::uint32_t time, std::uint8_t status, std::uint8_t d1, std::uint8_t d2)
{
    clap::EventMidi e {};
    e.header = { sizeof (clap::EventMidi), time, clap::coreEventSpaceId, clap::eventMidi, 0 };
    e.portIndex = 0;
    e.data[0] = status;
    e.data[1] = d1;
    e.data[2] = d2;
    return e;
}

clap::EventParamValue paramValueEvent (std::uint32_t time, clap::ClapId id, double value)
{
    clap::EventParamValue e {};
    e.header = { sizeof (clap::EventParamValue), time, clap::coreEventSpaceId, clap::eventParamValue, 0 };
    e.paramId = id;
    e.noteId = -1;
    // -1 for note id, port, channel and key is CLAP's wildcard, so the value applies to the
    // parameter as a whole rather than to one note.
    e.portIndex = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    return e;
}

clap::EventTransport transportEvent (double tempo, double beats, bool playing)
{
    clap::EventTransport t {};
    // Time 0 places the transport at the start of the block.
    t.header = { sizeof (clap::EventTransport), 0, clap::coreEventSpaceId, clap::eventTransport, 0 };
    t.flags = clap::transportHasTempo | clap::transportHasBeatsTimeline | clap::transportHasTimeSignature
              | (playing ? clap::transportIsPlaying : 0u);
    t.tempo = tempo;
    // Song position is fixed point: beats times beatTimeFactor, rounded to the nearest step.
    t.songPosBeats = static_cast<clap::BeatTime> (std::llround (beats * static_cast<double> (clap::beatTimeFactor)));
    // Bars assume the 4/4 set below: for 5.5 beats, floor(5.5 / 4) is 1, so barStart is 4 beats in
    // fixed point and barNumber is 1, with bars counted from 0.
    t.barStart = static_cast<clap::BeatTime> (std::floor (beats / 4.0) * 4.0) * clap::beatTimeFactor;
    t.barNumber = static_cast<std::int32_t> (std::floor (beats / 4.0));
    t.timeSigNumerator = 4;
    t.timeSigDenominator = 4;
    return t;
}

//==============================================================================
const clap::HostParams TestHost::params {
    [] (const clap::Host* h, std::uint32_t flags) { self (h).rescans.push_back (flags); },
    [] (const clap::Host*, clap::ClapId, std::uint32_t) {},
    [] (const clap::Host* h) { ++self (h).flushRequests; },
};

// The host extension tables are static and shared by every TestHost; each callback reaches the
// calling host through self (h), and here only counts state-dirty marks.
const clap::HostState TestHost::state { [] (const clap::Host* h) { ++self (h).dirtyMarks; } };

const clap::HostLatency TestHost::latency { [] (const clap::Host* h) { ++self (h).latencyChanges; } };

const clap::HostGui TestHost::gui {
    [] (const clap::Host*) {},
    [] (const clap::Host* h, std::uint32_t w, std::uint32_t hh) {
        // Each resize request is recorded and always granted.
        self (h).resizeRequests.emplace_back (w, hh);
        return true;
    },
    [] (const clap::Host*) { return true; },
    [] (const clap::Host*) { return true; },
    [] (const clap::Host*, bool) {},
};

const clap::HostTimerSupport TestHost::timerSupport {
    [] (const clap::Host* h, std::uint32_t periodMs, clap::ClapId* id) {
        auto& host = self (h);
        // A null out-parameter refuses registration without using up an id.
        if (id == nullptr)
            return false;
        *id = host.nextTimerId++;
        // The stored period is at least 1 ms, so rescheduling in pump always moves forward; the
        // first due time is one requested period from now.
        host.timers[*id] = { std::max<std::uint32_t> (1, periodMs), nowMs() + periodMs };
        return true;
    },
    [] (const clap::Host* h, clap::ClapId id) { return self (h).timers.erase (id) > 0; },
};

const clap::HostPosixFdSupport TestHost::fdSupport {
    [] (const clap::Host* h, int fd, std::uint32_t flags) {
        auto& host = self (h);
        // Registering a descriptor twice fails, and modifying one requires that it is already
        // registered; pump turns the stored flags into poll events.
        if (host.fds.count (fd) != 0)
            return false;
        host.fds[fd] = flags;
        return true;
    },
    [] (const clap::Host* h, int fd, std::uint32_t flags) {
        auto& host = self (h);
        if (host.fds.count (fd) == 0)
            return false;
        host.fds[fd] = flags;
        return true;
    },
    [] (const clap::Host* h, int fd) { return self (h).fds.erase (fd) > 0; },
};

// Main thread means the thread that built this host; any other thread counts as the audio thread.
const clap::HostThreadCheck TestHost::threadCheck {
    [] (const clap::Host* h) { return std::this_thread::get_id() == self (h).mainThread; },
    [] (const clap::Host* h) { return std::this_thread::get_id() != self (h).mainThread; },
};

// mainThread is taken at construction, so the host must be built on the thread that will make the
// plugin's main-thread calls.
TestHost::TestHost() : mainThread (std::this_thread::get_id())
{
    host.clapVersion = clap::abiVersion;
    // hostData points back at this object, which is how self finds it, so the TestHost must stay
    // at this address while a plugin holds its host.
    host.hostData = this;
    host.name = "Vantrel test host";
    host.vendor = "Corvel Audio";
    host.url = "";
    host.version = "1.0";
    host.getExtension = getExtension;
    host.requestRestart = [] (const clap::Host* h) { ++self (h).restartRequests; };
    host.requestProcess = [] (const clap::Host*) {};
    // Only the flag is set here, whatever thread calls; pump consumes it and calls onMainThread.
    host.requestCallback = [] (const clap::Host* h) {
        ++self (h).callbackRequests;
        self (h).callbackPending = true;
    };
}

// Returns the static tables by id; timer and descriptor support are offered only when offerRunLoop
// is set, otherwise the plugin sees no host run loop.
const void* TestHost::getExtension (const clap::Host* h, const char* id)
{
    if (id == nullptr)
        return nullptr;
    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };
    if (is (clap::extParams))
        return &params;
    if (is (clap::extState))
        return &state;
    if (is (clap::extLatency))
        return &latency;
    if (is (clap::extGui))
        return &gui;
    if (is (clap::extThreadCheck))
        return &threadCheck;
    if (self (h).offerRunLoop && is (clap::extTimerSupport))
        return &timerSupport;
    if (self (h).offerRunLoop && is (clap::extPosixFdSupport))
        return &fdSupport;
    return nullptr;
}

// Runs a single-threaded loop until the deadline: each pass delivers a pending main-thread
// callback, fires due timers, then waits in poll on registered descriptors; even 0 ms gives one
// full pass.
void TestHost::pump (const clap::Plugin* plugin, int milliseconds)
{
    const auto* timerExt = static_cast<const clap::PluginTimerSupport*> (plugin->getExtension (plugin, clap::extTimerSupport));
    const auto* fdExt = static_cast<const clap::PluginPosixFdSupport*> (plugin->getExtension (plugin, clap::extPosixFdSupport));
    const auto deadline = nowMs() + milliseconds;

    for (;;)
    {
        if (callbackPending.exchange (false))
            plugin->onMainThread (plugin);

        const auto now = nowMs();
        // Iterates over a copy because onTimer may register or unregister timers; the count check
        // skips a timer removed earlier in the same pass.
        for (auto& [id, timer] : std::map<clap::ClapId, Timer> (timers))
        {
            if (timer.nextDueMs <= now && timers.count (id) != 0)
            {
                // Rescheduled from now rather than from the old due time and before the callback,
                // so a late timer fires once instead of catching up.
                timers[id].nextDueMs = now + timer.periodMs;
                timerExt->onTimer (plugin, id);
            }
        }

        // Checked after the timers, so the final pass at the deadline still fires those that are
        // due.
        if (now >= deadline)
            break;

        // The wait is the least of the time left, the time to the next timer and 5 ms, so a
        // callback flag set meanwhile is seen soon: with 100 ms left and a timer due in 12, poll
        // waits 5.
        std::int64_t wait = deadline - now;
        for (const auto& [id, timer] : timers)
            wait = std::min (wait, std::max<std::int64_t> (0, timer.nextDueMs - now));
        wait = std::min<std::int64_t> (wait, 5);

        std::vector<pollfd> polled;
        for (const auto& [fd, flags] : fds)
            polled.push_back ({ fd, static_cast<short> (((flags & clap::posixFdRead) ? POLLIN : 0) | ((flags & clap::posixFdWrite) ? POLLOUT : 0)), 0 });

        // With no descriptors poll just sleeps for the wait; an error return is handled like a
        // timeout.
        if (::poll (polled.data(), polled.size(), static_cast<int> (wait)) > 0)
        {
            for (const auto& p : polled)
            {
                // Skips descriptors that an earlier onFd in this pass unregistered.
                if (p.revents == 0 || fds.count (p.fd) == 0)
                    continue;
                std::uint32_t flags = 0;
                if (p.revents & POLLIN)
                    flags |= clap::posixFdRead;
                if (p.revents & POLLOUT)
                    flags |= clap::posixFdWrite;
                // poll reports error, hangup and invalid descriptors whatever was requested; they
                // all map to the error flag.
                if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
                    flags |= clap::posixFdError;
                fdExt->onFd (plugin, p.fd, flags);
            }
        }
    }
}

//==============================================================================
PluginInstance::PluginInstance (TestHost& h) : host (h)
{
    // The plugin stays null when the module, factory or creation failed; only the destructor
    // checks for that, every other method uses plugin directly.
    auto& module = ClapModule::get();
    if (module.factory == nullptr)
        return;

    plugin = module.factory->createPlugin (module.factory, host.clapHost(), "audio.corvel.vantrel");
    if (plugin == nullptr)
        return;

    // The init result is kept on its own; extensions are fetched even if init failed, and each is
    // null when the plugin does not provide it.
    initialised = plugin->init (plugin);

    const auto ext = [this] (const char* id) { return plugin->getExtension (plugin, id); };
    params = static_cast<const clap::PluginParams*> (ext (clap::extParams));
    state = static_cast<const clap::PluginState*> (ext (clap::extState));
    audioPorts = static_cast<const clap::PluginAudioPorts*> (ext (clap::extAudioPorts));
    notePorts = static_cast<const clap::PluginNotePorts*> (ext (clap::extNotePorts));
    latency = static_cast<const clap::PluginLatency*> (ext (clap::extLatency));
    tail = static_cast<const clap::PluginTail*> (ext (clap::extTail));
    gui = static_cast<const clap::PluginGui*> (ext (clap::extGui));
    timerSupport = static_cast<const clap::PluginTimerSupport*> (ext (clap::extTimerSupport));
    fdSupport = static_cast<const clap::PluginPosixFdSupport*> (ext (clap::extPosixFdSupport));
    editorGesture = static_cast<const clap::PluginEditorGesture*> (ext (clap::extEditorGesture));
}

PluginInstance::~PluginInstance()
{
    if (plugin == nullptr)
        return;
    // The plugin is deactivated before destroy, so an active instance is torn down in the order
    // CLAP requires.
    if (active)
        deactivate();
    plugin->destroy (plugin);
}

bool PluginInstance::activate (double rate, std::uint32_t frames)
{
    // Activation allows anywhere from 1 to frames samples per block, and processing starts right
    // away so process can be called directly afterwards.
    active = plugin->activate (plugin, rate, 1, frames);
    if (active)
    {
        sampleRate = rate;
        maxFrames = frames;
        plugin->startProcessing (plugin);
    }
    return active;
}

void PluginInstance::deactivate()
{
    plugin->stopProcessing (plugin);
    plugin->deactivate (plugin);
    active = false;
}

clap::ProcessStatus PluginInstance::process (std::uint32_t frames, EventList& in, EventList& out, float* left,
                                             float* right, const clap::EventTransport* transport)
{
    float* channels[2] = { left, right };
    // One stereo output port of 32-bit samples and no audio inputs.
    clap::AudioBuffer output {};
    output.data32 = channels;
    output.channelCount = 2;

    clap::Process p {};
    // A negative steadyTime means unknown and stays so; otherwise it advances by frames per call,
    // giving 0, 512, 1024 for blocks of 512.
    p.steadyTime = steadyTime;
    if (steadyTime >= 0)
        steadyTime += frames;
    p.framesCount = frames;
    p.transport = transport;
    p.audioOutputs = &output;
    p.audioOutputsCount = 1;
    p.inEvents = in.input();
    p.outEvents = out.output();
    return plugin->process (plugin, &p);
}

std::vector<float> PluginInstance::render (int blocks, std::uint32_t frames, const clap::EventTransport* transport)
{
    // Keeps only the left channel: the result is blocks times frames samples in block order,
    // rendered with empty event lists.
    std::vector<float> result;
    std::vector<float> left (frames), right (frames);
    EventList in, out;
    for (int b = 0; b < blocks; ++b)
    {
        process (frames, in, out, left.data(), right.data(), transport);
        result.insert (result.end(), left.begin(), left.end());
    }
    return result;
}

clap::ClapId PluginInstance::idOf (const char* identifier) const
{
    // Parameter names are display names; the identifier is found through the processor's order.
    static const std::vector<juce::String> identifiers = [] {
        // Built once per process; the lookup relies on entry i of the processor's parameter list
        // being CLAP parameter index i, and gives invalidId when no name matches or getInfo fails.
        VantrelAudioProcessor processor;
        std::vector<juce::String> ids;
        for (auto* parameter : processor.parameterList)
            ids.push_back (parameter->getParameterID());
        return ids;
    }();

    for (std::uint32_t i = 0; i < identifiers.size(); ++i)
    {
        if (identifiers[i] == identifier)
        {
            clap::ParamInfo info {};
            if (params->getInfo (plugin, i, &info))
                return info.id;
        }
    }
    return clap::invalidId;
}

double PluginInstance::value (clap::ClapId id) const
{
    // Starts as NaN so a failed getValue shows up as NaN rather than a stale number.
    double v = std::nan ("");
    params->getValue (plugin, id, &v);
    return v;
}

void PluginInstance::setValue (clap::ClapId id, double v)
{
    EventList in, out;
    in.add (paramValueEvent (0, id, v));
    // When active the value goes through a one-frame process call, which also advances steadyTime
    // by 1; otherwise through flush.
    if (active)
    {
        std::vector<float> left (1), right (1);
        process (1, in, out, left.data(), right.data());
    }
    else
    {
        params->flush (plugin, in.input(), out.output());
    }
}

std::vector<std::uint8_t> PluginInstance::saveState (std::size_t maxBytesPerWrite)
{
    // A limit of zero means each write takes everything; otherwise writes are short, so with a
    // limit of 3 a 10-byte write stores 3 and the plugin must write again.
    struct Sink
    {
        std::vector<std::uint8_t> bytes;
        std::size_t limit;
    } sink { {}, maxBytesPerWrite };

    clap::OutputStream stream {};
    stream.ctx = &sink;
    stream.write = [] (const clap::OutputStream* s, const void* buffer, std::uint64_t size) -> std::int64_t {
        auto& target = *static_cast<Sink*> (s->ctx);
        const auto n = target.limit != 0 ? std::min<std::uint64_t> (size, target.limit) : size;
        const auto* bytes = static_cast<const std::uint8_t*> (buffer);
        target.bytes.insert (target.bytes.end(), bytes, bytes + n);
        return static_cast<std::int64_t> (n);
    };

    // A failed save returns an empty vector.
    if (! state->save (plugin, &stream))
        return {};
    return sink.bytes;
}

bool PluginInstance::loadState (const std::vector<std::uint8_t>& data, std::size_t maxBytesPerRead)
{
    struct Source
    {
        // Holds a reference to data, so the stream is only valid during this call.
        const std::vector<std::uint8_t>& bytes;
        std::size_t position;
        std::size_t limit;
    } source { data, 0, maxBytesPerRead };

    clap::InputStream stream {};
    stream.ctx = &source;
    stream.read = [] (const clap::InputStream* s, void* buffer, std::uint64_t size) -> std::int64_t {
        auto& from = *static_cast<Source*> (s->ctx);
        // Bounded by the bytes left, so reads past the end return 0 as end of stream; a limit of
        // zero means no cap per read.
        auto n = std::min<std::uint64_t> (size, from.bytes.size() - from.position);
        if (from.limit != 0)
            n = std::min<std::uint64_t> (n, from.limit);
        if (n > 0) // an empty vector's data() may be null, which memcpy must not be given
            std::memcpy (buffer, from.bytes.data() + from.position, n);
        from.position += n;
        return static_cast<std::int64_t> (n);
    };

    return state->load (plugin, &stream);
}

//==============================================================================
float peak (const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    // Largest absolute sample in [from, min(to, size)); an empty range gives 0.
    float peak = 0.0f;
    for (std::size_t i = from; i < std::min (to, samples.size()); ++i)
        peak = std::max (peak, std::abs (samples[i]));
    return peak;
}

bool engineProducesSound()
{
    // Computed once per process outside CLAP: at 48 kHz in 512-sample blocks, a full-velocity
    // note-on for key 48 goes into the first block, and 40 blocks, about 0.43 s, are scanned for a
    // channel-0 peak above 1e-4.
    static const bool sounds = [] {
        VantrelAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> buffer (2, 512);
        float peak = 0.0f;
        for (int block = 0; block < 40; ++block)
        {
            juce::MidiBuffer midi;
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48, 1.0f), 0);
            processor.processBlock (buffer, midi);
            peak = std::max (peak, buffer.getMagnitude (0, 0, 512));
        }
        processor.releaseResources();
        return peak > 1.0e-4f;
    }();
    return sounds;
}
} // namespace vantrel::test
