#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

// Waiting on the message thread by condition, never by a fixed time: on a loaded machine a fixed
// pump can end before a timer or a posted call has run.
namespace vantrel::test
{
/** Runs the message loop until the condition holds or the time is up; returns the condition. The
    time limit only ends a wait for something that never comes. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

/** Runs every call posted to the message thread so far (and any they post before a marker posted
    now): the queue is first in, first out, so once the marker has run they all have. */
inline bool runPostedMessages()
{
    auto reached = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([reached] { *reached = true; });
    return pumpUntil ([reached] { return *reached; });
}
} // namespace vantrel::test
