// A host's calls that read or replace the whole sound, timed from a thread of the host's, through
// the built Vantrel.vst3 loaded by the small test host: getting the component's state, setting it,
// and a program change on the edit controller. Beside them a real audio thread renders blocks at a
// device's pace with automation on 200 parameters, so the plug-in's message thread is busy: the
// parameter tree's timer writes the moving values into the tree and the undo history.
//
// Two rounds: the editor closed (the framework's own message thread, the calls from a host thread),
// and the editor open (this thread is the message thread and runs the host's loop; the state calls
// come from a worker, as a host's state thread makes them). A call that waits for the message
// thread shows in the tail: the maximum is then many times the median. For the slowest call each
// line also gives the thread's own processor time in it and how often the thread gave up the
// processor: voluntarily (it waited, on a lock or another thread) or not (the system preempted it).
// A slow call with no voluntary switch waited for nothing.
//
// Run on demand, under a virtual display for the editor's round:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/bench_host_threads [calls]

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include "tests/common/XErrors.h"
#include "tests/targets/Vst3Support.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <time.h>

using namespace Steinberg;

namespace
{
/** One call's wall time, the calling thread's processor time, and its context switches. */
struct Timing
{
    double wallMs = 0.0, cpuMs = 0.0;
    long voluntary = 0, preempted = 0;
};

Timing timingOf (const std::function<void()>& call)
{
    const auto cpuNow = [] {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
    };
    rusage before {}, after {};
    getrusage (RUSAGE_THREAD, &before);
    const auto cpu0 = cpuNow();
    const auto start = std::chrono::steady_clock::now();
    call();
    Timing timing;
    timing.wallMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    timing.cpuMs = cpuNow() - cpu0;
    getrusage (RUSAGE_THREAD, &after);
    timing.voluntary = after.ru_nvcsw - before.ru_nvcsw;
    timing.preempted = after.ru_nivcsw - before.ru_nivcsw;
    return timing;
}

void report (const char* round, const char* name, std::vector<Timing> timings)
{
    if (timings.empty())
        return;
    std::sort (timings.begin(), timings.end(), [] (const Timing& a, const Timing& b) { return a.wallMs < b.wallMs; });
    const auto at = [&] (double q) { return timings[std::min (timings.size() - 1, (size_t) (q * (double) timings.size()))].wallMs; };
    const auto& slowest = timings.back();
    long waited = 0;
    for (const auto& t : timings)
        waited += t.voluntary > 0 ? 1 : 0;
    std::printf ("%-14s %-10s calls %4zu  median %8.3f ms  p95 %8.3f ms  max %8.3f ms (cpu %.3f ms, switches: %ld waited, %ld preempted); calls that waited %ld\n",
                 round, name, timings.size(), at (0.5), at (0.95), slowest.wallMs, slowest.cpuMs, slowest.voluntary, slowest.preempted, waited);
}

juce::MemoryBlock stateOf (vst3test::SdkHost& host)
{
    MemoryStream stream;
    host.component().getState (&stream);
    return juce::MemoryBlock (stream.getData(), (size_t) stream.getSize());
}

void round (bool editorOpen, int calls)
{
    auto host = vst3test::SdkHost::load (editorOpen);
    if (host == nullptr)
    {
        std::printf ("the plug-in did not load\n");
        return;
    }
    const auto states = std::vector<juce::MemoryBlock> { stateOf (*host), [&] {
                                                             host->setProgram (5);
                                                             return stateOf (*host);
                                                         }() };

    std::atomic<int> rendered { 0 };
    std::atomic<bool> stop { false }, finished { false };
    std::thread audio ([&] { vst3test::renderAtDevicePace (*host, 1 << 30, 200, rendered, &stop); });
    while (rendered.load() < 20) // the message thread's timers are running
        std::this_thread::yield();

    std::vector<Timing> getTimes, setTimes, programTimes;
    const auto work = [&] {
        for (int i = 0; i < calls; ++i)
        {
            getTimes.push_back (timingOf ([&] { stateOf (*host); }));
            const auto& state = states[(size_t) i % 2];
            setTimes.push_back (timingOf ([&] {
                MemoryStream stream (const_cast<void*> (state.getData()), (TSize) state.getSize());
                host->component().setState (&stream);
            }));
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        // A host sets programs from its user-interface thread: with the editor open that is the
        // message thread, where nothing waits for it. A block passes between two (the first
        // program set after a restore and before any block is a host reopening a session, and
        // loads nothing).
        for (int i = 0; ! editorOpen && i < calls; ++i)
        {
            const auto blocks = rendered.load();
            while (rendered.load() < blocks + 2)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            programTimes.push_back (timingOf ([&] {
                host->controller().setParamNormalized (host->programParameterId(), (double) (i % 20) / (host->numPrograms() - 1));
            }));
        }
        finished.store (true);
    };

    if (editorOpen)
    {
        std::thread worker (work);
        while (! finished.load())
        {
            host->idle();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        worker.join();
    }
    else
    {
        std::thread worker (work); // a host thread that is not the one that loaded the plug-in
        worker.join();
    }
    stop.store (true);
    audio.join();
    host->idle();

    const auto* name = editorOpen ? "editor open" : "editor closed";
    report (name, "getState", getTimes);
    report (name, "setState", setTimes);
    report (name, "program", programTimes);
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const int calls = argc > 1 ? std::max (1, std::atoi (argv[1])) : 300;
    round (false, calls);
    vantrel::test::makeXErrorsNonFatal(); // a virtual display lacks atoms the framework asks for
    round (true, calls);
    return 0;
}
