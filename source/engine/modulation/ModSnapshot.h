#pragma once

#include "engine/modulation/ModulationIndices.h"

namespace vantrel::dsp
{
/** What a voice publishes at every host sample it renders: each source's value (before a slot's
    polarity conversion and curve), each matrix slot's applied output and a level. The editor reads
    it on the message thread without a lock and tolerates a read that mixes two samples. */
struct ModSnapshot
{
    float sources[modsrc::count] {};
    float slotOutputs[8] {};
    float level = 0.0f;

    void clear() noexcept { *this = ModSnapshot {}; }
};
} // namespace vantrel::dsp
