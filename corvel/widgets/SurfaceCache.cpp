/*
 * Keeps rendered drawings as images, so that repeated paints copy pixels instead of rasterising
 * again. A SurfaceCache holds one image, rendered at the target's physical pixel scale and
 * rendered again only when the key, the logical size or the scale changes. drawRounded also keeps
 * an opaque RGB copy of that image and draws the opaque middle from it, blending only the rounded
 * corners. drawRemembered instead uses one process-wide, mutex-guarded store of ARGB images.
 * Entries are keyed by a hash of the caller's key and the extent's size, and the least recently
 * drawn are dropped once 8 MiB would be exceeded. SurfaceKey builds these hashes by folding values
 * in byte by byte.
 */
#include "corvel/widgets/SurfaceCache.h"

#include <cmath>
#include <cstring>
#include <list>
#include <mutex>
#include <unordered_map>

namespace corvel::paint
{
SurfaceKey& SurfaceKey::add (std::uint32_t value) noexcept
{
    // Folds in the value's four bytes, lowest first: each byte is XORed into the hash, which is
    // then multiplied by the prime, so the order in which values are added changes the result.
    for (int i = 0; i < 4; ++i)
    {
        hash ^= (value >> (8 * i)) & 0xffu;
        hash *= 1099511628211ull;
    }
    return *this;
}

SurfaceKey& SurfaceKey::add (float value) noexcept
{
    // Hashes the float's bit pattern, so equal bits always give the same key; 0.0f and -0.0f have
    // different bits and therefore give different keys.
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return add (bits);
}

bool SurfaceCache::renderIfNeeded (juce::Graphics& g, juce::Point<int> size, std::uint64_t key,
                                   const std::function<void (juce::Graphics&)>& render)
{
    // The scale is clamped to 0.1 to 8 before it is compared and stored, so an extreme factor
    // cannot produce a huge image.
    const auto scale = juce::jlimit (0.1f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    if (image.isValid() && key == cachedKey && size == cachedSize && juce::approximatelyEqual (scale, cachedScale))
        return false;

    // Logical size is rounded up to whole device pixels, with at least one: 33 x 20 at scale 1.5
    // gives ceil(49.5) x 30 = 50 x 30.
    const auto pixelWidth = juce::jmax (1, juce::roundToInt (std::ceil ((float) size.x * scale)));
    const auto pixelHeight = juce::jmax (1, juce::roundToInt (std::ceil ((float) size.y * scale)));
    // An image of the right pixel size is reused, but it must be cleared first because render
    // paints onto transparent ARGB and would otherwise blend with the old pixels.
    if (! image.isValid() || image.getWidth() != pixelWidth || image.getHeight() != pixelHeight)
        image = juce::Image (juce::Image::ARGB, pixelWidth, pixelHeight, true, juce::SoftwareImageType());
    else
        image.clear (image.getBounds());

    {
        juce::Graphics offscreen (image);
        // render paints in logical units, and this transform maps them onto the device-pixel
        // image.
        offscreen.addTransform (juce::AffineTransform::scale (scale));
        render (offscreen);
    }

    // The opaque copy was derived from the old pixels, so it must be dropped; drawRounded rebuilds
    // it on demand.
    opaqueCopy = {};
    cachedKey = key;
    cachedSize = size;
    cachedScale = scale;
    return true;
}

void SurfaceCache::drawImage (juce::Graphics& g, const juce::Image& pixels, juce::Rectangle<int> area) const
{
    // The image holds device pixels, so it is drawn at 1 / cachedScale to cover exactly the
    // logical area; at scale 1 a plain copy at the area's origin is enough.
    if (juce::approximatelyEqual (cachedScale, 1.0f))
        g.drawImageAt (pixels, area.getX(), area.getY());
    else
        g.drawImageTransformed (pixels, juce::AffineTransform::scale (1.0f / cachedScale)
                                            .translated ((float) area.getX(), (float) area.getY()));
}

void SurfaceCache::draw (juce::Graphics& g, juce::Rectangle<int> area, std::uint64_t key,
                         const std::function<void (juce::Graphics&)>& render)
{
    if (area.isEmpty())
        return;

    renderIfNeeded (g, { area.getWidth(), area.getHeight() }, key, render);
    drawImage (g, image, area);
}

void SurfaceCache::drawRounded (juce::Graphics& g, juce::Rectangle<int> area, float cornerRadius, std::uint64_t key,
                                const std::function<void (juce::Graphics&)>& render)
{
    if (area.isEmpty())
        return;

    const auto rendered = renderIfNeeded (g, { area.getWidth(), area.getHeight() }, key, render);

    // Copying opaque pixels is cheaper than blending them, but only whole device pixels can be
    // copied, and the copy pays off only from the second drawing of the same pixels on.
    if (rendered || ! juce::approximatelyEqual (cachedScale, 1.0f))
    {
        drawImage (g, image, area);
        return;
    }

    if (! opaqueCopy.isValid())
        opaqueCopy = image.convertedToFormat (juce::Image::RGB);

    // The radius is rounded up, so the corner squares always cover the curve: a radius of 3.2
    // gives 4, and a 100 x 40 area is then opaque over a 100 x 32 band and a 92 x 40 band.
    const auto r = juce::roundToInt (std::ceil (juce::jmax (0.0f, cornerRadius)));
    juce::RectangleList<int> opaque;
    opaque.add (area.reduced (0, r));
    opaque.add (area.reduced (r, 0));

    {
        // First pass: everything outside the two opaque bands, which is only the four corner
        // squares, is blended from the ARGB image.
        juce::Graphics::ScopedSaveState saved (g);
        for (const auto& part : opaque)
            g.excludeClipRegion (part);
        if (! g.isClipEmpty())
            drawImage (g, image, area);
    }

    // Second pass: only the opaque bands, copied from the RGB image without blending.
    juce::Graphics::ScopedSaveState saved (g);
    if (g.reduceClipRegion (opaque))
        drawImage (g, opaqueCopy, area);
}

namespace
{
// A least-recently-drawn store: order keeps the entries with the most recent first, and index maps
// each key to its list node, so both lookup and promotion take constant time.
class RememberedSurfaces
{
public:
    // 8 << 20 is 8,388,608 bytes.
    static constexpr std::size_t capacityBytes = 8u << 20;

    // The stored pixels for the key, or an invalid image.
    juce::Image find (std::uint64_t key)
    {
        const auto found = index.find (key);
        if (found == index.end())
            return {};
        // A hit moves the entry to the front, so the entries drawn most recently are the last to
        // be evicted.
        order.splice (order.begin(), order, found->second);
        return found->second->image;
    }

    void store (std::uint64_t key, juce::Image image)
    {
        const auto bytes = bytesOf (image);
        // An image over a quarter of the capacity (2 MiB) is not stored at all: 1024 x 512 is
        // exactly 2 MiB and is kept, while 1025 x 512 is rejected.
        if (bytes > capacityBytes / 4)
            return;

        // Evicts from the back until the new image fits.
        while (! order.empty() && storedBytes + bytes > capacityBytes)
        {
            storedBytes -= bytesOf (order.back().image);
            index.erase (order.back().key);
            order.pop_back();
        }

        order.push_front ({ key, std::move (image) });
        index[key] = order.begin();
        storedBytes += bytes;
    }

    std::mutex lock; // painting may also run on an OpenGL render thread

private:
    struct Entry
    {
        std::uint64_t key;
        juce::Image image;
    };

    // ARGB uses four bytes per pixel.
    static std::size_t bytesOf (const juce::Image& image)
    {
        return (std::size_t) image.getWidth() * (std::size_t) image.getHeight() * 4u;
    }

    std::list<Entry> order; // most recently drawn first
    std::unordered_map<std::uint64_t, std::list<Entry>::iterator> index;
    std::size_t storedBytes = 0;
};

RememberedSurfaces& rememberedSurfaces()
{
    // A function-local static is initialised once, in a thread-safe way, on first use.
    static RememberedSurfaces surfaces;
    return surfaces;
}
} // namespace

void drawRemembered (juce::Graphics& g, juce::Rectangle<int> extent, std::uint64_t key,
                     const std::function<void (juce::Graphics&)>& render)
{
    if (extent.isEmpty())
        return;

    // Stored images are one pixel per unit, so on a scaled context they would be resampled; such
    // contexts render directly instead.
    if (! juce::approximatelyEqual (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f))
    {
        render (g);
        return;
    }

    // The extent's size is mixed into the key, so the same caller key at a different size gets its
    // own entry.
    key = SurfaceKey().add ((std::uint32_t) (key >> 32)).add ((std::uint32_t) key)
              .add ((std::uint32_t) extent.getWidth()).add ((std::uint32_t) extent.getHeight()).value();

    auto& surfaces = rememberedSurfaces();
    juce::Image pixels;
    {
        // The lock covers only the lookup and the store, not the rendering, so other threads are
        // not blocked while render runs; two threads that miss the same key may both render it.
        const std::lock_guard<std::mutex> held (surfaces.lock);
        pixels = surfaces.find (key);
    }

    if (! pixels.isValid())
    {
        pixels = juce::Image (juce::Image::ARGB, extent.getWidth(), extent.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics offscreen (pixels);
            // Shifts the origin so that render's coordinates, in g's space, place the extent's
            // top-left corner at the image's (0, 0).
            offscreen.setOrigin (-extent.getPosition());
            render (offscreen);
        }
        const std::lock_guard<std::mutex> held (surfaces.lock);
        surfaces.store (key, pixels);
    }

    // A new surface is drawn here too.
    g.drawImageAt (pixels, extent.getX(), extent.getY());
}
} // namespace corvel::paint
