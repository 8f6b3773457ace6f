/*
 * Ties a callback to a broadcaster's change notifications from construction until destruction,
 * skipping an empty callback.
 */
#include "corvel/widgets/AsyncChangeListener.h"

namespace corvel::widgets
{
AsyncChangeListener::AsyncChangeListener (juce::ChangeBroadcaster& source, std::function<void()> cb)
    : broadcaster (source), callback (std::move (cb))
{
    broadcaster.addChangeListener (this);
}

AsyncChangeListener::~AsyncChangeListener()
{
    // Unregistering keeps the broadcaster from notifying a destroyed listener.
    broadcaster.removeChangeListener (this);
}

void AsyncChangeListener::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (callback)
        callback();
}
} // namespace corvel::widgets
