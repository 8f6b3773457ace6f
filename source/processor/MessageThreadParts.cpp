#include "processor/MessageThreadParts.h"

#include "processor/LifeProbe.h"

namespace vantrel
{
struct MessageThreadParts::Ticker final : juce::Timer
{
    Ticker (MessageThreadParts& p, std::function<void()> c) : parts (p), tick (std::move (c)) {}
    ~Ticker() override { stopTimer(); }
    void timerCallback() override { parts.visit (tick); }

    MessageThreadParts& parts;
    const std::function<void()> tick;
};

MessageThreadParts::Owned MessageThreadParts::make() { return Owned (new MessageThreadParts()); }

void MessageThreadParts::Ender::operator() (MessageThreadParts* parts) const
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
    {
        delete parts;
        return;
    }
    // The posted call owns the parts; the framework lets go of a message on the thread that
    // delivered it, so they are deleted there (or with the queue, should the program end first;
    // where nothing can be posted any more, at once, with nothing left to run them).
    std::shared_ptr<MessageThreadParts> owned (parts);
    juce::MessageManager::callAsync ([owned] {});
}

MessageThreadParts::~MessageThreadParts()
{
    ticker.reset();
    updates.clear();
}

MessageThreadParts::Update::Update (MessageThreadParts& o, std::function<void()> c) : owner (o), call (std::move (c)) {}

void MessageThreadParts::Update::handleAsyncUpdate() { owner.visit (call); }

MessageThreadParts::Update& MessageThreadParts::addUpdate (std::function<void()> call)
{
    updates.push_back (std::unique_ptr<Update> (new Update (*this, std::move (call))));
    return *updates.back();
}

void MessageThreadParts::startTicking (int timesPerSecond, std::function<void()> tick)
{
    jassert (ticker == nullptr);
    ticker = std::make_unique<Ticker> (*this, std::move (tick));
    ticker->startTimerHz (timesPerSecond);
}

void MessageThreadParts::open()
{
    const std::lock_guard<std::mutex> guard (lock);
    stage = Stage::open;
}

void MessageThreadParts::close()
{
    std::unique_lock<std::mutex> guard (lock);
    stage = Stage::closed;
    if (visits > 0 && visitingThread == std::this_thread::get_id())
    {
        jassertfalse; // ended from inside one of its own visits: the visit will go on into a processor that is gone
        return;
    }
    visitEnded.wait (guard, [this] { return visits == 0; });
}

void MessageThreadParts::visit (const std::function<void()>& call)
{
    bool reaches = false;
    {
        const std::lock_guard<std::mutex> guard (lock);
        reaches = stage == Stage::open;
        if (reaches && visits++ == 0)
            visitingThread = std::this_thread::get_id();
    }
    LifeProbe::reportVisit (this, reaches);
    if (! reaches)
        return;

    // Ended however the call ends: close() waits for it.
    struct Leave
    {
        MessageThreadParts& parts;
        ~Leave()
        {
            {
                const std::lock_guard<std::mutex> guard (parts.lock);
                --parts.visits;
            }
            parts.visitEnded.notify_all();
        }
    } leave { *this };
    call();
}
} // namespace vantrel
