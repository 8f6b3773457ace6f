#include <benchmark/benchmark.h>

#include "EditorBenchmarkMain.h"
#include "UserPresets.h"

#include "processor/PluginProcessor.h"
#include "processor/PresetIdentity.h"
#include "ui/Editor.h"
#include "ui/browser/BrowseView.h"
#include "ui/browser/DetailPanel.h"
#include "ui/browser/PresetCataloguePresenter.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

// The preset catalogue with the factory presets and 10,000 user presets: a ten-character query
// typed key by key (target under 20 ms per keystroke, also within one category and after a click
// on a descriptor chip), and the cold index of the user folder (every file read once, in the
// background). Through the browse view: a keystroke refreshing the results and the detail panel,
// and showing the browser (the catalogue refreshed, files unchanged, to the end of its first paint
// at scale 1; target under 300 ms). The editor built and painted with that user folder in place
// (target under 300 ms). Closing the catalogue just after an editor opened it, its worker at the
// first file it lists or reads (target: the wait of one file, not the rest of the folder). The
// user folder and the settings live in a scratch folder.
namespace
{
using vantrel::ui::presenters::PresetCataloguePresenter;

constexpr int userPresetCount = benchUserPresetCount;

const juce::File& userFolder() { return benchUserFolder(); }

const vantrel::PresetManifest& manifest()
{
    static const auto loaded = vantrel::loadPresetManifest();
    return loaded;
}

PresetCataloguePresenter& indexedCatalogue()
{
    static PresetCataloguePresenter presenter (manifest(), userFolder());
    presenter.finishIndexingNow();
    return presenter;
}

void keystroke (benchmark::State& state, const char* category)
{
    auto& presenter = indexedCatalogue();
    const juce::String query ("wobble war");
    int length = 0;
    for (auto _ : state)
    {
        length = length % query.length() + 1;
        benchmark::DoNotOptimize (presenter.search (category, query.substring (0, length)).size());
    }
}

void searchKeystroke (benchmark::State& state) { keystroke (state, "__all__"); }
void searchKeystrokeInUserCategory (benchmark::State& state) { keystroke (state, "__user__"); }

void rescanUnchanged (benchmark::State& state)
{
    auto& presenter = indexedCatalogue();
    for (auto _ : state)
    {
        presenter.rescanUserPresets();
        benchmark::DoNotOptimize (presenter.categories().size());
    }
}

void coldIndex (benchmark::State& state)
{
    userFolder();
    for (auto _ : state)
    {
        PresetCataloguePresenter presenter (manifest(), userFolder());
        presenter.finishIndexingNow();
        benchmark::DoNotOptimize (presenter.allEntries().size());
    }
}
/** The close as the editor's own, right after it opened: the worker is held, until the close asks
    it to stop, at the first of the 10,000 files it lists (argument 0), once it has listed them all
    and has the names to sort (1), or at the first file it reads (2); or it goes on from the end of
    its listing and the close comes the second argument's microseconds later, while it sorts the
    names (3). The time the close then waits is measured. */
void closeJustAfterOpening (benchmark::State& state)
{
    using vantrel::ui::presenters::UserFolderAccess;
    enum { atFirstListed, afterListing, atFirstRead, whileSorting };
    userFolder();
    const auto where = state.range (0);
    for (auto _ : state)
    {
        std::atomic<bool> reached { false };
        const auto hold = [&reached, where] (const std::atomic<bool>& stop)
        {
            if (! reached.exchange (true) && where != whileSorting)
                while (! stop.load())
                    std::this_thread::yield();
        };
        UserFolderAccess access;
        if (where == atFirstRead)
            access.read = [read = access.read, hold] (const juce::File& file, const std::atomic<bool>& stop)
            {
                hold (stop);
                return read (file, stop);
            };
        else
            access.list = [list = access.list, hold, where] (const juce::File& folder, const std::atomic<bool>& stop, const UserFolderAccess::Found& found)
            {
                list (folder, stop, [&] (const juce::File& file)
                {
                    if (where == atFirstListed)
                        hold (stop);
                    return found (file);
                });
                hold (stop);
            };
        auto presenter = std::make_unique<PresetCataloguePresenter> (manifest(), userFolder(),
                                                                     PresetCataloguePresenter::FirstListing::inBackground, access);
        while (! reached.load())
            std::this_thread::yield();
        if (where == whileSorting)
            for (const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds (state.range (1));
                 std::chrono::steady_clock::now() < until;)
                std::this_thread::yield();
        const auto start = std::chrono::steady_clock::now();
        presenter.reset();
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
}

/** The browse view over the indexed catalogue, as the editor shows it (1336 x 776). */
struct BrowseFixture
{
    BrowseFixture() : view (processor, indexedCatalogue()) { view.setBounds (0, 0, 1336, 776); }

    /** Typing: the field's text changes and it reports the change. */
    void type (const juce::String& text)
    {
        auto& field = view.getSearchEditor();
        field.setText (text, juce::dontSendNotification);
        field.onTextChange();
    }

    VantrelAudioProcessor processor;
    vantrel::ui::views::BrowseView view;
};

void browseKeystroke (benchmark::State& state)
{
    BrowseFixture browse;
    const juce::String query ("wobble war");
    int length = 0;
    for (auto _ : state)
    {
        length = length % query.length() + 1;
        browse.type (query.substring (0, length));
        benchmark::DoNotOptimize (browse.view.getResults().size());
    }
}

/** The detail panel of the selected user preset as the musician sees it: painted, so its
    descriptor chips have their places. */
struct ChipFixture : BrowseFixture
{
    ChipFixture() { view.selectCategory ("__user__"); }

    void paintPanel()
    {
        juce::Graphics g (image);
        panel.paintEntireComponent (g, true);
    }

    /** A real click on the BASS chip (the descriptor all 10,000 user presets share): the field
        shows "bass" and the results keep the presets with that descriptor. */
    bool clickBassChip()
    {
        for (const auto& chip : panel.getDescriptorChips())
            if (chip.text == "BASS")
            {
                const auto centre = chip.area.getCentre().toFloat();
                const auto now = juce::Time::getCurrentTime();
                panel.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                   &panel, &panel, now, centre, now, 1, false));
                return view.getResults().size() >= (size_t) userPresetCount;
            }
        return false;
    }

    vantrel::ui::views::DetailPanel& panel { view.getDetailPanel() };
    juce::Image image { juce::Image::ARGB, vantrel::ui::views::BrowseView::detailWidth, 776, true, juce::SoftwareImageType() };
};

/** The click on a descriptor chip: the refresh that runs with the chip's filter set. */
void browseChipClick (benchmark::State& state)
{
    ChipFixture browse;
    for (auto _ : state)
    {
        state.PauseTiming();
        browse.type ({});
        browse.paintPanel();
        state.ResumeTiming();
        if (! browse.clickBassChip())
        {
            state.SkipWithError ("no BASS chip that filters");
            return;
        }
    }
}

/** The ten-character query typed key by key right after a click on a descriptor chip: one step
    per iteration, the click and then each key (typing clears the chip's filter, as it does for
    the musician). */
void browseKeystrokeAfterChipClick (benchmark::State& state)
{
    ChipFixture browse;
    const juce::String query ("wobble war");
    int step = 0;
    for (auto _ : state)
    {
        if (step == 0)
        {
            state.PauseTiming();
            browse.paintPanel();
            state.ResumeTiming();
            if (! browse.clickBassChip())
            {
                state.SkipWithError ("no BASS chip that filters");
                return;
            }
        }
        else
        {
            browse.type (query.substring (0, step));
        }
        benchmark::DoNotOptimize (browse.view.getResults().size());
        step = (step + 1) % (query.length() + 1);
    }
}

void showBrowser (benchmark::State& state)
{
    BrowseFixture browse;
    juce::Image image (juce::Image::ARGB, 1336, 776, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        browse.view.refreshCatalogue();
        juce::Graphics g (image);
        browse.view.paintEntireComponent (g, true);
    }
}
/** The editor built and painted in full at scale 1, its user folder holding the 10,000 presets
    (the factory presets come from the binary). */
void editorConstructionToFirstPaint (benchmark::State& state)
{
    userFolder();
    VantrelAudioProcessor processor;
    juce::Image image (juce::Image::ARGB, vantrel::ui::Editor::designWidth, vantrel::ui::Editor::designHeight, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        vantrel::ui::Editor editor (processor);
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (100, 100));
    }
}
} // namespace

BENCHMARK (browseKeystroke)->Unit (benchmark::kMillisecond);
BENCHMARK (browseChipClick)->Unit (benchmark::kMillisecond);
BENCHMARK (browseKeystrokeAfterChipClick)->Unit (benchmark::kMillisecond);
BENCHMARK (showBrowser)->Unit (benchmark::kMillisecond);
BENCHMARK (editorConstructionToFirstPaint)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (searchKeystroke)->Unit (benchmark::kMillisecond);
BENCHMARK (searchKeystrokeInUserCategory)->Unit (benchmark::kMillisecond);
BENCHMARK (rescanUnchanged)->Unit (benchmark::kMillisecond);
BENCHMARK (coldIndex)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (closeJustAfterOpening)
    ->ArgsProduct ({ { 0, 1, 2 }, { 0 } })
    ->ArgsProduct ({ { 3 }, { 2000, 5000, 10000, 20000 } })
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->Iterations (5);

int main (int argc, char** argv)
{
    stayOffTheDisplay();

    const ScratchConfigurationHome scratch;

    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
