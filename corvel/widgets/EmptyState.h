#pragma once

#include "corvel/widgets/CommandButton.h"
#include "corvel/widgets/SvgIcon.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace corvel::widgets
{
/** What an empty list shows: a centred icon, title, message and an optional action button. It is
    transparent and lets clicks through, except on its button. */
class EmptyState : public juce::Component
{
public:
    EmptyState();
    ~EmptyState() override;

    /** Runs when the action button is clicked. */
    std::function<void()> onAction;

    void setTitleText (const juce::String& text);
    void setMessage (const juce::String& text);

    /** A non-empty text shows an action button with it; an empty one removes the button. */
    void setActionText (const juce::String& text);
    void setIcon (IconPainter painter);

    const juce::String& getTitleText() const noexcept { return titleText; }
    const juce::String& getMessage() const noexcept { return message; }
    CommandButton* getActionButton() const noexcept { return actionButton.get(); }

    /** The message's height at a width: 24, 48 or 72 (one to three lines), 0 without a message. */
    int measureMessageHeight (int width) const;

    /** Where the parts go for the current size. */
    struct Layout
    {
        juce::Rectangle<int> column;
        int blockTop = 0;
        juce::Rectangle<float> icon;
        juce::Rectangle<float> title;
        juce::Rectangle<float> message;
        juce::Rectangle<int> button;
    };
    Layout computeLayout() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

protected:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::String titleText;
    juce::String message;
    juce::String actionText;
    IconPainter icon;
    std::unique_ptr<CommandButton> actionButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmptyState)
};
} // namespace corvel::widgets
