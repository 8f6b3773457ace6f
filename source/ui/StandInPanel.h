#pragma once

#include "corvel/widgets/CommandButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vantrel::ui
{
/** A titled surface standing where a part of the editor will be: it shows its name, takes
    keyboard focus as the finished part will, and edits nothing. */
class StandInPanel : public juce::Component
{
public:
    explicit StandInPanel (const juce::String& title, bool wantsFocus = true);

    const juce::String& getTitle() const noexcept { return title; }
    void setTitle (const juce::String& newTitle);

    void paint (juce::Graphics& g) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

    /** The area under the title, where a stand-in may put its few buttons. */
    juce::Rectangle<int> getBodyArea() const;

    /** Shows a "Close" button at the bottom right that calls the function it is given when
        clicked (the function is looked up at the click, so it may be assigned later). */
    void addCloseButton (const std::function<void()>& onClose);

    void resized() override;

private:
    juce::String title;
    std::unique_ptr<corvel::widgets::CommandButton> closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandInPanel)
};
} // namespace vantrel::ui
