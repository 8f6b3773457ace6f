#include <gtest/gtest.h>

#include "VoiceTestRig.h"
#include "processor/PluginProcessor.h"

#include <iostream>
#include <random>
#include <utility>
#include <vector>

// The voice's tone chain (filter models, drive and character stages, feedback, multiband drive,
// modulation effect, post EQ) as the voice runs it, with the parameters written through the
// processor's own parameter tree the way a host or the editor writes them.
using namespace vantrel::dsp;
using namespace vantrel::dsp::test;

namespace
{
constexpr double rate = 48000.0;

using Settings = std::vector<std::pair<const char*, float>>;

struct ToneVoice
{
    explicit ToneVoice (int block = 128) : blockSize (block)
    {
        set ("character", 0.0f);
    }

    void set (const char* id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void set (const Settings& settings)
    {
        for (const auto& [id, value] : settings)
            set (id, value);
    }

    void prepare()
    {
        voice.prepare (rate, blockSize);
        voice.reset();
    }

    Rendered render (double seconds)
    {
        Rendered out;
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int n = (int) std::lround (seconds * rate); n > 0; n -= blockSize)
        {
            const int len = std::min (n, blockSize);
            buffer.clear();
            voice.render (buffer, 0, len);
            out.left.insert (out.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + len);
            out.right.insert (out.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + len);
        }
        return out;
    }

    VantrelAudioProcessor processor;
    ApvtsVoiceParameterSource source { processor.apvts };
    Voice voice { source };
    int blockSize;
};

size_t at (double seconds) { return (size_t) std::lround (seconds * rate); }

float largestStepOf (const Rendered& r, size_t from = 0)
{
    return std::max (largestStep (r.left, from), largestStep (r.right, from));
}

float peak (const Rendered& r, size_t from = 0) { return std::max (vantrel::test::peak (r.left, from), vantrel::test::peak (r.right, from)); }

bool allFinite (const Rendered& r)
{
    for (const auto* channel : { &r.left, &r.right })
        for (float v : *channel)
            if (! std::isfinite (v))
                return false;
    return true;
}

/** Largest sample-to-sample step in the 60 ms after a change made with a note sounding,
    relative to the largest step of the steady sound before or after it (whichever moves more). */
float clickRatio (const Settings& before, const Settings& change, const Settings& secondChange = {})
{
    ToneVoice tv;
    tv.set (before);
    tv.prepare();
    tv.voice.noteOn (45, 1.0f, false);
    const auto steadyBefore = tv.render (0.3);
    tv.set (change);
    auto transition = tv.render (0.002);
    tv.set (secondChange); // a second change while the first one still fades
    const auto rest = tv.render (0.058);
    transition.left.insert (transition.left.end(), rest.left.begin(), rest.left.end());
    transition.right.insert (transition.right.end(), rest.right.begin(), rest.right.end());
    const auto steadyAfter = tv.render (0.3);

    float reference = std::max (largestStepOf (steadyBefore, at (0.1)), largestStepOf (steadyAfter, at (0.1)));
    if (! secondChange.empty())
    {
        // A change there and back passes through the first change's sound, which counts too.
        ToneVoice between;
        between.set (before);
        between.set (change);
        between.prepare();
        between.voice.noteOn (45, 1.0f, false);
        reference = std::max (reference, largestStepOf (between.render (0.3), at (0.1)));
    }
    return largestStepOf (transition) / reference;
}
} // namespace

// Filter model, drive mode and drive position crossfade, and the stages' switches fade, so a
// change with a note sounding never clicks: the largest step stays near that of the steady sound.
TEST (VoiceToneChain, SwitchedStagesChangeWithoutClicks)
{
    // A bright wave into a resonant filter, so each model's own colour and phase are audible.
    const Settings voiced = { { "osc1DcwDepth", 0.7f }, { "osc1DcwSustain", 1.0f }, { "filterCutoff", 900.0f },
                              { "filterReso", 0.6f } };
    auto with = [&voiced] (Settings extra)
    {
        Settings all = voiced;
        all.insert (all.end(), extra.begin(), extra.end());
        return all;
    };

    const char* const models[] = { "ladder", "diode", "state", "phase" };
    for (int from = 0; from < 4; ++from)
        for (int to = 0; to < 4; ++to)
        {
            if (from != to)
            {
                EXPECT_LT (clickRatio (with ({ { "filterModel", (float) from } }), { { "filterModel", (float) to } }), 1.6f)
                    << "filter model " << models[from] << " to " << models[to];
            }
        }

    struct Case
    {
        const char* what;
        Settings before, change, secondChange;
    };
    const Case cases[] = {
        { "model change queued behind another", with ({}), { { "filterModel", 3.0f } }, { { "filterModel", 1.0f } } },
        { "drive soft to diode", with ({ { "drive", 18.0f } }), { { "driveMode", 1.0f } }, {} },
        { "drive diode to fold", with ({ { "drive", 18.0f }, { "driveMode", 1.0f } }), { { "driveMode", 2.0f } }, {} },
        { "drive fold to soft", with ({ { "drive", 18.0f }, { "driveMode", 2.0f } }), { { "driveMode", 0.0f } }, {} },
        { "drive mode there and back", with ({ { "drive", 18.0f } }), { { "driveMode", 2.0f } }, { { "driveMode", 0.0f } } },
        { "drive after the filter", with ({ { "drive", 18.0f } }), { { "drivePosition", 1.0f } }, {} },
        { "drive back before the filter", with ({ { "drive", 18.0f }, { "drivePosition", 1.0f } }), { { "drivePosition", 0.0f } }, {} },
        { "drive position there and back", with ({ { "drive", 18.0f } }), { { "drivePosition", 1.0f } }, { { "drivePosition", 0.0f } } },
        { "position with feedback", with ({ { "drive", 12.0f }, { "feedbackAmount", 0.8f } }), { { "drivePosition", 1.0f } }, {} },
        { "multiband on", with ({ { "mbdLowAmount", 18.0f }, { "mbdMidAmount", 18.0f }, { "mbdHighAmount", 18.0f } }), { { "mbdEnable", 1.0f } }, {} },
        { "mod fx on", with ({ { "modFxMix", 1.0f } }), { { "modFxEnable", 1.0f } }, {} },
        { "mod fx chorus to phaser", with ({ { "modFxEnable", 1.0f }, { "modFxMix", 1.0f } }), { { "modFxMode", 2.0f } }, {} },
        { "mod fx phaser to flanger", with ({ { "modFxEnable", 1.0f }, { "modFxMix", 1.0f }, { "modFxMode", 2.0f }, { "modFxFeedback", 0.7f }, { "modFxDepth", 0.0f } }), { { "modFxMode", 1.0f } }, {} },
        { "mod fx mode there and back", with ({ { "modFxEnable", 1.0f }, { "modFxMix", 1.0f } }), { { "modFxMode", 1.0f } }, { { "modFxMode", 0.0f } } },
        { "post eq on", with ({ { "postEqTilt", 12.0f }, { "postEqNotchDepth", 1.0f } }), { { "postEqEnable", 1.0f } }, {} },
    };
    for (const auto& c : cases)
        EXPECT_LT (clickRatio (c.before, c.change, c.secondChange), 1.6f) << c.what;
}

// The filter envelope's law as the voice applies it: noise through a sharply resonant filter rings
// at the cutoff, so the spectrum's peak shows where the envelope holds it. The envelope moves the
// cutoff on a log axis from 20 Hz (0) to 20 kHz (1) by amount / 48 of the axis at full envelope;
// a sustain of 1 holds it at its peak.
TEST (VoiceToneChain, FilterEnvelopeMovesTheCutoffAlongTheLogAxis)
{
    struct Case
    {
        float cutoff, amount, sustain, velocity, velocityToFilter;
    };
    const Case cases[] = {
        { 250.0f, 12.0f, 1.0f, 1.0f, 0.0f },  // envelope peak: a quarter of the axis up
        { 250.0f, 12.0f, 0.5f, 1.0f, 0.0f },  // sustain: half of that
        { 400.0f, 36.0f, 0.4f, 1.0f, 0.0f },
        { 3000.0f, -12.0f, 1.0f, 1.0f, 0.0f }, // a negative amount closes the filter
        { 250.0f, 24.0f, 1.0f, 0.5f, 1.0f },  // velocity halves the amount
        { 1000.0f, 0.0f, 1.0f, 1.0f, 0.0f },  // no amount: the cutoff itself
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.cutoff << " Hz, amount " << c.amount << ", sustain " << c.sustain
                                         << ", velocity " << c.velocity);
        ToneVoice tv;
        tv.set ({ { "osc1Level", -90.0f }, { "noiseLevel", -30.0f }, { "filterModel", 0.0f }, { "filterReso", 0.95f },
                  { "filterCutoff", c.cutoff }, { "filterEnvAmount", c.amount }, { "filterAttack", 0.001f },
                  { "filterDecay", 0.05f }, { "filterSustain", c.sustain }, { "velToFilterEnv", c.velocityToFilter } });
        tv.prepare();
        tv.voice.noteOn (45, c.velocity, false);
        const auto out = tv.render (1.6);

        // Spectra of four windows after the decay, averaged; the peak refined between bins.
        constexpr int order = 14;
        std::vector<double> power ((size_t) 1 << (order - 1), 0.0);
        for (int w = 0; w < 4; ++w)
        {
            const auto p = powerSpectrum (out.left, at (0.2) + (size_t) w * (1u << order), order);
            for (size_t k = 0; k < power.size(); ++k)
                power[k] += p[k];
        }
        const double binHz = rate / (1 << order);
        size_t best = (size_t) (40.0 / binHz);
        for (size_t k = best; k < (size_t) (18000.0 / binHz); ++k)
            if (power[k] > power[best])
                best = k;
        const double a = std::log (power[best - 1]), b = std::log (power[best]), g = std::log (power[best + 1]);
        const double peakHz = (best + 0.5 * (a - g) / (a - 2.0 * b + g)) * binHz;

        const double depth = c.amount * ((c.velocity - 1.0) * c.velocityToFilter + 1.0) / 48.0;
        const double position = std::log2 (c.cutoff / 20.0) / std::log2 (1000.0) + depth * c.sustain;
        const double expected = 20.0 * std::pow (1000.0, position);
        EXPECT_NEAR (12.0 * std::log2 (peakHz / expected), 0.0, 0.5) << "peak at " << peakHz << " Hz, law gives " << expected;
    }
}

// The modulation effect keeps ringing after the amp envelope has ended, and the voice sounds on
// while it does; then the voice finishes and stays silent. Without the effect the voice ends
// shortly after its envelope, once the last offset of its stages has died away.
TEST (VoiceToneChain, ModulationTailKeepsTheVoiceAliveThenItFinishes)
{
    struct Case
    {
        const char* what;
        float enable, mode, feedback;
    };
    for (const Case& c : { Case { "chorus", 1.0f, 0.0f, 0.0f }, Case { "flanger", 1.0f, 1.0f, 0.95f }, Case { "phaser", 1.0f, 2.0f, 0.9f },
                           Case { "off", 0.0f, 0.0f, 0.0f } })
    {
        ToneVoice tv;
        tv.set ({ { "modFxEnable", c.enable }, { "modFxMode", c.mode }, { "modFxFeedback", c.feedback }, { "modFxMix", 1.0f },
                  { "ampRelease", 0.01f } });
        tv.prepare();
        tv.voice.noteOn (45, 1.0f, false);
        tv.render (0.3);
        tv.voice.noteOff();

        // Render block by block until the envelope ends.
        int guard = 0;
        while (tv.voice.isAmpEnvelopeActive() && ++guard < 1000)
            tv.render (tv.blockSize / rate);
        ASSERT_FALSE (tv.voice.isAmpEnvelopeActive()) << c.what;

        if (c.enable == 0.0f)
        {
            // Without the effect only the last offset of the stages after the envelope dies away
            // (a cut there would be a step), far below the note's level.
            EXPECT_FALSE (tv.voice.hasEffectTail()) << c.what;
            EXPECT_LT (peak (tv.render (0.01)), 2.0e-3f) << c.what;
        }
        else
        {
            EXPECT_TRUE (tv.voice.isSounding()) << c.what;
            const auto tail = tv.render (0.01);
            EXPECT_GT (peak (tail), 1.0e-4f) << c.what << ": the effect rings after the envelope";
        }

        // The tail dies away within seconds, and the voice then adds exact silence.
        double ringing = 0.01;
        while (tv.voice.isSounding() && ringing < 5.0)
        {
            tv.render (0.01);
            ringing += 0.01;
        }
        EXPECT_FALSE (tv.voice.isSounding()) << c.what;
        if (c.enable == 0.0f)
            EXPECT_LT (ringing, 0.3) << c.what;
        EXPECT_EQ (peak (tv.render (0.1)), 0.0f) << c.what;
        std::cout << "[ figure ] " << c.what << " tail after the amp envelope: " << ringing << " s\n";
    }
}

// Random settings of every tone-stage parameter, changed between blocks while notes play, keep
// the output finite and bounded.
TEST (VoiceToneChain, RandomisedToneSettingsStayFiniteAndBounded)
{
    const char* const ids[] = { "filterModel", "filterCutoff", "filterReso", "filterEnvAmount", "filterEnabled", "velToFilterEnv",
                                "filterAttack", "filterDecay", "filterSustain", "filterRelease", "phaseMix", "phaseStereo",
                                "phaseNotch", "drive", "driveMode", "drivePosition", "driveGain", "driveAutoMakeup", "driveMix",
                                "velToDrive", "feedbackAmount", "feedbackTone", "feedbackPosition", "character", "preDriveHpf",
                                "mbdEnable", "mbdMix", "mbdLowAmount", "mbdMidAmount", "mbdHighAmount", "mbdLowCross",
                                "mbdHighCross", "mbdLowMode", "mbdMidMode", "mbdHighMode", "modFxEnable", "modFxMode",
                                "modFxRate", "modFxDepth", "modFxFeedback", "modFxMix", "modFxSync", "modFxSyncDiv",
                                "postEqEnable", "postEqTilt", "postEqNotchHz", "postEqNotchDepth" };

    ToneVoice tv (83);
    // A full source: both oscillators, sub and noise, so every stage has signal.
    tv.set ({ { "osc2Level", 0.0f }, { "osc2Detune", 12.0f }, { "subLevel", -6.0f }, { "noiseLevel", -18.0f },
              { "osc1DcwDepth", 0.5f } });
    tv.prepare();
    tv.voice.setTempo (133.0f);

    std::mt19937 random (77);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    float loudest = 0.0f;
    int sounding = 0;

    for (int round = 0; round < 400; ++round)
    {
        // Mostly a few parameters move; now and then every one of them jumps at once.
        const bool all = round % 25 == 0;
        for (int k = 0; k < (all ? (int) std::size (ids) : 4); ++k)
        {
            const char* id = all ? ids[k] : ids[(size_t) (unit (random) * (float) std::size (ids)) % std::size (ids)];
            auto* parameter = tv.processor.apvts.getParameter (id);
            parameter->setValueNotifyingHost (unit (random));
        }

        const float dice = unit (random);
        if (dice < 0.1f || ! tv.voice.isSounding())
            tv.voice.noteOn (24 + (int) (unit (random) * 72.0f), 0.2f + 0.8f * unit (random), unit (random) < 0.3f);
        else if (dice < 0.13f)
            tv.voice.noteOff();

        const auto out = tv.render (83 * 4 / rate);
        sounding += tv.voice.isSounding() ? 1 : 0;
        ASSERT_TRUE (allFinite (out)) << "round " << round;
        loudest = std::max (loudest, peak (out));
        // Makeup and auto makeup (+24 dB each at most), tilt and resonance allow loud output,
        // never a runaway.
        ASSERT_LT (peak (out), 100.0f) << "round " << round;
    }
    EXPECT_GT (sounding, 300);
    std::cout << "[ figure ] loudest sample of the randomised tone sweep: " << loudest << "\n";
}

// Regression: the feedback loop around drive and filter once diverged within milliseconds where
// nothing in it saturates (character 0, drive 0 dB, makeup above about +9 dB; the diode at 24 dB
// with auto makeup). In the voice it now settles at a bounded level and stays there.
TEST (VoiceToneChain, FeedbackRegressionSettingsStayBounded)
{
    struct Case
    {
        const char* what;
        Settings settings;
        float makeupDb;
    };
    const Case cases[] = {
        { "clean drive, makeup +10 dB", { { "drive", 0.0f }, { "driveGain", 10.0f } }, 10.0f },
        { "clean drive, makeup +24 dB", { { "drive", 0.0f }, { "driveGain", 24.0f } }, 24.0f },
        { "diode 24 dB, auto makeup", { { "driveMode", 1.0f }, { "drive", 24.0f }, { "driveAutoMakeup", 1.0f } }, 0.55f * 24.0f },
        { "diode 24 dB, auto makeup, post filter tap", { { "driveMode", 1.0f }, { "drive", 24.0f }, { "driveAutoMakeup", 1.0f }, { "feedbackPosition", 1.0f } }, 0.55f * 24.0f },
        { "clean drive after the filter, makeup +24 dB", { { "drivePosition", 1.0f }, { "driveGain", 24.0f } }, 24.0f },
    };

    // The same note without feedback and makeup: the level that enters the loop.
    ToneVoice plain;
    plain.prepare();
    plain.voice.noteOn (45, 1.0f, false);
    const float inputPeak = peak (plain.render (0.5), at (0.1));

    for (const auto& c : cases)
    {
        ToneVoice tv;
        tv.set ({ { "feedbackAmount", 1.0f }, { "feedbackTone", 12000.0f }, { "character", 0.0f } });
        tv.set (c.settings);
        tv.prepare();
        tv.voice.noteOn (45, 1.0f, false);
        const auto out = tv.render (2.0);

        ASSERT_TRUE (allFinite (out)) << c.what;
        EXPECT_TRUE (tv.voice.isSounding()) << c.what << ": the voice plays on";
        // The drive input is the note plus the limited tap (at most 0.35 x 2); after it only the
        // makeup gain and near-unity stages.
        const float makeup = std::pow (10.0f, c.makeupDb / 20.0f);
        EXPECT_LT (peak (out), 1.25f * makeup * (inputPeak + 0.7f)) << c.what;
        // Settled: the last half second is no louder than the half second before it.
        EXPECT_LT (peak (out.left, at (1.5)), 1.05f * peak (out.left, at (1.0), at (1.5)) + 1.0e-3f) << c.what;
        EXPECT_GT (peak (out.left, at (1.5)), 0.1f * inputPeak) << c.what << ": still sounding";
    }
}
