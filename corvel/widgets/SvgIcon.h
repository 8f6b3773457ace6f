#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace corvel::widgets
{
/** Draws an icon into a rectangle in a colour. */
using IconPainter = std::function<void (juce::Graphics&, const juce::Rectangle<float>&, juce::Colour)>;
} // namespace corvel::widgets

/*  Monochrome icons authored (or prepared by their loader) in opaque white and tinted to any colour
    when drawn. */
namespace corvel::svg_icon
{
using IconPainter = corvel::widgets::IconPainter;

/** A copy of the drawable in which every use of opaque white is replaced by the colour. */
std::unique_ptr<juce::Drawable> tintedCopy (const juce::Drawable& drawable, juce::Colour colour);

/** Tinted copies of one drawable for the last few colours it was drawn in, so painting an icon
    does not copy it every time. Its owner keeps the drawable alive. Safe to draw from the message
    thread and the OpenGL render thread. */
class TintedCopies
{
public:
    explicit TintedCopies (const juce::Drawable& source);
    ~TintedCopies();

    /** The drawable in the colour, centred within the area, proportions kept. */
    void drawWithin (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);

private:
    struct Copy
    {
        juce::Colour colour;
        std::unique_ptr<juce::Drawable> drawable;
    };

    const juce::Drawable& source;
    std::mutex lock;
    std::array<Copy, 4> copies; // normal, hover, active, disabled tints cover most controls
    int next = 0;

    JUCE_DECLARE_NON_COPYABLE (TintedCopies)
};

/** A painter that draws the drawable tinted at most iconSize wide, centred in the area it is
    given. It keeps a plain pointer: it must not outlive the drawable's owner. */
IconPainter centeredPainter (const juce::Drawable* drawable, int iconSize);

/** A fixed number of icon slots, each built on its first request by the loader and kept until the
    cache is destroyed. Safe to ask from painting on the message thread and on the OpenGL render
    thread: building is serialised and the loader runs at most once per slot, even when it gives
    nothing. */
class IconCache
{
public:
    using Loader = std::function<std::unique_ptr<juce::Drawable> (int index)>;

    IconCache (int count, Loader loader);

    /** The icon, or null for an index outside the cache or an icon the loader did not give. */
    const juce::Drawable* get (int index);

    /** A painter for the icon; empty when the icon is missing. */
    IconPainter painter (int index, int iconSize);

    /** Draws the icon tinted within the area reduced by the inset, when it exists. */
    void draw (juce::Graphics& g, int index, juce::Rectangle<float> area, juce::Colour colour, float inset = 0.0f);

    int size() const noexcept { return static_cast<int> (slots.size()); }

private:
    std::vector<std::unique_ptr<juce::Drawable>> slots;
    std::vector<std::unique_ptr<TintedCopies>> tints; // beside each built slot
    std::unique_ptr<std::atomic<bool>[]> built;
    std::mutex buildMutex;
    Loader loader;

    JUCE_DECLARE_NON_COPYABLE (IconCache)
};
} // namespace corvel::svg_icon
