#pragma once

#include "engine/modulation/ModulationIndices.h"

namespace vantrel::dsp
{
/** The matrix's result for one host sample, per destination: an additive offset in the
    destination's unit (for amp a factor, 1 when unmodulated) and an absolute value 0..1 that
    replaces the base value (-1 when no absolute route set it).

    The oscillator pitch offsets in semitones live in offset[osc1Semi] and offset[osc2Semi]
    (the fine destinations add into them). */
struct ModulationAccumulators
{
    float offset[moddst::count];
    float absolute[moddst::count];

    ModulationAccumulators() noexcept { clear(); }

    void clear() noexcept
    {
        for (int d = 0; d < moddst::count; ++d)
        {
            offset[d] = 0.0f;
            absolute[d] = -1.0f;
        }

        offset[moddst::amp] = 1.0f;
    }
};
} // namespace vantrel::dsp
