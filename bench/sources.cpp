#include <benchmark/benchmark.h>

#include "engine/DspPrimitives.h"
#include "engine/oscillators/NoiseGenerator.h"
#include "engine/oscillators/PdOscillator.h"
#include "engine/oscillators/SubOscillator.h"

// Cost of a voice's sound sources per host sample, driven the way the voice drives them in its
// heavy patch: oscillator 1 (resonant saw morphing, synced to oscillator 2) on one core, the two
// detuned copies of oscillator 2 (saw morphing), a phase-distortion sub and pink noise (one post
// sample and four pre-drive samples per host sample and channel, each through its high-pass).
namespace
{
using namespace vantrel::dsp;

constexpr double hostRate = 48000.0;
constexpr double overRate = 4.0 * hostRate;
constexpr int block = 256;

struct Oscillators
{
    PdOscillator osc1, osc2A, osc2B;

    Oscillators()
    {
        for (auto* core : { &osc1, &osc2A, &osc2B })
        {
            core->prepare (overRate);
            core->getDcwEnvelope().setParameters ({ 0.005f, 0.5f, 0.8f, 0.3f });
            core->getDcwEnvelope().noteOn();
            core->setMorph (0.5f);
            core->setPulseWidth (0.5f);
        }
        osc1.setWaveImmediately (pdResSaw);
        osc1.setDcwDepth (0.8f);
        osc1.setSyncSource (&osc2A);
        osc1.setSyncEnabled (true);
        osc2A.setSyncSource (&osc1);
        osc2A.setWaveImmediately (pdSaw);
        osc2B.setWaveImmediately (pdSaw);
        osc2A.setDcwDepth (0.6f);
        osc2B.setDcwDepth (0.6f);
        osc1.setIncrement (164.81f / (float) overRate);
        osc2A.setIncrement (111.2f / (float) overRate);
        osc2B.setIncrement (109.1f / (float) overRate);
    }

    // As the voice runs them: the master copies first, then oscillator 1 with its partner's wraps
    // one step late (oscillator 1 ticks first at every step).
    void hostSample (float* o1, float* oA, float* oB) noexcept
    {
        osc2A.planFour (nullptr, nullptr);
        osc2B.planFour (nullptr, nullptr);
        const bool wraps[4] = { osc2A.wrappedBeforePlan(), osc2A.plannedWraps()[0], osc2A.plannedWraps()[1], osc2A.plannedWraps()[2] };
        const float fractions[4] = { osc2A.wrapFractionBeforePlan(), osc2A.plannedWrapFractions()[0],
                                     osc2A.plannedWrapFractions()[1], osc2A.plannedWrapFractions()[2] };
        osc1.planFour (wraps, fractions);
        osc1.renderFour (o1);
        osc2A.renderFour (oA);
        osc2B.renderFour (oB);
    }
};

struct Noise
{
    NoiseGenerator generator[2];
    OnePoleHighpass pre[2], post[2];

    Noise()
    {
        for (int c = 0; c < 2; ++c)
        {
            generator[c].prepare (hostRate, c == 0 ? 0xA1B2C3D4u : 0xD4C3B2A1u);
            generator[c].setColourImmediately (1);
            pre[c].setRate (overRate);
            post[c].setRate (hostRate);
            pre[c].setFrequency (20.0f);
            post[c].setFrequency (20.0f);
        }
    }

    void hostSample (float* postOut, float (&preOut)[2][4]) noexcept
    {
        postOut[0] = post[0].process (generator[0].next());
        postOut[1] = post[1].process (generator[1].next());
        generator[0].nextFour (preOut[0]);
        generator[1].nextFour (preOut[1]);
        for (int k = 0; k < 4; ++k)
        {
            preOut[0][k] = pre[0].process (preOut[0][k]);
            preOut[1][k] = pre[1].process (preOut[1][k]);
        }
    }
};

struct Sub
{
    SubOscillator sub;

    Sub()
    {
        sub.prepare (overRate);
        sub.setModeAndWaveImmediately (1, pdSaw);
        sub.setDcw (0.5f);
        sub.setIncrement (55.0f / (float) overRate);
    }
};

void oscillators (benchmark::State& state)
{
    Oscillators o;
    float out[3][4], sum = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < block; ++i)
        {
            o.hostSample (out[0], out[1], out[2]);
            sum += out[0][1] + out[1][2] + out[2][3];
        }
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * block);
}
BENCHMARK (oscillators);

// The same while the distortion envelopes move (a note's attack and decay): each block restarts
// them, so the distortion amount changes at every step.
void oscillatorsMovingDcw (benchmark::State& state)
{
    Oscillators o;
    float out[3][4], sum = 0.0f;
    for (auto _ : state)
    {
        for (auto* core : { &o.osc1, &o.osc2A, &o.osc2B })
            core->getDcwEnvelope().noteOn();
        for (int i = 0; i < block; ++i)
        {
            o.hostSample (out[0], out[1], out[2]);
            sum += out[0][1] + out[1][2] + out[2][3];
        }
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * block);
}
BENCHMARK (oscillatorsMovingDcw);

void sub (benchmark::State& state)
{
    Sub s;
    float out[4], sum = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < block; ++i)
        {
            s.sub.tickFour (out);
            sum += out[3];
        }
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * block);
}
BENCHMARK (sub);

void pinkNoise (benchmark::State& state)
{
    Noise n;
    float post[2], pre[2][4], sum = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < block; ++i)
        {
            n.hostSample (post, pre);
            sum += post[0] + pre[1][3];
        }
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * block);
}
BENCHMARK (pinkNoise);

// Everything of the heavy patch's sources together, as one voice runs them per host sample.
void allSources (benchmark::State& state)
{
    Oscillators o;
    Sub s;
    Noise n;
    float out[3][4], subOut[4], post[2], pre[2][4], sum = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < block; ++i)
        {
            n.hostSample (post, pre);
            o.hostSample (out[0], out[1], out[2]);
            s.sub.tickFour (subOut);
            sum += out[0][1] + out[1][2] + out[2][3] + subOut[2] + post[0] + pre[1][3];
        }
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * block);
}
BENCHMARK (allSources);
} // namespace

BENCHMARK_MAIN();
