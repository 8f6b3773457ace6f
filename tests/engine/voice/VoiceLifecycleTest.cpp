#include <gtest/gtest.h>

#include "VoiceTestRig.h"

#include <iostream>
#include <random>

using namespace vantrel::dsp;
using namespace vantrel::dsp::test;

namespace
{
constexpr double rate = 48000.0;

/** Largest step in the 50 ms after a change, relative to the largest step of the steady sound,
    before or after the change (whichever moves more). */
float clickRatio (const std::vector<std::pair<const char*, float>>& before, const std::vector<std::pair<const char*, float>>& change,
                  int note = 57)
{
    VoiceRig rig (rate, 128);
    for (const auto& [id, value] : before)
        rig.parameters.set (id, value);
    rig.prepare();
    rig.voice.noteOn (note, 1.0f, false);
    const auto steadyBefore = rig.render (rig.samples (0.3));
    for (const auto& [id, value] : change)
        rig.parameters.set (id, value);
    const auto transition = rig.render (rig.samples (0.05));
    const auto steadyAfter = rig.render (rig.samples (0.3));

    auto steps = [&] (const Rendered& r, size_t from) { return std::max (largestStep (r.left, from), largestStep (r.right, from)); };
    const float reference = std::max (steps (steadyBefore, (size_t) rig.samples (0.1)), steps (steadyAfter, (size_t) rig.samples (0.1)));
    return steps (transition, 0) / reference;
}
} // namespace

// Switched settings crossfade and continuous ones ramp, so no change clicks: the largest
// sample-to-sample step stays near that of the steady sound.
TEST (VoiceLifecycle, ChangesWhileSoundingDoNotClick)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, float>> before, change;
    };
    const Case cases[] = {
        { "wave", {}, { { "osc1Wave", 7.0f } } },
        { "wave to pulse", { { "osc1DcwDepth", 0.5f } }, { { "osc1Wave", 8.0f } } },
        { "sub mode", { { "subLevel", 0.0f } }, { { "subMode", 1.0f }, { "subWave", 5.0f }, { "subDcwDepth", 1.0f } } },
        { "noise colour", { { "noiseLevel", -12.0f }, { "noiseColour", 2.0f } }, { { "noiseColour", 0.0f } } },
        { "drive position", { { "drive", 12.0f } }, { { "drivePosition", 1.0f } } },
        { "sub routing", { { "subLevel", 0.0f }, { "subDriveSend", 0.4f } }, { { "subRouting", 1.0f } } },
        { "feedback position", { { "feedbackAmount", 1.0f } }, { { "feedbackPosition", 1.0f } } },
        { "level jump", {}, { { "osc1Level", -40.0f } } },
        { "detune jump", { { "osc2Level", 0.0f } }, { { "osc2Detune", 100.0f }, { "reeseSpread", 1.0f } } },
        { "character", { { "character", 0.0f } }, { { "character", 1.0f } } },
        { "mono low", { { "osc2Level", 0.0f }, { "osc2Detune", 30.0f }, { "reeseSpread", 1.0f }, { "monoLowEnabled", 0.0f } }, { { "monoLowEnabled", 1.0f } } },
        { "octave", {}, { { "octave", 3.0f } } },
    };

    for (const auto& c : cases)
        EXPECT_LT (clickRatio (c.before, c.change), 1.6f) << c.what;
}

// A quick release fades in 5 ms and leaves exact silence; a start from silence fades in over 3 ms.
TEST (VoiceLifecycle, QuickReleaseAndFadeIn)
{
    VoiceRig rig (rate, 64);
    rig.prepare();
    rig.voice.noteOn (45, 1.0f, false);
    const auto start = rig.render (rig.samples (0.2));
    EXPECT_EQ (start.left[0], 0.0f);
    EXPECT_LT (std::abs (start.left[(size_t) rig.samples (0.0015)]), 0.6f * peak (start.left));
    EXPECT_LT (largestStep (start.left, 0, (size_t) rig.samples (0.004)), 1.2f * largestStep (start.left, (size_t) rig.samples (0.05)));

    rig.voice.quickRelease();
    const auto fade = rig.render (rig.samples (0.05));
    EXPECT_TRUE (rig.voice.isFinished());
    EXPECT_EQ (rig.voice.getNote(), -1);
    EXPECT_LT (largestStep (fade.left), 1.2f * largestStep (start.left, (size_t) rig.samples (0.05)));
    for (size_t i = (size_t) rig.samples (0.0051); i < fade.left.size(); ++i)
        ASSERT_EQ (fade.left[i], 0.0f);

    // With the chorus running (its delay line full) the stolen voice still fades out smoothly and
    // then falls exactly silent: the fade acts after the effect, so the clearing at its end cuts
    // nothing audible.
    VoiceRig chorus (rate, 64);
    chorus.parameters.set ("modFxEnable", 1.0f);
    chorus.parameters.set ("modFxMix", 1.0f);
    chorus.prepare();
    chorus.voice.noteOn (45, 1.0f, false);
    const auto wet = chorus.render (chorus.samples (0.3));
    chorus.voice.quickRelease();
    const auto stolen = chorus.render (chorus.samples (0.05));
    EXPECT_LT (std::max (largestStep (stolen.left), largestStep (stolen.right)),
               1.2f * std::max (largestStep (wet.left, (size_t) chorus.samples (0.1)), largestStep (wet.right, (size_t) chorus.samples (0.1))));
    for (size_t i = (size_t) chorus.samples (0.0051); i < stolen.left.size(); ++i)
        ASSERT_TRUE (stolen.left[i] == 0.0f && stolen.right[i] == 0.0f);
    EXPECT_TRUE (chorus.voice.isFinished());

    // A quick release of a silent voice finishes it at once; a new note revives it.
    VoiceRig idle (rate, 64);
    idle.prepare();
    idle.voice.quickRelease();
    EXPECT_TRUE (idle.voice.isFinished());
    idle.voice.noteOn (60, 1.0f, false);
    EXPECT_FALSE (idle.voice.isFinished());
    EXPECT_GT (peak (idle.render (4800).left), 0.1f);
}

// Legato keeps the envelopes running; a plain note-on restarts them.
TEST (VoiceLifecycle, LegatoContinuesTheEnvelopes)
{
    VoiceRig rig (rate, 64);
    rig.parameters.set ("ampAttack", 0.2f);
    rig.prepare();
    rig.voice.noteOn (57, 1.0f, false);
    rig.render (rig.samples (0.1));
    const float halfway = rig.voice.getModSnapshot().sources[modsrc::ampEnv];
    rig.voice.noteOn (60, 0.3f, true);
    rig.render (64);
    EXPECT_GT (rig.voice.getModSnapshot().sources[modsrc::ampEnv], halfway);
    EXPECT_EQ (rig.voice.getModSnapshot().sources[modsrc::velocity], 0.3f);
    EXPECT_EQ (rig.voice.getNote(), 60);
}

// The same voice index and settings give the same output, sample for sample, including noise,
// drift and the random sources; another index gives other random sequences.
TEST (VoiceLifecycle, IdenticalSeedsGiveIdenticalOutput)
{
    auto render = [] (int index)
    {
        VoiceRig rig (rate, 128, index);
        rig.parameters.set ("noiseLevel", -10.0f);
        rig.parameters.set ("oscDrift", 1.0f);
        rig.parameters.set ("osc2Level", -6.0f);
        rig.prepare();
        rig.voice.noteOn (48, 0.8f, false);
        auto out = rig.render (rig.samples (0.5));
        rig.voice.noteOff();
        rig.render (rig.samples (0.3), out);
        rig.voice.reset();
        rig.voice.noteOn (48, 0.8f, false);
        rig.render (rig.samples (0.2), out);
        return out;
    };
    const auto a = render (3), b = render (3), c = render (4);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
    EXPECT_NE (a.left, c.left);
}

// The reported latency is the delay of the oversampler's downward half (the voice synthesises at
// the oversampled rate, so the upward half never carries its sound) plus the cores' quarter sample,
// in whole samples. The reference works the delay out from the framework's filter design: each
// half-band stage delays by the mean of its two all-pass paths' low-frequency delays.
TEST (VoiceLifecycle, LatencyIsTheDownsamplingDelayInWholeSamples)
{
    auto pathDelay = [] (const juce::ReferenceCountedArray<juce::dsp::IIR::Coefficients<float>>& path) {
        double d = 0.0;
        for (auto* c : path)
            d -= c->getPhaseForFrequency (1.0e-4, 1.0) / (1.0e-4 * juce::MathConstants<double>::twoPi);
        return d;
    };
    // The framework's maximum-quality settings of the two downsampling stages.
    double reference = 0.0;
    for (int stage = 0; stage < 2; ++stage)
    {
        const auto design = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (
            stage == 0 ? 0.06f : 0.12f, -75.0f + 10.0f * (float) stage);
        reference += 0.5 * (pathDelay (design.directPath) + pathDelay (design.delayedPath)) / (stage == 0 ? 2.0 : 4.0);
    }

    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        juce::dsp::Oversampling<float> roundTrip (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
        VoiceRig rig (sampleRate);
        rig.prepare();
        EXPECT_NEAR (rig.voice.getExactLatencySamples(), reference + 0.25, 1.0e-3) << sampleRate;
        EXPECT_EQ (rig.voice.getLatencySamples(), (int) (reference + 0.25));
        EXPECT_LT (rig.voice.getExactLatencySamples(), roundTrip.getLatencyInSamples());
        std::cout << "[ figure ] latency at " << sampleRate << " Hz: " << rig.voice.getLatencySamples() << " samples (downsampling "
                  << reference << ", with the core delay " << rig.voice.getExactLatencySamples() << "; the oversampler's round trip "
                  << roundTrip.getLatencyInSamples() << ")\n";
    }
}

// Random settings, changed between blocks, never make the voice output anything but finite,
// bounded samples.
TEST (VoiceLifecycle, RandomisedParameterSweepStaysFinite)
{
    VoiceRig rig (rate, 97);
    rig.voice.setModulationMatrix (nullptr);
    rig.prepare();

    juce::StringArray ids;
#define VANTREL_TEST_ID(name) ids.add (#name);
    VANTREL_VOICE_PARAMETERS (VANTREL_TEST_ID)
#undef VANTREL_TEST_ID

    std::mt19937 random (1234);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    juce::AudioBuffer<float> buffer (2, 97);
    int sounding = 0;

    for (int round = 0; round < 300; ++round)
    {
        for (int k = 0; k < 8; ++k)
        {
            const auto& id = ids[(int) (unit (random) * (float) ids.size()) % ids.size()];
            const auto range = rig.parameters.getParameterRange (id, {});
            rig.parameters.set (id, range.convertFrom0to1 (unit (random)));
        }

        const float dice = unit (random);
        if (dice < 0.15f)
            rig.voice.noteOn ((int) (unit (random) * 128.0f), unit (random), unit (random) < 0.3f);
        else if (dice < 0.2f)
            rig.voice.noteOff();
        else if (dice < 0.22f)
            rig.voice.quickRelease();
        rig.voice.setPitchBendSemitones (4.0f * unit (random) - 2.0f);
        rig.voice.setModWheel (unit (random));

        buffer.clear();
        rig.voice.render (buffer, 0, 97);
        sounding += rig.voice.isSounding() ? 1 : 0;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 97; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)) && std::abs (buffer.getSample (c, i)) < 64.0f)
                    << "round " << round;
    }
    EXPECT_GT (sounding, 50);
}

// Parameter values that are not finite numbers read as their defaults; a non-finite value inside
// the voice (here from a faulty modulation source) clears the voice instead of reaching the output,
// and the next note plays normally.
TEST (VoiceLifecycle, NonFiniteValuesNeverReachTheOutput)
{
    VoiceRig rig (rate, 64);
    rig.prepare();
    rig.voice.noteOn (57, 1.0f, false);
    rig.render (4800);
    rig.parameters.set ("osc1Fine", std::numeric_limits<float>::quiet_NaN());
    rig.parameters.set ("drive", std::numeric_limits<float>::infinity());
    rig.parameters.set ("osc1Wave", std::numeric_limits<float>::quiet_NaN());
    const auto garbage = rig.render (9600);
    for (float v : garbage.left)
        ASSERT_TRUE (std::isfinite (v));
    EXPECT_GT (peak (garbage.left, 4800), 0.1f);
    EXPECT_NEAR (zeroCrossingFrequency (garbage.left, rate, 4800), 220.0, 0.5);

    struct Faulty : VoiceModulationMatrix
    {
        void bind (VoiceParameterSource&) override {}
        void readRows() noexcept override {}
        bool hasActiveRoutes() const noexcept override { return true; }
        void evaluate (const float*, ModulationAccumulators& result, float*) noexcept override
        {
            result.offset[moddst::pitch] = std::numeric_limits<float>::quiet_NaN();
        }
    };
    VoiceRig broken (rate, 64);
    broken.voice.setModulationMatrix (std::make_unique<Faulty>());
    broken.prepare();
    broken.voice.noteOn (57, 1.0f, false);
    const auto out = broken.render (4800);
    for (float v : out.left)
        ASSERT_TRUE (std::isfinite (v));
    EXPECT_FALSE (broken.voice.isSounding());

    broken.voice.setModulationMatrix (nullptr);
    broken.voice.noteOn (57, 1.0f, false);
    EXPECT_GT (peak (broken.render (4800).left), 0.1f);
}

// Reset returns the voice to silence and a fresh state.
TEST (VoiceLifecycle, ResetSilencesAndClears)
{
    VoiceRig rig (rate, 64);
    rig.prepare();
    rig.voice.noteOn (57, 1.0f, false);
    rig.render (4800);
    rig.voice.reset();
    EXPECT_FALSE (rig.voice.isSounding());
    EXPECT_EQ (rig.voice.getNote(), -1);
    EXPECT_EQ (rig.voice.getModSnapshot().sources[modsrc::ampEnv], 0.0f);
    EXPECT_EQ (peak (rig.render (4800).left), 0.0f);

    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    rig.voice.noteOn (57, 1.0f, false);
    rig.voice.render (buffer, 0, 0);
    EXPECT_EQ (buffer.getMagnitude (0, 16), 0.0f);
}
