#include <benchmark/benchmark.h>

#include "processor/ModulationRouting.h"
#include "processor/PluginProcessor.h"
#include "ui/pages/cards/KnobRegistry.h"
#include "ui/pages/cards/MatrixParameters.h"
#include "ui/pages/cards/ModulationWiring.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What one wired knob asks of the matrix each time it paints, with all eight slots routed to its
// destination: the route overlays, the source dots, the modulation colour and the tooltip summary.
// Nothing is cached, so this is the cost every repaint of such a knob pays.
namespace
{
constexpr int cutoff = 1;

void wiredKnobProviders (benchmark::State& state)
{
    VantrelAudioProcessor processor;
    vantrel::ui::KnobRegistry registry (processor);
    for (int slot = 1; slot <= 8; ++slot)
    {
        vantrel::setChoiceParameterIndex (processor.apvts, "mod" + juce::String (slot) + "Source", slot);
        vantrel::setChoiceParameterIndex (processor.apvts, vantrel::modTargetDestParameterId (slot, 8), cutoff);
        vantrel::setParameterPlainValue (processor.apvts, vantrel::modTargetDepthParameterId (slot, 8), 0.1f * (float) slot);
    }
    const vantrel::ui::matrix::MatrixParameters matrix (processor);
    corvel::widgets::Knob knob;
    vantrel::ui::matrix::wireKnob (knob, processor, "filterCutoff", cutoff);

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (vantrel::ui::matrix::modulationOverlaysFor (matrix, cutoff));
        benchmark::DoNotOptimize (vantrel::ui::matrix::sourceDotsFor (matrix, cutoff));
        benchmark::DoNotOptimize (vantrel::ui::matrix::modulationColourFor (matrix, cutoff));
        benchmark::DoNotOptimize (vantrel::ui::matrix::describeModulation (matrix, cutoff));
    }
}

BENCHMARK (wiredKnobProviders)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly();
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
