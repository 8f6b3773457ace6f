/*
 * Draws the favourite star and wraps it in an icon button whose icon lambda reads the favourite
 * flag at each paint, so setFavourite only stores the flag and repaints.
 */
#include "ui/browser/FavouriteButton.h"

namespace vantrel::ui::views
{
void drawFavouriteStar (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour, bool filled, float strokeWidth)
{
    // For a 20 by 30 box, outer is 4.8 and inner about 2.0.
    const auto outer = 0.24f * juce::jmin (box.getWidth(), box.getHeight());
    const auto inner = 0.42f * outer;
    const auto centre = box.getCentre();
    juce::Path star;
    for (int k = 0; k < 10; ++k)
    {
        // Ten vertices 36 degrees apart from minus 90 degrees (straight up, since y grows
        // downward); even k take the outer radius, odd k the inner, making five points.
        const auto angle = ((float) k * 0.2f - 0.5f) * juce::MathConstants<float>::pi;
        const auto point = centre + juce::Point<float> (std::cos (angle), std::sin (angle)) * (k % 2 == 0 ? outer : inner);
        if (k == 0)
            star.startNewSubPath (point);
        else
            star.lineTo (point);
    }
    star.closeSubPath();
    g.setColour (colour);
    if (filled)
        g.fillPath (star);
    else
        g.strokePath (star, juce::PathStrokeType (strokeWidth));
}

FavouriteButton::FavouriteButton() : corvel::widgets::IconButton ("Favourite", {})
{
    setIcon ([this] (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour colour)
    {
        drawFavouriteStar (g, area, colour, favourite);
    });
}

void FavouriteButton::setFavourite (bool isFavourite)
{
    favourite = isFavourite;
    repaint();
}
} // namespace vantrel::ui::views
