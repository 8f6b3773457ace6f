/*
 * Tests the asynchronous listener helpers. `AsyncParamListener` turns parameter changes from any
 * thread into one later message-thread run per changed identifier, `CoalescedAsyncCall` keeps at
 * most one run pending, `AsyncChangeListener` does the same for a ChangeBroadcaster, and
 * `populateChoiceMenu` builds ticked items that set a choice parameter inside a host gesture. The
 * global new and delete are replaced by a counter that is active only while a thread-local flag is
 * set. With it, a test shows that repeated changes allocate nothing once a run is pending. Tests
 * make changes, drain the queue with `runPostedMessages`, and then check run counts, the values
 * seen and whether guarded components were reached.
 */
#include "corvel/widgets/AsyncChangeListener.h"
#include "corvel/widgets/AsyncParamListener.h"
#include "corvel/widgets/ChoiceMenu.h"
#include "corvel/widgets/CoalescedAsyncCall.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/TestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <thread>

// Counts heap allocations made by the current thread while counting is switched on, to show that a
// parameter change on the audio thread allocates nothing once a run is pending.
namespace
{
// Thread-local, so only the thread that sets it is counted; allocations on other threads are
// ignored.
thread_local bool countAllocations = false;
// Atomic because the audio thread increments it and the test thread reads it after the join.
std::atomic<int> allocationsCounted { 0 };
} // namespace

// malloc and free pair up here; the compiler cannot see that these replace the global forms.
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace
{
// A zero size is raised to 1 so malloc returns a distinct block; a null from malloc is passed on
// to the callers below.
void* countedAllocation (std::size_t size) noexcept
{
    if (countAllocations)
        ++allocationsCounted;
    return std::malloc (size == 0 ? 1 : size);
}
} // namespace

// Every plain (unaligned) form is replaced, so each allocation and its release pair up.
void* operator new (std::size_t size)
{
    // The throwing forms turn a failed malloc into bad_alloc; the nothrow forms return the null.
    if (auto* p = countedAllocation (size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size)
{
    if (auto* p = countedAllocation (size))
        return p;
    throw std::bad_alloc();
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation (size); }
// Every delete form uses free to match the malloc in `countedAllocation`.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }

using corvel::widgets::AsyncChangeListener;
using corvel::widgets::AsyncParamListener;
using widgets_test::runPostedMessages;
using widgets_test::pumpUntil;

namespace
{
// Filled by the callback: runs and last value per identifier, runs off the message thread, and the
// total.
struct Runs
{
    std::map<juce::String, int> byId;
    std::map<juce::String, float> lastValue;
    int offMessageThread = 0;
    int total = 0;
};

// Sets the value and notifies the host from whichever thread calls it.
void setFromThisThread (juce::RangedAudioParameter& p, float normalised)
{
    p.setValueNotifyingHost (normalised);
}
} // namespace

class ParamListeners : public ::testing::Test
{
protected:
    // Drains runs left pending by earlier tests so they are not counted here.
    void SetUp() override { ASSERT_TRUE (runPostedMessages()); } // nothing left over from earlier tests

    widgets_test::TestProcessor processor;
    // Members start up in declaration order, so `processor` exists before `state` and the
    // parameter references are taken from it.
    juce::AudioProcessorValueTreeState& state = processor.getState();
    juce::RangedAudioParameter& alpha = *state.getParameter ("alpha");
    juce::RangedAudioParameter& beta = *state.getParameter ("beta");
};

TEST_F (ParamListeners, ABurstOnAnotherThreadGivesOneRunPerChangedIdentifier)
{
    Runs runs;
    // "gain" is registered but never changed, so it must get no run.
    AsyncParamListener listener (state, { "alpha", "beta", "gain" }, [&] (const juce::String& id)
                                 {
                                     if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
                                         ++runs.offMessageThread;
                                     ++runs.byId[id];
                                     ++runs.total;
                                     runs.lastValue[id] = state.getParameter (id)->getValue();
                                 });

    // Audio-rate automation: thousands of changes before the message thread runs.
    std::thread audio ([&]
                       {
                           // 2000 changes to alpha, 500 to beta, then alpha set to 0.25, all
                           // before the message thread gets a turn.
                           for (int i = 0; i < 2000; ++i)
                               setFromThisThread (alpha, (float) (i % 100) / 100.0f);
                           for (int i = 0; i < 500; ++i)
                               setFromThisThread (beta, (float) i / 1000.0f);
                           setFromThisThread (alpha, 0.25f);
                       });
    audio.join();
    EXPECT_EQ (runs.total, 0); // nothing runs on the changing thread

    ASSERT_TRUE (runPostedMessages());
    EXPECT_EQ (runs.offMessageThread, 0);
    EXPECT_EQ (runs.byId["alpha"], 1);
    EXPECT_EQ (runs.byId["beta"], 1);
    EXPECT_EQ (runs.byId["gain"], 0);
    EXPECT_EQ (runs.total, 2);
    EXPECT_FLOAT_EQ (runs.lastValue["alpha"], 0.25f); // the run sees the latest value
    // The last beta change is i = 499, which gives 0.499.
    EXPECT_FLOAT_EQ (runs.lastValue["beta"], 0.499f);

    // Once a run has happened, the next change is heard again.
    std::thread again ([&] { setFromThisThread (alpha, 0.75f); });
    again.join();
    ASSERT_TRUE (runPostedMessages());
    EXPECT_EQ (runs.byId["alpha"], 2);
    EXPECT_FLOAT_EQ (runs.lastValue["alpha"], 0.75f);
}

// A change made on the message thread is also deferred; the two changes before the second drain
// give one run.
TEST_F (ParamListeners, MessageThreadChangesAreDeliveredLaterNotDuringTheChange)
{
    int runs = 0;
    AsyncParamListener listener (state, { "alpha" }, [&] { ++runs; });
    alpha.setValueNotifyingHost (0.9f);
    EXPECT_EQ (runs, 0);
    EXPECT_TRUE (pumpUntil ([&] { return runs == 1; }));
    alpha.setValueNotifyingHost (0.1f);
    alpha.setValueNotifyingHost (0.2f);
    ASSERT_TRUE (runPostedMessages());
    EXPECT_EQ (runs, 2);
}

TEST_F (ParamListeners, PendingChangesAllocateNothingOnTheChangingThread)
{
    int runs = 0;
    AsyncParamListener listener (state, { "alpha", "beta" }, [&] (const juce::String&) { ++runs; });

    // The tree hands over identifiers it already holds; so does this "audio thread".
    const juce::String alphaId ("alpha"), betaId ("beta");
    std::thread audio ([&]
                       {
                           // These first changes post the runs; counting starts only after that,
                           // so every counted change falls while runs are pending.
                           listener.parameterChanged (alphaId, 0.1f); // posts the run
                           listener.parameterChanged (betaId, 0.1f);
                           countAllocations = true;
                           for (int i = 0; i < 1000; ++i)
                           {
                               listener.parameterChanged (alphaId, (float) i);
                               listener.parameterChanged (betaId, (float) i);
                           }
                           countAllocations = false;
                       });
    audio.join();
    // Zero shows that marking an already-pending identifier allocates nothing.
    EXPECT_EQ (allocationsCounted.load(), 0);
    ASSERT_TRUE (runPostedMessages());
    EXPECT_EQ (runs, 2);
}

// An empty callback is accepted, an unknown identifier is ignored, and a repeated one still gives
// one run per drained change.
TEST_F (ParamListeners, EmptyCallbacksUnknownAndRepeatedIdentifiers)
{
    {
        AsyncParamListener silent (state, { "alpha" }, std::function<void()>());
        alpha.setValueNotifyingHost (0.3f);
        ASSERT_TRUE (runPostedMessages()); // the run happens and does nothing
    }

    std::map<juce::String, int> runs;
    AsyncParamListener listener (state, { "nope", "beta", "beta" }, [&] (const juce::String& id) { ++runs[id]; });
    beta.setValueNotifyingHost (0.3f);
    ASSERT_TRUE (runPostedMessages());
    beta.setValueNotifyingHost (0.4f);
    ASSERT_TRUE (runPostedMessages());
    EXPECT_EQ (runs["beta"], 2);
    EXPECT_EQ (runs.count ("nope"), 0u);
    EXPECT_EQ (runs.size(), 1u);
}

TEST_F (ParamListeners, ComponentGuards)
{
    struct Target : juce::Component
    {
        int calls = 0;
        juce::StringArray ids;
    };

    auto target = std::make_unique<Target>();
    // `forComponent` passes the target to the callable, and the WithParameterId form also passes
    // the identifier.
    auto listener = AsyncParamListener::forComponent (state, { "alpha" }, *target, [] (Target& t) { ++t.calls; });
    auto withId = AsyncParamListener::forComponentWithParameterId (state, { "alpha", "beta" }, *target,
                                                                   [] (Target& t, const juce::String& id) { t.ids.add (id); });
    beta.setValueNotifyingHost (0.8f);
    alpha.setValueNotifyingHost (0.8f);
    ASSERT_TRUE (runPostedMessages());
    EXPECT_EQ (target->calls, 1);
    // Identifiers arrive in the order they changed: beta first, then alpha.
    EXPECT_EQ (target->ids.joinIntoString (","), "beta,alpha");

    // Deleted between the change and the run: the callable is not called.
    bool reached = false;
    auto doomed = std::make_unique<Target>();
    auto guard = AsyncParamListener::forComponent (state, { "beta" }, *doomed, [&] (Target&) { reached = true; });
    beta.setValueNotifyingHost (0.1f);
    // The target is deleted after the change but before the drain.
    doomed.reset();
    ASSERT_TRUE (runPostedMessages());
    EXPECT_FALSE (reached);
}

TEST_F (ParamListeners, RunsQueuedBeforeDestructionStillHappenOnce)
{
    // Captured by value so the count outlives the listener.
    auto runs = std::make_shared<int> (0);
    auto listener = std::make_unique<AsyncParamListener> (state, juce::StringArray { "alpha" },
                                                          [runs] (const juce::String&) { ++*runs; });
    std::thread audio ([&] { setFromThisThread (alpha, 0.6f); setFromThisThread (alpha, 0.7f); });
    audio.join();
    // The change at 0.1 after the reset is not heard, and the run queued before it still happens,
    // so the count is 1.
    listener.reset(); // unregistered; the queued run holds its own callback
    alpha.setValueNotifyingHost (0.1f);
    ASSERT_TRUE (runPostedMessages());
    EXPECT_EQ (*runs, 1);
}

// `trigger` returns true only when it posts a run, and false while one is pending; a run pending
// at destruction still happens.
TEST (CoalescedAsyncCall, OnePendingRunAtATime)
{
    ASSERT_TRUE (runPostedMessages());
    auto runs = std::make_shared<int> (0);
    {
        corvel::widgets::CoalescedAsyncCall call ([runs] { ++*runs; });
        EXPECT_FALSE (call.isPending());
        EXPECT_TRUE (call.trigger());
        EXPECT_TRUE (call.isPending());
        EXPECT_FALSE (call.trigger());
        ASSERT_TRUE (runPostedMessages());
        EXPECT_EQ (*runs, 1);
        EXPECT_FALSE (call.isPending());
        EXPECT_TRUE (call.trigger());
    } // destroyed while pending
    ASSERT_TRUE (runPostedMessages());
    EXPECT_EQ (*runs, 2);
}

// Three asynchronous sends give one call, a synchronous send calls at once, and no call comes
// after the listener or the guarded target is gone.
TEST (AsyncChangeListener, OneCallbackPerDeliveryAndAGuard)
{
    juce::ChangeBroadcaster broadcaster;
    int calls = 0;
    {
        AsyncChangeListener listener (broadcaster, [&] { ++calls; });
        broadcaster.sendChangeMessage();
        broadcaster.sendChangeMessage();
        broadcaster.sendChangeMessage();
        EXPECT_EQ (calls, 0);
        ASSERT_TRUE (runPostedMessages());
        EXPECT_EQ (calls, 1);
        broadcaster.sendSynchronousChangeMessage();
        EXPECT_EQ (calls, 2);
    }
    broadcaster.sendSynchronousChangeMessage(); // unregistered
    EXPECT_EQ (calls, 2);

    struct Target : juce::Component
    {
        int calls = 0;
    };
    auto target = std::make_unique<Target>();
    auto guarded = AsyncChangeListener::forComponent (broadcaster, *target, [] (Target& t) { ++t.calls; });
    broadcaster.sendSynchronousChangeMessage();
    EXPECT_EQ (target->calls, 1);
    target.reset();
    broadcaster.sendSynchronousChangeMessage(); // no component: nothing happens
    AsyncChangeListener empty (broadcaster, {});
    broadcaster.sendSynchronousChangeMessage();
}

namespace
{
// Text, tick state and action of each item, in menu order.
struct MenuItems
{
    std::vector<juce::String> texts;
    std::vector<bool> ticked;
    std::vector<std::function<void()>> actions;
};

// Also checks that every item is enabled and has no positive ID.
MenuItems itemsOf (const juce::PopupMenu& menu)
{
    MenuItems items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        items.texts.push_back (item.text);
        items.ticked.push_back (item.isTicked);
        items.actions.push_back (item.action);
        EXPECT_LE (item.itemID, 0); // no ID of its own: the action tells the items apart
        EXPECT_TRUE (item.isEnabled);
    }
    return items;
}
} // namespace

TEST_F (ParamListeners, ChoiceMenusSetTheirParameterInsideAGesture)
{
    juce::PopupMenu none;
    // A continuous parameter, an unknown identifier, and three labels for five choices each add
    // nothing.
    corvel::apvts::populateChoiceMenu (none, state, "alpha", {});   // continuous
    corvel::apvts::populateChoiceMenu (none, state, "missing", {}); // unknown
    corvel::apvts::populateChoiceMenu (none, state, "mode", { "one", "two", "three" }); // 3 labels, 5 choices
    EXPECT_EQ (none.getNumItems(), 0);

    auto& mode = *state.getParameter ("mode");
    // Five choices sit at steps of 0.25, so 0.5 is index 2.
    mode.setValueNotifyingHost (0.5f); // index 2
    juce::PopupMenu menu;
    corvel::apvts::populateChoiceMenu (menu, state, "mode", {});
    auto items = itemsOf (menu);
    ASSERT_EQ (items.texts.size(), 5u);
    EXPECT_EQ (items.texts[0], "A");
    EXPECT_EQ (items.texts[4], "E");
    EXPECT_EQ (items.ticked, (std::vector<bool> { false, false, true, false, false }));

    widgets_test::GestureCounter gestures (mode);
    // Choosing the ticked item sets nothing and opens no gesture.
    items.actions[2](); // already ticked: nothing, no gesture
    EXPECT_EQ (gestures.begins.load(), 0);
    // Index 4 gives 1.0 and index 1 gives 0.25; each is one change inside its own gesture.
    items.actions[4]();
    EXPECT_FLOAT_EQ (mode.getValue(), 1.0f);
    items.actions[1]();
    EXPECT_FLOAT_EQ (mode.getValue(), 0.25f);
    EXPECT_EQ (gestures.begins.load(), 2);
    EXPECT_EQ (gestures.ends.load(), 2);
    EXPECT_EQ (gestures.changes.load(), 2);

    juce::PopupMenu labelled;
    // Five labels match five choices, so they replace the texts; the tick follows the value 0.25,
    // which is index 1.
    corvel::apvts::populateChoiceMenu (labelled, state, "mode", { "v", "w", "x", "y", "z" });
    const auto labels = itemsOf (labelled);
    EXPECT_EQ (labels.texts[3], "y");
    EXPECT_TRUE (labels.ticked[1]);

    // A parameter of a single choice lists it but no item changes anything.
    auto& single = *state.getParameter ("single");
    // A single choice gives one item whose action changes nothing and opens no gesture.
    widgets_test::GestureCounter singleGestures (single);
    juce::PopupMenu one;
    corvel::apvts::populateChoiceMenu (one, state, "single", {});
    const auto only = itemsOf (one);
    ASSERT_EQ (only.actions.size(), 1u);
    only.actions[0]();
    EXPECT_EQ (singleGestures.begins.load(), 0);
}
