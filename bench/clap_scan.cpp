// A host's scan of Vantrel.clap: dlopen, entry init, the factory, the descriptor, deinit, dlclose.
// Cold: each scan in a fresh process that has never loaded the plug-in, the file in the page cache
// (a host's out-of-process scanner); uncached: the same with the file dropped from the page cache
// first (the first scan after an install); warm: the same process scanning again. Each scan is one
// repetition, so the median is the median scan; the counters give each step in milliseconds.
// VANTREL_CLAP_PATH names another build of the plug-in to compare.
//
// The fresh process is this program started again, not a fork: a fork would inherit whatever this
// process has loaded. The program links nothing but the benchmark library, so a scan starts from
// what a small scanner process has.

#include <benchmark/benchmark.h>

#include "targets/clap/ClapAbi.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
namespace clap = vantrel::clap;

constexpr const char* childFlag = "--scan-once";

struct ScanTimes
{
    double open = 0, init = 0, factory = 0, descriptor = 0, deinit = 0, close = 0;
    bool ok = false;

    double total() const { return open + init + factory + descriptor + deinit + close; }
};

ScanTimes scanOnce (const char* path)
{
    using Clock = std::chrono::steady_clock;
    auto ms = [] (Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli> (b - a).count(); };
    ScanTimes t;

    const auto t0 = Clock::now();
    void* handle = dlopen (path, RTLD_NOW | RTLD_LOCAL);
    const auto t1 = Clock::now();
    if (handle == nullptr)
        return t;
    const auto* entry = static_cast<const clap::PluginEntry*> (dlsym (handle, "clap_entry"));
    const bool initialised = entry != nullptr && entry->init (path);
    const auto t2 = Clock::now();
    const auto* factory = initialised ? static_cast<const clap::PluginFactory*> (entry->getFactory (clap::pluginFactoryId)) : nullptr;
    const auto t3 = Clock::now();
    const auto* descriptor = factory != nullptr && factory->getPluginCount (factory) == 1 ? factory->getPluginDescriptor (factory, 0) : nullptr;
    t.ok = descriptor != nullptr && std::strcmp (descriptor->id, "audio.corvel.vantrel") == 0;
    const auto t4 = Clock::now();
    if (initialised)
        entry->deinit();
    const auto t5 = Clock::now();
    dlclose (handle);
    const auto t6 = Clock::now();

    t.open = ms (t0, t1);
    t.init = ms (t1, t2);
    t.factory = ms (t2, t3);
    t.descriptor = ms (t3, t4);
    t.deinit = ms (t4, t5);
    t.close = ms (t5, t6);
    return t;
}

void dropFromPageCache (const char* path)
{
    const int fd = open (path, O_RDONLY);
    if (fd < 0)
        return;
    posix_fadvise (fd, 0, 0, POSIX_FADV_DONTNEED);
    close (fd);
}

/** One scan in a new process started from this program, which writes its times into a pipe. */
ScanTimes scanInFreshProcess (const char* path)
{
    int fds[2];
    if (pipe (fds) != 0)
        return {};

    std::string self = "/proc/self/exe", flag = childFlag, plugin = path, fd = std::to_string (fds[1]);
    char* argv[] = { self.data(), flag.data(), plugin.data(), fd.data(), nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addclose (&actions, fds[0]);
    pid_t pid = -1;
    const bool started = posix_spawn (&pid, self.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy (&actions);
    close (fds[1]);

    ScanTimes t;
    if (! started || read (fds[0], &t, sizeof (t)) != (ssize_t) sizeof (t))
        t = {};
    close (fds[0]);
    if (started)
        waitpid (pid, nullptr, 0);
    return t;
}

const char* pluginPath()
{
    const char* other = std::getenv ("VANTREL_CLAP_PATH");
    return other != nullptr && *other != 0 ? other : VANTREL_CLAP_BINARY;
}

void record (benchmark::State& state, const ScanTimes& t)
{
    state.SetIterationTime (t.total() / 1000.0);
    state.counters["open_ms"] = t.open;
    state.counters["init_ms"] = t.init;
    state.counters["factory_ms"] = t.factory;
    state.counters["descriptor_ms"] = t.descriptor;
    state.counters["deinit_ms"] = t.deinit;
    state.counters["close_ms"] = t.close;
}

template <bool dropCache>
void freshProcessScan (benchmark::State& state)
{
    for (auto _ : state)
    {
        if (dropCache)
            dropFromPageCache (pluginPath());
        const auto t = scanInFreshProcess (pluginPath());
        if (! t.ok)
        {
            state.SkipWithError ("the scan failed");
            return;
        }
        record (state, t);
    }
}

void coldScan (benchmark::State& state) { freshProcessScan<false> (state); }
void uncachedScan (benchmark::State& state) { freshProcessScan<true> (state); }

void warmScan (benchmark::State& state)
{
    scanOnce (pluginPath());
    for (auto _ : state)
    {
        const auto t = scanOnce (pluginPath());
        if (! t.ok)
        {
            state.SkipWithError ("the scan failed");
            return;
        }
        record (state, t);
    }
}
} // namespace

#define VANTREL_SCAN_BENCHMARK(name) \
    BENCHMARK (name)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (31)->ReportAggregatesOnly (true)

VANTREL_SCAN_BENCHMARK (coldScan);
VANTREL_SCAN_BENCHMARK (uncachedScan);
VANTREL_SCAN_BENCHMARK (warmScan);

int main (int argc, char** argv)
{
    if (argc == 4 && std::strcmp (argv[1], childFlag) == 0)
    {
        const auto t = scanOnce (argv[2]);
        return write (std::atoi (argv[3]), &t, sizeof (t)) == (ssize_t) sizeof (t) ? 0 : 1;
    }

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
