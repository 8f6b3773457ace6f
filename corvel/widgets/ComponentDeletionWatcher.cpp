/*
 * Listens for one component's deletion and runs a callback once when it happens, removing itself
 * as a listener first.
 */
#include "corvel/widgets/ComponentDeletionWatcher.h"

namespace corvel::widgets
{
ComponentDeletionWatcher::ComponentDeletionWatcher (juce::Component& c, std::function<void()> callback)
    : watched (&c), onDeleted (std::move (callback))
{
    c.addComponentListener (this);
}

ComponentDeletionWatcher::~ComponentDeletionWatcher()
{
    // The safe pointer is null once the component is gone, so the destructor never touches a
    // deleted component.
    if (auto* c = watched.getComponent())
        c->removeComponentListener (this);
}

void ComponentDeletionWatcher::componentBeingDeleted (juce::Component& component)
{
    component.removeComponentListener (this);
    watched = nullptr;

    // Moved out before the call, so it runs at most once and stays alive even if the callback
    // deletes this watcher.
    auto callback = std::move (onDeleted);
    onDeleted = nullptr;
    if (callback)
        callback(); // may delete this watcher
}
} // namespace corvel::widgets
