#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Layout functions the cards share. All sizes are design units; nothing here fails on a card too
// small for its contents (the rectangles shrink to zero instead).
namespace vantrel::ui::views
{
struct CardHeaderLayout
{
    juce::Rectangle<int> title;
    juce::Rectangle<int> control;
};

/** A card's header row: the title at the left and, when the card has one, a choice box at the
    right (left of the header chip's reserved space). */
CardHeaderLayout layoutCardHeader (juce::Rectangle<int> cardBounds, int idealControlWidth, int reservedRight,
                                   int minTitleWidth, int minControlWidth, int inset);

/** A row of equal cells (the last takes what is left), each component capped and centred in its
    cell; a null component still takes its cell. */
void layoutRowCentred (juce::Rectangle<int> row, int count, int gap, const std::vector<juce::Component*>& components,
                       int maxWidth, int maxHeight);

/** The body of an effect card below its header: an optional zone for its choice fields, then one
    centred row of small knobs (a null knob takes no width, only its gap). Gives the field zone. */
juce::Rectangle<int> layoutEffectCardBody (juce::Rectangle<int> localBounds, bool hasFieldZone,
                                           const std::vector<juce::Component*>& knobs);
} // namespace vantrel::ui::views
