#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace corvel::widgets
{
/** A function run on the message thread, posted at most once while a run is pending.

    trigger() may be called from any thread, the audio thread included: it posts one reusable
    message when none is queued and otherwise does nothing, so a burst of triggers before the
    message thread gets round to it gives one run, which sees whatever state is current by then.
    Nothing is allocated per trigger. The queued message holds its own reference to the function
    and the pending mark, so a run already queued still happens (once) after this object is gone;
    the function must therefore not refer to the owner except through a guard. */
class CoalescedAsyncCall
{
public:
    explicit CoalescedAsyncCall (std::function<void()> function);
    ~CoalescedAsyncCall();

    CoalescedAsyncCall (CoalescedAsyncCall&&) noexcept;
    CoalescedAsyncCall& operator= (CoalescedAsyncCall&&) noexcept;

    /** Posts the run unless one is already pending. Returns true when this call posted it. */
    bool trigger();

    /** True from a posting trigger until the run starts. */
    bool isPending() const;

private:
    class Message;
    juce::ReferenceCountedObjectPtr<Message> message;

    JUCE_DECLARE_NON_COPYABLE (CoalescedAsyncCall)
};
} // namespace corvel::widgets
