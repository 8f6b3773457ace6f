#pragma once

#include <cstdint>

namespace vantrel
{
/** Tells time a host skipped between two blocks it had the plug-in render, from the steady time it
    gives with each block (CLAP's: a count of samples that runs on by exactly the samples of every
    block while the host skips nothing, and by more over what it skipped). The host's output was
    silent meanwhile, so the block after it must not step out of where the last one ended: the
    caller treats the time as a pause.

    The count is exact, so a skip is told exactly: where the steady time has run on by a whole
    block (of the longest the host prepared for) or more beyond the block before. Less is no skip,
    and the count goes on from where it stands. Nothing else counts: when a host calls tells
    nothing of what it played (hosts that lose nothing call late, early and in bursts), so a host
    that gives no steady time has no skip told.

    Audio thread only, but for reset (while the host does not process). */
class SkippedTime
{
public:
    /** Forgets the host's time; at activation. */
    void reset (int longestBlock) noexcept;

    /** A block that starts at this steady time, in samples; true when the host skipped time
        before it. */
    bool blockAtSteadyTime (std::int64_t samples, int numSamples) noexcept;

    /** A block of which the host tells no steady time: the one after it is measured afresh. */
    void blockWithoutTime() noexcept;

private:
    std::int64_t wholeBlock = 1;
    // Where the steady time stands at the next block if the host skips nothing; none after a reset
    // or a block without time.
    bool expecting = false;
    std::int64_t expected = 0;
};
} // namespace vantrel
