// Telling time a host skipped from its steady time (in samples): exact, so a whole block (of the
// longest the host prepared for) skipped between two blocks counts and less does not, whatever the
// blocks' lengths. A host that gives no steady time for a block starts the count afresh.

#include "processor/SkippedTime.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int longest = 512;

TEST (SkippedTime, AWholeBlockOfSteadyTimeCountsAndLessDoesNot)
{
    // Blocks of the longest length and of 100 samples taking turns; the steady time moves by
    // `gap` before the 10th (and by `second` before the 11th), or the 10th comes without time.
    struct Case
    {
        const char* what;
        std::int64_t gap, second = 0;
        bool withoutTime = false;
        std::vector<int> expected;
    };
    const std::vector<Case> cases {
        { "nothing skipped", 0, 0, false, {} },
        { "a sample less than a block", longest - 1, 0, false, {} },
        { "a whole block", longest, 0, false, { 10 } },
        { "ten blocks", 10 * longest, 0, false, { 10 } },
        { "two gaps of less than a block, one after the other", longest - 1, longest - 1, false, {} },
        { "a step back", -3 * longest, 0, false, {} },
        { "a block without time, then the time ten blocks on", 0, 10 * longest, true, {} },
    };
    for (const auto& c : cases)
    {
        vantrel::SkippedTime skipped;
        skipped.reset (longest);
        std::int64_t steady = 0;
        std::vector<int> told;
        for (int i = 0; i < 20; ++i)
        {
            const int samples = i % 2 == 0 ? longest : 100;
            steady += i == 10 ? c.gap : i == 11 ? c.second : 0;
            if (i == 10 && c.withoutTime)
                skipped.blockWithoutTime();
            else if (skipped.blockAtSteadyTime (steady, samples))
                told.push_back (i);
            steady += samples;
        }
        EXPECT_EQ (told, c.expected) << c.what;
    }
}

TEST (SkippedTime, TheWholeBlockIsTheLongestTheHostPreparedFor)
{
    // The same gap of 300 samples, with the host prepared for blocks of 256 or of 1024; the first
    // block after activation has no block before it to measure from.
    for (const int prepared : { 256, 1024 })
    {
        vantrel::SkippedTime skipped;
        skipped.reset (prepared);
        EXPECT_FALSE (skipped.blockAtSteadyTime (5000, 64)) << prepared;
        EXPECT_EQ (skipped.blockAtSteadyTime (5000 + 64 + 300, 64), prepared <= 300) << prepared;
    }
}
} // namespace
