#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

#include "engine/voice/Voice.h"
#include "tests/engine/voice/VoiceTestRig.h"

// Cost of one voice per host sample against the bare 4x oversampler pass it is built around.
// Light: the default sound (one oscillator, character, filter open). Heavy: morph, a moving cutoff,
// both oscillators (detuned apart), sync, a phase-distortion sub and pink noise.
namespace
{
using vantrel::dsp::Voice;

// The voice reads its parameters from the real layout in a tree of its own, as in the tests.
using Patch = vantrel::dsp::test::TestParameters;

constexpr int blockSize = 256;

void setCounters (benchmark::State& state, int samplesPerIteration)
{
    state.counters["ns_per_sample"] = benchmark::Counter ((double) samplesPerIteration * (double) state.iterations() / 1.0e9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void bareOversampler (benchmark::State& state)
{
    juce::dsp::Oversampling<float> oversampler (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler.initProcessing (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();

    for (auto _ : state)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        auto up = oversampler.processSamplesUp (block);
        benchmark::DoNotOptimize (up.getChannelPointer (0));
        oversampler.processSamplesDown (block);
        benchmark::ClobberMemory();
    }

    setCounters (state, blockSize);
}

void renderVoice (benchmark::State& state, bool heavy, bool driven = false, const std::function<void (Patch&)>& extra = {})
{
    const double sampleRate = (double) state.range (0);
    Patch patch;

    if (heavy)
    {
        patch.set ("osc1Wave", 5.0f);
        patch.set ("osc1DcwDepth", 0.8f);
        patch.set ("pdMorphAmount", 0.5f);
        patch.set ("osc2Level", -3.0f);
        patch.set ("osc2Wave", 0.0f);
        patch.set ("osc2DcwDepth", 0.6f);
        patch.set ("osc2Detune", 12.0f);
        patch.set ("reeseSpread", 0.7f);
        patch.set ("syncOsc1", 1.0f);
        patch.set ("osc1Semitone", 7.0f);
        patch.set ("subLevel", -6.0f);
        patch.set ("subMode", 1.0f);
        patch.set ("subDcwDepth", 0.5f);
        patch.set ("noiseLevel", -20.0f);
        patch.set ("noiseColour", 1.0f);
        patch.set ("filterEnvAmount", 24.0f);
        patch.set ("filterReso", 0.4f);
    }

    if (driven)
    {
        // Beyond the heavy patch: drive into the filter and oscillator drift.
        patch.set ("drive", 9.0f);
        patch.set ("oscDrift", 0.3f);
    }

    if (extra)
        extra (patch);

    Voice voice (patch);
    voice.prepare (sampleRate, blockSize);
    voice.reset();
    voice.noteOn (45, 0.9f, false);
    juce::AudioBuffer<float> buffer (2, blockSize);

    // The bare oversampler pass runs beside every voice block, so the ratio compares the two under
    // the same machine load.
    juce::dsp::Oversampling<float> oversampler (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler.initProcessing (blockSize);
    juce::AudioBuffer<float> bare (2, blockSize);
    bare.clear();

    using Clock = std::chrono::steady_clock;
    double voiceSeconds = 0.0, oversamplerSeconds = 0.0;
    double fastestVoice = 1.0e9, fastestOversampler = 1.0e9;
    int block = 0;

    for (auto _ : state)
    {
        if (heavy)
            patch.set ("filterCutoff", (block++ & 1) != 0 ? 800.0f : 2400.0f); // a moving cutoff

        buffer.clear();
        const auto t0 = Clock::now();
        voice.render (buffer, 0, blockSize);
        const auto t1 = Clock::now();
        juce::dsp::AudioBlock<float> bareBlock (bare);
        auto up = oversampler.processSamplesUp (bareBlock);
        benchmark::DoNotOptimize (up.getChannelPointer (0));
        oversampler.processSamplesDown (bareBlock);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));

        const double v = std::chrono::duration<double> (t1 - t0).count();
        const double o = std::chrono::duration<double> (t2 - t1).count();
        state.SetIterationTime (v);
        voiceSeconds += v;
        oversamplerSeconds += o;
        fastestVoice = std::min (fastestVoice, v);
        fastestOversampler = std::min (fastestOversampler, o);
    }

    setCounters (state, blockSize);
    state.counters["oversampler_ns_per_sample"] = oversamplerSeconds * 1.0e9 / ((double) state.iterations() * blockSize);
    state.counters["x_oversampler"] = voiceSeconds / oversamplerSeconds;
    state.counters["x_oversampler_fastest"] = fastestVoice / fastestOversampler;
}

void lightVoice (benchmark::State& state) { renderVoice (state, false); }
void heavyVoice (benchmark::State& state) { renderVoice (state, true); }
void heavyDrivenVoice (benchmark::State& state) { renderVoice (state, true, true); }

//==============================================================================
// Every tone stage on, over the heavy patch (both oscillators, sync, sub, noise, moving cutoff):
// character at full, drive into the filter with feedback, the three-band drive with every band
// driven, the modulation effect and the post EQ's tilt and notch. Target: at most 16x the bare
// oversampler. The second argument picks the modulation effect's mode; the third, when not 0,
// switches one stage off (1 character, 2 drive, 3 feedback, 4 multiband drive, 5 modulation
// effect, 6 post EQ), so the difference to the full patch is that stage's share.
void allStagesVoice (benchmark::State& state)
{
    const auto without = state.range (2);
    renderVoice (state, true, false, [&state, without] (Patch& patch)
    {
        auto on = [without] (int stage, float value) { return without == stage ? 0.0f : value; };
        patch.set ("character", on (1, 1.0f));
        patch.set ("drive", on (2, 12.0f));
        patch.set ("driveAutoMakeup", 1.0f);
        patch.set ("filterReso", 0.6f);
        patch.set ("feedbackAmount", on (3, 0.5f));
        patch.set ("mbdEnable", on (4, 1.0f));
        patch.set ("mbdLowAmount", 9.0f);
        patch.set ("mbdMidAmount", 12.0f);
        patch.set ("mbdHighAmount", 6.0f);
        patch.set ("modFxEnable", on (5, 1.0f));
        patch.set ("modFxMode", (float) state.range (1));
        patch.set ("modFxDepth", 0.7f);
        patch.set ("modFxFeedback", 0.5f);
        patch.set ("postEqEnable", on (6, 1.0f));
        patch.set ("postEqTilt", 3.0f);
        patch.set ("postEqNotchDepth", 0.5f);
    });
}
//==============================================================================
} // namespace

BENCHMARK (bareOversampler);
BENCHMARK (lightVoice)->Arg (48000)->Arg (96000)->UseManualTime();
BENCHMARK (heavyVoice)->Arg (48000)->Arg (96000)->UseManualTime();
BENCHMARK (heavyDrivenVoice)->Arg (48000)->UseManualTime();
// Phaser and chorus at 48 kHz, phaser at 96 kHz; then the phaser patch with each stage left out.
BENCHMARK (allStagesVoice)->Args ({ 48000, 2, 0 })->Args ({ 48000, 0, 0 })->Args ({ 96000, 2, 0 })->UseManualTime();
BENCHMARK (allStagesVoice)->ArgsProduct ({ { 48000 }, { 2 }, { 1, 2, 3, 4, 5, 6 } })->UseManualTime();

BENCHMARK_MAIN();
