#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel::widgets
{
/** True when the component and every parent of it are visible and the outermost one is a window
    on the desktop: what Component::isShowing tells, except that it does not ask the window
    system whether the window is minimised. On Linux that question is a round trip to the display
    server, too dear for a display's timer to ask on every tick. */
inline bool isVisibleInWindow (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (! c->isVisible())
            return false;
        if (c->getParentComponent() == nullptr)
            return c->isOnDesktop();
    }
    return false;
}
} // namespace corvel::widgets
