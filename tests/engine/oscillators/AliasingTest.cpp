#include <gtest/gtest.h>

#include "../voice/VoiceTestRig.h"
#include "engine/oscillators/PdOscillator.h"

#include <iostream>

// Aliasing of the band-limited edges, measured below 20 kHz relative to the fundamental at 48 kHz:
// the largest spectral line that is not a harmonic of the fundamental.
using namespace vantrel::dsp;
using namespace vantrel::dsp::test;

namespace
{
constexpr double hostRate = 48000.0;
constexpr int fftOrder = 15;

/** dB of the strongest non-harmonic line below 20 kHz relative to the fundamental. */
double aliasLevelDb (const std::vector<float>& x, double f0)
{
    const auto power = powerSpectrum (x, x.size() - ((size_t) 1 << fftOrder), fftOrder);
    const double binHz = hostRate / (double) (1 << fftOrder);
    double fundamental = 0.0, worst = 0.0;

    for (size_t k = 0; k < power.size(); ++k)
    {
        const double hz = (double) k * binHz;
        if (hz > 20000.0)
            break;

        const double harmonic = std::round (hz / f0);
        const bool nearHarmonic = harmonic >= 1.0 && std::abs (hz - harmonic * f0) < 8.0 * binHz;

        if (std::abs (hz - f0) < 8.0 * binHz)
            fundamental = std::max (fundamental, power[k]);
        else if (! nearHarmonic && hz > 40.0)
            worst = std::max (worst, power[k]);
    }

    return toDb (worst) - toDb (fundamental);
}

/** A synced pair of cores at 4x rate, down-sampled by the voice's oversampler: the slave's output. */
std::vector<float> renderSyncedPair (double masterHz, double ratio, bool corrected)
{
    const double rate4 = 4.0 * hostRate;
    PdOscillator slave, master;
    slave.prepare (rate4);
    master.prepare (rate4);
    slave.setSyncSource (&master);
    slave.setSyncEnabled (true);
    slave.setSyncCorrection (corrected);
    slave.setIncrement ((float) (masterHz * ratio / rate4));
    master.setIncrement ((float) (masterHz / rate4));

    juce::dsp::Oversampling<float> oversampler (1, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    const int block = 256;
    oversampler.initProcessing (block);
    juce::AudioBuffer<float> host (1, block);
    std::vector<float> out;
    const int total = (1 << fftOrder) + 8192;

    while ((int) out.size() < total)
    {
        host.clear();
        juce::dsp::AudioBlock<float> hostBlock (host);
        auto up = oversampler.processSamplesUp (hostBlock);
        float* data = up.getChannelPointer (0);
        for (int i = 0; i < 4 * block; ++i)
        {
            data[i] = slave.tick(); // the slave ticks first and sees the master's latest wrap
            master.tick();
        }
        oversampler.processSamplesDown (hostBlock);
        out.insert (out.end(), host.getReadPointer (0), host.getReadPointer (0) + block);
    }

    return out;
}
} // namespace

TEST (Aliasing, PulseWaveStaysSixtyDecibelsDown)
{
    double worstOverall = -1000.0;

    for (int note : { 84, 88, 91, 95, 98, 100, 103, 105, 107, 109, 111, 113, 115, 116 })
    {
        VoiceRig rig (hostRate, 512);
        rig.parameters.setClean();
        rig.parameters.set ("osc1Wave", (float) pdPwm);
        rig.prepare();
        rig.voice.noteOn (note, 1.0f, false);
        const auto out = rig.render ((1 << fftOrder) + 8192);
        const double f0 = 440.0 * std::pow (2.0, (note - 69) / 12.0);
        const double level = aliasLevelDb (out.left, f0);
        worstOverall = std::max (worstOverall, level);
        EXPECT_LT (level, -60.0) << "pwm at " << f0 << " Hz";
    }

    std::cout << "[ figure ] pwm 1-7 kHz worst alias " << worstOverall << " dB\n";
}

TEST (Aliasing, HardSyncIsCorrected)
{
    double worstGain = 1000.0;

    // Frequencies whose period is no whole number of oversampled steps, so that the restarts fall
    // at varying fractions and their aliases show (a period of exactly 192 steps would fold every
    // alias onto a harmonic).
    for (double master : { 1003.7, 1517.3, 2011.9, 2987.3, 4013.1, 5021.7, 5987.9, 6991.3 })
    {
        const double corrected = aliasLevelDb (renderSyncedPair (master, 1.37, true), master);
        const double naive = aliasLevelDb (renderSyncedPair (master, 1.37, false), master);
        worstGain = std::min (worstGain, naive - corrected);
        std::cout << "[ figure ] sync at " << master << " Hz: corrected " << corrected << " dB, uncorrected " << naive << " dB\n";

        if (master < 1100.0)
        {
            EXPECT_LT (corrected, -60.0);
        }
        EXPECT_GE (naive - corrected, 20.0) << "at " << master << " Hz";
    }

    std::cout << "[ figure ] sync: smallest improvement " << worstGain << " dB\n";
}

// The voice's own hard sync (oscillator 1 synced to oscillator 2, which sets the pitch) gives the
// same figure at 1 kHz.
TEST (Aliasing, VoiceHardSyncAtOneKilohertz)
{
    VoiceRig rig (hostRate, 512);
    rig.parameters.setClean();
    rig.parameters.set ("syncOsc1", 1.0f);
    rig.parameters.set ("osc1Fine", 45.0f);
    rig.parameters.set ("osc1Semitone", 5.0f);
    rig.prepare();
    rig.voice.setPitchBendSemitones (12.0f * (float) std::log2 (1003.7 / 1046.502261));
    rig.voice.noteOn (84, 1.0f, false);
    const auto out = rig.render ((1 << fftOrder) + 8192);
    const double level = aliasLevelDb (out.left, 1003.7);
    std::cout << "[ figure ] voice sync at 1 kHz " << level << " dB\n";
    EXPECT_LT (level, -60.0);
}
