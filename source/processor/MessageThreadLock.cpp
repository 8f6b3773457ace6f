#include "processor/MessageThreadLock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vantrel
{
MessageThreadLock::MessageThreadLock (const juce::AudioProcessor& processor)
{
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_VST3)
        return;
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread()
        || messageManager->currentThreadHasLockedMessageManager())
        return;

    // tryEnter waits until the message thread takes our message or abort is called; a second
    // thread calls abort once maxWaitMs have passed without an answer.
    std::mutex settledLock;
    std::condition_variable settledChanged;
    bool settled = false;
    std::thread giveUp ([&] {
        std::unique_lock<std::mutex> hold (settledLock);
        if (! settledChanged.wait_for (hold, std::chrono::milliseconds (maxWaitMs), [&] { return settled; }))
            lock.abort();
    });

    locked = lock.tryEnter();
    {
        const std::lock_guard<std::mutex> hold (settledLock);
        settled = true;
    }
    settledChanged.notify_one();
    giveUp.join();
}

MessageThreadLock::~MessageThreadLock()
{
    if (locked)
        lock.exit();
}
} // namespace vantrel
