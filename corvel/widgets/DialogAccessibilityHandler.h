#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::widgets
{
/** The accessibility face of a dialog's content: a dialog window whose title and description are
    the dialog's heading and message; "press" chooses the dialog's main action and "toggle"
    cancels it. */
class DialogAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    DialogAccessibilityHandler (juce::Component& content, juce::String title, juce::String description,
                                std::function<void()> press, std::function<void()> cancel);

    juce::String getTitle() const override { return title; }
    juce::String getDescription() const override { return description; }

private:
    juce::String title;
    juce::String description;
};
} // namespace corvel::widgets
