#include "processor/MessageThreadHold.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace vantrel
{
struct MessageThreadHold::Gate
{
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    std::atomic<bool> waiting { false };
};

MessageThreadHold::MessageThreadHold (juce::AudioProcessor::WrapperType wrapper)
{
    if (wrapper != juce::AudioProcessor::wrapperType_VST3)
        return;
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread()
        || messageManager->currentThreadHasLockedMessageManager())
        return;

    // The gate is shared with the timer's call, which may come long after this hold ended (when
    // the message thread was busy meanwhile): it then finds the gate open and returns at once.
    gate = std::make_shared<Gate>();
    juce::Timer::callAfterDelay (1, [held = gate] {
        std::unique_lock<std::mutex> hold (held->lock);
        held->waiting.store (! held->open);
        held->opened.wait (hold, [&] { return held->open; });
    });
}

bool MessageThreadHold::messageThreadWaits() const noexcept { return gate != nullptr && gate->waiting.load(); }

MessageThreadHold::~MessageThreadHold()
{
    if (gate == nullptr)
        return;
    {
        const std::lock_guard<std::mutex> hold (gate->lock);
        gate->open = true;
    }
    gate->opened.notify_all();
}
} // namespace vantrel
