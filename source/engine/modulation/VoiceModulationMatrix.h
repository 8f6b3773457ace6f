#pragma once

#include "engine/modulation/ModulationAccumulators.h"

#include <juce_core/juce_core.h>

namespace vantrel::dsp
{
class VoiceParameterSource;

/** The voice's hook for its modulation matrix: a voice owns one and calls it as its render
    requires. Without one the voice runs unmodulated (every offset neutral). */
class VoiceModulationMatrix
{
public:
    virtual ~VoiceModulationMatrix() = default;

    /** Resolves the routing parameters (the voice's prepare, message thread). */
    virtual void bind (VoiceParameterSource& parameters) = 0;

    /** Reads the routing rows; called at the start of every chunk that is not a tail chunk and at
        preparation. */
    virtual void readRows() noexcept = 0;

    /** True when at least one route can produce modulation; when false the voice skips evaluate()
        and keeps the accumulators neutral. Valid after readRows(). */
    virtual bool hasActiveRoutes() const noexcept = 0;

    /** Evaluates the rows for one host sample from the 18 source values (source order). The
        accumulators arrive cleared; slotOutputs (8 floats) receive each slot's applied sum. */
    virtual void evaluate (const float* sources, ModulationAccumulators& result, float* slotOutputs) noexcept = 0;

    /** False when evaluate() would give exactly what it gave for the previous sample: the rows
        are those of that evaluation and every source they read holds the same value. The voice then
        keeps the previous result instead of evaluating again. Always true for the first sample
        after readRows(). */
    virtual bool needsEvaluation (const float* sources) noexcept
    {
        juce::ignoreUnused (sources);
        return true;
    }
};
} // namespace vantrel::dsp
