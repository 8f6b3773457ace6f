// A processor made on a host's thread keeps the message thread's timers from running until its
// constructor ends, without the host's thread ever waiting for the message thread.

#include <gtest/gtest.h>

#include "common/MessagePump.h"
#include "processor/MessageThreadHold.h"

#include <atomic>
#include <thread>

namespace
{
struct CountingTimer : juce::Timer
{
    std::atomic<int> ticks { 0 };
    void timerCallback() override { ticks.fetch_add (1); }
};
} // namespace

// The parameter tree's case with the shortest timer there is: started on the host's thread after
// the hold, due as soon as the hold's own, it runs only once the hold has ended, while the message
// thread (this one) runs its loop all along.
TEST (MessageThreadHold, ATimerStartedDuringAHoldOnAHostThreadRunsOnlyAfterIt)
{
    CountingTimer timer;
    std::atomic<bool> holding { false }, waited { false }, done { false };
    std::atomic<int> ticksWhileHeld { -1 };

    std::thread host ([&] {
        {
            vantrel::MessageThreadHold hold (juce::AudioProcessor::wrapperType_VST3);
            holding.store (hold.isHolding());
            timer.startTimer (1);
            // Bounded by a count: the message thread comes to the hold as soon as it is due.
            for (int spins = 0; spins < 20000000 && ! hold.messageThreadWaits(); ++spins)
                std::this_thread::yield();
            waited.store (hold.messageThreadWaits());
            ticksWhileHeld.store (timer.ticks.load());
        }
        done.store (true);
    });
    const auto hostReturned = vantrel::test::pumpUntil ([&] { return done.load(); }, 60000);
    host.join();
    ASSERT_TRUE (hostReturned);

    EXPECT_TRUE (holding.load());
    EXPECT_TRUE (waited.load());
    EXPECT_EQ (ticksWhileHeld.load(), 0);
    EXPECT_TRUE (vantrel::test::pumpUntil ([&] { return timer.ticks.load() > 0; }));
    timer.stopTimer();
}

// On the message thread itself nothing of the message thread's can run beside the constructor, so
// there is nothing to hold (and a hold there would wait for itself); outside the VST3 plug-in the
// message loop may never run again to take the hold's timer.
TEST (MessageThreadHold, HoldsNothingOnTheMessageThreadOrOutsideTheVst3PlugIn)
{
    EXPECT_FALSE (vantrel::MessageThreadHold (juce::AudioProcessor::wrapperType_VST3).isHolding());
    bool heldOffTheMessageThread = true;
    std::thread ([&] { heldOffTheMessageThread = vantrel::MessageThreadHold (juce::AudioProcessor::wrapperType_Undefined).isHolding(); }).join();
    EXPECT_FALSE (heldOffTheMessageThread);
}
