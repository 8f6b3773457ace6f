// The modulation matrix: every destination's scaling, the modes, curves and polarities, absolute
// and additive routes, macro rows, the amp law and the limits on summed offsets; then, in a voice,
// the offsets that act later, clone, and the published snapshot.

#include <gtest/gtest.h>

#include "engine/modulation/ModSnapshotExchange.h"
#include "engine/modulation/ModulationMatrix.h"
#include "engine/voice/VoiceTestRig.h"

#include <atomic>
#include <random>
#include <thread>

using namespace vantrel::dsp;
using namespace vantrel::dsp::test;

namespace
{
/** A matrix bound to a parameter tree of its own, every route cleared (the layout's defaults
    route velocity to amp and give the macros targets). */
struct MatrixRig
{
    MatrixRig()
    {
        for (int s = 1; s <= 8; ++s)
        {
            parameters.set ("mod" + juce::String (s) + "Source", 0.0f);
            for (int k = 1; k <= 8; ++k)
                parameters.set ("mod" + juce::String (s) + "Target" + juce::String (k) + "Depth", 0.0f);
        }
        for (int m = 1; m <= 4; ++m)
            for (int k = 1; k <= 8; ++k)
                parameters.set ("macro" + juce::String (m) + "Target" + juce::String (k) + "Depth", 0.0f);
        matrix.bind (parameters);
    }

    void route (int slot, int source, int mode, int curve, int target, int destination, float depth)
    {
        const juce::String s (slot);
        parameters.set ("mod" + s + "Source", (float) source);
        parameters.set ("matrix" + s + "Mode", (float) mode);
        parameters.set ("matrix" + s + "Curve", (float) curve);
        parameters.set ("mod" + s + "Target" + juce::String (target) + "Dest", (float) destination);
        parameters.set ("mod" + s + "Target" + juce::String (target) + "Depth", depth);
    }

    void macroTarget (int macro, int target, int destination, float depth)
    {
        const auto prefix = "macro" + juce::String (macro) + "Target" + juce::String (target);
        parameters.set (prefix + "Dest", (float) destination);
        parameters.set (prefix + "Depth", depth);
    }

    /** Reads the rows and evaluates one sample with the given source values. */
    ModulationAccumulators evaluate()
    {
        matrix.readRows();
        ModulationAccumulators result;
        std::fill (std::begin (slotOutputs), std::end (slotOutputs), 0.0f);
        matrix.evaluate (sources, result, slotOutputs);
        return result;
    }

    TestParameters parameters;
    ModulationMatrix matrix;
    float sources[modsrc::count] {};
    float slotOutputs[8] {};
};

constexpr int up = 0, down = 1, bidir = 2, absolute = 3;
} // namespace

// Each destination moves by its own unit per unit of route amount.
TEST (ModulationMatrix, EachDestinationScalesItsAmount)
{
    struct Scale
    {
        std::vector<int> destinations;
        float perUnit;
    };
    const std::vector<Scale> table {
        { { 1, 7, 34, 15 }, 48.0f },
        { { 2, 19, 29, 30, 31 }, 24.0f },
        { { 6, 8, 9, 20 }, 60.0f },
        { { 10 }, 100.0f },
        { { 11, 17, 24 }, 20.0f },
        { { 12 }, 180.0f },
        { { 21, 22 }, 0.45f },
        { { 32 }, 8.0f },
        { { 35, 36, 38, 39, 40, 42, 43, 44, 46, 47, 48, 50, 59 }, 4.0f },
        { { 62 }, 1.0f },
        { { 4, 5, 13, 14, 16, 18, 23, 25, 26, 27, 28, 33, 37, 41, 45, 49, 60, 61 }, 1.0f },
    };

    int covered = 0;
    for (const auto& row : table)
    {
        for (int d : row.destinations)
        {
            MatrixRig rig;
            rig.route (1, modsrc::velocity, up, 0, 1, d, 0.5f);
            rig.sources[modsrc::velocity] = 0.8f;
            const auto result = rig.evaluate();
            EXPECT_TRUE (rig.matrix.hasActiveRoutes());
            EXPECT_NEAR (result.offset[d], 0.4f * row.perUnit, 1.0e-4f * row.perUnit) << "destination " << d;
            EXPECT_FLOAT_EQ (rig.slotOutputs[0], 0.4f);
            for (int other = 1; other < moddst::count; ++other)
            {
                if (other != d && other != moddst::amp)
                {
                    ASSERT_EQ (result.offset[other], 0.0f) << "destination " << d << " moved " << other;
                }
            }
            ++covered;
        }
    }
    EXPECT_EQ (covered, 62 - 1 - 4 - 4); // all but amp, the four macro rows and the four oscillator pitch rows

    // The oscillators' semitone and fine rows add into one pitch offset per oscillator.
    MatrixRig pitch;
    pitch.route (1, modsrc::velocity, up, 0, 1, moddst::osc1Semi, 0.5f);
    pitch.route (1, modsrc::velocity, up, 0, 2, moddst::osc1Fine, 1.0f);
    pitch.route (1, modsrc::velocity, up, 0, 3, moddst::osc2Semi, -0.25f);
    pitch.route (1, modsrc::velocity, up, 0, 4, moddst::osc2Fine, 0.5f);
    pitch.sources[modsrc::velocity] = 1.0f;
    const auto result = pitch.evaluate();
    EXPECT_NEAR (result.offset[moddst::osc1Semi], 6.0f + 0.5f, 1.0e-5f);
    EXPECT_NEAR (result.offset[moddst::osc2Semi], -3.0f + 0.25f, 1.0e-5f);

    // The macro rows' destinations and unknown indices do nothing.
    for (int d : { 51, 52, 53, 54, 63, 200 })
    {
        MatrixRig rig;
        rig.route (1, modsrc::velocity, up, 0, 1, d, 1.0f);
        rig.sources[modsrc::velocity] = 1.0f;
        const auto r = rig.evaluate();
        for (int other = 0; other < moddst::count; ++other)
            ASSERT_EQ (r.offset[other], other == moddst::amp ? 1.0f : 0.0f) << d;
    }
}

// Polarity conversion, curve and direction, as the route's amount to the cutoff (48 semitones).
TEST (ModulationMatrix, ModesCurvesAndPolarity)
{
    struct Case
    {
        int source;
        float value;
        int mode, curve;
        float depth, amount;
    };
    const Case cases[] {
        { modsrc::velocity, 0.25f, up, 0, 0.5f, 0.125f },
        { modsrc::velocity, 0.25f, down, 0, 0.5f, -0.125f },
        { modsrc::velocity, 0.25f, bidir, 0, 1.0f, -0.5f },  // unipolar becomes 2v - 1
        { modsrc::lfo1, 1.0f, down, 0, 0.5f, -0.5f },        // bipolar becomes 0.5v + 0.5
        { modsrc::lfo1, -1.0f, up, 0, 1.0f, 0.0f },
        { modsrc::lfo1, -0.5f, bidir, 1, 1.0f, -0.25f },     // signed square
        { modsrc::velocity, 0.5f, up, 1, 1.0f, 0.25f },
        { modsrc::key, 1.0f, bidir, 1, -0.5f, -0.5f },
        { modsrc::noteRandom, 0.0f, up, 0, 1.0f, 0.5f },
        { modsrc::smoothRandom, 0.2f, bidir, 0, 1.0f, 0.2f },
        { modsrc::beatPhase, -1.0f, up, 0, 1.0f, 0.0f },
        { modsrc::unisonVoice, -1.0f, bidir, 0, 1.0f, -1.0f },
        { modsrc::macro3, 0.6f, up, 0, -1.0f, -0.6f },
        { modsrc::ampEnv, 0.0f, bidir, 0, 1.0f, -1.0f },
        { 18, 0.9f, up, 0, 1.0f, 0.0f }, // an index beyond the sources reads 0
    };

    for (const auto& c : cases)
    {
        MatrixRig rig;
        rig.route (3, c.source, c.mode, c.curve, 5, moddst::cutoff, c.depth);
        if (c.source < modsrc::count)
            rig.sources[c.source] = c.value;
        const auto result = rig.evaluate();
        EXPECT_NEAR (result.offset[moddst::cutoff], 48.0f * c.amount, 1.0e-4f) << "source " << c.source << " mode " << c.mode;
        EXPECT_NEAR (rig.slotOutputs[2], c.amount, 1.0e-6f);
        EXPECT_EQ (rig.slotOutputs[0], 0.0f);
    }

    for (int s = 0; s < modsrc::count; ++s)
        EXPECT_EQ (ModulationMatrix::isBipolarSource (s), s == 5 || s == 10 || s == 11 || s == 12 || s == 17) << s;

    // Every source reaches the route from its own place in the source values, and only from there.
    for (int source = 1; source < modsrc::count; ++source)
    {
        MatrixRig rig;
        rig.route (8, source, up, 0, 8, moddst::resonance, 1.0f);
        for (int s = 1; s < modsrc::count; ++s)
            rig.sources[s] = s == source ? 0.3f : 0.9f;
        const auto result = rig.evaluate();
        const float expected = ModulationMatrix::isBipolarSource (source) ? 0.65f : 0.3f;
        EXPECT_NEAR (result.offset[moddst::resonance], expected, 1.0e-6f) << "source " << source;
        EXPECT_NEAR (rig.slotOutputs[7], expected, 1.0e-6f);
    }
}

TEST (ModulationMatrix, AbsoluteRoutesReplaceTheBaseOrFallBackToAdditive)
{
    MatrixRig rig;
    rig.sources[modsrc::velocity] = 0.5f;
    rig.sources[modsrc::key] = 0.2f;

    // Absolute to cutoff: the value, whatever the depth; the slot output shows it.
    rig.route (1, modsrc::velocity, absolute, 0, 1, moddst::cutoff, 0.1f);
    auto result = rig.evaluate();
    EXPECT_FLOAT_EQ (result.absolute[moddst::cutoff], 0.5f);
    EXPECT_EQ (result.offset[moddst::cutoff], 0.0f);
    EXPECT_FLOAT_EQ (rig.slotOutputs[0], 0.5f);

    // A later slot's absolute route to the same destination wins.
    rig.route (2, modsrc::key, absolute, 0, 1, moddst::cutoff, -0.3f);
    result = rig.evaluate();
    EXPECT_FLOAT_EQ (result.absolute[moddst::cutoff], 0.2f);

    // Pitch has no absolute form: the route adds v x depth, and the slot output shows v and that.
    rig.route (3, modsrc::velocity, absolute, 0, 1, moddst::pitch, 0.5f);
    result = rig.evaluate();
    EXPECT_FLOAT_EQ (result.offset[moddst::pitch], 0.25f * 48.0f);
    EXPECT_FLOAT_EQ (result.absolute[moddst::pitch], -1.0f);
    EXPECT_FLOAT_EQ (rig.slotOutputs[2], 0.5f + 0.25f);

    // A target of depth 0 is skipped, also in absolute mode.
    rig.route (4, modsrc::velocity, absolute, 0, 1, moddst::resonance, 0.0f);
    result = rig.evaluate();
    EXPECT_EQ (result.absolute[moddst::resonance], -1.0f);
    EXPECT_EQ (rig.slotOutputs[3], 0.0f);

    // Which destinations take an absolute value.
    for (int d = 0; d < 70; ++d)
    {
        ModulationAccumulators a;
        const bool accepted = (d >= 1 && d <= 6) || (d >= 8 && d <= 11) || (d >= 13 && d <= 34);
        EXPECT_EQ (a.setAbsolute (d, 1.5f), accepted) << d;
        if (accepted)
        {
            EXPECT_EQ (a.absolute[d], 1.0f);
        }
    }
}

TEST (ModulationMatrix, MacroTargetsAddAfterTheSlotsWithoutSlotOutputs)
{
    MatrixRig rig;
    rig.macroTarget (2, 1, moddst::cutoff, -0.5f);
    rig.macroTarget (2, 8, moddst::drive, 1.0f);
    rig.macroTarget (4, 3, moddst::cutoff, 0.25f);
    rig.route (1, modsrc::velocity, up, 0, 1, moddst::cutoff, 1.0f);
    // The slots' mode and curve do not reach the macro rows.
    rig.parameters.set ("matrix1Mode", (float) down);

    rig.sources[modsrc::velocity] = 0.5f;
    rig.sources[modsrc::macro2] = 0.8f;
    rig.sources[modsrc::macro4] = 1.0f;
    const auto result = rig.evaluate();
    EXPECT_NEAR (result.offset[moddst::cutoff], 48.0f * (-0.5f - 0.4f + 0.25f), 1.0e-4f);
    EXPECT_NEAR (result.offset[moddst::drive], 24.0f * 0.8f, 1.0e-4f);
    EXPECT_FLOAT_EQ (rig.slotOutputs[0], -0.5f);
    for (int s = 1; s < 8; ++s)
        EXPECT_EQ (rig.slotOutputs[s], 0.0f);

    // With every depth 0 nothing is active.
    MatrixRig idle;
    idle.evaluate();
    EXPECT_FALSE (idle.matrix.hasActiveRoutes());
}

// The amp route's depth is the mix: (1 - |depth|) + |depth| x g. Velocity 1 plays at full level,
// 0.5 at 0.75 and 0 at 0.5 on the default route; no amp route raises the gain above unity.
TEST (ModulationMatrix, AmpRouteUsesTheDepthAsItsMixAndNeverBoosts)
{
    struct Case
    {
        int source;
        float value;
        int mode;
        float depth, factor;
    };
    const Case cases[] {
        { modsrc::velocity, 1.0f, up, 0.5f, 1.0f },
        { modsrc::velocity, 0.5f, up, 0.5f, 0.75f },
        { modsrc::velocity, 0.0f, up, 0.5f, 0.5f },
        { modsrc::velocity, 1.0f, up, -0.5f, 0.5f }, // a negative depth follows 1 - g
        { modsrc::velocity, 0.0f, up, -0.5f, 1.0f },
        { modsrc::velocity, 1.0f, down, 0.5f, 0.5f },
        { modsrc::velocity, 1.0f, bidir, 1.0f, 1.0f },  // 2v - 1 = 1, not a boost
        { modsrc::velocity, 0.25f, bidir, 1.0f, 0.0f }, // 2v - 1 < 0 closes the gain
        { modsrc::lfo1, 0.0f, up, 1.0f, 0.5f },         // the LFO's middle
        { modsrc::lfo1, 1.0f, up, 1.0f, 1.0f },
        { modsrc::lfo1, -1.0f, up, 1.0f, 0.0f },
        { modsrc::velocity, 0.5f, absolute, 0.2f, 1.0f }, // absolute: the factor stays, the value replaces
    };
    for (const auto& c : cases)
    {
        MatrixRig rig;
        rig.route (1, c.source, c.mode, 0, 1, moddst::amp, c.depth);
        rig.sources[c.source] = c.value;
        const auto result = rig.evaluate();
        EXPECT_NEAR (result.offset[moddst::amp], c.factor, 1.0e-6f) << "source " << c.source << " value " << c.value << " mode " << c.mode;
    }

    // Random routes to amp, all eight slots at once: never above 1, never below 0.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f), signedUnit (-1.0f, 1.0f);
    for (int trial = 0; trial < 300; ++trial)
    {
        MatrixRig rig;
        for (int s = 1; s <= 8; ++s)
            rig.route (s, 1 + (int) (unit (random) * 16.99f), (int) (unit (random) * 2.99f), (int) (unit (random) * 1.99f), 1,
                       moddst::amp, signedUnit (random));
        for (int s = 1; s < modsrc::count; ++s)
            rig.sources[s] = ModulationMatrix::isBipolarSource (s) ? signedUnit (random) : unit (random);
        const auto result = rig.evaluate();
        ASSERT_LE (result.offset[moddst::amp], 1.0f);
        ASSERT_GE (result.offset[moddst::amp], 0.0f);
    }
}

// Sums of many routes stay finite and bounded: pitch within +-96 semitones, levels at most +24 dB.
TEST (ModulationMatrix, SummedOffsetsAreBounded)
{
    MatrixRig rig;
    for (int s = 1; s <= 8; ++s)
        for (int k = 1; k <= 8; ++k)
        {
            static constexpr int destinations[8] { 7, 8, 9, 6, 20, 19, 55, 2 };
            rig.route (s, modsrc::velocity, up, 0, k, destinations[k - 1], 1.0f);
        }
    for (int m = 1; m <= 4; ++m)
    {
        rig.macroTarget (m, 1, moddst::pitch, 1.0f);
        rig.macroTarget (m, 2, moddst::osc1Semi, 1.0f);
    }
    rig.sources[modsrc::velocity] = 1.0f;
    for (int m = 0; m < 4; ++m)
        rig.sources[modsrc::macro1 + m] = 1.0f;

    auto result = rig.evaluate();
    EXPECT_EQ (result.offset[moddst::pitch], 96.0f);
    EXPECT_EQ (result.offset[moddst::osc1Semi], 96.0f);
    for (int d : { 8, 9, 6, 20, 19, 2 })
        EXPECT_EQ (result.offset[d], 24.0f) << d;

    for (int s = 1; s <= 8; ++s)
        rig.parameters.set ("matrix" + juce::String (s) + "Mode", (float) down);
    for (int m = 1; m <= 4; ++m)
    {
        rig.macroTarget (m, 1, moddst::pitch, -1.0f);
        rig.macroTarget (m, 2, moddst::osc1Semi, -1.0f);
    }
    result = rig.evaluate();
    EXPECT_EQ (result.offset[moddst::pitch], -96.0f);
    EXPECT_EQ (result.offset[moddst::osc1Semi], -96.0f);
    EXPECT_LT (result.offset[moddst::osc1Level], -90.0f); // cuts stay free: they end in silence

    // In a voice, such a patch still plays finite samples.
    VoiceRig voice (48000.0, 128);
    voice.voice.setModulationMatrix (std::make_unique<ModulationMatrix>());
    for (int s = 1; s <= 8; ++s)
    {
        voice.parameters.set ("mod" + juce::String (s) + "Source", (float) modsrc::velocity);
        for (int k = 1; k <= 8; ++k)
        {
            static constexpr int destinations[8] { 7, 8, 9, 6, 20, 19, 55, 1 };
            voice.parameters.set ("mod" + juce::String (s) + "Target" + juce::String (k) + "Dest", (float) destinations[k - 1]);
            voice.parameters.set ("mod" + juce::String (s) + "Target" + juce::String (k) + "Depth", 1.0f);
        }
    }
    voice.parameters.set ("subLevel", 0.0f);
    voice.parameters.set ("noiseLevel", -20.0f);
    voice.prepare();
    voice.voice.noteOn (60, 1.0f, false);
    const auto out = voice.render (4800);
    for (float x : out.left)
        ASSERT_TRUE (std::isfinite (x));
    EXPECT_GT (peak (out.left), 0.01f);
    EXPECT_FALSE (voice.voice.isFinished());
}

//==============================================================================
namespace
{
/** A voice with the real matrix, its macro values and routes set through its parameters. */
struct MatrixVoice : VoiceRig
{
    MatrixVoice() : VoiceRig (48000.0, 64)
    {
        voice.setModulationMatrix (std::make_unique<ModulationMatrix>());
        voice.setMacroValues (macros);
        parameters.setClean();
        for (int m = 1; m <= 4; ++m) // the layout gives the macros targets of their own
            for (int k = 1; k <= 8; ++k)
                parameters.set ("macro" + juce::String (m) + "Target" + juce::String (k) + "Depth", 0.0f);
    }

    void route (int slot, int source, int destination, float depth, int mode = up)
    {
        const juce::String s (slot);
        parameters.set ("mod" + s + "Source", (float) source);
        parameters.set ("matrix" + s + "Mode", (float) mode);
        parameters.set ("mod" + s + "Target1Dest", (float) destination);
        parameters.set ("mod" + s + "Target1Depth", depth);
    }

    /** One source (or -1 for the left output) after each step of n samples. */
    std::vector<float> trace (int source, double seconds, int step = 8)
    {
        std::vector<float> values;
        juce::AudioBuffer<float> buffer (2, step);
        for (long n = samples (seconds); n > 0; n -= step)
        {
            buffer.clear();
            voice.render (buffer, 0, step);
            values.push_back (voice.getModSnapshot().sources[source]);
        }
        return values;
    }

    float macros[4] {};
};

double traceFrequency (const std::vector<float>& trace, double rate)
{
    int crossings = 0;
    double first = -1.0, last = -1.0;
    for (size_t i = 1; i < trace.size(); ++i)
        if (trace[i - 1] < 0.0f && trace[i] >= 0.0f)
        {
            const double t = (double) (i - 1) + trace[i - 1] / (trace[i - 1] - trace[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    return crossings < 2 ? 0.0 : (crossings - 1) * rate / (last - first);
}
} // namespace

// LFO rate and depth, glide time and envelope times take their offsets at the next sample or chunk.
TEST (ModulationMatrix, OffsetsThatActLaterReachTheVoice)
{
    {
        MatrixVoice rig;
        rig.parameters.set ("lfo1Rate", 1.0f);
        rig.parameters.set ("lfo1Depth", 0.0f);
        rig.route (1, modsrc::macro1, moddst::lfo1Rate, 0.25f); // + 5 Hz
        rig.route (2, modsrc::macro1, moddst::lfo1Depth, 0.5f);  // + 0.5
        rig.macros[0] = 1.0f;
        rig.prepare();
        rig.voice.noteOn (60, 1.0f, false);
        const auto lfo = rig.trace (modsrc::lfo1, 2.0);
        EXPECT_NEAR (traceFrequency (lfo, 48000.0 / 8.0), 6.0, 0.05);
        EXPECT_NEAR (peak (lfo), 0.5f, 0.01f);
    }
    {
        // An absolute LFO rate: 0.05 x 400^a Hz.
        MatrixVoice rig;
        rig.parameters.set ("lfo1Depth", 1.0f);
        rig.route (1, modsrc::macro2, moddst::lfo1Rate, 1.0f, absolute);
        rig.macros[1] = 0.75f;
        rig.prepare();
        rig.voice.noteOn (60, 1.0f, false);
        EXPECT_NEAR (traceFrequency (rig.trace (modsrc::lfo1, 2.0), 48000.0 / 8.0), 0.05 * std::pow (400.0, 0.75), 0.05);
    }
    {
        // Glide time from the matrix although the knob is at 0.
        for (float depth : { 0.0f, 0.1f })
        {
            MatrixVoice rig;
            rig.parameters.set ("osc1Level", -6.0f);
            rig.route (1, modsrc::macro1, moddst::glideTime, depth);
            rig.macros[0] = 1.0f;
            rig.prepare();
            rig.voice.noteOn (57, 1.0f, false);
            rig.render (rig.samples (0.2));
            rig.voice.noteOn (69, 1.0f, true);
            const auto out = rig.render (rig.samples (0.05));
            const double hz = zeroCrossingFrequency (out.left, 48000.0, 0, out.left.size());
            if (depth == 0.0f)
            {
                EXPECT_NEAR (hz, 440.0, 1.0);
            }
            else
            {
                EXPECT_LT (hz, 330.0); // a 100 ms glide has covered less than half an octave
            }
        }
    }
    {
        // Amp attack doubled by a quarter of full depth (one octave of time).
        for (float depth : { 0.0f, 0.25f })
        {
            MatrixVoice rig;
            rig.parameters.set ("ampAttack", 0.1f);
            rig.route (1, modsrc::macro1, moddst::ampAttack, depth);
            rig.macros[0] = 1.0f;
            rig.prepare();
            rig.voice.noteOn (60, 1.0f, false);
            const auto amp = rig.trace (modsrc::ampEnv, 0.1, 48);
            EXPECT_NEAR (amp.back(), depth == 0.0f ? 1.0f : 0.5f, 0.03f) << depth;
        }
    }
}

// Clone: oscillator 2 follows oscillator 1's modulation and ignores its own. With both
// oscillators alike, clone with a route to oscillator 1 sounds as the free relation with the same
// route to both.
TEST (ModulationMatrix, CloneMakesOscillatorTwoFollowOscillatorOne)
{
    auto play = [] (bool clone, std::vector<int> destinations) {
        MatrixVoice rig;
        rig.parameters.set ("oscRelation", clone ? 2.0f : 0.0f);
        rig.parameters.set ("osc1Level", -6.0f);
        rig.parameters.set ("osc2Level", -6.0f);
        rig.parameters.set ("osc1DcwDepth", 0.2f);
        rig.parameters.set ("osc2DcwDepth", 0.2f);
        int slot = 1;
        for (int d : destinations)
            rig.route (slot++, modsrc::macro1, d, 0.6f);
        rig.macros[0] = 1.0f;
        rig.prepare();
        rig.voice.noteOn (48, 1.0f, false);
        return rig.render (4800).left;
    };

    const auto plain = play (true, {});
    EXPECT_EQ (play (true, { moddst::osc2Dcw }), plain);
    EXPECT_EQ (play (true, { moddst::reeseSpread }), plain);
    const auto followed = play (true, { moddst::osc1Dcw });
    EXPECT_NE (followed, plain);
    const auto both = play (false, { moddst::osc1Dcw, moddst::osc2Dcw });
    ASSERT_EQ (both.size(), followed.size());
    for (size_t i = 0; i < both.size(); ++i)
        ASSERT_NEAR (both[i], followed[i], 1.0e-5f) << i;
    EXPECT_GT (peak (followed), 0.05f);
}

// The snapshot the editor reads is whole: every value from one publish, even while the audio
// thread keeps publishing.
TEST (ModulationMatrix, PublishedSnapshotsAreReadWhole)
{
    ModSnapshotExchange exchange;
    std::atomic<bool> done { false };

    std::thread writer ([&] {
        ModSnapshot s;
        for (int n = 1; n <= 200000; ++n)
        {
            std::fill (std::begin (s.sources), std::end (s.sources), (float) n);
            std::fill (std::begin (s.slotOutputs), std::end (s.slotOutputs), (float) n);
            s.level = (float) n;
            exchange.publish (s);
        }
        done = true;
    });

    int reads = 0;
    float previous = 0.0f;
    bool whole = true, ordered = true;
    // Reads at least once: on a loaded machine the writer may finish before the first read.
    do
    {
        const ModSnapshot copy = exchange.read();
        for (float v : copy.sources)
            whole = whole && v == copy.level;
        for (float v : copy.slotOutputs)
            whole = whole && v == copy.level;
        ordered = ordered && copy.level >= previous;
        previous = copy.level;
        ++reads;
    } while (! done.load());
    writer.join();
    EXPECT_TRUE (whole);
    EXPECT_TRUE (ordered);
    EXPECT_GT (reads, 0);
    EXPECT_EQ (exchange.read().level, 200000.0f);
    EXPECT_EQ (exchange.publishedCount(), 200000u);
}

// While the sources the routes read stand still the voice keeps the last result; it must sound
// exactly as when the matrix is evaluated at every sample.
TEST (ModulationMatrix, KeepingAnUnchangedResultSoundsTheSameAsEvaluatingEverySample)
{
    MatrixRig rig;
    rig.route (1, modsrc::velocity, up, 0, 1, moddst::cutoff, 0.5f);
    rig.macroTarget (1, 1, moddst::drive, 0.3f);
    rig.sources[modsrc::velocity] = 0.7f;
    rig.evaluate();
    EXPECT_FALSE (rig.matrix.needsEvaluation (rig.sources));
    rig.sources[modsrc::lfo1] = 0.3f; // not routed
    EXPECT_FALSE (rig.matrix.needsEvaluation (rig.sources));
    rig.sources[modsrc::macro1] = 0.1f;
    EXPECT_TRUE (rig.matrix.needsEvaluation (rig.sources));
    rig.evaluate();
    EXPECT_FALSE (rig.matrix.needsEvaluation (rig.sources));
    rig.matrix.readRows();
    EXPECT_TRUE (rig.matrix.needsEvaluation (rig.sources));

    struct EveryTime : ModulationMatrix
    {
        bool needsEvaluation (const float*) noexcept override { return true; }
    };

    auto play = [] (std::unique_ptr<ModulationMatrix> matrix) {
        VoiceRig voice (48000.0, 100);
        voice.voice.setModulationMatrix (std::move (matrix));
        float macros[4] { 0.4f, 0.0f, 0.7f, 0.0f };
        voice.voice.setMacroValues (macros);
        voice.parameters.set ("osc1DcwDepth", 0.4f);
        voice.parameters.set ("filterCutoff", 2000.0f);
        voice.parameters.set ("lfo1Depth", 0.6f);
        voice.parameters.set ("mod2Source", (float) modsrc::lfo1);
        voice.parameters.set ("mod2Target1Dest", (float) moddst::osc1Dcw);
        voice.parameters.set ("mod2Target1Depth", 0.3f);
        voice.prepare();
        voice.voice.noteOn (45, 0.8f, false);
        auto out = voice.render (voice.samples (0.2));
        voice.parameters.set ("mod2Target1Depth", 0.0f); // only constant routes from here
        voice.render (voice.samples (0.2), out);
        voice.voice.noteOff();
        voice.render (voice.samples (0.3), out);
        return out.left;
    };

    const auto kept = play (std::make_unique<ModulationMatrix>());
    const auto everySample = play (std::make_unique<EveryTime>());
    EXPECT_GT (peak (kept), 0.05f);
    EXPECT_EQ (kept, everySample);
}
