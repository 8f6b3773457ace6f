#pragma once

// The factory-library render tool: plays an embedded preset through the whole processor with a
// stimulus that suits its category, and measures what comes out (loudness, peaks, DC, tail level,
// third-octave spectrum and amplitude envelope).

#include "processor/PluginProcessor.h"

#include <juce_core/juce_core.h>

#include <array>
#include <utility>
#include <vector>

namespace preset_render
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

struct Note
{
    double on, off; // seconds
    int note;
    int velocity = 100;
};

/** What a preset is played with: the notes, and how long the tail after the last note-off is
    allowed to ring before the output must be silent. */
struct Stimulus
{
    Stimulus (std::vector<Note> notesToPlay, double tail, std::vector<int> chordNotes = {}, double holdFrom = 0.0,
              double holdTo = 0.0)
        : notes (std::move (notesToPlay)), tailSeconds (tail), chord (std::move (chordNotes)), holdStart (holdFrom),
          holdEnd (holdTo)
    {
    }

    std::vector<Note> notes;
    double tailSeconds = 1.0;
    /** The notes struck together as a chord (empty when the stimulus plays none). */
    std::vector<int> chord;
    /** Where a note or chord is held long enough to judge a steady level (holdEnd <= holdStart
        when nowhere). */
    double holdStart = 0.0, holdEnd = 0.0;

    double lastNoteOff() const;
};

/** The same stimulus with every note at one velocity. */
Stimulus atVelocity (Stimulus stimulus, int velocity);

/** The same stimulus with its chord played in another voicing, of as many notes or not: wherever
    the chord is struck, the voicing's notes are struck instead, as long and as hard. */
Stimulus withChord (Stimulus stimulus, const std::vector<int>& voicing);

/** The stimulus for a manifest category id: a C1/C2 line for bass, a short phrase for leads,
    a C major triad for keys, pads and other chordal sounds, single hits for percussion, a held
    note for effects. */
Stimulus stimulusForCategory (const juce::String& categoryId);

/** The one stimulus every preset shares for comparisons: C2 held 1 s, then C4 held 1 s. */
Stimulus commonStimulus();

struct Render
{
    std::vector<float> left, right;
    bool loaded = false;
};

/** The plain value of a parameter as the embedded preset file states it (fallback when absent). */
float presetValue (const juce::String& fileName, const juce::String& parameterId, float fallback);

/** Plain parameter values set over a preset after it loads. */
using Overrides = std::vector<std::pair<juce::String, float>>;

/** Loads the embedded preset file into a fresh processor, switches the limiter off, sets the
    overrides and the macro values (after the load, which resets them to 0) and renders the
    stimulus plus extraSeconds of tail (the stimulus's own tail when extraSeconds is negative). */
Render renderPreset (const juce::String& fileName, const Stimulus& stimulus,
                     std::array<float, 4> macros = { 0.0f, 0.0f, 0.0f, 0.0f }, double extraSeconds = -1.0,
                     const Overrides& overrides = {});

//==============================================================================
/** K-weighted, gated integrated loudness (LUFS) of a stereo signal over [start, end). */
double integratedLoudness (const std::vector<float>& left, const std::vector<float>& right, size_t start, size_t end);

float peakAbs (const std::vector<float>& x, size_t start, size_t end);
double mean (const std::vector<float>& x, size_t start, size_t end);
bool allFinite (const std::vector<float>& x);

/** Long-term third-octave band levels (dB) of the mono sum, 25 Hz .. 16 kHz, relative to the
    total level, floored 80 dB below the strongest band. */
std::vector<double> thirdOctaveProfile (const Render& r);

/** Amplitude envelope of the mono sum in 20 ms frames (dB relative to the overall RMS, floored at
    -60 dB). */
std::vector<double> envelopeProfile (const Render& r);

/** Spectral centroid (Hz) of the mono sum over [start, end), from 30 Hz to 20 kHz. */
double spectralCentroid (const Render& r, size_t start, size_t end);

/** Level of the mono sum (L + R) / 2 against the mean level of the two channels (dB, 0 for a
    mono signal, -3 for two unrelated channels, far below for channels out of phase). */
double monoSumLossDb (const Render& r, size_t start, size_t end);

/** The low end below a corner frequency (8-pole low-pass): the correlation of the two channels,
    the level of the side against the mid, and the low end's level against the whole signal (dB). */
struct LowEnd
{
    double correlation = 1.0, sideBelowMidDb = 200.0, shareDb = -200.0;
};
LowEnd lowEnd (const Render& r, double cornerHz, size_t start, size_t end);

/** Levels (dB) of consecutive windows of both channels over [start, end). */
std::vector<double> windowLevelsDb (const Render& r, size_t start, size_t end, double windowSeconds);

/** Level (dB) of each note of a chord over [start, end): the summed power of its first
    eight harmonics, leaving out the harmonics that fall within a few hertz of another note's. */
std::vector<double> chordNoteLevelsDb (const Render& r, const std::vector<int>& notes, size_t start, size_t end);

/** Level (dB) of the mono sum between two frequencies over [start, end). */
double bandLevelDb (const Render& r, size_t start, size_t end, double loHz, double hiHz);

/** The frequency (Hz) of the strongest spectral peak of the mono sum between two frequencies over
    [start, end), refined between bins. */
double dominantHz (const Render& r, size_t start, size_t end, double loHz, double hiHz);

/** Writes a spectrogram of the mono sum as a PNG: time to the right, 30 Hz .. 20 kHz on a log
    axis upwards, 90 dB of level from dark to bright. */
bool writeSpectrogramPng (const Render& r, const juce::File& file);

/** RMS of the element-wise difference of two profiles (over the shorter length). */
double rmsDifference (const std::vector<double>& a, const std::vector<double>& b);

size_t toSamples (double seconds);
} // namespace preset_render
