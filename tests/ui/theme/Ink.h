#pragma once

// Software rendering into images and the extent of what was drawn: enough to check text and icons
// without a display.

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace ink
{
inline const juce::Colour background { 0xff000000 };

inline juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    paint (g);
    return image;
}

/** The smallest rectangle holding every pixel that is not the background (empty when none is). */
inline juce::Rectangle<int> bounds (const juce::Image& image)
{
    juce::Rectangle<int> r;
    bool any = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != background)
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                r = any ? r.getUnion (pixel) : pixel;
                any = true;
            }
    return r;
}

inline bool same (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace ink
