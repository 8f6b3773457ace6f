/*
 * Builds the accessibility handler for a dialog's content component and stores the title and
 * description that its getters return.
 */
#include "corvel/widgets/DialogAccessibilityHandler.h"

namespace corvel::widgets
{
// press is bound to the main-action callback and toggle to the cancel callback; both are moved
// into the action set.
DialogAccessibilityHandler::DialogAccessibilityHandler (juce::Component& content, juce::String t, juce::String d,
                                                        std::function<void()> press, std::function<void()> cancel)
    : juce::AccessibilityHandler (content, juce::AccessibilityRole::dialogWindow,
                                  juce::AccessibilityActions()
                                      .addAction (juce::AccessibilityActionType::press, std::move (press))
                                      .addAction (juce::AccessibilityActionType::toggle, std::move (cancel))),
      title (std::move (t)),
      description (std::move (d))
{
}
} // namespace corvel::widgets
