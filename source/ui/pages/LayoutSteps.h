#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vantrel::ui::layout
{
/** How far a panel's content stays inside its border on every side, as on the Sound page's cards:
    titles, captions, chips and header buttons never sit on the border. */
constexpr int panelInset = 16;

/** Takes up to `width` from the left of the row (all of a narrower row), leaving the rest. */
inline juce::Rectangle<int> takeLeft (juce::Rectangle<int>& row, int width)
{
    return row.removeFromLeft (juce::jlimit (0, row.getWidth(), width));
}

/** Takes up to `height` from the top of the area, then a gap below it when more than the gap
    remains. */
inline juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height, int gap)
{
    const auto row = area.removeFromTop (juce::jlimit (0, area.getHeight(), height));
    if (area.getHeight() > gap)
        area.removeFromTop (gap);
    return row;
}
} // namespace vantrel::ui::layout
