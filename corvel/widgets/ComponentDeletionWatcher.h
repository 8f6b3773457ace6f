#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::widgets
{
/** Tells its owner, once, that a component it does not own is about to be deleted, at the start
    of that component's base destructor (its derived parts are already gone, so the callback must
    not call back into it). Self-deleting overlays use it to leave with the parent they sit on
    instead of outliving it. The callback may delete the watcher. */
class ComponentDeletionWatcher : private juce::ComponentListener
{
public:
    ComponentDeletionWatcher (juce::Component& watched, std::function<void()> onDeleted);
    ~ComponentDeletionWatcher() override;

private:
    void componentBeingDeleted (juce::Component& component) override;

    juce::Component::SafePointer<juce::Component> watched;
    std::function<void()> onDeleted;

    JUCE_DECLARE_NON_COPYABLE (ComponentDeletionWatcher)
};
} // namespace corvel::widgets
