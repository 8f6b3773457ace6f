/*
 * Maps a bipolar depth in the range -1 to 1 onto a horizontal track inside a popup menu item.
 * paint() and setDepthFromX() share one geometry: an 8 px inset on each side, with the centre of
 * the track as zero and each half as one unit of depth. A press opens a gesture with onBegin,
 * every press or drag position sends onChange, and endDrag() closes the gesture with onEnd. That
 * happens either on release, just before the menu closes, or in the destructor if the item dies
 * mid-drag.
 */
#include "corvel/widgets/DepthSliderItem.h"

#include "corvel/widgets/Typography.h"

#include <cmath>

namespace corvel::widgets
{
namespace
{
float clampDepth (float d)
{
    // Non-finite input becomes 0 and anything else is clamped: 1.4 gives 1, -3 gives -1, NaN gives
    // 0.
    return std::isfinite (d) ? juce::jlimit (-1.0f, 1.0f, d) : 0.0f;
}
} // namespace

DepthSliderItem::DepthSliderItem (juce::Colour c, float initialDepth, std::function<void()> begin,
                                  std::function<void (float)> change, std::function<void()> end)
    // Not triggered automatically: a press starts a drag, and only the release closes the menu.
    : juce::PopupMenu::CustomComponent (false),
      colour (c.isTransparent() ? juce::Colours::white : c),
      depth (clampDepth (initialDepth)),
      onBegin (std::move (begin)),
      onChange (std::move (change)),
      onEnd (std::move (end))
{
    // Matches getIdealSize(), so the menu and the component agree on 200 by 24.
    setSize (200, 24);
}

DepthSliderItem::~DepthSliderItem()
{
    // The menu went away under a running drag: close the gesture the press opened.
    endDrag();
}

juce::String DepthSliderItem::depthText (float d)
{
    const auto percent = juce::roundToInt (d * 100.0f);
    // juce::String already prints the minus sign, so only non-negative values get a "+". A depth
    // of 0.349 rounds to 35 and gives "+35%", -0.2 gives "-20%", and 0 gives "+0%".
    return (percent >= 0 ? "+" : "") + juce::String (percent) + "%";
}

void DepthSliderItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 200;
    idealHeight = 24;
}

void DepthSliderItem::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const auto length = juce::jmax (b.getWidth() - 16.0f, 0.0f);
    const auto half = length * 0.5f;
    const auto cx = b.getX() + 8.0f + half;
    const auto my = b.getY() + 8.0f + juce::jmax (b.getHeight() - 16.0f, 0.0f) * 0.5f;
    // With a width of 200, length is 184, half is 92 and cx is 100, so a depth of 0.5 puts the
    // knob at x 146.
    const auto px = cx + half * depth;

    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.fillRoundedRectangle (b.getX() + 8.0f, my - 1.0f, length, 2.0f, 1.0f);

    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.fillRect (cx - 0.5f, my - 4.0f, 1.0f, 8.0f);

    const auto fillWidth = std::abs (px - cx);
    if (fillWidth > 0.0f)
    {
        g.setColour (colour.withAlpha (dragging ? 1.0f : 0.85f));
        // The fill runs from the centre towards the knob on either side, so negative depths fill
        // to the left.
        g.fillRoundedRectangle (juce::jmin (cx, px), my - 2.0f, fillWidth, 4.0f, 2.0f);
    }

    g.setColour (colour);
    g.fillEllipse (px - 5.0f, my - 5.0f, 10.0f, 10.0f);

    typography::drawText (g, TextStyle::value, depthText (depth), b, juce::Colours::white.withAlpha (0.8f),
                          juce::Justification::centredRight);
}

void DepthSliderItem::mouseDown (const juce::MouseEvent& e)
{
    // onBegin runs once per gesture; a second press during a running drag only moves the value.
    if (! dragging)
    {
        dragging = true;
        if (onBegin)
            onBegin();
    }
    // The press itself sets the value, so a plain click jumps straight to that position.
    setDepthFromX (e.position.x);
}

void DepthSliderItem::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        setDepthFromX (e.position.x);
}

void DepthSliderItem::mouseUp (const juce::MouseEvent&)
{
    // onEnd must run before triggerMenuItem() deletes this item. Clearing dragging here also keeps
    // the destructor from running onEnd a second time.
    endDrag();
    triggerMenuItem(); // closes the menu; this item is deleted with it
}

void DepthSliderItem::setDepthFromX (float x)
{
    const auto b = getLocalBounds().toFloat();
    const auto half = juce::jmax (b.getWidth() - 16.0f, 0.0f) * 0.5f;
    const auto cx = b.getX() + 8.0f + half;
    // This is the inverse of paint's mapping: with a width of 200, x 146 gives (146 - 100) / 92 =
    // 0.5. jmax keeps narrow items from dividing by zero, and positions past the track clamp to
    // ±1.
    depth = clampDepth ((x - cx) / juce::jmax (half, 1.0f));
    if (onChange)
        onChange (depth);
    repaint();
}

void DepthSliderItem::endDrag()
{
    // The guard pairs each onEnd with one onBegin, even when both mouseUp and the destructor call
    // it.
    if (! dragging)
        return;

    dragging = false;
    if (onEnd)
        onEnd();
}
} // namespace corvel::widgets
