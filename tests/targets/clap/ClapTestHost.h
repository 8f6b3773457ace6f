#pragma once

// A small CLAP host for the tests, written against the project's own declarations of the ABI. It
// loads the built Vantrel.clap with dlopen, offers the host extensions the plug-in asks for, records
// what the plug-in asks of it, and runs a main loop of timers and file descriptors.

#include "targets/clap/ClapAbi.h"
#include "targets/clap/VantrelClapExtensions.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vantrel::test
{
namespace clap = vantrel::clap;

/** The loaded module: dlopen, entry init on load. Kept loaded for the whole test program, as hosts
    keep a plug-in module loaded while they run. */
class ClapModule
{
public:
    static ClapModule& get();

    const clap::PluginEntry* entry = nullptr;
    const clap::PluginFactory* factory = nullptr;
    std::string path;
    std::string error;

private:
    ClapModule();
    void* handle = nullptr;
};

/** A list of events for the plug-in's process or flush (input) and the events it sends (output). */
class EventList
{
public:
    template <typename Event>
    void add (const Event& event)
    {
        std::vector<std::uint8_t> bytes (sizeof (Event));
        std::memcpy (bytes.data(), &event, sizeof (Event));
        events.push_back (std::move (bytes));
    }

    void clear() { events.clear(); }
    std::size_t size() const { return events.size(); }
    const clap::EventHeader& header (std::size_t i) const
    {
        return *reinterpret_cast<const clap::EventHeader*> (events[i].data());
    }
    template <typename Event>
    const Event& at (std::size_t i) const
    {
        return *reinterpret_cast<const Event*> (events[i].data());
    }

    const clap::InputEvents* input();
    const clap::OutputEvents* output();

    /** When non-zero, the output list refuses events beyond this many. */
    std::size_t outputCapacity = 0;

private:
    std::vector<std::vector<std::uint8_t>> events;
    clap::InputEvents in {};
    clap::OutputEvents out {};
};

// Event builders
clap::EventNote noteEvent (std::uint16_t type, std::uint32_t time, int key, int channel = 0, double velocity = 0.8);
clap::EventMidi midiEvent (std::uint32_t time, std::uint8_t status, std::uint8_t d1, std::uint8_t d2);
clap::EventParamValue paramValueEvent (std::uint32_t time, clap::ClapId id, double value);
clap::EventTransport transportEvent (double tempo, double beats, bool playing);

/** The host side of one plug-in instance, with the extensions the plug-in may ask for. */
class TestHost
{
public:
    TestHost();

    const clap::Host* clapHost() const noexcept { return &host; }

    /** Runs the host's main loop for a while: ready descriptors, due timers and requested
        main-thread callbacks reach the plug-in. */
    void pump (const clap::Plugin* plugin, int milliseconds);

    // What the plug-in asked for
    std::atomic<int> callbackRequests { 0 };
    std::atomic<int> restartRequests { 0 };
    std::atomic<int> flushRequests { 0 };
    std::atomic<int> dirtyMarks { 0 };
    std::atomic<int> latencyChanges { 0 };
    std::vector<std::uint32_t> rescans;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> resizeRequests;

    struct Timer
    {
        std::uint32_t periodMs;
        std::int64_t nextDueMs;
    };
    std::map<clap::ClapId, Timer> timers;
    std::map<int, std::uint32_t> fds;
    bool offerRunLoop = true; // timer and fd support offered to the plug-in

private:
    static const void* getExtension (const clap::Host* h, const char* id);
    static TestHost& self (const clap::Host* h) { return *static_cast<TestHost*> (h->hostData); }

    clap::Host host {};
    std::atomic<bool> callbackPending { false };
    clap::ClapId nextTimerId = 1;
    std::thread::id mainThread;

    static const clap::HostParams params;
    static const clap::HostState state;
    static const clap::HostLatency latency;
    static const clap::HostGui gui;
    static const clap::HostTimerSupport timerSupport;
    static const clap::HostPosixFdSupport fdSupport;
    static const clap::HostThreadCheck threadCheck;
};

/** One created and initialised plug-in instance with its extensions. */
class PluginInstance
{
public:
    explicit PluginInstance (TestHost& host);
    ~PluginInstance();

    bool isValid() const noexcept { return plugin != nullptr && initialised; }

    bool activate (double sampleRate, std::uint32_t maxFrames);
    void deactivate();

    /** Runs one process call rendering into left and right (frames samples each). */
    clap::ProcessStatus process (std::uint32_t frames, EventList& in, EventList& out, float* left, float* right,
                                 const clap::EventTransport* transport = nullptr);

    /** Renders `blocks` blocks of `frames` samples with no events; returns the samples (left). */
    std::vector<float> render (int blocks, std::uint32_t frames, const clap::EventTransport* transport = nullptr);

    clap::ClapId idOf (const char* identifier) const;
    double value (clap::ClapId id) const;
    void setValue (clap::ClapId id, double value); // through flush (inactive) or process (active)

    std::vector<std::uint8_t> saveState (std::size_t maxBytesPerWrite = 0);
    bool loadState (const std::vector<std::uint8_t>& data, std::size_t maxBytesPerRead = 0);

    TestHost& host;
    const clap::Plugin* plugin = nullptr;
    const clap::PluginParams* params = nullptr;
    const clap::PluginState* state = nullptr;
    const clap::PluginAudioPorts* audioPorts = nullptr;
    const clap::PluginNotePorts* notePorts = nullptr;
    const clap::PluginLatency* latency = nullptr;
    const clap::PluginTail* tail = nullptr;
    const clap::PluginGui* gui = nullptr;
    const clap::PluginTimerSupport* timerSupport = nullptr;
    const clap::PluginPosixFdSupport* fdSupport = nullptr;
    const clap::PluginEditorGesture* editorGesture = nullptr;

    bool initialised = false;
    bool active = false;
    double sampleRate = 0.0;
    std::uint32_t maxFrames = 0;
    /** The steady time the next process call is given (-1: none); each call moves it on by its
        frames. */
    std::int64_t steadyTime = -1;
};

/** Peak of the absolute sample values. */
float peak (const std::vector<float>& samples, std::size_t from = 0, std::size_t to = SIZE_MAX);

/** Whether the program's own processor, driven directly, sounds for a held note: false while the
    engine is still a silent stand-in. Computed once. */
bool engineProducesSound();
} // namespace vantrel::test
