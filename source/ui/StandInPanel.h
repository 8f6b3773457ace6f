#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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

private:
    juce::String title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandInPanel)
};
} // namespace vantrel::ui
