/*
 * An icon button that follows an integer preview state: 0 means no preview and disables the
 * button, 1 offers to play it, 2 shows a pause icon to stop it. It starts disabled.
 */
#include "ui/browser/PreviewPlayButton.h"

#include "ui/theme/IconSet.h"

namespace vantrel::ui::views
{
PreviewPlayButton::PreviewPlayButton() : corvel::widgets::IconButton ("Preview", {})
{
    setIcon ([this] (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour colour)
    {
        // The icon is chosen at paint time, so the repaint in setPreviewState is what swaps play
        // and pause.
        drawIcon (g, previewState == 2 ? IconId::pause : IconId::play, area, colour);
    });
    setEnabled (false);
    setTooltip ("No audio preview included with this preset");
}

void PreviewPlayButton::setPreviewState (int state)
{
    previewState = state;
    // A state other than 0 to 2 enables the button but keeps its previous tooltip.
    setEnabled (state != 0);
    if (state == 0)
        setTooltip ("No audio preview included with this preset");
    else if (state == 1)
        setTooltip ("Preview this preset");
    else if (state == 2)
        setTooltip ("Stop preview");
    repaint();
}
} // namespace vantrel::ui::views
