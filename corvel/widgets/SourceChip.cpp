/*
 * Paints and drives a chip for one modulation source: a theme surface, a filled or hollow dot, the
 * label and, when draggable, a dotted grip strip at the right. The hovered, pressed and
 * dragStarted flags, set by the mouse handlers, feed paint's surface state. A press that moves
 * starts at most one drag through the enclosing DragAndDropContainer, first calling onDragStart,
 * then handing over createDragImage and makeDragDescription. A click that neither drags nor moves,
 * Return, Space or an accessibility press all end in runChoose. mouseUp runs onDragEnd or the
 * choice only after its own state is reset, since either may delete the chip.
 */
#include "corvel/widgets/SourceChip.h"

#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Typography.h"

#include <cmath>

namespace corvel::widgets
{
namespace
{
// Reads the current theme each call, so colours follow a theme switch.
juce::Colour role (ColourRole r)
{
    return Theme::current().colour (r);
}

/** Six 3 x 3 dots in two columns and three rows, 7 pixels apart, from the top-left dot. */
void drawGripDots (juce::Graphics& g, float left, float top)
{
    // The grid spans 10 by 17 pixels, with columns at 0 and 7 and rows at 0, 7 and 14; callers
    // subtract 5 and 8.5 from a centre to centre it.
    for (int column = 0; column < 2; ++column)
        for (int row = 0; row < 3; ++row)
            g.fillRect (juce::Rectangle<float> (left + 7.0f * static_cast<float> (column),
                                                top + 7.0f * static_cast<float> (row), 3.0f, 3.0f));
}
} // namespace

SourceChip::SourceChip (const juce::String& id, const juce::String& l) : sourceId (id), label (l)
{
    setSize (156, 44);
    setWantsKeyboardFocus (true);
    // Draggable is the default, so the drag cursor is too.
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    setTitle (label);
    // Builds the tooltip and help text right away, before any setSource.
    refreshDescription();
}

SourceChip::~SourceChip() = default;

void SourceChip::setSource (const juce::String& id, const juce::String& l, const juce::String& d, juce::Colour c,
                            bool m)
{
    sourceId = id;
    label = l;
    detail = d;
    colour = c;
    muted = m;
    // The accessible title and description follow the new label and detail.
    setTitle (label);
    refreshDescription();
    repaint();
}

void SourceChip::setOnChoose (std::function<void()> callback)
{
    onChoose = std::move (callback);
}

void SourceChip::setDragCallbacks (std::function<void (const juce::String&, juce::Colour)> start,
                                   std::function<void()> end)
{
    onDragStart = std::move (start);
    onDragEnd = std::move (end);
}

void SourceChip::setDragDescriptionProvider (std::function<juce::var (const juce::String&)> provider)
{
    dragDescriptionProvider = std::move (provider);
}

void SourceChip::setDraggable (bool shouldBeDraggable)
{
    if (draggable == shouldBeDraggable)
        return;

    draggable = shouldBeDraggable;
    // The cursor shows whether a press will drag or choose.
    setMouseCursor (draggable ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::PointingHandCursor);
    // The hint text depends on draggability, so the description is rebuilt.
    refreshDescription();
    repaint();
}

void SourceChip::setCompact (bool shouldBeCompact)
{
    if (compact == shouldBeCompact)
        return;

    compact = shouldBeCompact;
    repaint();
}

void SourceChip::refreshDescription()
{
    const juce::String hint = draggable
                                  ? "Dotted grip: drag to a destination, or press Return to choose a modulation destination."
                                  : "Choose a modulation source.";
    // The detail wins over the label; with both empty only the hint remains.
    const auto base = detail.isNotEmpty() ? detail : label;
    description = base.isNotEmpty() ? base + ". " + hint : hint;
    setHelpText (description);
}

juce::String SourceChip::getTooltip()
{
    return description;
}

juce::var SourceChip::makeDragDescription() const
{
    // The provider receives only the source identifier.
    if (dragDescriptionProvider)
        return dragDescriptionProvider (sourceId);
    return juce::var (sourceId);
}

juce::Image SourceChip::createDragImage() const
{
    const auto tw = static_cast<int> (std::ceil (measureTextWidth (typography::font (TextStyle::label), label)));
    // The chip is the label's width plus 56, held between 72 and 148; text measuring 40 gives 96,
    // and c is the width drawn from x = 1.
    const int width = juce::jlimit (72, 148, tw + 56);
    const float c = static_cast<float> (width - 2);

    // The image is cleared to transparent, so the pixels outside the rounded rectangle stay
    // see-through under the pointer.
    juce::Image image (juce::Image::ARGB, width, 34, true);
    juce::Graphics g (image);

    // An uncoloured source uses the modulation-ring accent for the outline, the dot and the grip.
    const auto outline = colour.isTransparent() ? role (ColourRole::accentModRing) : colour;

    g.setColour (role (ColourRole::surfaceRaised).withAlpha (0.94f));
    g.fillRoundedRectangle ({ 1.0f, 1.0f, c, 32.0f }, 2.0f);
    g.setColour (outline);
    g.drawRoundedRectangle ({ 1.5f, 1.5f, c - 1.0f, 31.0f }, 2.0f, 1.5f);

    // The dot keeps the outline colour set above; it spans 13 to 21, centred in the 34-pixel
    // height.
    g.fillEllipse ({ 9.0f, 13.0f, 8.0f, 8.0f });

    const float share = juce::jmin (c - 16.0f, 14.0f);
    // For a 96-pixel image, c is 94 and the label runs 44 pixels from x = 23, ending before the
    // grip.
    const float labelWidth = juce::jmax (0.0f, c - 16.0f - share - 20.0f);
    typography::drawText (g, TextStyle::label, label, { 9.0f + share, 1.0f, labelWidth, 32.0f },
                          role (ColourRole::textPrimary), juce::Justification::centredLeft);

    const float m = juce::jmin (c, 22.0f);
    const float o = c + 1.0f - m;
    g.setColour ((outline.isTransparent() ? role (ColourRole::textMuted) : outline).withAlpha (0.95f));
    // For a 96-pixel image the grip starts at 73 + 11 - 5 = 79 and spans rows 8.5 to 25.5, centred
    // in the height.
    drawGripDots (g, o + m * 0.5f - 5.0f, 8.5f);

    return image;
}

void SourceChip::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    const bool enabled = isEnabled();

    paint::ControlSurfaceState state;
    state.hover = hovered;
    state.pressed = pressed;
    state.focused = hasKeyboardFocus (false);
    state.enabled = enabled;
    state.muted = muted;
    // armed marks a drag in progress for the surface painter.
    state.armed = dragStarted;
    state.variant = static_cast<int> (paint::SurfaceVariant::statusChip);
    paint::drawControlSurface (g, b, state);

    float rest = w;
    if (draggable)
    {
        // The grip strip is 28 pixels wide, or 22 when compact, set off by a 1-pixel line inset 8
        // pixels top and bottom.
        const float gw = juce::jmin (w, compact ? 22.0f : 28.0f);
        g.setColour (role (ColourRole::borderSubtle).withAlpha (hovered || pressed ? 0.72f : 0.42f));
        g.fillRect (juce::Rectangle<float> (x + w - gw, y + 8.0f, 1.0f, juce::jmax (0.0f, h - 16.0f)));

        const juce::Rectangle<float> gripArea (x + w - gw, y, gw, h);
        if (! enabled)
            g.setColour (role (ColourRole::textDisabled).withAlpha (0.38f));
        else if (hovered || pressed || dragStarted)
            g.setColour ((colour.isTransparent() ? role (ColourRole::textMuted) : colour).withAlpha (0.95f));
        else
            g.setColour (role (ColourRole::textMuted).withAlpha (0.72f));
        drawGripDots (g, gripArea.getCentreX() - 5.0f, gripArea.getCentreY() - 8.5f);
        rest = w - gw;
    }

    // A muted or uncoloured source shows an empty ring instead of a filled dot.
    const bool hollow = muted || colour.isTransparent();
    juce::Rectangle<float> labelArea;
    if (compact)
    {
        if (hollow)
        {
            g.setColour (role (ColourRole::textMuted).withAlpha (0.4f));
            g.drawEllipse ({ x + 4.5f, y + h * 0.5f - 2.5f, 5.0f, 5.0f }, 1.0f);
        }
        else
        {
            g.setColour (colour);
            g.fillEllipse ({ x + 4.0f, y + h * 0.5f - 3.0f, 6.0f, 6.0f });
        }
        const float room = juce::jmax (0.0f, rest - 8.0f);
        const float skip = juce::jmin (room, 10.0f);
        // Compact: a 156-wide chip with a 22-pixel grip leaves 134, so room is 126 and the label
        // starts at x + 14 with 116 pixels.
        labelArea = { x + 4.0f + skip, y, room - skip, h };
    }
    else
    {
        if (hollow)
        {
            g.setColour (role (ColourRole::textMuted).withAlpha (0.4f));
            g.drawEllipse ({ x + 16.5f, y + h * 0.5f - 4.5f, 9.0f, 9.0f }, 1.0f);
        }
        else
        {
            g.setColour (colour);
            g.fillEllipse ({ x + 16.0f, y + h * 0.5f - 5.0f, 10.0f, 10.0f });
        }
        const float available = juce::jmax (0.0f, juce::jmax (0.0f, w - 16.0f) - (draggable ? 36.0f : 24.0f));
        const float skip = juce::jmin (available, 18.0f);
        // Full: a 156-wide draggable chip gives 140 - 36 = 104, so the label starts at x + 34 with
        // 86 pixels.
        labelArea = { x + 16.0f + skip, y, available - skip, h };
    }

    typography::drawText (g, TextStyle::label, label, labelArea,
                          role (muted ? ColourRole::textMuted : ColourRole::textPrimary),
                          juce::Justification::centredLeft);
}

void SourceChip::runChoose()
{
    // The owner may replace or delete this chip from its chooser.
    if (auto callback = onChoose)
        callback();
}

bool SourceChip::keyPressed (const juce::KeyPress& key)
{
    // Return and Space choose whether or not the chip is draggable.
    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey)
    {
        runChoose();
        return true;
    }
    return false;
}

void SourceChip::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void SourceChip::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    // Leaving the chip also drops the pressed look, even mid-press.
    pressed = false;
    repaint();
}

void SourceChip::mouseDown (const juce::MouseEvent&)
{
    // Taking focus on a press lets later Return or Space presses reach keyPressed.
    grabKeyboardFocus();
    dragStarted = false;
    pressed = true;
    repaint();
}

void SourceChip::mouseDrag (const juce::MouseEvent& e)
{
    // A press starts at most one drag; later drag events do nothing.
    if (! draggable || dragStarted)
        return;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    // With no container, or another drag under way, no drag starts; mouseUp still sees the
    // movement and does not choose either.
    if (container == nullptr || container->isDragAndDropActive())
        return;

    // Set before the callback, so events arriving during it cannot start a second drag.
    dragStarted = true;
    juce::Component::SafePointer<SourceChip> safe (this);
    if (auto callback = onDragStart)
        callback (sourceId, colour);
    // onDragStart may delete the chip, so nothing touches it afterwards when it is gone.
    if (safe == nullptr)
        return;

    const auto image = createDragImage();
    // Passing the event's input source ties the drag to the pointer that made it.
    container->startDragging (makeDragDescription(), this, juce::ScaledImage (image, 1.0), false, nullptr,
                              &e.source);
    repaint();
}

void SourceChip::mouseUp (const juce::MouseEvent& e)
{
    // Captured before the reset below, which mouseUp needs to know how the press ended.
    const bool endedDrag = dragStarted;
    // A choice needs a press that neither started a drag nor moved far enough to count as one.
    const bool chose = ! endedDrag && ! e.mouseWasDraggedSinceMouseDown();

    dragStarted = false;
    pressed = false;
    repaint();

    // Last: either callback may delete the chip.
    if (endedDrag)
    {
        if (auto callback = onDragEnd)
            callback();
    }
    else if (chose)
    {
        runChoose();
    }
}

std::unique_ptr<juce::AccessibilityHandler> SourceChip::createAccessibilityHandler()
{
    juce::Component::SafePointer<SourceChip> safe (this);
    // The action checks that the chip still exists before choosing.
    const auto choose = [safe]
    {
        if (auto* chip = safe.getComponent())
            chip->runChoose();
    };
    // Both press and show-menu map to the same choice.
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::button,
        juce::AccessibilityActions()
            .addAction (juce::AccessibilityActionType::press, choose)
            .addAction (juce::AccessibilityActionType::showMenu, choose));
}
} // namespace corvel::widgets
