/*
 * Forwards the wheel, in the Viewport's coordinates, to the nearest enclosing Viewport unless the
 * control or any child holds keyboard focus.
 */
#include "corvel/widgets/ScrollingPanelWheel.h"

namespace corvel::widgets
{
bool passWheelToScrollingPanel (juce::Component& control, const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto* panel = control.findParentComponentOfClass<juce::Viewport>();
    if (panel == nullptr || control.hasKeyboardFocus (true))
        return false;
    panel->mouseWheelMove (e.getEventRelativeTo (panel), wheel);
    return true;
}
} // namespace corvel::widgets
