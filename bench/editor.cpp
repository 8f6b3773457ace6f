#include <benchmark/benchmark.h>

#include "EditorBenchmarkMain.h"

#include "processor/ModulationRouting.h"
#include "processor/ModulationTables.h"
#include "processor/PluginProcessor.h"
#include "ui/Editor.h"
#include "ui/pages/MacrosSlideOut.h"
#include "ui/pages/VoiceScope.h"
#include "ui/pages/MatrixPage.h"
#include "ui/pages/cards/ModulationWiring.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>
#include <vector>

// The editor's costs on the message thread, painted in software at scale 1: building it up to its
// first full paint, repainting each page in full, and one tick of its 20 Hz timer. Targets: under
// 300 ms, 8 ms and 1 ms. The settings go to a temporary folder so a run leaves the user's alone.
namespace
{
using vantrel::ui::Editor;
using vantrel::ui::MainPage;

juce::Image paintFully (juce::Component& component, juce::Image& image)
{
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

juce::Image makeCanvas() { return { juce::Image::ARGB, Editor::designWidth, Editor::designHeight, true, juce::SoftwareImageType() }; }

void constructionToFirstPaint (benchmark::State& state)
{
    VantrelAudioProcessor processor;
    auto image = makeCanvas();
    for (auto _ : state)
    {
        Editor editor (processor);
        paintFully (editor, image);
        benchmark::DoNotOptimize (image.getPixelAt (100, 100));
    }
}

void fullRepaint (benchmark::State& state)
{
    VantrelAudioProcessor processor;
    Editor editor (processor);
    editor.setActivePage (static_cast<MainPage> (state.range (0)));
    auto image = makeCanvas();
    paintFully (editor, image);
    for (auto _ : state)
        paintFully (editor, image);
    state.SetLabel (vantrel::ui::pageTitle (static_cast<MainPage> (state.range (0))).toStdString());
}

void timerTick (benchmark::State& state)
{
    VantrelAudioProcessor processor;
    Editor editor (processor);
    editor.setActivePage (static_cast<MainPage> (state.range (0)));
    editor.stopTimer();
    for (auto _ : state)
        editor.timerCallback();
    state.SetLabel (vantrel::ui::pageTitle (static_cast<MainPage> (state.range (0))).toStdString());
}

// The tick once the pages are built: sixty wired knobs, and all eight slots routed, so each tick
// works out every knob's modulation flag and marker.
void timerTickWithWiredKnobs (benchmark::State& state)
{
    VantrelAudioProcessor processor;
    Editor editor (processor);
    editor.stopTimer();

    const auto destinations = vantrel::modDestinationParameterTable();
    std::vector<std::unique_ptr<corvel::widgets::Knob>> knobs;
    for (int i = 0; i < 60; ++i)
    {
        const auto& row = destinations[i % destinations.count];
        knobs.push_back (std::make_unique<corvel::widgets::Knob>());
        editor.getWorkspace().addChildComponent (*knobs.back());
        vantrel::ui::matrix::wireKnob (*knobs.back(), processor, row.paramId, row.destinationIndex);
    }
    for (int slot = 1; slot <= 8; ++slot)
    {
        vantrel::setChoiceParameterIndex (processor.apvts, "mod" + juce::String (slot) + "Source", slot);
        vantrel::setChoiceParameterIndex (processor.apvts, vantrel::modTargetDestParameterId (slot, 1),
                                          destinations[slot].destinationIndex);
        vantrel::setParameterPlainValue (processor.apvts, vantrel::modTargetDepthParameterId (slot, 1), 0.5f);
    }

    for (auto _ : state)
        editor.timerCallback();
}

/** What one change of a matrix parameter costs the open Matrix page: its refresh reads all eight
    slots and updates the count, the rows and the inspector. */
void matrixChangeRefresh (benchmark::State& state)
{
    VantrelAudioProcessor processor;
    Editor editor (processor);
    editor.stopTimer();
    editor.setActivePage (MainPage::matrix);
    auto* page = dynamic_cast<vantrel::ui::widgets::MatrixPage*> (editor.getWorkspace().getPageComponent (4));
    auto* depth = processor.apvts.getParameter (vantrel::modTargetDepthParameterId (1, 1));
    if (page == nullptr || depth == nullptr)
    {
        state.SkipWithError ("no Matrix page");
        return;
    }
    bool high = false;
    for (auto _ : state)
    {
        high = ! high;
        depth->setValueNotifyingHost (high ? 0.9f : 0.6f);
        page->refresh();
    }
}

/** The Perform page with its target editing open (the other pages are in fullRepaint). */
void performTargetsRepaint (benchmark::State& state)
{
    VantrelAudioProcessor processor;
    Editor editor (processor);
    editor.setActivePage (MainPage::perform);
    if (auto* page = dynamic_cast<vantrel::ui::widgets::MacrosSlideOut*> (editor.getWorkspace().getPageComponent (1)))
        page->setShowsTargets (true);
    auto image = makeCanvas();
    paintFully (editor, image);
    for (auto _ : state)
        paintFully (editor, image);
}

/** One tick of the voice scope: the capture read, the model or the live level, the spectrum. */
void voiceScopeTick (benchmark::State& state)
{
    VantrelAudioProcessor processor;
    vantrel::ui::widgets::VoiceScope scope (processor);
    for (auto _ : state)
        scope.timerCallback();
}

BENCHMARK (constructionToFirstPaint)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (fullRepaint)->DenseRange (0, 4)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (performTargetsRepaint)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (voiceScopeTick)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (matrixChangeRefresh)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (timerTick)->DenseRange (0, 4)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (timerTickWithWiredKnobs)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly();
} // namespace

int main (int argc, char** argv)
{
    stayOffTheDisplay();
    return runEditorBenchmarks (argc, argv);
}
