// The work the Sound page's timers do on the message thread in 50 ms with nothing moving (no
// audio, no parameter changes, no input): the editor's 20 Hz timer, the cards' previews (DCW
// visualisers, LFO preview, filter response, the ADSR rows), the header's meter, the tooltip
// layer, the hidden pages' timers and whatever else in the editor ticks, each with the paint it
// asks for. Target: under 1 ms per 50 ms. The LFO preview scrolls for as long as it shows, so
// its paint is part of the figure; every other display repaints only when what it shows changes.
// pageTimersPer50ms measures the same on each of the five pages.
//
// Several previews tick only while they show, so the editor goes on the desktop: this needs an X
// display painted in software (where the display renders OpenGL in hardware, or VANTREL_OPENGL=on,
// the editor paints through it on another thread), and skips without one. Benchmarks run on
// demand; the virtual display's OpenGL is a software rasteriser, which the editor leaves alone:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/bench_sound_page_timers
//
// soundPageTimersPer50ms finds every running timer in the editor, stops it, and runs it itself:
// each iteration is one 50 ms stretch of a clock of its own, in which every timer ticks when it
// falls due (a 30 Hz timer once or twice, 1.5 times on average), and what each tick made dirty is
// painted through the window's own repaint path right after it (no two ticks share a paint, so
// the figure errs high). The counters give each kind of timer's share, in microseconds of the
// thread's processor time per 50 ms. Timers that are not components (a scrub field's pulse, the
// settings file's delayed write, the tutorial's delayed step, the browser's preview) run only
// after input; the processor's own (learned parameters, the parameter tree's) are the plug-in's,
// not the page's. soundPageMessageLoopPer50ms cross-checks it with the real
// message loop for 50 ms (its CPU column is the message thread's time, including what the loop
// itself costs: messageLoopAlonePer50ms is that loop without a window).

// The framework's X11 declarations (its display connection, its loaded Xlib functions and the
// count of paints the display has not yet taken); Xlib's macros that clash with names in the
// headers below go.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#undef None

#include <benchmark/benchmark.h>

#include "EditorBenchmarkMain.h"

#include "processor/ModulationRouting.h"
#include "processor/PluginProcessor.h"
#include "tests/common/MessagePump.h"
#include "tests/common/RunningTimers.h"
#include "tests/common/XErrors.h"
#include "ui/Editor.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using vantrel::ui::Editor;

/** The message thread's own processor time: a wall clock would also count the time other
    processes on a busy machine take from it. */
struct Clock
{
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;

    static time_point now()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point (duration (static_cast<std::int64_t> (t.tv_sec) * 1000000000 + t.tv_nsec));
    }
};

constexpr double periodMs = 50.0;

/** The editor on one of its pages, in a window on the display. */
struct EditorOnDesktop
{
    VantrelAudioProcessor processor;
    std::unique_ptr<Editor> editor;
    std::string error;

    explicit EditorOnDesktop (float lfoDepth, vantrel::ui::MainPage shownPage = vantrel::ui::MainPage::sound)
    {
        vantrel::setParameterPlainValue (processor.apvts, "lfo1Depth", lfoDepth);
        if (std::getenv ("DISPLAY") == nullptr || juce::XWindowSystem::getInstance()->getDisplay() == nullptr)
        {
            error = "needs an X display (run under xvfb-run, see the file's comment)";
            return;
        }
        vantrel::test::makeXErrorsNonFatal();
        editor = std::make_unique<Editor> (processor);
        editor->setActivePage (shownPage);
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        if (! vantrel::test::pumpUntil ([this] { return editor->isShowing() && editor->getPeer() != nullptr; }))
            error = "the editor's window does not show";
        else if (editor->getCachedComponentImage() != nullptr)
            error = "the editor paints through OpenGL on this display (run under Xvfb, without VANTREL_OPENGL=on)";
        // The first full paint and the window's settling are not part of the idle work.
        vantrel::test::pumpUntil ([] { return false; }, 300);
    }

    ~EditorOnDesktop()
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
    }
};

using vantrel::test::runningTimers;
using vantrel::test::Ticking;

/** Waits until the display has taken every paint sent to it: with shared-memory images, a paint
    it has not finished taking holds the next one back. */
void waitForDisplay (juce::ComponentPeer& peer)
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    const auto window = (::Window) peer.getNativeHandle();
    for (int attempt = 0; attempt < 100 && windowSystem->getNumPaintsPendingForWindow (window) > 0; ++attempt)
    {
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            juce::X11Symbols::getInstance()->xSync (windowSystem->getDisplay(), 0);
        }
        windowSystem->processPendingPaintsForWindow (window);
    }
}

/** Paints what is dirty through the window's own repaint path; the wait for the display stays
    outside the timing. Returns how long that wait took. */
Clock::duration paintPending (juce::ComponentPeer& peer, benchmark::State& state)
{
    Clock::duration waited {};
    if (juce::XWindowSystem::getInstance()->getNumPaintsPendingForWindow ((::Window) peer.getNativeHandle()) > 0)
    {
        state.PauseTiming();
        const auto start = Clock::now();
        waitForDisplay (peer);
        waited = Clock::now() - start;
        state.ResumeTiming();
    }
    peer.performAnyPendingRepaintsNow();
    return waited;
}

void timersPer50ms (benchmark::State& state, float lfoDepth, vantrel::ui::MainPage shownPage)
{
    EditorOnDesktop page (lfoDepth, shownPage);
    if (! page.error.empty())
    {
        state.SkipWithError (page.error.c_str());
        return;
    }
    auto& peer = *page.editor->getPeer();

    auto timers = runningTimers (*page.editor);
    for (auto& ticking : timers)
        ticking.timer->stopTimer(); // ticked here only, not also by the message loop
    peer.performAnyPendingRepaintsNow();
    waitForDisplay (peer);

    std::map<std::string, double> nanosecondsByKind;
    double periodStart = 0.0;
    for (auto _ : state)
    {
        const double periodEnd = periodStart + periodMs;
        for (;;)
        {
            Ticking* next = nullptr;
            for (auto& ticking : timers)
                if (ticking.dueMs < periodEnd && (next == nullptr || ticking.dueMs < next->dueMs))
                    next = &ticking;
            if (next == nullptr)
                break;
            const auto start = Clock::now();
            next->timer->timerCallback();
            const auto waited = paintPending (peer, state);
            nanosecondsByKind[next->kind] += std::chrono::duration<double, std::nano> (Clock::now() - start - waited).count();
            next->dueMs += next->intervalMs;
        }
        periodStart = periodEnd;
    }

    for (const auto& [kind, nanoseconds] : nanosecondsByKind)
        state.counters[kind + "_us"] = benchmark::Counter (nanoseconds / 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["timers"] = (double) timers.size();
}

void soundPageTimersPer50ms (benchmark::State& state)
{
    timersPer50ms (state, (float) state.range (0), vantrel::ui::MainPage::sound);
}

/** The same on each page (argument: the page, 0 Sound to 4 Matrix), LFO 1 silenced. */
void pageTimersPer50ms (benchmark::State& state)
{
    const auto shown = static_cast<vantrel::ui::MainPage> (state.range (0));
    timersPer50ms (state, 0.0f, shown);
    state.SetLabel (vantrel::ui::pageTitle (shown).toStdString());
}

void soundPageMessageLoopPer50ms (benchmark::State& state)
{
    EditorOnDesktop page ((float) state.range (0));
    if (! page.error.empty())
    {
        state.SkipWithError (page.error.c_str());
        return;
    }
    for (auto _ : state)
        juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) periodMs);
}

void messageLoopAlonePer50ms (benchmark::State& state)
{
    for (auto _ : state)
        juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) periodMs);
}

// Argument: LFO 1's depth. At 0 (a fresh processor) its preview scrolls the dim wave of a silenced
// LFO; at 1 the wave spans most of the strip.
BENCHMARK (soundPageTimersPer50ms)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (pageTimersPer50ms)->DenseRange (0, 4)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (soundPageMessageLoopPer50ms)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (messageLoopAlonePer50ms)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly();
} // namespace

int main (int argc, char** argv) { return runEditorBenchmarks (argc, argv); }
