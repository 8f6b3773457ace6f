#include <benchmark/benchmark.h>

#include <chrono>

#include "processor/PluginProcessor.h"

#include <juce_dsp/juce_dsp.h>

// The whole processor playing sixteen sounding voices of the light (default) patch through
// processBlock, against the bare 4x oversampler pass timed in the same loop. The figure to watch is
// x_oversampler_per_voice: a block's cost divided by the number of sounding voices, in units of the
// bare oversampler's cost for the same block.
namespace
{
constexpr int blockSize = 256;

void setParameter (VantrelAudioProcessor& processor, const char* id, float plain)
{
    auto* p = processor.apvts.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (plain));
}

void sixteenVoices (benchmark::State& state)
{
    const double sampleRate = (double) state.range (0);
    const int keys = (int) state.range (1); // keys per set: eight give sixteen voices
    auto processor = std::make_unique<VantrelAudioProcessor>();
    setParameter (*processor, "polyphony", 3.0f); // eight held voices
    setParameter (*processor, "ampRelease", 8.0f); // released ones ring on beside them
    processor->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer none;

    // Two sets of eight keys take turns: one set held, the other ringing in its release. A swap
    // every period (shorter than the release) keeps all sixteen voices sounding.
    auto swapMidi = [keys] (int releasedBase, int pressedBase) {
        juce::MidiBuffer midi;
        for (int k = 0; k < keys; ++k)
        {
            midi.addEvent (juce::MidiMessage::noteOff (1, releasedBase + 3 * k), 0);
            midi.addEvent (juce::MidiMessage::noteOn (1, pressedBase + 3 * k, (juce::uint8) 100), 1 + k);
        }
        return midi;
    };
    const auto toB = swapMidi (36, 38), toA = swapMidi (38, 36);
    const int period = (int) (4.0 * sampleRate / blockSize);

    {
        juce::MidiBuffer start;
        for (int k = 0; k < keys; ++k)
            start.addEvent (juce::MidiMessage::noteOn (1, 36 + 3 * k, (juce::uint8) 100), k);
        processor->processBlock (buffer, start);
        auto first = toB;
        processor->processBlock (buffer, first);
        for (int b = 0; b < 64; ++b)
            processor->processBlock (buffer, none);
    }

    juce::dsp::Oversampling<float> oversampler (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler.initProcessing (blockSize);
    juce::AudioBuffer<float> bare (2, blockSize);
    bare.clear();

    using Clock = std::chrono::steady_clock;
    double blockSeconds = 0.0, oversamplerSeconds = 0.0;
    long voiceBlocks = 0, block = 0;
    bool setBHeld = true;

    for (auto _ : state)
    {
        juce::MidiBuffer midi;
        if (++block % period == 0)
        {
            midi = setBHeld ? toA : toB;
            setBHeld = ! setBHeld;
        }

        const auto t0 = Clock::now();
        processor->processBlock (buffer, midi);
        const auto t1 = Clock::now();
        juce::dsp::AudioBlock<float> bareBlock (bare);
        auto up = oversampler.processSamplesUp (bareBlock);
        benchmark::DoNotOptimize (up.getChannelPointer (0));
        oversampler.processSamplesDown (bareBlock);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));

        const double b = std::chrono::duration<double> (t1 - t0).count();
        state.SetIterationTime (b);
        blockSeconds += b;
        oversamplerSeconds += std::chrono::duration<double> (t2 - t1).count();
        voiceBlocks += processor->engine.soundingVoiceCount();
    }

    const double samples = (double) state.iterations() * blockSize;
    const double meanVoices = (double) voiceBlocks / (double) state.iterations();
    state.counters["voices"] = meanVoices;
    state.counters["ns_per_sample"] = blockSeconds * 1.0e9 / samples;
    state.counters["oversampler_ns_per_sample"] = oversamplerSeconds * 1.0e9 / samples;
    state.counters["x_oversampler_per_voice"] = blockSeconds / meanVoices / oversamplerSeconds;
    state.counters["realtime_load_pct"] = blockSeconds / (samples / sampleRate) * 100.0;
}
} // namespace

BENCHMARK (sixteenVoices)->Args ({ 48000, 8 })->Args ({ 48000, 1 })->UseManualTime()->MinTime (3.0);

BENCHMARK_MAIN();
