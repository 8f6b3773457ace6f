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
    return std::isfinite (v) ? (int) std::clamp (v, -1000.0f, 1000.0f) : 0;
}

float readDepth (const std::atomic<float>* raw) noexcept
{
    if (raw == nullptr)
        return 0.0f;
    const float v = raw->load (std::memory_order_relaxed);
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
        b.source = b.mode = b.curve = nullptr;

        for (int k = 0; k < MatrixRow::numTargets; ++k)
        {
            const auto prefix = "macro" + juce::String (m + 1) + "Target" + juce::String (k + 1);
            b.destination[(size_t) k] = parameters.getRawParameterValue (prefix + "Dest");
            b.depth[(size_t) k] = parameters.getRawParameterValue (prefix + "Depth");
        }
    }

    readRows();
}

void ModulationMatrix::readRows() noexcept
{
    numActiveRows = 0;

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

        auto& resolved = active[(size_t) numActiveRows];
        resolved.row = r;
        resolved.numTargets = 0;

        for (int k = 0; k < MatrixRow::numTargets; ++k)
        {
            auto& target = row.targets[(size_t) k];
            target.destination = readIndex (b.destination[(size_t) k]);
            target.depth = readDepth (b.depth[(size_t) k]);

            if (row.source != 0 && target.destination != 0 && target.depth != 0.0f)
                resolved.targets[(size_t) resolved.numTargets++] = target;
        }

        if (resolved.numTargets > 0)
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

    if (mode == MatrixRow::bidir)
    {
        if (! bipolar)
            v = 2.0f * v - 1.0f;
    }
    else if (bipolar)
    {
        v = 0.5f * v + 0.5f;
    }

    if (curve == 1)
        v *= std::abs (v);

    return v;
}

void ModulationMatrix::evaluate (const float* sources, ModulationAccumulators& result, float* slotOutputs) noexcept
{
    for (int a = 0; a < numActiveRows; ++a)
    {
        const auto& resolved = active[(size_t) a];
        const auto& row = rows[(size_t) resolved.row];
        const bool isSlot = resolved.row < numSlots;

        const float raw = (row.source > 0 && row.source < modsrc::count) ? sources[row.source] : 0.0f;
        const float v = mapSourceValue (raw, row.source, row.mode, row.curve);
        float slotSum = 0.0f;

        for (int k = 0; k < resolved.numTargets; ++k)
        {
            const auto& target = resolved.targets[(size_t) k];

            if (row.mode == MatrixRow::absolute)
            {
                slotSum += v;
                if (result.setAbsolute (target.destination, v))
                    continue;
            }

            const float depth = row.mode == MatrixRow::down ? -target.depth : target.depth;
            const float amount = v * depth;
            slotSum += amount;

            if (target.destination == moddst::amp)
                result.applyAmpRoute (depth, v);
            else
                result.addModulation (target.destination, amount, v);
        }

        if (isSlot && slotOutputs != nullptr)
            slotOutputs[resolved.row] += slotSum;
    }

    result.limitOffsets();
}
} // namespace vantrel::dsp
