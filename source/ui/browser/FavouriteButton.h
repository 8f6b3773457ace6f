#pragma once

#include "corvel/widgets/IconButton.h"

namespace vantrel::ui::views
{
/** The five-pointed favourite star centred in the box (outer radius 0.24 of its smaller side),
    filled or stroked. */
void drawFavouriteStar (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour, bool filled, float strokeWidth = 1.4f);

/** The detail panel's favourite toggle: a filled star for a favourite, an outline otherwise. */
class FavouriteButton : public corvel::widgets::IconButton
{
public:
    FavouriteButton();

    void setFavourite (bool isFavourite);
    bool isFavourite() const noexcept { return favourite; }

private:
    bool favourite = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FavouriteButton)
};
} // namespace vantrel::ui::views
