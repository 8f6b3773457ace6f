// Opening the editor the way a host does: the built Vantrel.vst3 loaded through the framework's
// VST3 hosting, its editor created by the host and put in a window of the host's on the desktop,
// with 10,000 presets in the user folder. The figure is the time from the host asking for the
// editor to the window's first paint, observed on the display: the host reads the window's
// pixels back from the X server at points across the header, the pages and the footer, and the
// paint counts as done when every point shows what the settled editor shows there. (Below the
// new window a window of one flat colour stands, so pixels left from the previous opening cannot
// pass for a paint.) Target: under 150 ms on a quiet machine, painting in software.
//
// Counters: message_cpu_ms is the message thread's processor time over the same span (the
// construction and, in software, the paint; on a loaded machine the wall time grows, this does
// not); construction_ms is the host's call that creates the editor; painted_over_ms is the first
// moment no point shows the backdrop any more, which the host's own window reaches (it paints
// itself black before the editor's window is in it), so the editor's paint comes after it;
// first_open_ms is the first opening in the process (cold caches, the user folder's first index),
// the iterations after it are the warm ones. Of the span, the host's part (its window's paint and
// the display's copy of it) and the display's copy of the editor's paint cost the same whatever
// the editor does.
//
// Benchmarks run on demand, under a virtual display (its OpenGL is Mesa's software rasteriser,
// which the editor leaves alone; VANTREL_OPENGL=on forces OpenGL through it):
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/bench_host_open
//   VANTREL_OPENGL=on xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/bench_host_open

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#undef None

#include <benchmark/benchmark.h>

#include "EditorBenchmarkMain.h"
#include "UserPresets.h"

#include "tests/common/MessagePump.h"
#include "tests/common/XErrors.h"
#include "tests/targets/Vst3Support.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace
{
const juce::Point<int> windowPosition { 40, 40 };
const juce::Point<int> probes[] = { { 30, 30 }, { 200, 30 }, { 684, 450 }, { 60, 120 }, { 1100, 300 }, { 1300, 870 }, { 700, 880 } };

double cpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

double wallSeconds() { return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count(); }

/** The display's pixels at the probe points of a window (its own coordinates). */
std::vector<juce::uint32> pixelsAtProbes (juce::Component& window)
{
    std::vector<juce::uint32> pixels;
    auto* peer = window.getPeer();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (peer == nullptr || display == nullptr)
        return pixels;
    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    x11->xSync (display, False);
    for (const auto point : probes)
    {
        auto* image = x11->xGetImage (display, (::Window) peer->getNativeHandle(), point.x, point.y, 1, 1, AllPlanes, ZPixmap);
        pixels.push_back (image != nullptr ? (juce::uint32) image->f.get_pixel (image, 0, 0) : 0u);
        if (image != nullptr)
            x11->xDestroyImage (image);
    }
    return pixels;
}

/** A window of one flat colour where the editor's window will open. */
struct Backdrop : juce::Component
{
    Backdrop()
    {
        setOpaque (true);
        setBounds (windowPosition.x, windowPosition.y, 1368, 904);
        addToDesktop (0);
        setVisible (true);
    }
    ~Backdrop() override { removeFromDesktop(); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xffff00ff)); }
};

struct Opening
{
    double wallMs = 0.0, cpuMs = 0.0, constructionMs = 0.0, constructionCpuMs = 0.0, coveredMs = 0.0;
    std::vector<juce::uint32> settled;
    bool moving = false;
};

/** Opens the editor, records the probes until it has settled, and closes it again. The first
    paint is the first moment the probes showed the settled picture. */
Opening openOnce (juce::AudioPluginInstance& plugin)
{
    struct Sample
    {
        double wall, cpu;
        std::vector<juce::uint32> pixels;
    };
    std::vector<Sample> samples;

    const auto wall0 = wallSeconds(), cpu0 = cpuSeconds();
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
        return {};
    const auto built = wallSeconds(), builtCpu = cpuSeconds();
    editor->setTopLeftPosition (windowPosition);
    editor->addToDesktop (0);
    editor->setVisible (true);
    // Watched for a while after the editor is built, however long building it took (on a loaded
    // machine it can take longer than the whole watch would).
    while (wallSeconds() - built < 1.5)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        samples.push_back ({ wallSeconds(), cpuSeconds(), pixelsAtProbes (*editor) });
    }
    editor.reset();
    vantrel::test::pumpUntil ([] { return false; }, 100);

    Opening opening;
    opening.constructionMs = (built - wall0) * 1000.0;
    opening.constructionCpuMs = (builtCpu - cpu0) * 1000.0;
    opening.settled = samples.back().pixels;
    const auto near = [] (const std::vector<juce::uint32>& a, const std::vector<juce::uint32>& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            for (int shift : { 0, 8, 16 })
                if (std::abs ((int) ((a[i] >> shift) & 0xff) - (int) ((b[i] >> shift) & 0xff)) > 6)
                    return false;
        return true;
    };
    // The first moment no probe shows the backdrop: the host's window, black until the editor's
    // window in it paints, already counts.
    for (const auto& sample : samples)
        if (std::none_of (sample.pixels.begin(), sample.pixels.end(), [] (juce::uint32 p) { return (p & 0xffffff) == 0xff00ff; }))
        {
            opening.coveredMs = (sample.wall - wall0) * 1000.0;
            break;
        }
    // A probe that still moves in the last half second lies on something animated.
    for (const auto& sample : samples)
        if (sample.wall - built > 1.0 && ! near (sample.pixels, opening.settled))
            opening.moving = true;
    for (const auto& sample : samples)
        if (near (sample.pixels, opening.settled))
        {
            opening.wallMs = (sample.wall - wall0) * 1000.0;
            opening.cpuMs = (sample.cpu - cpu0) * 1000.0;
            break;
        }
    return opening;
}

void hostOpensEditorToFirstPaint (benchmark::State& state)
{
    if (std::getenv ("DISPLAY") == nullptr || juce::XWindowSystem::getInstance()->getDisplay() == nullptr)
    {
        state.SkipWithError ("needs an X display (run under xvfb-run, see the file's comment)");
        return;
    }
    vantrel::test::makeXErrorsNonFatal();
    benchUserFolder();
    auto plugin = vst3test::loadVst3();
    if (plugin == nullptr)
    {
        state.SkipWithError ("the VST3 plug-in does not load");
        return;
    }
    plugin->enableAllBuses();
    plugin->prepareToPlay (48000.0, 512);
    Backdrop backdrop;
    vantrel::test::pumpUntil ([] { return false; }, 300);

    const auto first = openOnce (*plugin);
    double cpuMs = 0.0, constructionMs = 0.0, constructionCpuMs = 0.0, coveredMs = 0.0;
    for (auto _ : state)
    {
        const auto opening = openOnce (*plugin);
        state.SetIterationTime (opening.wallMs / 1000.0);
        cpuMs += opening.cpuMs;
        constructionMs += opening.constructionMs;
        constructionCpuMs += opening.constructionCpuMs;
        coveredMs += opening.coveredMs;
        if (opening.moving)
            state.SkipWithError ("a probe lies on something that moves");
    }
    state.counters["first_open_ms"] = first.wallMs;
    state.counters["first_open_cpu_ms"] = first.cpuMs;
    state.counters["message_cpu_ms"] = benchmark::Counter (cpuMs, benchmark::Counter::kAvgIterations);
    // Of that, the host's call that creates the editor (the plug-in builds it there).
    state.counters["construction_ms"] = benchmark::Counter (constructionMs, benchmark::Counter::kAvgIterations);
    state.counters["painted_over_ms"] = benchmark::Counter (coveredMs, benchmark::Counter::kAvgIterations);
    state.counters["construction_cpu_ms"] = benchmark::Counter (constructionCpuMs, benchmark::Counter::kAvgIterations);
    plugin->releaseResources();
}

BENCHMARK (hostOpensEditorToFirstPaint)->Iterations (8)->UseManualTime()->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    const ScratchConfigurationHome scratch;
    return runEditorBenchmarks (argc, argv);
}
