// Cost of the master effect rack per host sample, and block times through a long decaying
// tail (the feedback lines and the reverb tank fade toward the denormal range).
#include <benchmark/benchmark.h>

#include "engine/effects/MasterEffects.h"
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

namespace
{
// At 48 kHz each 512-sample block spans 10666.7 us of audio, the figure reported as budget_us.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// The processor is declared first, so its parameter tree exists before the rack's constructor
// binds the effects to it, and it outlives the effects on destruction.
struct Rack
{
    VantrelAudioProcessor processor;
    vantrel::dsp::MasterEffects fx;

    Rack()
    {
        fx.bindParameters (processor.apvts);
        fx.prepare (sampleRate);
        fx.reset();
    }

    // Takes a plain value in the parameter's own range and converts it to 0..1 before setting it,
    // so 200.0f for delayTone is a plain value, not a normalised one.
    void set (const char* id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Feedback and decay at 0.95 give the longest tails in this file; the limiter is enabled
    // explicitly.
    void everythingOn()
    {
        set ("delayEnable", 1.0f);
        set ("delayPingPong", 1.0f);
        set ("delayFeedback", 0.95f);
        set ("delayTone", 200.0f);
        set ("reverbEnable", 1.0f);
        set ("reverbDecay", 0.95f);
        set ("reverbMix", 0.5f);
        set ("crushEnable", 1.0f);
        set ("crushJitter", 0.5f);
        set ("crushDither", 1.0f);
        set ("limiterEnable", 1.0f);
    }
};

// nextFloat lies in [0, 1), so each sample is uniform in [-amplitude, amplitude), e.g. [-0.5, 0.5)
// for 0.5.
void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float amplitude)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
}

//==============================================================================
// Steady-state cost with a signal flowing, per configuration.
void runSteady (benchmark::State& state, const std::function<void (Rack&)>& configure, int channels)
{
    auto rack = std::make_unique<Rack>();
    configure (*rack);

    juce::AudioBuffer<float> source (channels, blockSize), buffer (channels, blockSize);
    juce::Random random (1);
    // The noise is generated once with a fixed seed, so every iteration and every run processes
    // identical input.
    fillNoise (source, random, 0.5f);

    for (auto _ : state)
    {
        // Processing works in place, so the source is copied back each iteration; otherwise later
        // blocks would feed already-processed audio.
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, source, c, 0, blockSize);
        // Parameters are read before every block, so their cost is part of each figure.
        rack->fx.updateParameters();
        rack->fx.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    // kIsRate with kInvert reports time per sample: e.g. 1000 iterations give 512,000 samples, and
    // the counter is elapsed seconds divided by that.
    state.counters["per_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed (static_cast<int64_t> (samples));
}

void BM_Master_Defaults (benchmark::State& s) { runSteady (s, [] (Rack&) {}, 2); }
void BM_Master_DelayOnly (benchmark::State& s) { runSteady (s, [] (Rack& r) { r.set ("delayEnable", 1.0f); }, 2); }
// The limiter is switched off here and in the crusher case, so only the named effect is added.
void BM_Master_ReverbOnly (benchmark::State& s) { runSteady (s, [] (Rack& r) { r.set ("reverbEnable", 1.0f); r.set ("limiterEnable", 0.0f); }, 2); }
void BM_Master_CrusherOnly (benchmark::State& s)
{
    runSteady (s, [] (Rack& r) { r.set ("crushEnable", 1.0f); r.set ("crushDither", 1.0f); r.set ("crushJitter", 0.5f); r.set ("limiterEnable", 0.0f); }, 2);
}
void BM_Master_AllOn (benchmark::State& s) { runSteady (s, [] (Rack& r) { r.everythingOn(); }, 2); }
// The same full rack with one channel, for comparison with the stereo figure.
void BM_Master_AllOnMono (benchmark::State& s) { runSteady (s, [] (Rack& r) { r.everythingOn(); }, 1); }

BENCHMARK (BM_Master_Defaults);
BENCHMARK (BM_Master_DelayOnly);
BENCHMARK (BM_Master_ReverbOnly);
BENCHMARK (BM_Master_CrusherOnly);
BENCHMARK (BM_Master_AllOn);
BENCHMARK (BM_Master_AllOnMono);

//==============================================================================
// One second of loud noise through the whole rack at its longest settings, then 60 seconds
// of silence. Every block is timed; a denormal slowdown would show as late blocks costing
// many times the early ones. The caller leaves the FPU in its default mode (no flush to
// zero), as a host thread might. With switchOff, the effects are switched off when the
// input stops, so their tails ring out inside and then go quiet.
void runTail (benchmark::State& state, bool switchOff)
{
    // 48000 / 512 = 93.75 truncates to 93 input blocks, just under one second; the tail is exactly
    // 5625 blocks.
    const auto inputBlocks = static_cast<int> (sampleRate / blockSize);
    const auto tailBlocks = static_cast<int> (60.0 * sampleRate / blockSize);
    // Sized once; each iteration overwrites it, so the counters describe the last run.
    std::vector<double> micros (static_cast<size_t> (tailBlocks));

    for (auto _ : state)
    {
        // A fresh rack per iteration starts every run from its reset state.
        auto rack = std::make_unique<Rack>();
        rack->everythingOn();

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::Random random (7);

        for (int b = 0; b < inputBlocks; ++b)
        {
            fillNoise (buffer, random, 0.8f);
            rack->fx.updateParameters();
            rack->fx.process (buffer);
        }

        // The limiter stays enabled in both variants.
        if (switchOff)
            for (auto* id : { "delayEnable", "reverbEnable", "crushEnable" })
                rack->set (id, 0.0f);

        for (int b = 0; b < tailBlocks; ++b)
        {
            // Cleared each block because processing leaves output in the buffer; the input must
            // stay silent.
            buffer.clear();
            const auto start = std::chrono::steady_clock::now();
            // The parameter update is timed with the block, as in runSteady.
            rack->fx.updateParameters();
            rack->fx.process (buffer);
            const auto end = std::chrono::steady_clock::now();
            micros[static_cast<size_t> (b)] = std::chrono::duration<double, std::micro> (end - start).count();
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
    }

    // 93 blocks per window; the 60 windows cover blocks 0 to 5579, so the last 45 blocks only
    // reach the mean and maximum counters.
    const auto blocksPerSecond = static_cast<int> (sampleRate / blockSize);
    auto meanOf = [&] (int from, int to)
    {
        return std::accumulate (micros.begin() + from, micros.begin() + to, 0.0) / (to - from);
    };

    // The median of one-second windows is robust against the odd scheduler hiccup.
    auto medianOf = [&] (int from, int to)
    {
        std::vector<double> window (micros.begin() + from, micros.begin() + to);
        const auto middle = static_cast<std::ptrdiff_t> (window.size() / 2);
        std::nth_element (window.begin(), window.begin() + middle, window.end());
        // With 93 values the middle index 46 is the exact median.
        return window[window.size() / 2];
    };

    double worstWindow = 0.0;
    for (int second = 0; second < 60; ++second)
        worstWindow = std::max (worstWindow, medianOf (second * blocksPerSecond, (second + 1) * blocksPerSecond));

    state.counters["first_s_us"] = meanOf (0, blocksPerSecond);
    // The last window spans blocks 5532 to 5624.
    state.counters["last_s_us"] = meanOf (tailBlocks - blocksPerSecond, tailBlocks);
    state.counters["worst_s_median_us"] = worstWindow;
    state.counters["max_block_us"] = *std::max_element (micros.begin(), micros.end());
    state.counters["budget_us"] = blockSize / sampleRate * 1.0e6;
}

void BM_Master_Tail60s_EffectsOn (benchmark::State& s) { runTail (s, false); }
void BM_Master_Tail60s_SwitchedOff (benchmark::State& s) { runTail (s, true); }

// One iteration is already about 61 seconds of audio, so it runs once.
BENCHMARK (BM_Master_Tail60s_EffectsOn)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Master_Tail60s_SwitchedOff)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    // JUCE stays initialised for every benchmark, each of which constructs a processor.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    // Exits with 1 when a command-line flag is not recognised.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
