#pragma once

// Small helpers shared by the control tests: counting pixels of a colour and clicking components.

#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace controls_test
{
/** Pixels within the area (the whole image when empty) whose colour is near the given one. */
inline int countPixelsNear (const juce::Image& image, juce::Colour colour, int tolerance = 6,
                            juce::Rectangle<int> area = {})
{
    if (area.isEmpty())
        area = image.getBounds();
    area = area.getIntersection (image.getBounds());

    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (widgets_test::near (image.getPixelAt (x, y), colour, tolerance))
                ++n;
    return n;
}

/** Screen position of a local point of a component. */
inline juce::Point<int> screenPoint (const juce::Component& c, juce::Point<int> local)
{
    return widgets_test::TestWindow::screenPointOf (c, local);
}

inline juce::Point<int> screenCentre (const juce::Component& c)
{
    return screenPoint (c, c.getLocalBounds().getCentre());
}
} // namespace controls_test
