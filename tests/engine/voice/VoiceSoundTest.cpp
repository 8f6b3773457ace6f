#include <gtest/gtest.h>

#include "VoiceTestRig.h"

using namespace vantrel::dsp;
using namespace vantrel::dsp::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int fftOrder = 14;

double harmonicDb (const std::vector<float>& x, double hz)
{
    const auto power = powerSpectrum (x, x.size() - ((size_t) 1 << fftOrder), fftOrder);
    return toDb (bandPower (power, rate, hz - 20.0, hz + 20.0));
}

/** Power above the fundamental's neighbourhood relative to the whole signal, in dB. */
double overtoneShareDb (const std::vector<float>& x, double f0, size_t start)
{
    const auto power = powerSpectrum (x, start, fftOrder);
    return toDb (bandPower (power, rate, 1.5 * f0, 20000.0)) - toDb (bandPower (power, rate, 0.0, 20000.0));
}

struct Patch
{
    std::vector<std::pair<const char*, float>> values;
};

Rendered play (const Patch& patch, int note, double seconds, double sampleRate = rate)
{
    VoiceRig rig (sampleRate, 256);
    rig.parameters.setClean();
    for (const auto& [id, value] : patch.values)
        rig.parameters.set (id, value);
    rig.prepare();
    rig.voice.noteOn (note, 1.0f, false);
    return rig.render (rig.samples (seconds));
}

double frequencyOf (const std::vector<float>& x) { return zeroCrossingFrequency (x, rate, x.size() / 4); }
} // namespace

// DCW bends the cosine into the named shape; the DCW envelope moves the brightness over time.
TEST (VoiceSound, DistortionAmountAndEnvelopeShapeTheWave)
{
    const auto plain = play ({}, 57, 1.0);
    EXPECT_LT (overtoneShareDb (plain.left, 220.0, 24000), -60.0);

    // Depth 1 with the default envelope (decay 0.5 s to sustain 0.8): bright at once, a little less later.
    const auto bent = play ({ { { "osc1DcwDepth", 1.0f }, { "osc1DcwAttack", 0.001f } } }, 57, 1.2);
    const double early = overtoneShareDb (bent.left, 220.0, 2400);
    const double late = overtoneShareDb (bent.left, 220.0, 40000);
    EXPECT_GT (early, -10.0);
    EXPECT_LT (late, early - 0.3);

    // A square from morph at full depth has only odd harmonics; the saw has both.
    const auto saw = play ({ { { "osc1DcwDepth", 1.0f }, { "osc1DcwSustain", 1.0f } } }, 57, 1.0);
    const auto square = play ({ { { "osc1DcwDepth", 1.0f }, { "osc1DcwSustain", 1.0f }, { "pdMorphAmount", 1.0f } } }, 57, 1.0);
    EXPECT_GT (harmonicDb (saw.left, 440.0) - harmonicDb (saw.left, 660.0), -12.0);
    EXPECT_LT (harmonicDb (square.left, 440.0) - harmonicDb (square.left, 660.0), -30.0);
}

// Ring mode multiplies the two oscillators: sum and difference tones, nothing at either input.
TEST (VoiceSound, RingModeMultipliesAndSyncLocksToTheMaster)
{
    const auto silent = play ({ { { "mode", 1.0f }, { "subLevel", -120.0f } } }, 69, 0.3); // oscillator 2 at -90 dB
    EXPECT_EQ (peak (silent.left), 0.0f);

    const auto ring = play ({ { { "mode", 1.0f }, { "osc2Level", 0.0f }, { "osc2Semitone", 7.0f } } }, 69, 1.0);
    const double f2 = 440.0 * std::pow (2.0, 7.0 / 12.0);
    const double difference = harmonicDb (ring.left, f2 - 440.0), sum = harmonicDb (ring.left, f2 + 440.0);
    EXPECT_NEAR (difference, sum, 1.0);
    EXPECT_LT (harmonicDb (ring.left, 440.0), sum - 60.0);
    EXPECT_LT (harmonicDb (ring.left, f2), sum - 60.0);

    // Oscillator 1 synced to oscillator 2 (which is silent): every line is a harmonic of the note.
    const auto synced = play ({ { { "syncOsc1", 1.0f }, { "osc1Semitone", 5.0f }, { "osc1Fine", 40.0f } } }, 57, 1.0);
    const auto power = powerSpectrum (synced.left, synced.left.size() - ((size_t) 1 << fftOrder), fftOrder);
    double onHarmonics = 0.0;
    for (int h = 1; h * 220.0 < 20000.0; ++h)
        onHarmonics += bandPower (power, rate, h * 220.0 - 15.0, h * 220.0 + 15.0);
    EXPECT_GT (onHarmonics / bandPower (power, rate, 30.0, 20000.0), 0.999);
    EXPECT_LT (harmonicDb (synced.left, 220.0 * std::pow (2.0, 5.4 / 12.0)), harmonicDb (synced.left, 220.0) - 10.0);
}

// Oscillator 2's copies A (left) and B (right): detune in cents or Hz, spread and width mirror B,
// beat offsets both, clone and lock follow oscillator 1.
TEST (VoiceSound, DetunedPairOfOscillatorTwo)
{
    struct Case
    {
        Patch patch;
        double left, right;
    };
    const double up50 = 440.0 * std::pow (2.0, 50.0 / 1200.0), down50 = 440.0 * std::pow (2.0, -50.0 / 1200.0);
    const Patch base { { { "osc1Level", -90.0f }, { "osc2Level", 0.0f } } };
    auto with = [&] (std::vector<std::pair<const char*, float>> extra)
    {
        Patch p = base;
        p.values.insert (p.values.end(), extra.begin(), extra.end());
        return p;
    };

    const Case cases[] = {
        { with ({ { "osc2Detune", 50.0f } }), up50, up50 },
        { with ({ { "osc2Detune", 50.0f }, { "reeseSpread", 1.0f } }), up50, down50 },
        { with ({ { "osc2Detune", 50.0f }, { "reeseSpread", 0.5f } }), up50, 440.0 },
        { with ({ { "osc2Detune", 50.0f }, { "stereoWidth", 0.5f } }), up50, 440.0 },
        { with ({ { "osc2Detune", 50.0f }, { "stereoWidth", 0.3f }, { "reeseSpread", 0.7f } }), up50, down50 },
        { with ({ { "detuneMode", 1.0f }, { "osc2DetuneHz", 10.0f } }), 450.0, 450.0 },
        { with ({ { "detuneMode", 1.0f }, { "osc2DetuneHz", 10.0f }, { "reeseSpread", 1.0f } }), 450.0, 430.0 },
        { with ({ { "reeseBeat", 3.0f }, { "reeseSpread", 0.5f } }), 443.0, 440.0 },
        { with ({ { "reeseBeat", 3.0f } }), 443.0, 443.0 },
        // Clone: oscillator 2 takes oscillator 1's level; spread and beat contribute nothing.
        { { { { "oscRelation", 2.0f }, { "reeseSpread", 1.0f }, { "reeseBeat", 5.0f }, { "osc1Level", 0.0f } } }, 440.0, 440.0 },
    };

    for (const auto& c : cases)
    {
        const auto out = play (c.patch, 69, 1.0);
        EXPECT_NEAR (frequencyOf (out.left), c.left, 0.1);
        EXPECT_NEAR (frequencyOf (out.right), c.right, 0.1);
    }

    // The beat-phase source runs at the copies' difference.
    VoiceRig rig (rate, 64);
    rig.parameters.set ("osc2Detune", 50.0f);
    rig.parameters.set ("reeseSpread", 1.0f);
    rig.prepare();
    rig.voice.noteOn (69, 1.0f, false);
    std::vector<float> beat;
    for (int i = 0; i < 750; ++i)
    {
        rig.render (64);
        beat.push_back (rig.voice.getModSnapshot().sources[modsrc::beatPhase]);
    }
    EXPECT_NEAR (zeroCrossingFrequency (beat, rate / 64.0), up50 - down50, 0.2);

    // Clone: oscillator 2 plays oscillator 1's wave at oscillator 1's level, so the sum doubles.
    const auto alone = play ({ { { "osc1Wave", 8.0f } } }, 69, 0.5);
    const auto cloned = play ({ { { "osc1Wave", 8.0f }, { "oscRelation", 2.0f } } }, 69, 0.5);
    EXPECT_NEAR (rms (cloned.left, 4800) / rms (alone.left, 4800), 2.0, 0.01);

    // Lock: oscillator 2 takes oscillator 1's wave and distortion.
    const auto locked = play ({ { { "osc1Level", -90.0f }, { "osc2Level", 0.0f }, { "osc1Wave", 8.0f }, { "reeseLock", 1.0f } } }, 69, 0.5);
    EXPECT_NEAR (rms (locked.left, 4800), rms (alone.left, 4800), 0.01 * rms (alone.left, 4800));
}

// Phase modes: "per" restarts the oscillators at every note (declicked), "1st" only from silence,
// "free" never.
TEST (VoiceSound, PhaseModesRestartTheOscillators)
{
    auto retriggered = [] (float phaseMode, bool fromSilence)
    {
        VoiceRig rig (rate, 64);
        rig.parameters.setClean();
        rig.parameters.set ("phaseMode", phaseMode);
        rig.parameters.set ("ampRelease", 0.001f);
        rig.prepare();
        rig.voice.noteOn (57, 1.0f, false);
        auto out = rig.render (rig.samples (0.1237));
        if (fromSilence)
        {
            rig.voice.noteOff();
            rig.render (rig.samples (0.05));
            out.left.clear();
        }
        const size_t restart = out.left.size();
        rig.voice.noteOn (57, 1.0f, false);
        rig.render (rig.samples (0.08), out);
        return std::make_pair (out.left, restart);
    };

    VoiceRig fresh (rate, 64);
    fresh.parameters.setClean();
    fresh.prepare();
    fresh.voice.noteOn (57, 1.0f, false);
    const auto reference = fresh.render (fresh.samples (0.08)).left;

    auto differenceToFresh = [&] (const std::pair<std::vector<float>, size_t>& r)
    {
        float worst = 0.0f;
        for (size_t i = (size_t) fresh.samples (0.03); i < reference.size(); ++i)
            worst = std::max (worst, std::abs (r.first[r.second + i] - reference[i]));
        return worst;
    };

    // (What remains after a restart is the slow settling of the 10 Hz DC blocker.)
    const auto per = retriggered (2.0f, false);
    EXPECT_LT (differenceToFresh (per), 0.03f);
    EXPECT_GT (differenceToFresh (retriggered (0.0f, false)), 0.2f);
    EXPECT_GT (differenceToFresh (retriggered (1.0f, false)), 0.2f);
    EXPECT_LT (differenceToFresh (retriggered (1.0f, true)), 0.03f);

    // The restart of a sounding note is crossfaded: no step larger than the wave's own.
    const float steady = largestStep (per.first, per.second - 2000, per.second - 10);
    EXPECT_LT (largestStep (per.first, per.second - 10, per.second + 2000), 1.2f * steady);
}

// Sub octave, semitone and fine; sine or phase-distortion sub.
TEST (VoiceSound, SubOscillatorPitchAndShape)
{
    const Patch subOnly { { { "osc1Level", -90.0f }, { "subLevel", 0.0f } } };
    for (int octaveIndex = 0; octaveIndex < 5; ++octaveIndex)
    {
        Patch p = subOnly;
        p.values.push_back ({ "subOctave", (float) octaveIndex });
        const auto out = play (p, 69, 1.0);
        EXPECT_NEAR (frequencyOf (out.left), 440.0 * std::pow (2.0, octaveIndex - 2), 0.1) << "octave index " << octaveIndex;
    }

    Patch tuned = subOnly;
    tuned.values.push_back ({ "subSemitone", 7.0f });
    tuned.values.push_back ({ "subFine", 20.0f });
    EXPECT_NEAR (frequencyOf (play (tuned, 69, 1.0).left), 220.0 * std::pow (2.0, 7.2 / 12.0), 0.1);

    EXPECT_LT (overtoneShareDb (play (subOnly, 57, 1.0).left, 110.0, 24000), -60.0);
    Patch pd = subOnly;
    pd.values.push_back ({ "subMode", 1.0f });
    pd.values.push_back ({ "subDcwDepth", 1.0f });
    EXPECT_GT (overtoneShareDb (play (pd, 57, 1.0).left, 110.0, 24000), -10.0);
}

// Noise colours: white rises 3 dB per octave band, pink is flat per octave, brown falls 3 dB.
TEST (VoiceSound, NoiseColours)
{
    for (const auto& [colour, slope] : { std::pair { 0.0f, 3.0 }, std::pair { 1.0f, 0.0 }, std::pair { 2.0f, -3.0 } })
    {
        const auto out = play ({ { { "osc1Level", -90.0f }, { "noiseLevel", 0.0f }, { "noiseColour", colour } } }, 60, 1.5);
        const auto power = powerSpectrum (out.left, out.left.size() - 65536, 16);
        const double low = toDb (bandPower (power, rate, 500.0, 1000.0));
        const double high = toDb (bandPower (power, rate, 4000.0, 8000.0));
        EXPECT_NEAR ((high - low) / 3.0, slope, 1.0) << "colour " << colour;
    }
}

// Routing of sub and noise around the drive.
TEST (VoiceSound, SubAndNoiseRouting)
{
    // Clean post equals drive blend with no send; with feedback the send changes the sound.
    const Patch sub { { { "osc1Level", -90.0f }, { "subLevel", 0.0f }, { "feedbackAmount", 1.0f } } };
    auto variant = [&] (std::vector<std::pair<const char*, float>> extra)
    {
        Patch p = sub;
        p.values.insert (p.values.end(), extra.begin(), extra.end());
        return play (p, 45, 0.5).left;
    };
    const auto clean = variant ({ { "subRouting", 1.0f } });
    const auto noSend = variant ({ { "subDriveSend", 0.0f } });
    const auto sent = variant ({});
    EXPECT_EQ (clean, noSend);
    EXPECT_GT (std::abs (rms (sent) / rms (clean) - 1.0), 0.05);

    // Noise before the drive passes the pre-drive high-pass; after the downsampling it does not.
    const Patch noise { { { "osc1Level", -90.0f }, { "noiseLevel", 0.0f }, { "noiseColour", 2.0f }, { "preDriveHpf", 800.0f } } };
    auto lowBand = [&] (float routing)
    {
        Patch p = noise;
        p.values.push_back ({ "noiseRouting", routing });
        const auto out = play (p, 60, 1.5);
        const auto power = powerSpectrum (out.left, out.left.size() - 65536, 16);
        return toDb (bandPower (power, rate, 40.0, 200.0));
    };
    EXPECT_GT (lowBand (1.0f) - lowBand (0.0f), 12.0);
}

// Mono low takes the side signal out below its frequency (one pole: 6 dB per octave); the pan
// places the voice.
TEST (VoiceSound, MonoLowAndPan)
{
    const Patch wide { { { "osc1Level", -90.0f }, { "osc2Level", 0.0f }, { "osc2Detune", 40.0f }, { "reeseSpread", 1.0f } } };
    auto sideShare = [&] (float monoLow)
    {
        Patch p = wide;
        p.values.push_back ({ "monoLowEnabled", monoLow });
        p.values.push_back ({ "monoLowFreq", 300.0f });
        const auto out = play (p, 33, 1.0); // 55 Hz, a sixth of the crossover
        std::vector<float> side (out.left.size());
        for (size_t i = 0; i < side.size(); ++i)
            side[i] = 0.5f * (out.left[i] - out.right[i]);
        return rms (side, 24000) / rms (out.left, 24000);
    };
    const double open = sideShare (0.0f);
    EXPECT_GT (open, 0.3);
    EXPECT_LT (sideShare (1.0f), 0.35 * open); // a one-pole high-pass at 300 Hz passes 55 Hz at about 0.2

    for (const auto& [pan, silentChannel] : { std::pair { 0.0f, 1 }, std::pair { 1.0f, 0 } })
    {
        VoiceRig rig (rate, 256);
        rig.prepare();
        rig.voice.setUnisonPlacement (0.0f, pan, 0.0f);
        rig.voice.noteOn (60, 1.0f, false);
        const auto out = rig.render (rig.samples (0.2));
        EXPECT_EQ (peak (silentChannel == 1 ? out.right : out.left), 0.0f);
        EXPECT_GT (peak (silentChannel == 1 ? out.left : out.right), 0.5f);
    }

    // A mono buffer gets (L + R) x 0.7071.
    VoiceRig stereo (rate, 256), mono (rate, 256);
    for (auto* rig : { &stereo, &mono })
    {
        for (const auto& [id, value] : wide.values)
            rig->parameters.set (id, value);
        rig->prepare();
        rig->voice.noteOn (60, 1.0f, false);
    }
    const auto two = stereo.render (4800);
    const auto one = mono.render (4800, 1);
    for (size_t i = 0; i < one.left.size(); ++i)
        ASSERT_NEAR (one.left[i], (two.left[i] + two.right[i]) * 0.7071068f, 1.0e-6f);
}
