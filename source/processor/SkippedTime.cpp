#include "processor/SkippedTime.h"

#include <algorithm>
#include <initializer_list>

namespace vantrel
{
namespace
{
// The share of a block allowed for a system time's drift over the last four calls and its grain.
constexpr double slackShare = 0.125;

// A unit is looked for over this much audio, and taken when the host's clock runs within this
// factor of the samples' pace in it.
constexpr double unitSpanSeconds = 0.1;
constexpr double unitTolerance = 2.0;
} // namespace

void SkippedTime::reset (double sampleRate, int longestBlock) noexcept
{
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    wholeBlock = std::max (1, longestBlock);
    measuring = spanStarted = false;
    paced = newest = 0;
    rendered = origin = renderedAtOrigin = spanTicks = spanRendered = 0;
    ticksPerSecond = 0.0;
}

bool SkippedTime::blockAtSteadyTime (std::int64_t samples, int numSamples) noexcept
{
    const bool skipped = blockWithLead (static_cast<double> (samples - rendered), numSamples, true);
    rendered += std::max (0, numSamples);
    return skipped;
}

bool SkippedTime::blockAtSystemTime (std::int64_t ticks, int numSamples) noexcept
{
    bool skipped = false;
    if (findUnit (ticks))
    {
        const auto lead = static_cast<double> (ticks - origin) / ticksPerSecond * rate
                          - static_cast<double> (rendered - renderedAtOrigin);
        skipped = blockWithLead (lead, numSamples, false);
    }
    rendered += std::max (0, numSamples);
    return skipped;
}

void SkippedTime::blockWithoutTime() noexcept
{
    measuring = spanStarted = false;
    paced = 0;
}

bool SkippedTime::blockWithLead (double lead, int numSamples, bool exact) noexcept
{
    // A call that came right after the one before (the rest of a cycle the host split, a host
    // catching up) is early for its samples: its lead says nothing of the host's pace. The first
    // call may be one; an exact clock's never are.
    const bool atPace = exact || (measuring && lead - lastLead + lastSamples >= 0.5 * lastSamples);
    const bool skipped = paced > 0
                         && lead - *std::min_element (recentLeads, recentLeads + paced)
                                >= wholeBlock - (exact ? 0.0 : slackShare * wholeBlock);

    // After a skip the calls before it say nothing of where the lead stands now.
    if (skipped)
        paced = 0;
    if (skipped || atPace)
    {
        newest = paced == 0 ? 0 : (newest + 1) % recentCalls;
        recentLeads[newest] = lead;
        paced = std::min (paced + 1, recentCalls);
    }

    measuring = true;
    lastLead = lead;
    lastSamples = std::max (0, numSamples);
    return skipped;
}

bool SkippedTime::findUnit (std::int64_t ticks) noexcept
{
    if (ticksPerSecond > 0.0)
        return true;

    if (! spanStarted || ticks < spanTicks)
    {
        spanStarted = true;
        spanTicks = ticks;
        spanRendered = rendered;
        return false;
    }

    const auto samples = static_cast<double> (rendered - spanRendered);
    if (samples < unitSpanSeconds * rate)
        return false;

    const auto perSecond = static_cast<double> (ticks - spanTicks) * rate / samples;
    for (const double unit : { 1.0e9, 1.0e6 })
    {
        if (perSecond >= unit / unitTolerance && perSecond <= unit * unitTolerance)
        {
            ticksPerSecond = unit;
            origin = ticks;
            renderedAtOrigin = rendered;
            return true;
        }
    }

    // Not keeping pace over this span (or it held a long skip): the next span is measured afresh.
    spanTicks = ticks;
    spanRendered = rendered;
    return false;
}
} // namespace vantrel
