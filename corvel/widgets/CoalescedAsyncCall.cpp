#include "corvel/widgets/CoalescedAsyncCall.h"

#include <atomic>

namespace corvel::widgets
{
class CoalescedAsyncCall::Message final : public juce::MessageManager::MessageBase
{
public:
    explicit Message (std::function<void()> fn) : function (std::move (fn)) {}

    void messageCallback() override
    {
        // Cleared before the run, so a change made while it runs is posted again.
        pending.store (false);
        if (function)
            function();
    }

    const std::function<void()> function;
    std::atomic<bool> pending { false };
};

CoalescedAsyncCall::CoalescedAsyncCall (std::function<void()> function)
    : message (new Message (std::move (function)))
{
}

CoalescedAsyncCall::~CoalescedAsyncCall() = default;

CoalescedAsyncCall::CoalescedAsyncCall (CoalescedAsyncCall&& other) noexcept = default;
CoalescedAsyncCall& CoalescedAsyncCall::operator= (CoalescedAsyncCall&& other) noexcept = default;

bool CoalescedAsyncCall::trigger()
{
    if (message == nullptr || message->pending.exchange (true))
        return false;

    // The message is in no queue while it is not pending, so posting the same object again is
    // safe. A post refused (the message loop is shutting down) must not leave the mark set.
    if (! message->post())
    {
        message->pending.store (false);
        return false;
    }
    return true;
}

bool CoalescedAsyncCall::isPending() const
{
    return message != nullptr && message->pending.load();
}
} // namespace corvel::widgets
