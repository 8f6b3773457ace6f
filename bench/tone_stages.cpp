#include <benchmark/benchmark.h>

#include <juce_dsp/juce_dsp.h>

#include "engine/DspPrimitives.h"
#include "engine/effects/DriveFeedback.h"
#include "engine/effects/DriveShaper.h"
#include "engine/effects/ModFx.h"
#include "engine/effects/MultibandDrive.h"
#include "engine/effects/PostEq.h"
#include "engine/filters/VoiceFilter.h"

#include <cmath>

// Cost of the voice's tone stages per block of host samples, beside the cost of the voice's 4x
// oversampler on the same block: the stages' share of a voice's budget.
namespace
{
constexpr double hostRate = 48000.0;
constexpr double overRate = 4.0 * hostRate;
constexpr int block = 256;

void bareOversampler (benchmark::State& state)
{
    juce::dsp::Oversampling<float> os (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    os.initProcessing (block);
    juce::AudioBuffer<float> buffer (2, block);
    buffer.clear();
    for (auto _ : state)
    {
        juce::dsp::AudioBlock<float> b (buffer);
        auto up = os.processSamplesUp (b);
        for (size_t ch = 0; ch < up.getNumChannels(); ++ch)
            up.getChannelPointer (ch)[0] += 1.0e-3f;
        os.processSamplesDown (b);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * block);
}
BENCHMARK (bareOversampler);

// Both channels of the oversampled chain with every stage on (character 1 and 2, drive, filter,
// feedback, multiband drive) and the host-rate tail (modulation effect, post EQ, character 3),
// with cutoff and drive moving every host sample.
void heavyToneChain (benchmark::State& state)
{
    const int model = static_cast<int> (state.range (0));
    struct Channel
    {
        vantrel::dsp::AdaaTanhStage c1, c2, c3;
        vantrel::dsp::DriveShaper shaper;
        vantrel::dsp::VoiceFilter filter;
        vantrel::dsp::DriveFeedback feedback;
        vantrel::dsp::MultibandDrive multiband;
        vantrel::dsp::ModFx modFx;
        vantrel::dsp::PostEq eq;
        float phase = 0.0f;
    };
    Channel channels[2];
    for (int i = 0; i < 2; ++i)
    {
        auto& c = channels[i];
        c.c1.configure (1.4f, 0.28f);
        c.c2.configure (0.9f, 0.22f);
        c.c3.configure (0.55f, 0.16f);
        c.shaper.prepare (overRate);
        c.shaper.setModeImmediately (vantrel::dsp::DriveShaper::soft);
        c.filter.prepare (overRate);
        c.filter.setModelImmediately (model);
        c.filter.setResonance (0.6f);
        c.feedback.prepare (overRate);
        c.feedback.setAmount (0.5f);
        c.feedback.setTone (2500.0f);
        c.multiband.prepare (overRate);
        c.multiband.setEnabled (true);
        for (int b = 0; b < 3; ++b)
            c.multiband.setBandDrive (b, 9.0f);
        c.modFx.prepare (hostRate, i == 1);
        c.modFx.setEnabled (true);
        c.modFx.setMode (vantrel::dsp::ModFx::phaser);
        c.eq.prepare (hostRate);
        c.eq.setEnabled (true);
        c.eq.setTilt (3.0f);
        c.eq.setNotchDepth (0.5f);
    }
    float sweep = 0.0f;
    for (auto _ : state)
    {
        for (int n = 0; n < block; ++n)
        {
            sweep += 1.0e-4f;
            if (sweep > 1.0f)
                sweep = 0.0f;
            for (auto& c : channels)
            {
                c.filter.setCutoff (200.0f + 4000.0f * sweep);
                c.shaper.setDriveDb (6.0f + 6.0f * sweep);
            }
            // Left and right side by side at each oversampled step, as the voice runs them.
            float acc[2] = { 0.0f, 0.0f };
            float chain[2][4];
            auto& L = channels[0];
            auto& R = channels[1];
            for (int k = 0; k < 4; ++k)
            {
                float x[2];
                for (int ch = 0; ch < 2; ++ch)
                {
                    auto& c = channels[ch];
                    c.phase += 0.01f;
                    if (c.phase > 1.0f)
                        c.phase -= 2.0f;
                    x[ch] = c.phase;
                }
                x[0] = L.c1.process (x[0]);
                x[1] = R.c1.process (x[1]);
                x[0] = L.c2.process (x[0] + L.feedback.tap());
                x[1] = R.c2.process (x[1] + R.feedback.tap());
                vantrel::dsp::DriveShaper* const shapers[2] = { &L.shaper, &R.shaper };
                vantrel::dsp::DriveShaper::processLanes<2> (shapers, x);
                x[0] *= 1.5f;
                x[1] *= 1.5f;
                vantrel::dsp::VoiceFilter::processPair (L.filter, R.filter, x[0], x[1]);
                L.feedback.update (x[0]);
                R.feedback.update (x[1]);
                chain[0][k] = x[0];
                chain[1][k] = x[1];
            }
            vantrel::dsp::MultibandDrive::processFourPair (L.multiband, R.multiband, chain[0], chain[1]);
            for (int k = 0; k < 4; ++k)
            {
                acc[0] += chain[0][k];
                acc[1] += chain[1][k];
            }
            for (int ch = 0; ch < 2; ++ch)
            {
                auto& c = channels[ch];
                benchmark::DoNotOptimize (c.c3.process (c.eq.process (c.modFx.process (0.25f * acc[ch]))));
            }
        }
    }
    state.SetItemsProcessed (state.iterations() * block);
}
BENCHMARK (heavyToneChain)->Arg (0)->Arg (1)->Arg (2)->Arg (3);

// The voice's host-rate effects alone, both channels as the voice drives them, with every setting
// handed over per sample: the modulation effect (first argument: 0 chorus, 1 flanger, 2 phaser;
// -1 leaves it out) and the post EQ (tilt and notch; the third argument 0 leaves it out). The
// second argument 1 runs the channels as a pair, 0 one after the other.
void hostRateEffects (benchmark::State& state)
{
    const int mode = static_cast<int> (state.range (0));
    const bool paired = state.range (1) != 0;
    const bool withModFx = mode >= 0;
    const bool withEq = state.range (2) != 0;
    vantrel::dsp::ModFx fx[2];
    vantrel::dsp::PostEq eq[2];
    for (int c = 0; c < 2; ++c)
    {
        fx[c].prepare (hostRate, c == 1);
        eq[c].prepare (hostRate);
    }
    float phase = 0.0f;
    for (auto _ : state)
    {
        for (int n = 0; n < block; ++n)
        {
            phase += 0.013f;
            if (phase > 1.0f)
                phase -= 2.0f;
            float x[2] = { phase, -0.5f * phase };
            for (int c = 0; c < 2; ++c)
            {
                if (withModFx)
                    fx[c].setParameters (true, mode, 0.6f, 0.7f, 0.5f, 0.5f);
                if (withEq)
                    eq[c].setParameters (true, 3.0f, 800.0f, 0.5f);
            }
            if (paired)
            {
                if (withModFx)
                    vantrel::dsp::ModFx::processPair (fx[0], fx[1], x[0], x[1]);
                if (withEq)
                    vantrel::dsp::PostEq::processPair (eq[0], eq[1], x[0], x[1]);
            }
            else
            {
                for (int c = 0; c < 2; ++c)
                {
                    if (withModFx)
                        x[c] = fx[c].process (x[c]);
                    if (withEq)
                        x[c] = eq[c].process (x[c]);
                }
            }
            benchmark::DoNotOptimize (x);
        }
    }
    state.SetItemsProcessed (state.iterations() * block);
}
BENCHMARK (hostRateEffects)->ArgsProduct ({ { 0, 1, 2 }, { 0, 1 }, { 0, 1 } })->Args ({ -1, 0, 1 })->Args ({ -1, 1, 1 });

// The three-band drive alone, both channels side by side as the voice runs them, with the bands
// driven as in the voice benchmark's every-stage patch (9, 12 and 6 dB, soft), on a bright sawtooth.
void multibandPair (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals; // as the voice renders
    vantrel::dsp::MultibandDrive left, right;
    for (auto* m : { &left, &right })
    {
        m->prepare (overRate);
        m->setParameters (true, 1.0f, 200.0f, 2200.0f, 9.0f, 12.0f, 6.0f, 0, 0, 0);
    }
    float phase[2] = { 0.0f, 0.3f };
    for (auto _ : state)
    {
        for (int n = 0; n < block; ++n)
        {
            float chain[2][4];
            for (int k = 0; k < 4; ++k)
                for (int ch = 0; ch < 2; ++ch)
                {
                    phase[ch] += ch == 0 ? 0.0101f : 0.0099f;
                    if (phase[ch] > 1.0f)
                        phase[ch] -= 2.0f;
                    chain[ch][k] = 0.8f * phase[ch];
                }
            vantrel::dsp::MultibandDrive::processFourPair (left, right, chain[0], chain[1]);
            benchmark::DoNotOptimize (chain);
        }
    }
    state.SetItemsProcessed (state.iterations() * block);
}
BENCHMARK (multibandPair);
} // namespace

BENCHMARK_MAIN();
