#include <benchmark/benchmark.h>

#include "processor/PluginProcessor.h"
#include "ui/browser/BrowseView.h"
#include "ui/browser/PresetCataloguePresenter.h"

#include <juce_events/juce_events.h>

#include <memory>

// The preset catalogue with the factory presets and 10,000 user presets: a ten-character query
// typed key by key (target under 20 ms per keystroke, also within one category), and the cold
// index of the user folder (every file read once, in the background). Through the browse view: a
// keystroke refreshing the results and the detail panel, and showing the browser (the catalogue
// refreshed, files unchanged, to the end of its first paint at scale 1; target under 300 ms).
namespace
{
using vantrel::ui::presenters::PresetCataloguePresenter;

constexpr int userPresetCount = 10000;

const juce::File& userFolder()
{
    static const juce::TemporaryFile folder;
    static const bool written = []
    {
        const auto root = folder.getFile();
        root.createDirectory();
        const juce::StringArray words { "growl", "dark", "reese", "sub", "wide", "acid", "pluck", "glass", "wobble", "warm" };
        for (int i = 0; i < userPresetCount; ++i)
        {
            const auto name = words[i % words.size()] + " " + words[(i / 10) % words.size()] + " " + juce::String (i);
            root.getChildFile ("user " + juce::String (i) + ".xml")
                .replaceWithText ("<PARAMS displayName=\"" + name + "\" tags=\"bass, " + words[(i / 7) % words.size()]
                                  + "\"><description>A " + words[(i / 3) % words.size()] + " line for the low end.</description>"
                                  + "<PARAM id=\"filterCutoff\" value=\"0.5\"/></PARAMS>");
        }
        return true;
    }();
    juce::ignoreUnused (written);
    return folder.getFile();
}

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
/** The browse view over the indexed catalogue, as the editor shows it (1336 x 776). */
struct BrowseFixture
{
    BrowseFixture() : view (processor, indexedCatalogue()) { view.setBounds (0, 0, 1336, 776); }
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
        auto& field = browse.view.getSearchEditor();
        field.setText (query.substring (0, length), juce::dontSendNotification);
        field.onTextChange();
        benchmark::DoNotOptimize (browse.view.getResults().size());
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
} // namespace

BENCHMARK (browseKeystroke)->Unit (benchmark::kMillisecond);
BENCHMARK (showBrowser)->Unit (benchmark::kMillisecond);
BENCHMARK (searchKeystroke)->Unit (benchmark::kMillisecond);
BENCHMARK (searchKeystrokeInUserCategory)->Unit (benchmark::kMillisecond);
BENCHMARK (rescanUnchanged)->Unit (benchmark::kMillisecond);
BENCHMARK (coldIndex)->Unit (benchmark::kMillisecond)->Iterations (3);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
