#include <gtest/gtest.h>

#include "VoiceTestRig.h"

#include <algorithm>
#include <numeric>

using namespace vantrel::dsp;
using namespace vantrel::dsp::test;

namespace
{
/** Renders in small blocks and records one modulation source after each block. */
std::vector<float> traceSource (VoiceRig& rig, int source, double seconds, int step = 8)
{
    std::vector<float> trace;
    juce::AudioBuffer<float> buffer (2, step);
    for (int n = rig.samples (seconds); n > 0; n -= step)
    {
        buffer.clear();
        rig.voice.render (buffer, 0, step);
        trace.push_back (rig.voice.getModSnapshot().sources[source]);
    }
    return trace;
}

/** A matrix stand-in: one route from a source to a destination, as the matrix would apply it. */
struct OneRoute : VoiceModulationMatrix
{
    OneRoute (int s, int d, float a) : source (s), destination (d), amount (a) {}
    void bind (VoiceParameterSource&) override {}
    void readRows() noexcept override {}
    bool hasActiveRoutes() const noexcept override { return true; }
    void evaluate (const float* sources, ModulationAccumulators& result, float* slotOutputs) noexcept override
    {
        const float v = sources[source] * amount;
        if (destination == moddst::amp)
            result.offset[moddst::amp] *= v;
        else
            result.offset[destination] += v;
        slotOutputs[0] = v;
    }
    int source, destination;
    float amount;
};
} // namespace

// The LFO locked to the tempo: the rate knob's position picks the division.
TEST (VoiceModulation, LfoFollowsTheTempoDivisions)
{
    struct Case
    {
        float rateKnob, tempo, expectedHz;
    };
    for (const Case& c : { Case { 0.05f, 120.0f, 0.5f }, Case { 20.0f, 120.0f, 16.0f }, Case { 20.0f, 0.0f, 16.0f },
                           Case { 0.05f, 90.0f, 0.375f } })
    {
        VoiceRig rig (48000.0);
        rig.parameters.set ("lfo1Sync", 1.0f);
        rig.parameters.set ("lfo1Rate", c.rateKnob);
        rig.parameters.set ("lfo1Depth", 1.0f);
        rig.prepare();
        rig.voice.setTempo (c.tempo);
        rig.voice.noteOn (60, 1.0f, false);
        const double seconds = c.expectedHz < 1.0f ? 8.5 : 1.0;
        const auto trace = traceSource (rig, modsrc::lfo1, seconds);
        const double hz = zeroCrossingFrequency (trace, 48000.0 / 8.0);
        EXPECT_NEAR (hz, c.expectedHz, 0.01 * c.expectedHz) << "knob " << c.rateKnob << " tempo " << c.tempo;
        EXPECT_NEAR (peak (trace), 1.0f, 0.01f);
    }

    // The middle of the knob's travel is "1/8" (two cycles per beat).
    EXPECT_EQ (lfoSyncDivisionIndexForPosition (0.5f), 5);
    EXPECT_STREQ (lfoSyncDivisions[lfoSyncDivisionIndexForPosition (0.5f)].label, "1/8");
}

// Each LFO shape, free running in Hz, against its definition, measured on the published source: the crest factor
// (peak / rms: sine sqrt 2, triangle sqrt 3, square 1), the slope (a sine's steepest is 2 pi f A,
// a triangle's is 4 f A everywhere but at its turns), and the steps (a square jumps between +-A
// twice a cycle, sample-and-hold once a cycle to a new value and holds it in between).
TEST (VoiceModulation, LfoShapesFollowTheirDefinitions)
{
    constexpr double sampleRate = 44100.0;
    constexpr int step = 4;
    constexpr double dt = step / sampleRate;
    struct Case
    {
        const char* name;
        float shape, hz, depth;
    };
    for (const Case& c : { Case { "sine", 0.0f, 5.0f, 0.5f }, Case { "triangle", 1.0f, 5.0f, 0.5f },
                           Case { "square", 2.0f, 5.0f, 0.8f }, Case { "sample and hold", 3.0f, 20.0f, 1.0f } })
    {
        SCOPED_TRACE (c.name);
        VoiceRig rig (sampleRate);
        rig.parameters.set ("lfo1Rate", c.hz);
        rig.parameters.set ("lfo1Depth", c.depth);
        rig.parameters.set ("lfo1Shape", c.shape);
        rig.prepare();
        rig.voice.noteOn (60, 1.0f, false);
        const auto trace = traceSource (rig, modsrc::lfo1, 2.0, step);

        std::vector<float> steps;
        for (size_t i = 1; i < trace.size(); ++i)
            steps.push_back (std::abs (trace[i] - trace[i - 1]));
        const float steepest = *std::max_element (steps.begin(), steps.end());
        const double crest = peak (trace) / rms (trace);
        const double cycles = 2.0 * c.hz;
        auto count = [&] (auto predicate) { return (int) std::count_if (steps.begin(), steps.end(), predicate); };

        if (c.shape < 3.0f)
        {
            // Symmetric about zero over whole cycles: as long above as below.
            EXPECT_NEAR (std::accumulate (trace.begin(), trace.end(), 0.0) / (double) trace.size(), 0.0, 0.01 * c.depth);
            EXPECT_NEAR (zeroCrossingFrequency (trace, 1.0 / dt), c.hz, 0.02);
            EXPECT_NEAR (peak (trace), c.depth, 0.01f);
        }
        if (c.shape == 0.0f)
        {
            EXPECT_NEAR (crest, std::sqrt (2.0), 0.01);
            EXPECT_NEAR (steepest, 2.0 * juce::MathConstants<double>::pi * c.hz * c.depth * dt, 1.0e-4);
        }
        else if (c.shape == 1.0f)
        {
            EXPECT_NEAR (crest, std::sqrt (3.0), 0.01);
            const double slope = 4.0 * c.hz * c.depth * dt;
            EXPECT_NEAR (steepest, slope, 1.0e-4);
            // Straight lines: every step but those across a turn has the same size.
            EXPECT_LE (count ([&] (float s) { return std::abs (s - slope) > 1.0e-4; }), (int) (2 * cycles) + 2);
        }
        else if (c.shape == 2.0f)
        {
            EXPECT_NEAR (crest, 1.0, 1.0e-3);
            for (float v : trace)
                ASSERT_NEAR (std::abs (v), c.depth, 1.0e-5f);
            EXPECT_NEAR (count ([&] (float s) { return s > c.depth; }), 2 * cycles, 2);
            EXPECT_EQ (count ([&] (float s) { return s > 1.0e-6f && s <= c.depth; }), 0);
        }
        else
        {
            // Held values: one new value per cycle, constant in between, spread over -A..A.
            EXPECT_NEAR (count ([] (float s) { return s > 0.0f; }), cycles, 1);
            EXPECT_LE (peak (trace), c.depth);
            EXPECT_GT (peak (trace), 0.7f * c.depth);
            EXPECT_NEAR (rms (trace), c.depth / std::sqrt (3.0), 0.2 * c.depth);
        }
    }
}

// Amp envelope timing seen both in the published source and in the sound.
TEST (VoiceModulation, AmpEnvelopeShapesTheSound)
{
    VoiceRig rig (48000.0, 64);
    rig.parameters.setClean();
    rig.parameters.set ("ampAttack", 0.1f);
    rig.parameters.set ("ampDecay", 0.1f);
    rig.parameters.set ("ampSustain", 0.5f);
    rig.parameters.set ("ampRelease", 0.2f);
    rig.prepare();
    rig.voice.noteOn (69, 1.0f, false);

    const auto attack = traceSource (rig, modsrc::ampEnv, 0.3, 48);
    // 1 ms per trace point: peak at 100 ms, sustain 0.5 after 200 ms.
    const auto peakAt = std::max_element (attack.begin(), attack.end()) - attack.begin();
    EXPECT_NEAR ((double) peakAt, 100.0, 2.0);
    EXPECT_NEAR (attack.back(), 0.5f, 1.0e-3f);

    const auto sustained = rig.render (rig.samples (0.1));
    EXPECT_NEAR (peak (sustained.left), 0.5f * 0.7071f, 0.03f);

    rig.voice.noteOff();
    const auto release = rig.render (rig.samples (0.3));
    EXPECT_NEAR (rms (release.left, 0, (size_t) rig.samples (0.02)) / rms (sustained.left), 0.95, 0.05);
    EXPECT_LT (peak (release.left, (size_t) rig.samples (0.19), (size_t) rig.samples (0.2)), 0.02f);
    // After the release only the last offset of the stages dies away, far below hearing; then the
    // voice adds nothing at all.
    EXPECT_LT (peak (release.left, (size_t) rig.samples (0.205)), 1.0e-4f);
    EXPECT_LT (silenceStart (release.left), (size_t) rig.samples (0.25));
    EXPECT_FALSE (rig.voice.isSounding());
    EXPECT_EQ (peak (rig.render (rig.samples (0.1)).left), 0.0f);
}

// Changing the release time while a sustain-0 note releases must not cut it.
TEST (VoiceModulation, ReleaseKnobMovesDuringReleaseWithoutCuttingTheNote)
{
    VoiceRig rig (48000.0, 64);
    rig.parameters.setClean();
    rig.parameters.set ("ampSustain", 0.0f);
    rig.parameters.set ("ampDecay", 2.0f);
    rig.parameters.set ("ampRelease", 0.5f);
    rig.prepare();
    rig.voice.noteOn (57, 1.0f, false);
    rig.render (rig.samples (0.2));
    rig.voice.noteOff();
    const auto before = rig.render (rig.samples (0.05));
    rig.parameters.set ("ampRelease", 1.5f);
    const auto after = rig.render (rig.samples (0.05));
    EXPECT_GT (rms (after.left), 0.8 * rms (before.left));
    EXPECT_LT (largestStep (after.left), 0.05f);
}

// Glide: an exponential approach in pitch with the glide time as time constant.
TEST (VoiceModulation, GlideMovesThePitchExponentially)
{
    VoiceRig rig (48000.0, 64);
    rig.parameters.setClean();
    rig.parameters.set ("glideTime", 0.1f);
    rig.prepare();
    rig.voice.noteOn (57, 1.0f, false); // 220 Hz, no glide from idle
    const auto start = rig.render (rig.samples (0.2));
    EXPECT_NEAR (zeroCrossingFrequency (start.left, 48000.0, (size_t) rig.samples (0.05)), 220.0, 0.2);

    rig.voice.noteOn (69, 1.0f, true); // legato to 440 Hz
    const auto glide = rig.render (rig.samples (0.6));
    auto hzAround = [&] (double t)
    {
        const auto centre = (size_t) rig.samples (t);
        return zeroCrossingFrequency (glide.left, 48000.0, centre - 480, centre + 480);
    };
    // After one time constant the pitch is 12 (1 - 1/e) semitones up.
    EXPECT_NEAR (12.0 * std::log2 (hzAround (0.1) / 220.0), 12.0 * (1.0 - std::exp (-1.0)), 0.4);
    EXPECT_NEAR (hzAround (0.55), 220.0 * std::exp2 (1.0 - std::exp (-5.5)), 0.3);

    // Without glide the pitch jumps.
    rig.parameters.set ("glideTime", 0.0f);
    rig.voice.noteOn (57, 1.0f, true);
    const auto jump = rig.render (rig.samples (0.1));
    EXPECT_NEAR (zeroCrossingFrequency (jump.left, 48000.0, 480, 4800), 220.0, 1.0);
}

// The published per-note sources and the seeds that keep voices apart.
TEST (VoiceModulation, NoteSourcesAndDistinctSeeds)
{
    auto sourcesAfterNote = [] (int voiceIndex, int note, float velocity)
    {
        VoiceRig rig (48000.0, 64, voiceIndex);
        rig.prepare();
        rig.voice.setModWheel (0.8f);
        rig.voice.setUnisonPlacement (0.0f, 0.5f, 1.0f);
        rig.voice.noteOn (note, velocity, false);
        rig.render (rig.samples (0.05));
        return rig.voice.getModSnapshot();
    };

    const auto a = sourcesAfterNote (0, 64, 0.5f);
    EXPECT_EQ (a.sources[modsrc::velocity], 0.5f);
    EXPECT_NEAR (a.sources[modsrc::key], 64.0f / 127.0f, 1.0e-6f);
    EXPECT_NEAR (a.sources[modsrc::modWheel], 0.8f, 1.0e-6f); // ramped in 5 ms
    EXPECT_EQ (a.sources[modsrc::unisonVoice], 1.0f);
    EXPECT_GE (a.sources[modsrc::noteRandom], -1.0f);
    EXPECT_LT (a.sources[modsrc::noteRandom], 1.0f);

    // The same voice index repeats its random values; another index draws others.
    const auto again = sourcesAfterNote (0, 64, 0.5f);
    const auto other = sourcesAfterNote (1, 64, 0.5f);
    EXPECT_EQ (a.sources[modsrc::noteRandom], again.sources[modsrc::noteRandom]);
    EXPECT_EQ (a.sources[modsrc::smoothRandom], again.sources[modsrc::smoothRandom]);
    EXPECT_NE (a.sources[modsrc::noteRandom], other.sources[modsrc::noteRandom]);
    EXPECT_NE (a.sources[modsrc::smoothRandom], other.sources[modsrc::smoothRandom]);
}

// The matrix hook: a route's offsets reach the sound (here an LFO vibrato of +-1 semitone and an amp
// factor), and its slot outputs reach the snapshot.
TEST (VoiceModulation, MatrixHookOffsetsReachTheSound)
{
    VoiceRig rig (48000.0, 64);
    rig.parameters.setClean();
    rig.parameters.set ("lfo1Rate", 2.0f);
    rig.parameters.set ("lfo1Depth", 1.0f);
    rig.voice.setModulationMatrix (std::make_unique<OneRoute> (modsrc::lfo1, moddst::pitch, 1.0f));
    rig.prepare();
    rig.voice.noteOn (69, 1.0f, false);
    const auto out = rig.render (rig.samples (1.0));

    double lowest = 1.0e9, highest = 0.0;
    for (double t = 0.05; t < 0.95; t += 0.01)
    {
        const double hz = zeroCrossingFrequency (out.left, 48000.0, (size_t) rig.samples (t), (size_t) rig.samples (t + 0.01));
        lowest = std::min (lowest, hz);
        highest = std::max (highest, hz);
    }
    EXPECT_NEAR (highest, 440.0 * std::pow (2.0, 1.0 / 12.0), 3.0);
    EXPECT_NEAR (lowest, 440.0 * std::pow (2.0, -1.0 / 12.0), 3.0);
    EXPECT_EQ (rig.voice.getModSnapshot().slotOutputs[0], rig.voice.getModSnapshot().sources[modsrc::lfo1]);

    VoiceRig halved (48000.0, 64);
    halved.parameters.setClean();
    halved.voice.setModulationMatrix (std::make_unique<OneRoute> (modsrc::velocity, moddst::amp, 1.0f));
    halved.prepare();
    halved.voice.noteOn (69, 0.5f, false);
    const auto quiet = halved.render (halved.samples (0.2));
    VoiceRig full (48000.0, 64);
    full.parameters.setClean();
    full.prepare();
    full.voice.noteOn (69, 0.5f, false);
    const auto loud = full.render (full.samples (0.2));
    EXPECT_NEAR (rms (quiet.left, 4800) / rms (loud.left, 4800), 0.5, 0.01);
}
