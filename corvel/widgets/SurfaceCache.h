#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace corvel::paint
{
/** A fingerprint of everything a cached drawing depends on (colours, sizes, light geometry):
    callers add each input, and an unchanged key means the cached pixels are still right. */
class SurfaceKey
{
public:
    SurfaceKey& add (std::uint32_t value) noexcept;
    SurfaceKey& add (float value) noexcept;
    SurfaceKey& add (juce::Colour colour) noexcept { return add (colour.getARGB()); }
    SurfaceKey& add (juce::Rectangle<float> r) noexcept { return add (r.getX()).add (r.getY()).add (r.getWidth()).add (r.getHeight()); }
    SurfaceKey& add (juce::Point<float> p) noexcept { return add (p.x).add (p.y); }

    std::uint64_t value() const noexcept { return hash; }

private:
    std::uint64_t hash = 14695981039346656037ull;
};

/** The pixels of a static drawing (a panel's fill, gradients and outline), rendered once at the
    device's pixel density and drawn from memory until its key or size changes. Large gradient
    surfaces cost far more to rasterise than to copy, and they change only with the theme, the
    light or the layout. */
class SurfaceCache
{
public:
    /** Draws `render`'s output for the area (in g's coordinates), rendering it again first when the
        key, the area's size or the pixel density changed. `render` paints with the area's top-left
        corner at its origin. */
    void draw (juce::Graphics& g, juce::Rectangle<int> area, std::uint64_t key,
               const std::function<void (juce::Graphics&)>& render);

    /** As draw, for a drawing known to be opaque everywhere but in the corner squares its rounding
        (cornerRadius) leaves open: the opaque part is copied, not blended. */
    void drawRounded (juce::Graphics& g, juce::Rectangle<int> area, float cornerRadius, std::uint64_t key,
                      const std::function<void (juce::Graphics&)>& render);

private:
    bool renderIfNeeded (juce::Graphics& g, juce::Point<int> size, std::uint64_t key,
                         const std::function<void (juce::Graphics&)>& render);
    void drawImage (juce::Graphics& g, const juce::Image& pixels, juce::Rectangle<int> area) const;

    juce::Image image, opaqueCopy;
    std::uint64_t cachedKey = 0;
    juce::Point<int> cachedSize;
    float cachedScale = 0.0f;
};
/** Draws `render`'s output for the whole-pixel extent (in g's coordinates) from a bounded,
    process-wide store of recently drawn surfaces, rendering and storing it first when the key is
    new. `render` paints in g's coordinates. The key must hold everything the pixels depend on,
    including where the drawing lies within the extent. Where g's pixels are not whole units (a
    scaled editor) the drawing is rendered directly, so it stays as sharp as drawn. The store is
    for small, frequently repainted surfaces such as control backgrounds: it keeps at most a few
    megabytes and drops the least recently drawn first. */
void drawRemembered (juce::Graphics& g, juce::Rectangle<int> extent, std::uint64_t key,
                     const std::function<void (juce::Graphics&)>& render);
} // namespace corvel::paint
