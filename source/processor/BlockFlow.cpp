/*
 * Decides from the message thread whether blocks still render, by timing how long the shared block
 * count has stood still.
 */
#include "processor/BlockFlow.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <utility>

namespace vantrel
{
BlockFlow::BlockFlow (const std::atomic<std::uint32_t>& renderedBlocks)
    : blocks (renderedBlocks), clock ([] { return juce::Time::getMillisecondCounterHiRes(); })
{
}

void BlockFlow::setClock (Clock newClock) { clock = std::move (newClock); }

void BlockFlow::setBlockLength (double milliseconds) noexcept
{
    blockLengthMs.store (std::isfinite (milliseconds) && milliseconds > 0.0 ? milliseconds : 0.0);
}

bool BlockFlow::arriving()
{
    const auto now = clock();
    if (const auto count = blocks.load(); count != blocksAtLastLook)
    {
        blocksAtLastLook = count;
        lastBlockSeenMs = now;
        anySeen = true;
    }

    // With 10 ms blocks, four lengths give 40 ms, so the 120 ms floor holds; an unset length of
    // zero also gives 120 ms.
    const auto stallMs = juce::jmax (shortestStallMs, stallBlocks * blockLengthMs.load());
    return anySeen && now - lastBlockSeenMs <= stallMs;
}
} // namespace vantrel
