// What the open editor costs while nothing happens: each page in a window on the display, no note
// playing, the pointer away from the window, the audio running silent (as in the standalone
// application), against a bare window of the same size. Each iteration runs the real message loop
// for one second and reads processor time, not wall time, so other work on a shared machine does
// not count:
//   message_pct  the message thread (timers, painting in software), % of one core
//   others_pct   the program's other threads except the audio one: where OpenGL paints, the
//                framework's render thread and the rasteriser's workers
//   xserver_pct  the X server's own time (it takes every paint), when the server is found
// Target in software painting: each page at most 2 % of a core above the bare window (the
// project's own target: under 1 ms of work per 50 ms).
//
// Benchmarks run on demand. The editor paints in software on a software rasteriser such as the
// virtual display's, so the plain run gives the software figures; VANTREL_OPENGL=on forces OpenGL
// through that rasteriser:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/bench_idle_pages
//   VANTREL_OPENGL=on xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/bench_idle_pages

// The framework's X11 declarations (its display connection); Xlib's macros that clash with names
// in the headers below go.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#undef None

#include <benchmark/benchmark.h>

#include "EditorBenchmarkMain.h"

#include "processor/PluginProcessor.h"
#include "tests/common/MessagePump.h"
#include "tests/common/XErrors.h"
#include "ui/Editor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{
using vantrel::ui::Editor;

double cpuSeconds (clockid_t clock)
{
    timespec t {};
    clock_gettime (clock, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

double wallSeconds() { return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count(); }

/** The X server process serving DISPLAY (Xvfb started by xvfb-run), or 0 when none is found. */
int xServerProcess()
{
    const auto display = juce::String (std::getenv ("DISPLAY") != nullptr ? std::getenv ("DISPLAY") : "").upToFirstOccurrenceOf (".", false, false);
    if (display.isEmpty())
        return 0;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto pid = entry.getFile().getFileName().getIntValue();
        if (pid <= 0)
            continue;
        // Files under /proc report no size, so they are read as streams.
        std::ifstream in (entry.getFile().getChildFile ("cmdline").getFullPathName().toStdString(), std::ios::binary);
        std::string cmdline ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        std::replace (cmdline.begin(), cmdline.end(), '\0', ' ');
        auto words = juce::StringArray::fromTokens (juce::String (cmdline), " ", "");
        if (! words.isEmpty() && words[0].contains ("Xvfb") && words.contains (display))
            return pid;
    }
    return 0;
}

/** A process's user and system time in seconds, from /proc. */
double processSeconds (int pid)
{
    if (pid <= 0)
        return 0.0;
    std::ifstream in ("/proc/" + std::to_string (pid) + "/stat");
    std::string text ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind (')');
    if (close == std::string::npos)
        return 0.0;
    std::istringstream fields (text.substr (close + 2));
    std::string field;
    double utime = 0.0, stime = 0.0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
    {
        if (i == 14)
            utime = std::stod (field);
        if (i == 15)
            stime = std::stod (field);
    }
    return (utime + stime) / (double) sysconf (_SC_CLK_TCK);
}

} // namespace

namespace juce
{
// The framework's own step of its message loop (declared in its message manager's source):
// blocking, it waits for the next message as an application's loop does.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
/** The message loop as an application runs it, until the given time: it sleeps until a message
    comes (runDispatchLoopUntil would wake every millisecond to look). */
void runMessageLoop (double until)
{
    while (wallSeconds() < until)
        juce::dispatchNextMessageOnSystemQueue (false);
}

/** Silent audio through the processor on a thread of its own, block after block as a device asks. */
class SilentAudio : private juce::Thread
{
public:
    explicit SilentAudio (VantrelAudioProcessor& p) : juce::Thread ("silent audio"), processor (p)
    {
        processor.prepareToPlay (48000.0, 512);
        startThread();
    }

    ~SilentAudio() override
    {
        stopThread (2000);
        processor.releaseResources();
    }

    double cpu() const { return seconds.load(); }

private:
    void run() override
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        while (! threadShouldExit())
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            seconds.store (cpuSeconds (CLOCK_THREAD_CPUTIME_ID));
            wait (10); // 512 samples at 48 kHz: 10.7 ms
        }
    }

    VantrelAudioProcessor& processor;
    std::atomic<double> seconds { 0.0 };
};

/** Runs the message loop a second per iteration with the component in a window at the top left. */
void measureIdle (benchmark::State& state, juce::Component& window, const SilentAudio& audio)
{
    vantrel::test::makeXErrorsNonFatal();
    window.setTopLeftPosition (0, 0);
    window.addToDesktop (0);
    window.setVisible (true);
    if (! vantrel::test::pumpUntil ([&window] { return window.isShowing() && window.getPeer() != nullptr; }))
    {
        state.SkipWithError ("the window does not show");
        return;
    }
    juce::Desktop::setMousePosition ({ 1900, 1070 });
    vantrel::test::pumpUntil ([] { return false; }, 1000); // the first paints and the window's settling

    const auto server = xServerProcess();
    double wall = 0.0, message = 0.0, others = 0.0, xserver = 0.0;
    for (auto _ : state)
    {
        const auto wall0 = wallSeconds(), message0 = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
        const auto process0 = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID), audio0 = audio.cpu(), server0 = processSeconds (server);
        runMessageLoop (wall0 + 1.0);
        const auto wall1 = wallSeconds(), message1 = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
        const auto process1 = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID), audio1 = audio.cpu(), server1 = processSeconds (server);
        state.SetIterationTime (wall1 - wall0);
        wall += wall1 - wall0;
        message += message1 - message0;
        others += (process1 - process0) - (message1 - message0) - (audio1 - audio0);
        xserver += server1 - server0;
    }
    window.removeFromDesktop();
    state.counters["message_pct"] = 100.0 * message / wall;
    state.counters["others_pct"] = 100.0 * others / wall;
    if (server > 0)
        state.counters["xserver_pct"] = 100.0 * xserver / wall;
}

bool needsDisplay (benchmark::State& state)
{
    if (std::getenv ("DISPLAY") != nullptr && juce::XWindowSystem::getInstance()->getDisplay() != nullptr)
        return true;
    state.SkipWithError ("needs an X display (run under xvfb-run, see the file's comment)");
    return false;
}

void idleBareWindow (benchmark::State& state)
{
    if (! needsDisplay (state))
        return;
    VantrelAudioProcessor processor;
    SilentAudio audio (processor);
    struct Bare : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
    } bare;
    bare.setOpaque (true);
    bare.setSize (Editor::designWidth, Editor::designHeight);
    measureIdle (state, bare, audio);
}

/** Argument: the page, 0 Sound to 4 Matrix. */
void idlePage (benchmark::State& state)
{
    if (! needsDisplay (state))
        return;
    VantrelAudioProcessor processor;
    SilentAudio audio (processor);
    const auto shown = static_cast<vantrel::ui::MainPage> (state.range (0));
    {
        Editor editor (processor);
        editor.setActivePage (shown);
        measureIdle (state, editor, audio);
        state.counters["opengl"] = editor.isOpenGLAttached() ? 1.0 : 0.0;
    }
    state.SetLabel (vantrel::ui::pageTitle (shown).toStdString());
}

BENCHMARK (idleBareWindow)->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (idlePage)->DenseRange (0, 4)->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv) { return runEditorBenchmarks (argc, argv); }
