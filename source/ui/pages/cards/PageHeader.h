#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace vantrel::ui::primitives
{
/** The header row of a page: a title at the left, a subtitle and a status right-aligned, and the
    page's action components (not owned) at the right end. The header itself ignores clicks; its
    actions take them. */
class PageHeader : public juce::Component
{
public:
    /** Every page header is this high, at the top of its page; page content starts below it. */
    static constexpr int height = 48;

    struct Action
    {
        juce::Component* component = nullptr; // null entries take no space
        int width = 0;
    };

    PageHeader();
    ~PageHeader() override;

    /** The header's place in a page's area: the top `height` units (all of a shorter page). */
    static juce::Rectangle<int> boundsInPage (juce::Rectangle<int> page);

    void setTitle (const juce::String& text);
    void setSubtitle (const juce::String& text);
    void setStatus (const juce::String& text);
    const juce::String& getTitleText() const noexcept { return title; }

    void setActions (std::vector<Action> newActions);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    static void setText (juce::String& stored, const juce::String& text, juce::Component& owner);
    int actionsWidth() const;

    juce::String title, subtitle, status;
    std::vector<Action> actions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageHeader)
};
} // namespace vantrel::ui::primitives
