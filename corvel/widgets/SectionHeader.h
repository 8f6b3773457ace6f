#pragma once

#include "corvel/widgets/Typography.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::widgets
{
/** A section's header row: a title at the left and an optional detail text at the right, written
    in capitals. With an action set, the detail becomes a small button (click, Return or Space). */
class SectionHeader : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit SectionHeader (const juce::String& title = {});
    ~SectionHeader() override;

    std::function<void()> onAction;

    void setTitleText (const juce::String& text);
    void setDetailText (const juce::String& text);
    void setTitleFontRole (TextStyle style);

    const juce::String& getTitleText() const noexcept { return titleText; }
    const juce::String& getDetailText() const noexcept { return detailText; }
    TextStyle getTitleFontRole() const noexcept { return titleStyle; }

    /** Where the detail sits (and the action is hit); empty without detail text. */
    juce::Rectangle<int> getActionArea() const noexcept { return actionArea; }

    /** Where the title is drawn. */
    juce::Rectangle<float> getTitleArea() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

private:
    void updateActionArea();
    juce::Rectangle<int> getRow() const;
    void runAction();

    juce::String titleText;
    TextStyle titleStyle = TextStyle::eyebrow;
    juce::String detailText;
    juce::Rectangle<int> actionArea;
    bool actionHovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionHeader)
};
} // namespace corvel::widgets
