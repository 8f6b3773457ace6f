#pragma once

#include <juce_core/juce_core.h>

namespace vantrel::dsp
{
/** A tempo division of the LFO: label and quarter notes per LFO cycle. */
struct LfoSyncDivision
{
    const char* label;
    float beats;
};

constexpr int numLfoSyncDivisions = 10;

/** "1/1" (4 beats) to "1/32" (1/8 beat); shared with the editor's LFO card and preview. */
extern const LfoSyncDivision lfoSyncDivisions[numLfoSyncDivisions];

/** Index of the division that a rate knob position (0..1) selects: the nearest of ten steps. */
int lfoSyncDivisionIndexForPosition (float position) noexcept;

/** The voice's LFO at the host rate: sine, triangle, square or sample-and-hold, free running in Hz
    or locked to the tempo. Plain data, so the voice pool can copy it between voices on the audio
    thread (the LFO of a new note continues the one of the note before it). */
class Lfo
{
public:
    enum Shape
    {
        sine = 0,
        triangle,
        square,
        sampleAndHold
    };

    Lfo() noexcept;

    /** Host rate; restarts the phase and the held value and re-seeds the generator. */
    void prepare (double sampleRate) noexcept;

    void setTempo (float bpm) noexcept;
    void setShape (int newShape) noexcept;
    void setSynced (bool shouldSync) noexcept { synced = shouldSync; }
    bool isSynced() const noexcept { return synced; }

    /** The division chosen by the rate knob's normalised position. */
    void setSyncDivisionFromPosition (float position) noexcept;

    /** Free rate in Hz (clamped to 0.001..200) and the increment for the current mode. */
    void setRate (float hz) noexcept;
    void updateIncrement() noexcept;
    void setPhaseOffsetDegrees (float degrees) noexcept { phaseOffset = degrees / 360.0f; }

    /** The value (-1..1) times depth at the current phase, then one host sample of advance. */
    float next (float depth) noexcept;

    /** The law of the shapes: the value (-1..1) of a shape at a phase 0..1 (sine from 0 upwards,
        triangle from -1, square +1 for the first half); sample-and-hold gives the held value and
        any other shape the sine. Pure: the editor's preview draws with it. */
    static float shapeValue (int shape, float phase, float heldValue) noexcept;

    /** Cycles per second: the free rate, or synced the tempo over the division's quarter notes
        (0 for a division of no length). */
    static float cyclesPerSecond (bool synced, float freeRateHz, float syncBeats, float bpm) noexcept
    {
        return synced ? (syncBeats > 0.0f ? bpm / 60.0f / syncBeats : 0.0f) : freeRateHz;
    }

    /** Phase 0 and held value 0, or a new held value when the shape is sample-and-hold. */
    void restart() noexcept;

    float getPhase() const noexcept { return phase; }
    float getPhaseIncrement() const noexcept { return phaseIncrement; }
    float getHeldValue() const noexcept { return heldValue; }
    float getSyncBeats() const noexcept { return syncBeats; }
    int getShape() const noexcept { return shape; }

private:
    float draw() noexcept { return 2.0f * random.nextFloat() - 1.0f; }

    double sampleRate = 44100.0;
    float inverseSampleRate = 1.0f / 44100.0f;
    float phase = 0.0f, phaseIncrement = 0.0f;
    float freeRateHz = 1.0f, bpm = 120.0f, phaseOffset = 0.0f;
    float heldValue = 0.0f;
    int shape = sine;
    float syncBeats = 0.5f;
    bool synced = false;
    juce::Random random;
};
} // namespace vantrel::dsp
