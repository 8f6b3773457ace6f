/*
 * Tracks where the host's steady time should stand at the next block and reports a skip only when
 * a block starts a whole longest block or more beyond it.
 */
#include "processor/SkippedTime.h"

#include <algorithm>

namespace vantrel
{
void SkippedTime::reset (int longestBlock) noexcept
{
    wholeBlock = std::max (1, longestBlock);
    expecting = false;
}

bool SkippedTime::blockAtSteadyTime (std::int64_t samples, int numSamples) noexcept
{
    // Example: longest block 512, last block ended at 1000: a block starting at 1512 is a skip,
    // one at 1511 is not.
    const bool skipped = expecting && samples - expected >= wholeBlock;
    expecting = true;
    expected = samples + std::max (0, numSamples);
    return skipped;
}

void SkippedTime::blockWithoutTime() noexcept { expecting = false; }
} // namespace vantrel
