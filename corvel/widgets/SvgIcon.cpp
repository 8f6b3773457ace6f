#include "corvel/widgets/SvgIcon.h"

namespace corvel::svg_icon
{
namespace
{
juce::Rectangle<float> insetArea (juce::Rectangle<float> r, float inset)
{
    return { r.getX() + inset, r.getY() + inset, juce::jmax (0.0f, r.getWidth() - 2.0f * inset),
             juce::jmax (0.0f, r.getHeight() - 2.0f * inset) };
}

void drawTintedWithin (juce::Graphics& g, const juce::Drawable& drawable, juce::Rectangle<float> area,
                       juce::Colour colour)
{
    if (area.isEmpty())
        return;

    if (auto copy = tintedCopy (drawable, colour))
        copy->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
}
} // namespace

std::unique_ptr<juce::Drawable> tintedCopy (const juce::Drawable& drawable, juce::Colour colour)
{
    auto copy = drawable.createCopy();
    if (copy != nullptr)
        copy->replaceColour (juce::Colours::white, colour);
    return copy;
}

void drawTinted (juce::Graphics& g, const juce::Drawable& drawable, juce::Rectangle<float> area, juce::Colour colour,
                 float inset)
{
    drawTintedWithin (g, drawable, insetArea (area, juce::jmax (inset, 0.0f)), colour);
}

IconPainter centeredPainter (const juce::Drawable* drawable, int iconSize)
{
    if (drawable == nullptr)
        return {};

    return [drawable, iconSize] (juce::Graphics& g, const juce::Rectangle<float>& r, juce::Colour colour)
    {
        const auto inset = juce::jmax (0.0f, (r.getWidth() - static_cast<float> (iconSize)) * 0.5f);
        drawTintedWithin (g, *drawable, insetArea (r, inset), colour);
    };
}

IconCache::IconCache (int count, Loader iconLoader)
    : slots (static_cast<size_t> (juce::jmax (0, count))),
      built (new std::atomic<bool>[static_cast<size_t> (juce::jmax (0, count))]),
      loader (std::move (iconLoader))
{
    for (size_t i = 0; i < slots.size(); ++i)
        built[i].store (false, std::memory_order_relaxed);
}

const juce::Drawable* IconCache::get (int index)
{
    if (index < 0 || index >= size())
        return nullptr;

    const auto i = static_cast<size_t> (index);
    if (! built[i].load (std::memory_order_acquire))
    {
        const std::lock_guard<std::mutex> lock (buildMutex);
        if (! built[i].load (std::memory_order_relaxed))
        {
            if (loader)
                slots[i] = loader (index);

            // Marked even when the loader gave nothing: a missing icon is not asked for again.
            built[i].store (true, std::memory_order_release);
        }
    }

    return slots[i].get();
}

IconPainter IconCache::painter (int index, int iconSize)
{
    return centeredPainter (get (index), iconSize);
}

void IconCache::draw (juce::Graphics& g, int index, juce::Rectangle<float> area, juce::Colour colour, float inset)
{
    if (const auto* drawable = get (index))
        drawTinted (g, *drawable, area, colour, inset);
}
} // namespace corvel::svg_icon
