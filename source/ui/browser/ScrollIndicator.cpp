/*
 * Paints a faint track at a band's right edge, inset 4 units top and bottom, and a thumb sized by
 * the part of the content in view and moved by the scroll offset.
 */
#include "ui/browser/ScrollIndicator.h"

#include "ui/TokenPalette.h"

namespace vantrel::ui::views
{
void drawScrollIndicator (juce::Graphics& g, juce::Rectangle<int> area, int content, int scroll)
{
    if (content <= area.getHeight())
        return;
    const auto& palette = tokens();
    const auto width = (float) juce::jmin (3, area.getWidth());
    const auto track = juce::Rectangle<float> ((float) area.getRight() - width, (float) area.getY() + 4.0f, width, (float) area.getHeight() - 8.0f);
    g.setColour (palette.borderHair.withAlpha (0.18f));
    g.fillRoundedRectangle (track, 1.5f);
    const auto thumb = juce::jlimit (juce::jmin (24.0f, track.getHeight()), track.getHeight(),
                                     track.getHeight() * juce::jmin (1.0f, (float) area.getHeight() / (float) content));
    // Band 200, content 800, scroll 300: the track is 192 long, the thumb 48, and its top sits 300
    // / 600 × (192 - 48) = 72 below the track's start.
    const auto top = track.getY() + (float) scroll / (float) juce::jmax (1, content - area.getHeight()) * (track.getHeight() - thumb);
    g.setColour (palette.textTertiary.withAlpha (0.42f));
    g.fillRoundedRectangle (track.withY (top).withHeight (thumb), 1.5f);
}
} // namespace vantrel::ui::views
