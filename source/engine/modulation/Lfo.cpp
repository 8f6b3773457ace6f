/*
 * Runs the voice LFO as a phase in 0..1 that advances by cycles per second times the inverse
 * sample rate each host sample. next reads the shape at the offset phase before advancing, and
 * each wrap past 1 draws a new held value for sample-and-hold. Only prepare and setRate recompute
 * the increment, so updateIncrement must follow a tempo, sync or division change.
 */
#include "engine/modulation/Lfo.h"

#include "engine/DspPrimitives.h"

namespace vantrel::dsp
{
const LfoSyncDivision lfoSyncDivisions[numLfoSyncDivisions] = {
    { "1/1", 4.0f },         { "1/2", 2.0f },  { "1/3", 4.0f / 3.0f }, { "1/4", 1.0f },
    { "1/6", 2.0f / 3.0f },  { "1/8", 0.5f },  { "1/12", 1.0f / 3.0f }, { "1/16", 0.25f },
    { "1/24", 1.0f / 6.0f }, { "1/32", 0.125f }
};

int lfoSyncDivisionIndexForPosition (float position) noexcept
{
    // Rounds to the nearest of the ten steps: position 0.5 gives 4.5, which rounds to 5, the "1/8"
    // division.
    const float scaled = std::clamp (position, 0.0f, 1.0f) * (float) (numLfoSyncDivisions - 1);
    return std::clamp ((int) std::round (scaled), 0, numLfoSyncDivisions - 1);
}

Lfo::Lfo() noexcept : random (0xC0FFEE) {}

void Lfo::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    inverseSampleRate = (float) (1.0 / sampleRate);
    phase = 0.0f;
    heldValue = 0.0f;
    // A fixed seed makes the held values after each prepare repeat the same sequence.
    random.setSeed (0x10F010F);
    updateIncrement();
}

void Lfo::setTempo (float newBpm) noexcept { bpm = newBpm > 0.0f ? newBpm : 120.0f; }

void Lfo::setShape (int newShape) noexcept
{
    newShape = std::clamp (newShape, 0, 3);

    if (newShape == shape)
        return;

    shape = newShape;

    if (shape == sampleAndHold)
        heldValue = draw();
}

void Lfo::setSyncDivisionFromPosition (float position) noexcept
{
    syncBeats = std::clamp (lfoSyncDivisions[lfoSyncDivisionIndexForPosition (position)].beats, 0.03125f, 16.0f);
}

void Lfo::setRate (float hz) noexcept
{
    freeRateHz = std::clamp (hz, 0.001f, 200.0f);
    updateIncrement();
}

void Lfo::updateIncrement() noexcept
{
    // Synced at 120 bpm on "1/8" (0.5 beats): 120 / 60 / 0.5 = 4 cycles per second, an increment
    // of about 8.3e-5 at 48 kHz.
    phaseIncrement = cyclesPerSecond (synced, freeRateHz, syncBeats, bpm) * inverseSampleRate;
}

float Lfo::shapeValue (int shape, float p, float held) noexcept
{
    switch (shape)
    {
        case triangle: return p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p;
        case square: return p < 0.5f ? 1.0f : -1.0f;
        case sampleAndHold: return held;
        default: return sin2Pi (p);
    }
}

float Lfo::next (float depth) noexcept
{
    // The offset is applied only when reading, so wraps and sample-and-hold draws follow the
    // unshifted phase.
    const float value = shapeValue (shape, fractionalPart (phase + phaseOffset), heldValue);

    phase += phaseIncrement;

    if (phase >= 1.0f)
    {
        phase -= floorFast (phase);

        if (shape == sampleAndHold)
            heldValue = draw();
    }

    return depth * value;
}

void Lfo::restart() noexcept
{
    phase = 0.0f;
    heldValue = shape == sampleAndHold ? draw() : 0.0f;
}
} // namespace vantrel::dsp
