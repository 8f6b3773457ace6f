#include <gtest/gtest.h>

#include "engine/filters/VoiceFilter.h"

#include "../effects/ToneTestSignals.h"

#include <complex>

// The voice filter measured on rendered sines and impulses at the voice's oversampled rate.
namespace
{
using vantrel::dsp::VoiceFilter;
using namespace vantrel::tonetest;

VoiceFilter makeFilter (int model, float cutoff, float resonance = 0.0f, double rate = fs4)
{
    VoiceFilter f;
    f.prepare (rate);
    f.setModelImmediately (model);
    f.setCutoff (cutoff);
    f.setResonance (resonance);
    return f;
}

double measuredDb (int model, float cutoff, float resonance, double freq, double rate = fs4)
{
    auto f = makeFilter (model, cutoff, resonance, rate);
    // Small level: the feedback saturators stay linear.
    return sineGainDb ([&] (float x) { return f.process (x); }, freq, rate, 0.05, 0.05);
}

// Magnitude of the low-pass models at resonance 0: four trapezoidal one-poles at the cutoff, with
// the diode's 30 Hz loss and the models' output trims.
double analyticLowpassDb (int model, double cutoff, double freq, double rate)
{
    const double g = std::tan (pi * cutoff / rate);
    const std::complex<double> zi = std::polar (1.0, -2.0 * pi * freq / rate);
    const auto onePole = g * (1.0 + zi) / ((1.0 + g) - (1.0 - g) * zi);
    auto h = onePole * onePole * onePole * onePole;
    if (model == VoiceFilter::diode)
    {
        const double c = 2.0 * pi * 30.0 / rate;
        h *= 0.95 * (1.0 - 0.6 * c / (1.0 - (1.0 - c) * zi));
    }
    else if (model == VoiceFilter::state)
    {
        h *= 0.85;
    }
    return toDb (std::abs (h));
}
} // namespace

TEST (VoiceFilter, LowpassModelsMatchTheirShapeAtResonanceZero)
{
    for (int model : { VoiceFilter::ladder, VoiceFilter::diode, VoiceFilter::state })
        for (double cutoff : { 150.0, 1000.0, 6000.0 })
            for (double ratio : { 0.25, 1.0, 2.0, 4.0 })
            {
                const double freq = cutoff * ratio;
                EXPECT_NEAR (measuredDb (model, static_cast<float> (cutoff), 0.0f, freq),
                             analyticLowpassDb (model, cutoff, freq, fs4), 0.1)
                    << "model " << model << " cutoff " << cutoff << " at " << freq;
            }

    // The ladder's four stages: -12 dB at the cutoff and 24 dB per octave well above it.
    EXPECT_NEAR (measuredDb (VoiceFilter::ladder, 1000.0f, 0.0f, 1000.0), -12.04, 0.1);
    const double at4k = measuredDb (VoiceFilter::ladder, 1000.0f, 0.0f, 4000.0);
    const double at8k = measuredDb (VoiceFilter::ladder, 1000.0f, 0.0f, 8000.0);
    EXPECT_NEAR (at4k - at8k, 24.0, 1.0);
}

TEST (VoiceFilter, PhaseModelNotchesAtTheCutoffAndPassesFlatAsAllPass)
{
    // Mix 0.5 with notch 1 is the classic phaser sum: the six corners spread evenly around the
    // cutoff put a notch right on it, while far below it the signal passes.
    for (float cutoff : { 300.0f, 2000.0f })
    {
        EXPECT_LT (measuredDb (VoiceFilter::phase, cutoff, 0.0f, cutoff), -30.0);
        EXPECT_GT (measuredDb (VoiceFilter::phase, cutoff, 0.0f, cutoff / 16.0), -1.0);
    }

    // A stereo offset of +1 octave moves the whole spread, and the notch, up an octave.
    {
        auto f = makeFilter (VoiceFilter::phase, 1000.0f);
        f.setPhaseStereoOffset (1.0f);
        EXPECT_LT (sineGainDb ([&] (float x) { return f.process (x); }, 2000.0, fs4), -30.0);
    }

    // Mix 1 with notch 1 is the all-pass chain alone; notch 0 passes the input.
    for (auto [mix, notch] : { std::pair{ 1.0f, 1.0f }, std::pair{ 1.0f, 0.0f }, std::pair{ 0.0f, 1.0f } })
        for (double freq : { 100.0, 1000.0, 7000.0 })
        {
            auto f = makeFilter (VoiceFilter::phase, 1000.0f);
            f.setPhaseMix (mix);
            f.setPhaseNotch (notch);
            EXPECT_NEAR (sineGainDb ([&] (float x) { return f.process (x); }, freq, fs4), 0.0, 0.05);
        }
}

TEST (VoiceFilter, ResonanceRaisesAPeakNearTheCutoff)
{
    const float cutoff = 1000.0f;
    const auto peakAboveBandDb = [&] (int model, float resonance)
    {
        double peak = -200.0;
        for (double r = 0.5; r <= 1.3; r *= 1.02)
            peak = std::max (peak, measuredDb (model, cutoff, resonance, cutoff * r));
        return peak - measuredDb (model, cutoff, resonance, cutoff / 8.0);
    };

    for (int model : { VoiceFilter::ladder, VoiceFilter::diode })
    {
        EXPECT_LT (peakAboveBandDb (model, 0.0f), 0.0) << model;
        EXPECT_GT (peakAboveBandDb (model, 0.7f), 6.0) << model;
        EXPECT_GT (peakAboveBandDb (model, 0.95f), peakAboveBandDb (model, 0.7f) + 6.0) << model;
    }
    // The state model resonates gently: a modest bump above its pass band.
    EXPECT_GT (peakAboveBandDb (VoiceFilter::state, 1.0f), peakAboveBandDb (VoiceFilter::state, 0.0f) + 4.0);
    EXPECT_GT (peakAboveBandDb (VoiceFilter::state, 1.0f), 1.0);
}

TEST (VoiceFilter, LadderAtFullResonanceRingsLongAfterAnImpulse)
{
    auto f = makeFilter (VoiceFilter::ladder, 1000.0f, 1.0f);
    std::vector<float> y;
    for (int i = 0; i < static_cast<int> (0.3 * fs4); ++i)
        y.push_back (f.process (i == 0 ? 1.0f : 0.0f));
    const float early = peak (y, 0, static_cast<size_t> (0.01 * fs4));
    const float late = peak (y, static_cast<size_t> (0.1 * fs4), static_cast<size_t> (0.2 * fs4));
    // Still within 25 dB of its start after 100 ms (a resonance of 0.5 is gone in a few ms).
    EXPECT_GT (late, early * 0.056f);

    auto damped = makeFilter (VoiceFilter::ladder, 1000.0f, 0.5f);
    std::vector<float> d;
    for (int i = 0; i < static_cast<int> (0.2 * fs4); ++i)
        d.push_back (damped.process (i == 0 ? 1.0f : 0.0f));
    EXPECT_LT (peak (d, static_cast<size_t> (0.1 * fs4)), 1.0e-6f);
}

TEST (VoiceFilter, StaysFiniteAtTheTopOfTheRangeAndBeyond)
{
    // 20 kHz at a 44.1 kHz host rate and absurd inputs, at full resonance, in every model; a cutoff
    // far above the rate is clamped.
    for (double rate : { fs4, 44100.0 })
        for (int model = 0; model < VoiceFilter::numModels; ++model)
        {
            auto f = makeFilter (model, 20000.0f, 1.0f, rate);
            if (rate < fs4)
                f.setCutoff (96000.0f);
            Noise noise;
            std::vector<float> y;
            for (int i = 0; i < 20000; ++i)
                y.push_back (f.process (8.0f * noise.next()));
            EXPECT_TRUE (allFinite (y)) << model;
            EXPECT_LT (peak (y), 200.0f) << model;
        }
}

TEST (VoiceFilter, CutoffAndEnvelopeLaw)
{
    struct Case
    {
        float base, amount, envelope, semitones, expected;
    };
    const Case cases[] = {
        { 20.0f, 48.0f, 1.0f, 0.0f, 20000.0f },    // +48 sweeps the whole axis up
        { 20000.0f, -48.0f, 1.0f, 0.0f, 20.0f },   // and -48 down
        { 1000.0f, 0.0f, 0.0f, 48.0f, 16000.0f },  // +48 semitones on 1 kHz
        { 1000.0f, 48.0f, 0.0f, 0.0f, 1000.0f },   // a closed envelope leaves the base
        { 632.456f, 12.0f, 1.0f, 0.0f, 3556.56f }, // axis middle + a quarter: 20 x 1000^0.75
        { 1000.0f, 48.0f, 1.0f, 0.0f, 20000.0f },  // clamped to the axis
        { 1000.0f, 0.0f, 0.0f, -200.0f, 20.0f },   // clamped to 20 Hz
        { 5.0f, 0.0f, 0.0f, 0.0f, 20.0f },         // base below the axis
    };
    for (const auto& c : cases)
    {
        const float depth = VoiceFilter::envelopeDepth (c.amount, 1.0f, 0.0f);
        EXPECT_NEAR (VoiceFilter::cutoffHz (c.base, depth, c.envelope, c.semitones), c.expected, c.expected * 1.0e-3)
            << c.base << " " << c.amount << " " << c.semitones;
    }
    // Velocity scales the amount before the modulation offset is added, then the depth clamps.
    EXPECT_FLOAT_EQ (VoiceFilter::envelopeDepth (48.0f, 0.5f, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ (VoiceFilter::envelopeDepth (48.0f, 0.5f, 12.0f), 0.75f);
    EXPECT_FLOAT_EQ (VoiceFilter::envelopeDepth (48.0f, 1.0f, 48.0f), 1.0f);
}

TEST (VoiceFilter, OnlyRunningModelsFollowAMovingCutoffAndCatchUpWhenSelected)
{
    auto f = makeFilter (VoiceFilter::ladder, 500.0f);
    f.process (0.0f);
    const auto before = f.getCoefficientUpdateCount();
    // A cutoff moving every host sample for 1000 samples, four oversampled steps each.
    for (int i = 0; i < 1000; ++i)
    {
        f.setCutoff (501.0f + static_cast<float> (i));
        for (int k = 0; k < 4; ++k)
            f.process (0.1f);
    }
    EXPECT_EQ (f.getCoefficientUpdateCount() - before, 1000);

    // The phase model was idle while the cutoff moved: selected now, it runs at the current
    // cutoff, exactly like a filter set up there from the start.
    f.setModelImmediately (VoiceFilter::phase);
    f.clear();
    auto fresh = makeFilter (VoiceFilter::phase, 1500.0f);
    for (int i = 0; i < 2000; ++i)
    {
        const float x = std::sin (0.01f * static_cast<float> (i));
        ASSERT_FLOAT_EQ (f.process (x), fresh.process (x)) << i;
    }

    // During a crossfade both models follow, and only they: one shared tangent plus six.
    f.setModel (VoiceFilter::state);
    const auto start = f.getCoefficientUpdateCount();
    f.setCutoff (900.0f);
    f.process (0.1f);
    f.process (0.1f);
    EXPECT_EQ (f.getCoefficientUpdateCount() - start, 7);
}

TEST (VoiceFilter, ModelChangesCrossfadeWithoutClicksAndQueue)
{
    // A low sine through a filter open above it; each model passes it at a different level and
    // phase, so an abrupt switch would step.
    const double freq = 110.0;
    const float cutoff = 2000.0f;
    const std::pair<int, int> changes[] = { { VoiceFilter::ladder, VoiceFilter::phase },
                                            { VoiceFilter::phase, VoiceFilter::diode },
                                            { VoiceFilter::diode, VoiceFilter::state },
                                            { VoiceFilter::state, VoiceFilter::ladder } };
    for (auto [from, to] : changes)
    {
        auto f = makeFilter (from, cutoff, 0.3f);
        std::vector<float> y;
        const int switchAt = static_cast<int> (0.05 * fs4);
        for (int i = 0; i < static_cast<int> (0.1 * fs4); ++i)
        {
            if (i == switchAt)
                f.setModel (to);
            y.push_back (f.process (static_cast<float> (0.8 * std::sin (2.0 * pi * freq * i / fs4))));
        }
        const float steady = maxStep (y, 1, static_cast<size_t> (switchAt));
        EXPECT_LT (maxStep (y, static_cast<size_t> (switchAt), y.size()), 2.5f * steady) << from << "->" << to;
        EXPECT_EQ (f.getModel(), to);
    }

    // A change during a crossfade waits for it; a later one replaces it; asking for the current
    // model cancels it.
    auto f = makeFilter (VoiceFilter::ladder, cutoff);
    f.setModel (VoiceFilter::phase);
    f.setModel (VoiceFilter::diode);
    f.setModel (VoiceFilter::state);
    EXPECT_EQ (f.getModel(), VoiceFilter::phase);
    const int length = static_cast<int> (0.005 * fs4 + 0.5);
    for (int i = 0; i < length; ++i)
        f.process (0.0f);
    EXPECT_EQ (f.getModel(), VoiceFilter::state);
    EXPECT_TRUE (f.isCrossfading());
    f.setModel (VoiceFilter::ladder);
    f.setModel (VoiceFilter::state);
    for (int i = 0; i < 2 * length; ++i)
        f.process (0.0f);
    EXPECT_EQ (f.getModel(), VoiceFilter::state);
    EXPECT_FALSE (f.isCrossfading());

    // An index outside the models passes the signal.
    EXPECT_FLOAT_EQ (f.processModel (7, 0.3f), 0.3f);
}

TEST (VoiceFilter, SideBySideProcessingMatchesOneByOne)
{
    // Left and right through the vector path give what each filter gives alone, for every model,
    // with moving cutoffs, a stereo phase spread, and a model crossfade (where it falls back).
    for (int model = 0; model < VoiceFilter::numModels; ++model)
    {
        auto a = makeFilter (model, 800.0f, 0.7f), b = makeFilter (model, 800.0f, 0.7f);
        a.setPhaseStereoOffset (-0.4f);
        b.setPhaseStereoOffset (0.4f);
        auto a1 = a, b1 = b;
        Noise noise;
        for (int i = 0; i < 6000; ++i)
        {
            const float cutoff = 300.0f + 0.5f * static_cast<float> (i);
            for (auto* f : { &a, &b, &a1, &b1 })
                f->setCutoff (cutoff);
            if (i == 3000)
                for (auto* f : { &a, &b, &a1, &b1 })
                    f->setModel ((model + 1) % VoiceFilter::numModels);
            const float xa = 0.7f * noise.next(), xb = 0.7f * noise.next();
            float p = xa, q = xb;
            VoiceFilter::processPair (a, b, p, q);
            ASSERT_NEAR (p, a1.process (xa), 1.0e-6f) << model << " " << i;
            ASSERT_NEAR (q, b1.process (xb), 1.0e-6f) << model << " " << i;
        }
    }
}
