// A VST3 instance made and ended on a host's thread of its own while the plug-in's message thread
// runs its timers: with its editor closed that thread is the framework's private one, with an editor
// of the plug-in open the host's user-interface thread (this one, running the host's loop). The
// processor's probe (LifeProbe, handed over by the host's application context) tells where the
// constructor and the destructor are and which of the message thread's calls came meanwhile.

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <gtest/gtest.h>

#include "common/SkipOrFail.h"
#include "common/XErrors.h"
#include "processor/LifeProbe.h"
#include "processor/MessageThreadHold.h"
#include "targets/ScratchSettings.h"
#include "targets/Vst3Support.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
/** Rounds of a millisecond that a constructor or destructor held by the probe waits at most for the
    message thread: only a thread that never comes uses them up. */
constexpr int patienceRounds = 30000;

/** Watches the one instance a case makes or ends. A constructor is held until the message thread
    has come to its construction hold or run one of its calls; a destructor, when asked, until one of
    its calls has come, so that each case looks at the message thread while the processor is being
    made or ended. */
class Probe final : public vantrel::LifeProbe
{
public:
    void watchMaking()
    {
        made.store (nullptr);
        callsWhileMade.store (0);
        heldWhileMade.store (false);
        watchingMaking.store (true);
    }
    void madeReturned() { made.store (nullptr); }

    void watchEnding (bool untilACallCame)
    {
        ended.store (nullptr);
        reachedWhileEnded.store (0);
        keptOutWhileEnded.store (0);
        waitForACall.store (untilACallCame);
        watchingEnding.store (true);
    }

    std::atomic<int> callsWhileMade { 0 }, reachedWhileEnded { 0 }, keptOutWhileEnded { 0 };
    std::atomic<bool> heldWhileMade { false };

private:
    void constructing (const void* instance, const vantrel::MessageThreadHold* hold) noexcept override
    {
        if (! watchingMaking.exchange (false))
            return;
        made.store (instance);
        for (int round = 0; round < patienceRounds && callsWhileMade.load() == 0; ++round)
        {
            if (hold != nullptr && hold->messageThreadWaits())
            {
                heldWhileMade.store (true);
                return;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    void ending (const void* instance) noexcept override
    {
        if (! watchingEnding.exchange (false))
            return;
        ended.store (instance);
        for (int round = 0; round < patienceRounds && waitForACall.load() && reachedWhileEnded.load() + keptOutWhileEnded.load() == 0; ++round)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    void visited (const void* instance, bool reached) noexcept override
    {
        if (instance == made.load() && ! reached) // kept out: the constructor has not opened it yet
            callsWhileMade.fetch_add (1);
        if (instance == ended.load())
            (reached ? reachedWhileEnded : keptOutWhileEnded).fetch_add (1);
    }

    std::atomic<bool> watchingMaking { false }, watchingEnding { false }, waitForACall { false };
    std::atomic<const void*> made { nullptr }, ended { nullptr };
};

Probe& probe()
{
    static Probe instance; // the plug-in keeps it for the rest of the program
    return instance;
}

class Vst3InstanceLife : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            VANTREL_SKIP_OR_FAIL ("no X display");
        vantrel::test::makeXErrorsNonFatal(); // a virtual display lacks atoms the framework asks for
    }

    vantrel::test::ScratchSettings settings;

    /** An instance that hands the plug-in the probe; with its editor open, this thread is the
        plug-in's message thread from now on. */
    static std::unique_ptr<vst3test::SdkHost> probing (bool editorOpen)
    {
        vst3test::SdkHost::Kind kind;
        kind.probe = &probe();
        return vst3test::SdkHost::load (editorOpen, kind);
    }

    /** Runs the action on a thread of the host's; meanwhile this thread runs the host's loop when
        it is the message thread, as a host's user-interface thread does. */
    static void onAHostThread (vst3test::SdkHost* userInterface, const std::function<void()>& action)
    {
        std::atomic<bool> done { false };
        std::thread host ([&] {
            action();
            done.store (true);
        });
        while (! done.load())
        {
            if (userInterface != nullptr)
                userInterface->idle();
            std::this_thread::yield();
        }
        host.join();
    }
};
} // namespace

// The parameter tree starts its timer before it has its parameters, and the processor's own timer
// runs from the start of its constructor; both would run while it is being made if the message
// thread were let in. Made through the factory on a host's thread, the constructor keeps the message
// thread at its hold until it returns: none of the instance's calls comes meanwhile, with the
// framework's own message thread as with the host's.
TEST_F (Vst3InstanceLife, AnInstanceMadeOnAHostThreadKeepsTheMessageThreadOutUntilItsConstructorReturns)
{
    for (const bool editorOpen : { false, true })
    {
        SCOPED_TRACE (editorOpen ? "an editor open" : "no editor open");
        auto host = probing (editorOpen);
        ASSERT_NE (host, nullptr);

        probe().watchMaking();
        Steinberg::Vst::IComponent* made = nullptr;
        onAHostThread (editorOpen ? host.get() : nullptr, [&] { made = vst3test::makeComponent(); });
        const auto callsWhileMade = probe().callsWhileMade.load();
        probe().madeReturned();
        ASSERT_NE (made, nullptr);

        EXPECT_TRUE (probe().heldWhileMade.load()) << "the message thread never came to a hold while the constructor ran";
        EXPECT_EQ (callsWhileMade, 0) << "the message thread ran the instance's timer while it was being made";
        made->release();
    }
}

// The framework's VST3 layer holds the message thread's lock while it lets go of the processor only
// when the component goes last; a host may terminate the edit controller last (the interface allows
// either order), and then the processor is ended on the host's thread while the message thread runs
// its calls. In either order, with the framework's message thread or the host's, no call of the
// message thread's reaches the processor once its destructor has begun; with the component gone
// first the destructor waits (by the probe) until a call has come, and it is kept out.
TEST_F (Vst3InstanceLife, NoCallOfTheMessageThreadReachesAProcessorBeingEndedInEitherOrder)
{
    for (const bool editorOpen : { false, true })
        for (const bool componentFirst : { true, false })
        {
            SCOPED_TRACE (juce::String (editorOpen ? "an editor open, " : "no editor open, ")
                          + (componentFirst ? "the component let go of first" : "the edit controller terminated first"));
            // Another instance lives on: the framework stops its own message thread with the last
            // component (the edit controller does not keep it).
            const auto other = probing (editorOpen);
            vst3test::SdkHost::Kind kind;
            kind.probe = &probe();
            kind.componentEndsFirst = componentFirst;
            auto host = vst3test::SdkHost::load (false, kind);
            ASSERT_NE (host, nullptr);

            // Let go of last, the component ends the processor under the message thread's lock,
            // which keeps the message thread's calls out: none can come to be waited for.
            probe().watchEnding (componentFirst);
            onAHostThread (editorOpen ? other.get() : nullptr, [&] { host.reset(); });

            EXPECT_EQ (probe().reachedWhileEnded.load(), 0) << "a call reached the processor while it was being ended";
            if (componentFirst)
            {
                EXPECT_GT (probe().keptOutWhileEnded.load(), 0) << "no call came while the processor was being ended";
            }
        }
}
