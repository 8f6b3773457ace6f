#pragma once

#include "ui/pages/MacroRow.h"

namespace vantrel::ui::widgets
{
/** The macros' routing as a table: "MACRO", "NAME" and "TARGETS" over one row per macro, with a
    switch between targets 1-4 and 5-8. */
class MacroAssignmentInspector : public juce::Component
{
public:
    explicit MacroAssignmentInspector (VantrelAudioProcessor& processor);
    ~MacroAssignmentInspector() override;

    void refresh();
    MacroRow& getRow (int macro) noexcept { return *rows[(size_t) macro]; }
    corvel::widgets::CommandButton& getPageButton() noexcept { return pageButton; }
    int getTargetPage() const noexcept { return targetPage; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::array<std::unique_ptr<MacroRow>, 4> rows;
    corvel::widgets::CommandButton pageButton { "TARGETS 5-8" };
    juce::Rectangle<int> headerStrip;
    int targetPage = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroAssignmentInspector)
};
} // namespace vantrel::ui::widgets
