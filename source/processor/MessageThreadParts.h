#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vantrel
{
/** What of a processor the message thread runs, kept apart from the processor so that it can
    outlive it: the processor's timer and asynchronous updates, and the change broadcasters and undo
    manager whose messages the message thread delivers.

    A host may end a processor on a thread of its own while the message thread runs (the VST3
    wrapper's edit controller lets go of the processor without the message thread's lock, and with
    an editor open the message thread is the host's user-interface thread, which the host may be
    blocking). Nothing here waits for the message thread to come to anything:
    - Every call of the timer and the updates into the processor is a visit, made on the message
      thread only while the processor is open: from the end of its constructor until close(), the
      destructor's first act. Once close() has returned no call reaches the processor; those that
      come find it closed and return at once.
    - A visit already under way when close() is called is waited for; only then can the processor
      be taken down under it. That waits for the processor's own bounded work on the message thread,
      never for anything a host does: a visit reaches the host only through the processor's
      listeners, and the framework's VST3 layer, which makes and ends processors on host threads,
      removes its listener before it lets go of the processor, so a visit that could be inside the
      host at that point was sent there by the framework itself through a listener it had already
      removed. The thread that closes holds nothing while it waits, so the visit waits for nothing of
      it either. A processor ended from inside one of its own visits (a host ending it in a call
      the visit made) cannot wait for that visit and does not.
    - The parts themselves are deleted on the message thread, after the processor: the message that
      owns them is posted by the destructor's thread. A timer's or an update's call that had already
      left the framework's queue when the processor ended thus finds them alive, and closed. */
class MessageThreadParts
{
public:
    /** Deletes the parts at once on the message thread (or where no message thread exists), else
        hands them to it. */
    struct Ender
    {
        void operator() (MessageThreadParts* parts) const;
    };
    using Owned = std::unique_ptr<MessageThreadParts, Ender>;
    static Owned make();

    ~MessageThreadParts();

    /** A call into the processor that the message thread makes later, as a visit; any thread may ask
        for it or take the request back. */
    class Update final : private juce::AsyncUpdater
    {
    public:
        void trigger() { triggerAsyncUpdate(); }
        void cancel() { cancelPendingUpdate(); }

    private:
        friend class MessageThreadParts;
        Update (MessageThreadParts& owner, std::function<void()> call);
        void handleAsyncUpdate() override;

        MessageThreadParts& owner;
        const std::function<void()> call;

        JUCE_DECLARE_NON_COPYABLE (Update)
    };

    /** An update of the processor's; while it is being made only. */
    Update& addUpdate (std::function<void()> call);

    /** The processor's timer, that many times a second from now on, as a visit; while it is being
        made only, once. */
    void startTicking (int timesPerSecond, std::function<void()> tick);

    /** Lets the calls reach the processor: the end of its constructor. */
    void open();

    /** Shuts the calls out of the processor for good: the start of its destructor. */
    void close();

    juce::UndoManager undoManager { 30000, 30 };
    juce::ChangeBroadcaster blockFlowChanges, macroChanges, patternChanges;

private:
    MessageThreadParts() = default;

    struct Ticker;
    void visit (const std::function<void()>& call);

    enum class Stage
    {
        beingMade,
        open,
        closed
    };

    std::mutex lock;
    std::condition_variable visitEnded;
    Stage stage = Stage::beingMade;
    int visits = 0;                // under way on the message thread
    std::thread::id visitingThread; // the message thread, while visits is above 0

    std::unique_ptr<Ticker> ticker;
    std::vector<std::unique_ptr<Update>> updates;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadParts)
};
} // namespace vantrel
