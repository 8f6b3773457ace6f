#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace vantrel
{
/** Whether blocks are being rendered (the host plays the plug-in, or the standalone application
    has an audio output open), as the message thread sees it: judged by the time since the count of
    rendered blocks was last seen to move, against the length of the blocks the host prepared for.
    One look without a new block says nothing: a block may be longer than the time between two
    looks. Message thread only, but for setBlockLength. */
class BlockFlow
{
public:
    using Clock = std::function<double()>;

    explicit BlockFlow (const std::atomic<std::uint32_t>& renderedBlocks);

    /** The clock in milliseconds (tests step it; the default is the high-resolution counter). */
    void setClock (Clock newClock);

    /** The length of the longest block the host prepared for, in milliseconds; any thread. */
    void setBlockLength (double milliseconds) noexcept;

    /** Looks at the count of rendered blocks: true while the last block was seen to come no
        longer ago than a few block lengths; false before the first. The more often it is asked,
        the closer that time is to the block's own (the processor asks 30 times a second). */
    bool arriving();

    /** A stall is this many block lengths without a block, and never shorter than shortestStallMs. */
    static constexpr int stallBlocks = 4;
    static constexpr double shortestStallMs = 120.0;

private:
    const std::atomic<std::uint32_t>& blocks;
    std::atomic<double> blockLengthMs { 0.0 };
    Clock clock;
    std::uint32_t blocksAtLastLook = 0;
    double lastBlockSeenMs = 0.0;
    bool anySeen = false;
};
} // namespace vantrel
