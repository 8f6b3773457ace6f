/*
 * Turns the routing parameters of eight slots and four macros into a short list of active rows,
 * then adds one host sample's source values into a ModulationAccumulators. bind looks up the raw
 * parameter pointers once and reads the rows. readRows must run again whenever the parameters may
 * have changed, because evaluate only walks the lists it built: each row's targets split into
 * absolute, additive and amp kinds, with scales already folded in. needsEvaluation compares the
 * incoming sources with those stored by the last evaluate, so the caller can reuse the previous
 * result.
 */
#include "engine/modulation/ModulationMatrix.h"

#include "engine/voice/VoiceParameterSource.h"

#include <algorithm>
#include <cmath>

namespace vantrel::dsp
{
namespace
{
// A raw index truncated toward zero; 0 for a missing parameter or a value that is no number.
int readIndex (const std::atomic<float>* raw) noexcept
{
    if (raw == nullptr)
        return 0;
    const float v = raw->load (std::memory_order_relaxed);
    // The clamp keeps the float-to-int cast defined for huge values, and the cast truncates, so
    // 3.9 reads as index 3 and -0.5 as 0.
    return std::isfinite (v) ? (int) std::clamp (v, -1000.0f, 1000.0f) : 0;
}

float readDepth (const std::atomic<float>* raw) noexcept
{
    if (raw == nullptr)
        return 0.0f;
    const float v = raw->load (std::memory_order_relaxed);
    // A NaN or infinite depth becomes 0, which readRows treats as an unused target.
    return std::isfinite (v) ? std::clamp (v, -1.0f, 1.0f) : 0.0f;
}
} // namespace

void ModulationMatrix::bind (VoiceParameterSource& parameters)
{
    for (int s = 0; s < numSlots; ++s)
    {
        const juce::String slot (s + 1);
        auto& b = bindings[(size_t) s];
        b.source = parameters.getRawParameterValue ("mod" + slot + "Source");
        b.mode = parameters.getRawParameterValue ("matrix" + slot + "Mode");
        b.curve = parameters.getRawParameterValue ("matrix" + slot + "Curve");

        for (int k = 0; k < MatrixRow::numTargets; ++k)
        {
            const auto prefix = "mod" + slot + "Target" + juce::String (k + 1);
            b.destination[(size_t) k] = parameters.getRawParameterValue (prefix + "Dest");
            b.depth[(size_t) k] = parameters.getRawParameterValue (prefix + "Depth");
        }
    }

    for (int m = 0; m < numMacros; ++m)
    {
        auto& b = bindings[(size_t) (numSlots + m)];
        // Macro rows have no source, mode or curve parameters, so readRows fills these in itself
        // for rows past the slots.
        b.source = b.mode = b.curve = nullptr;

        for (int k = 0; k < MatrixRow::numTargets; ++k)
        {
            const auto prefix = "macro" + juce::String (m + 1) + "Target" + juce::String (k + 1);
            b.destination[(size_t) k] = parameters.getRawParameterValue (prefix + "Dest");
            b.depth[(size_t) k] = parameters.getRawParameterValue (prefix + "Depth");
        }
    }

    // Reading the rows here makes the matrix usable before the first chunk.
    readRows();
}

void ModulationMatrix::readRows() noexcept
{
    // Invalidating the stored sources makes the next needsEvaluation return true, since the rows
    // may now differ from those last evaluated.
    numActiveRows = 0;
    limitNeeded = false;
    evaluatedSourcesValid = false;

    for (int r = 0; r < numRows; ++r)
    {
        const auto& b = bindings[(size_t) r];
        auto& row = rows[(size_t) r];

        if (r < numSlots)
        {
            row.source = readIndex (b.source);
            row.mode = readIndex (b.mode);
            row.curve = readIndex (b.curve);
        }
        else
        {
            // A macro row is its macro's source, upward and linear.
            row.source = modsrc::macro1 + (r - numSlots);
            row.mode = MatrixRow::up;
            row.curve = 0;
        }

        // The row is built in place at the next free active entry, but it is kept only if the
        // counter advances at the end; a row without usable targets is overwritten by the next
        // one.
        auto& resolved = active[(size_t) numActiveRows];
        resolved.row = r;
        resolved.source = row.source;
        resolved.mode = row.mode;
        resolved.curve = row.curve;
        resolved.numAbsolute = resolved.numAdditive = resolved.numAmp = resolved.numShownAsValue = 0;

        for (int k = 0; k < MatrixRow::numTargets; ++k)
        {
            auto& target = row.targets[(size_t) k];
            target.destination = readIndex (b.destination[(size_t) k]);
            target.depth = readDepth (b.depth[(size_t) k]);

            // An off source, an off destination or a zero depth cannot move anything, so such
            // targets enter no list.
            if (row.source == 0 || target.destination == 0 || target.depth == 0.0f)
                continue;

            const int d = target.destination;
            ResolvedTarget t;
            t.destination = d;

            if (row.mode == MatrixRow::absolute)
            {
                // The slot output shows the value for every target of an absolute row; a
                // destination without an absolute form then also takes the route additively.
                ++resolved.numShownAsValue;
                // A throwaway accumulator tests whether the destination has an absolute form
                // without touching real state. An absolute target keeps depth 0, because the
                // mapped value itself is stored.
                ModulationAccumulators probe;
                if (probe.setAbsolute (d, 0.0f))
                {
                    resolved.absolute[(size_t) resolved.numAbsolute++] = t;
                    continue;
                }
            }

            // Only down mode flips the sign. The fallback targets of an absolute row keep their
            // depth as set.
            t.depth = row.mode == MatrixRow::down ? -target.depth : target.depth;

            if (d == moddst::amp)
            {
                resolved.amp[(size_t) resolved.numAmp++] = t;
                continue;
            }

            // Where addModulation would put it: the fine rows share their oscillator's pitch
            // offset; the destinations without an effect only count in the slot's output.
            const bool known = d > 0 && d < moddst::count;
            const float scale = known ? ModulationAccumulators::scaleOf (d) : 0.0f;
            // A destination with scale 0 adds into offset[0], the off row, and otherwise counts
            // only toward the slot output. For example, osc1Fine at depth 0.5 gets offsetIndex
            // osc1Semi and scaled 0.5 x 0.5 = 0.25 semitones per unit of source.
            t.offsetIndex = scale == 0.0f ? 0 : (d == moddst::osc1Fine ? moddst::osc1Semi : (d == moddst::osc2Fine ? moddst::osc2Semi : d));
            t.scaled = t.depth * scale;
            resolved.additive[(size_t) resolved.numAdditive++] = t;

            // These are the destinations that limitOffsets clamps, so evaluate can skip the clamp
            // when none of them is routed.
            limitNeeded = limitNeeded || d == moddst::pitch || d == moddst::drive || d == moddst::subLevel
                          || d == moddst::osc1Level || d == moddst::osc2Level || d == moddst::output
                          || d == moddst::noiseLevel || (d >= moddst::mbdLow && d <= moddst::mbdHigh)
                          || (d >= moddst::osc1Semi && d <= moddst::osc2Fine);
        }

        if (resolved.numAbsolute + resolved.numAdditive + resolved.numAmp > 0)
            ++numActiveRows;
    }
}

bool ModulationMatrix::isBipolarSource (int source) noexcept
{
    return source == modsrc::lfo1 || source == modsrc::noteRandom || source == modsrc::smoothRandom
           || source == modsrc::beatPhase || source == modsrc::unisonVoice;
}

float ModulationMatrix::mapSourceValue (float v, int source, int mode, int curve) noexcept
{
    const bool bipolar = isBipolarSource (source);

    // Bidir wants -1..1, so a unipolar 0.25 becomes -0.5. The other modes want 0..1, so a bipolar
    // -1 becomes 0 and a bipolar 0 becomes 0.5.
    if (mode == MatrixRow::bidir)
    {
        if (! bipolar)
            v = 2.0f * v - 1.0f;
    }
    else if (bipolar)
    {
        v = 0.5f * v + 0.5f;
    }

    // Curve 1 squares the magnitude and keeps the sign, so -0.5 becomes -0.25.
    if (curve == 1)
        v *= std::abs (v);

    return v;
}

bool ModulationMatrix::needsEvaluation (const float* sources) noexcept
{
    bool changed = ! evaluatedSourcesValid;

    for (int a = 0; a < numActiveRows; ++a)
    {
        const int source = active[(size_t) a].source;
        // Rows are visited in the order evaluate stored them, so index a pairs each row with its
        // own last value. A source outside the table reads as 0, as it does in evaluate.
        const float value = (source > 0 && source < modsrc::count) ? sources[source] : 0.0f;
        changed = changed || value != evaluatedSources[(size_t) a];
    }

    return changed;
}

void ModulationMatrix::evaluate (const float* sources, ModulationAccumulators& result, float* slotOutputs) noexcept
{
    float* offset = result.offset;

    for (int a = 0; a < numActiveRows; ++a)
    {
        const auto& row = active[(size_t) a];
        const float raw = (row.source > 0 && row.source < modsrc::count) ? sources[row.source] : 0.0f;
        // The value is stored raw, before mapping, so needsEvaluation can compare it directly with
        // the incoming source.
        evaluatedSources[(size_t) a] = raw;
        const float v = mapSourceValue (raw, row.source, row.mode, row.curve);
        float slotSum = 0.0f;

        // Absolute routes replace the base; of several, the last one evaluated wins.
        for (int k = 0; k < row.numShownAsValue; ++k)
            slotSum += v;
        // setAbsolute clamps to 0..1, so a bidir absolute row at -0.4 stores 0.
        for (int k = 0; k < row.numAbsolute; ++k)
            result.setAbsolute (row.absolute[(size_t) k].destination, v);

        // Additive routes of a source at 0 add nothing.
        if (v != 0.0f)
        {
            for (int k = 0; k < row.numAdditive; ++k)
            {
                const auto& t = row.additive[(size_t) k];
                slotSum += v * t.depth;
                offset[t.offsetIndex] += v * t.scaled;
            }
        }

        // Amp routes run even at v = 0: with depth 1 the gain is then multiplied by 0, so a silent
        // source mutes the voice.
        for (int k = 0; k < row.numAmp; ++k)
        {
            const auto& t = row.amp[(size_t) k];
            slotSum += v * t.depth;
            result.applyAmpRoute (t.depth, v);
        }

        // Only the eight slot rows report, and their sums are added, so the caller must zero
        // slotOutputs before each evaluation.
        if (row.row < numSlots && slotOutputs != nullptr)
            slotOutputs[row.row] += slotSum;
    }

    if (limitNeeded)
        result.limitOffsets();

    // The stored sources now match the current rows until the next readRows.
    evaluatedSourcesValid = true;
}
} // namespace vantrel::dsp
