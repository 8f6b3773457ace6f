/*
 * Shows the four macro rows under a header strip that holds column headings and a page button. The
 * button flips targetPage between 0 and 1 and pushes the new page to every row. resized lays out
 * the strip first, then the rows. paint draws the headings over the columns that
 * computeMacroRowLayout gives for the inspector's bounds.
 */
#include "ui/pages/MacroAssignmentInspector.h"

#include "ui/TokenPalette.h"
#include "corvel/widgets/Typography.h"

namespace vantrel::ui::widgets
{
namespace
{
constexpr int headerHeight = 24;
constexpr int pageButtonWidth = 104;
} // namespace

MacroAssignmentInspector::MacroAssignmentInspector (VantrelAudioProcessor& processor)
{
    setTitle ("Macro assignment inspector");
    for (int m = 0; m < 4; ++m)
    {
        rows[(size_t) m] = std::make_unique<MacroRow> (processor, m);
        addAndMakeVisible (*rows[(size_t) m]);
    }
    // Each macro has eight targets; the rows show four at a time.
    pageButton.setTooltip ("Show the other four targets of each macro");
    pageButton.onClick = [this]
    {
        targetPage = 1 - targetPage;
        // The button names the page it would switch to, so it reads TARGETS 5-8 while targets 1-4
        // are shown.
        pageButton.setButtonText (targetPage == 0 ? "TARGETS 5-8" : "TARGETS 1-4");
        for (auto& row : rows)
            row->setTargetPage (targetPage);
        repaint();
    };
    addAndMakeVisible (pageButton);
}

MacroAssignmentInspector::~MacroAssignmentInspector() = default;

void MacroAssignmentInspector::refresh()
{
    for (auto& row : rows)
        row->refresh();
}

void MacroAssignmentInspector::resized()
{
    auto area = getLocalBounds();
    // Reset first so that, with empty bounds, paint finds an empty strip and draws no headings.
    headerStrip = {};
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;
    headerStrip = area.removeFromTop (juce::jmin (area.getHeight(), headerHeight));
    pageButton.setBounds (headerStrip.withTrimmedRight (16).removeFromRight (juce::jmin (headerStrip.getWidth(), pageButtonWidth)));
    if (area.getHeight() > 8)
        area.removeFromTop (8);
    auto block = area.removeFromTop (juce::jmin (area.getHeight(), 268));
    // The 12 covers the three 4-unit gaps; a 268-unit block gives rows of (268 - 12) / 4 = 64.
    const auto rowHeight = (block.getHeight() - 12) / 4;
    for (int m = 0; m < 4; ++m)
    {
        if (m > 0)
            block.removeFromTop (juce::jmin (block.getHeight(), 4));
        // The last row takes whatever is left, which absorbs the remainder of the division.
        rows[(size_t) m]->setBounds (m == 3 ? block : block.removeFromTop (juce::jmax (0, juce::jmin (block.getHeight(), rowHeight))));
    }
}

void MacroAssignmentInspector::paint (juce::Graphics& g)
{
    if (headerStrip.isEmpty())
        return;
    const auto layout = computeMacroRowLayout (getLocalBounds());
    const auto colour = tokens().textTertiary;
    const auto heading = [&] (juce::Rectangle<int> column, const juce::String& text)
    {
        // A heading takes only its column's horizontal span, moved into the header strip; an empty
        // column gets no heading.
        if (! column.isEmpty())
            corvel::typography::drawText (g, corvel::TextStyle::label, text,
                                          column.withY (headerStrip.getY()).withHeight (headerStrip.getHeight()).toFloat(),
                                          colour, juce::Justification::centredLeft);
    };
    heading (layout.badge.getUnion (layout.swatch), "MACRO");
    heading (layout.name, "NAME");
    heading (layout.targets[0].getUnion (layout.targets[3]), targetPage == 0 ? "TARGETS" : "TARGETS 5-8");
}
} // namespace vantrel::ui::widgets
