// A host's scan of Vantrel.clap: dlopen, entry init, the factory, the descriptor, deinit, dlclose.
// Cold: a fresh process with the plug-in file dropped from the page cache (as on a host's first
// scan after boot or after an install); warm: a fresh process with the file cached; in process:
// the same host scanning again. Each reported time is the whole sequence; the counters give each
// step's mean in milliseconds. VANTREL_CLAP_PATH names another build of the plug-in to compare.

#include <benchmark/benchmark.h>

#include "targets/clap/ClapAbi.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace clap = vantrel::clap;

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
    fdatasync (fd);
    posix_fadvise (fd, 0, 0, POSIX_FADV_DONTNEED);
    close (fd);
}

/** One scan in a fresh child process, the way a host's out-of-process scanner does it. */
ScanTimes scanInFreshProcess (const char* path)
{
    int fds[2];
    if (pipe (fds) != 0)
        return {};

    const pid_t pid = fork();
    if (pid == 0)
    {
        close (fds[0]);
        const auto t = scanOnce (path);
        [[maybe_unused]] const auto written = write (fds[1], &t, sizeof (t));
        _exit (0);
    }

    close (fds[1]);
    ScanTimes t;
    if (read (fds[0], &t, sizeof (t)) != (ssize_t) sizeof (t))
        t = {};
    close (fds[0]);
    waitpid (pid, nullptr, 0);
    return t;
}

const char* pluginPath()
{
    const char* other = std::getenv ("VANTREL_CLAP_PATH");
    return other != nullptr && *other != 0 ? other : VANTREL_CLAP_BINARY;
}

void report (benchmark::State& state, const ScanTimes& sum, int runs)
{
    auto mean = [runs] (double v) { return benchmark::Counter (v / runs); };
    state.counters["open_ms"] = mean (sum.open);
    state.counters["init_ms"] = mean (sum.init);
    state.counters["factory_ms"] = mean (sum.factory);
    state.counters["descriptor_ms"] = mean (sum.descriptor);
    state.counters["deinit_ms"] = mean (sum.deinit);
    state.counters["close_ms"] = mean (sum.close);
}

template <bool cold>
void freshProcessScan (benchmark::State& state)
{
    ScanTimes sum;
    int runs = 0;
    for (auto _ : state)
    {
        if (cold)
            dropFromPageCache (pluginPath());
        const auto t = scanInFreshProcess (pluginPath());
        if (! t.ok)
        {
            state.SkipWithError ("the scan failed");
            return;
        }
        state.SetIterationTime (t.total() / 1000.0);
        sum.open += t.open, sum.init += t.init, sum.factory += t.factory;
        sum.descriptor += t.descriptor, sum.deinit += t.deinit, sum.close += t.close;
        ++runs;
    }
    report (state, sum, runs);
}

void coldScan (benchmark::State& state) { freshProcessScan<true> (state); }
void warmScan (benchmark::State& state) { freshProcessScan<false> (state); }

void scanAgainInProcess (benchmark::State& state)
{
    scanOnce (pluginPath());
    ScanTimes sum;
    int runs = 0;
    for (auto _ : state)
    {
        const auto t = scanOnce (pluginPath());
        state.SetIterationTime (t.total() / 1000.0);
        sum.open += t.open, sum.init += t.init, sum.factory += t.factory;
        sum.descriptor += t.descriptor, sum.deinit += t.deinit, sum.close += t.close;
        ++runs;
    }
    report (state, sum, runs);
}
} // namespace

BENCHMARK (coldScan)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20)->Repetitions (3)->ReportAggregatesOnly (false);
BENCHMARK (warmScan)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20)->Repetitions (3);
BENCHMARK (scanAgainInProcess)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20)->Repetitions (3);

BENCHMARK_MAIN();
