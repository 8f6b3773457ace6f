#include <benchmark/benchmark.h>

#include "ui/browser/PresetCataloguePresenter.h"

#include <juce_events/juce_events.h>

#include <memory>

// The preset catalogue with the factory presets and 10,000 user presets: a ten-character query
// typed key by key (target under 20 ms per keystroke, also within one category), and the cold
// index of the user folder (every file read once, in the background).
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
} // namespace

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
