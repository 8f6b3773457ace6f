/*
 * Tints white-authored drawables when they are drawn. IconCache builds each slot's drawable once
 * through its loader and keeps one TintedCopies beside it. TintedCopies holds up to four
 * recoloured copies and reuses those slots in turn. centeredPainter wraps a fresh TintedCopies in
 * a callable that sizes the icon from the painted width.
 */
#include "corvel/widgets/SvgIcon.h"

#include <algorithm>

namespace corvel::svg_icon
{
namespace
{
// Width and height are clamped at zero, so an inset that is too large gives an empty area at the
// inset origin: 20 x 10 with inset 6 becomes 8 x 0, which drawWithin then skips.
juce::Rectangle<float> insetArea (juce::Rectangle<float> r, float inset)
{
    return { r.getX() + inset, r.getY() + inset, juce::jmax (0.0f, r.getWidth() - 2.0f * inset),
             juce::jmax (0.0f, r.getHeight() - 2.0f * inset) };
}
} // namespace

TintedCopies::TintedCopies (const juce::Drawable& sourceDrawable) : source (sourceDrawable) {}

TintedCopies::~TintedCopies() = default;

void TintedCopies::drawWithin (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    if (area.isEmpty())
        return;

    // The lock covers the look-up, the rebuild and the draw, so another thread cannot replace a
    // copy while it is being painted.
    const std::lock_guard<std::mutex> held (lock);
    auto found = std::find_if (copies.begin(), copies.end(),
                               [colour] (const Copy& c) { return c.drawable != nullptr && c.colour == colour; });
    if (found == copies.end())
    {
        // On a miss the slot at next is overwritten, cycling through the four: a fifth colour
        // replaces the first one built.
        found = copies.begin() + next;
        next = (next + 1) % (int) copies.size();
        found->colour = colour;
        found->drawable = tintedCopy (source, colour);
    }

    if (found->drawable != nullptr)
        found->drawable->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
}

std::unique_ptr<juce::Drawable> tintedCopy (const juce::Drawable& drawable, juce::Colour colour)
{
    auto copy = drawable.createCopy();
    if (copy != nullptr)
        copy->replaceColour (juce::Colours::white, colour);
    return copy;
}

IconPainter centeredPainter (const juce::Drawable* drawable, int iconSize)
{
    if (drawable == nullptr)
        return {};

    // Shared, so every copy of the returned function uses one set of tinted copies.
    auto tinted = std::make_shared<TintedCopies> (*drawable);
    return [tinted, iconSize] (juce::Graphics& g, const juce::Rectangle<float>& r, juce::Colour colour)
    {
        // The inset comes from the width alone and is applied on every side: r of 40 x 30 with
        // iconSize 24 gives inset 8 and a 24 x 14 area.
        const auto inset = juce::jmax (0.0f, (r.getWidth() - static_cast<float> (iconSize)) * 0.5f);
        tinted->drawWithin (g, insetArea (r, inset), colour);
    };
}

IconCache::IconCache (int count, Loader iconLoader)
    : slots (static_cast<size_t> (juce::jmax (0, count))),
      tints (static_cast<size_t> (juce::jmax (0, count))),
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
    // Acquire pairs with the release store below, so a thread that reads true also sees the
    // finished slot and tints; the second check under the lock stops two threads building one
    // slot.
    if (! built[i].load (std::memory_order_acquire))
    {
        const std::lock_guard<std::mutex> lock (buildMutex);
        if (! built[i].load (std::memory_order_relaxed))
        {
            if (loader)
                slots[i] = loader (index);
            if (slots[i] != nullptr)
                tints[i] = std::make_unique<TintedCopies> (*slots[i]);

            // Marked even when the loader gave nothing: a missing icon is not asked for again.
            built[i].store (true, std::memory_order_release);
        }
    }

    return slots[i].get();
}

// Each call makes its own tinted copies rather than sharing tints[index].
IconPainter IconCache::painter (int index, int iconSize)
{
    return centeredPainter (get (index), iconSize);
}

void IconCache::draw (juce::Graphics& g, int index, juce::Rectangle<float> area, juce::Colour colour, float inset)
{
    if (get (index) != nullptr)
        tints[static_cast<size_t> (index)]->drawWithin (g, insetArea (area, juce::jmax (inset, 0.0f)), colour);
}
} // namespace corvel::svg_icon
