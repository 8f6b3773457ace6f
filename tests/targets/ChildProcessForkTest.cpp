#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

// The framework starts programs (gsettings, when its desktop starts on a display without a settings
// manager) from a process in which a host's and the plug-in's threads are running and allocating.
// A child may make only async-signal-safe calls between fork and exec: an allocator lock another
// thread held at the fork stays held for ever in the child. The sanitizers' allocator has no guard
// for that, so a child that allocated there could spin for ever, orphaned, in that configuration.
namespace
{
std::atomic<bool> stopAllocating { false };

// Every call makes its allocation from a stack not seen before (the path through the two
// functions spells the counter's bits), so the sanitizers' allocator keeps recording new stacks:
// it takes its locks all the time, as a busy host's threads make it do.
void allocateThroughA (std::uint32_t bits, int depth);
void allocateThroughB (std::uint32_t bits, int depth);

void allocateAtTheEnd (std::uint32_t bits)
{
    auto block = std::make_unique<std::uint8_t[]> (16 + (bits & 255));
    block[0] = static_cast<std::uint8_t> (bits);
    asm volatile ("" : : "r"(block.get()) : "memory");
}

void allocateThroughA (std::uint32_t bits, int depth)
{
    if (depth == 0)
        return allocateAtTheEnd (bits);
    ((bits >> depth) & 1) != 0 ? allocateThroughA (bits, depth - 1) : allocateThroughB (bits, depth - 1);
    asm volatile ("" ::: "memory"); // no tail call: each level stays a frame of the stack
}

void allocateThroughB (std::uint32_t bits, int depth)
{
    if (depth == 0)
        return allocateAtTheEnd (bits);
    ((bits >> depth) & 1) != 0 ? allocateThroughA (bits, depth - 1) : allocateThroughB (bits, depth - 1);
    asm volatile ("" ::: "memory");
}
} // namespace

TEST (ChildProcessFork, ProgramsStartedWhileOtherThreadsAllocateAllRunAndEnd)
{
    std::vector<std::thread> allocators;
    for (std::uint32_t t = 0; t < 3; ++t)
        allocators.emplace_back ([t]
                                 {
                                     for (std::uint32_t n = t << 24; ! stopAllocating.load (std::memory_order_relaxed); ++n)
                                         allocateThroughA (n, 22);
                                 });

    // Each start must come back and its program end: a child stuck before exec never ends, and
    // the test program's time limit reports it.
    int ended = 0;
    for (int i = 0; i < 300; ++i)
    {
        juce::ChildProcess child;
        ASSERT_TRUE (child.start (juce::StringArray { "/bin/true" }, 0)) << "start " << i;
        ASSERT_TRUE (child.waitForProcessToFinish (-1));
        ended += child.getExitCode() == 0 ? 1 : 0;
    }

    stopAllocating = true;
    for (auto& thread : allocators)
        thread.join();
    EXPECT_EQ (ended, 300);
}
