#pragma once

namespace vantrel::dsp
{
/** Wave indices of the oscillator and sub wave choices. */
enum PdWave
{
    pdSaw = 0,
    pdSquare,
    pdPulse,
    pdSinePulse,
    pdHalfSine,
    pdResSaw,
    pdResTriangle,
    pdResTrapezoid,
    pdPwm,
    pdResPulse,
    numPdWaves
};

/** One sample of a phase-distortion shape at phase 0..1 with the distortion amount dcw (0..1);
    resonanceRatio sets how far the resonant shapes climb (the voices use 16). Pure and
    thread-safe: the editor's visualisers call it on the message thread. */
float renderPdWaveform (int shape, float phase, float dcw, float resonanceRatio) noexcept;

/** Gains that give every shape at full distortion the loudness (RMS) of the full saw. The table is
    built by the first call; the engine calls it while it is constructed, so the audio thread only
    ever reads it. */
const float* waveLoudnessGains() noexcept;
} // namespace vantrel::dsp
