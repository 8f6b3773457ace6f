/*
 * Paints a rounded, themed panel through a surface cache and lays out an optional content child
 * inside the padding. It also offers a static helper that takes out of a clip the interiors of
 * descendant frames that will paint opaquely over it. Setters compare the resolved look before and
 * after a change and repaint only when it differs. paint sets paintsOwnBackground, which
 * coversOpaquely reads, so a frame is never excluded before its first paint.
 */
#include "corvel/widgets/SectionFrame.h"

#include "corvel/widgets/SurfacePainter.h"

#include <cmath>

namespace corvel::widgets
{
SectionFrame::SectionFrame() = default;

SectionFrame::~SectionFrame() = default;

juce::Rectangle<int> SectionFrame::getContentBounds() const
{
    const auto r = getLocalBounds();
    // jmax keeps the size non-negative: a frame 20 pixels wide with padding 12 gives a content
    // width of 0 at x 12, not -4.
    return { r.getX() + padding, r.getY() + padding, juce::jmax (0, r.getWidth() - 2 * padding),
             juce::jmax (0, r.getHeight() - 2 * padding) };
}

juce::Colour SectionFrame::getEffectiveFill() const
{
    return active ? fill.resolve() : Theme::current().colour (ColourRole::controlFillInactive);
}

juce::Colour SectionFrame::getBorderColour() const
{
    return border.resolve();
}

void SectionFrame::setFillSource (ColourSource source)
{
    // Resolved colours are compared, so switching from a role to an explicit colour equal to that
    // role's current colour causes no repaint.
    const auto before = getEffectiveFill();
    fill = source;
    if (getEffectiveFill() != before)
        repaint();
}

void SectionFrame::setBorderSource (ColourSource source)
{
    const auto before = getBorderColour();
    border = source;
    if (getBorderColour() != before)
        repaint();
}

void SectionFrame::setFillColour (juce::Colour colour)
{
    setFillSource ({ std::nullopt, colour });
}

void SectionFrame::setFillRole (ColourRole role)
{
    setFillSource ({ role, {} });
}

void SectionFrame::setBorderColour (juce::Colour colour)
{
    setBorderSource ({ std::nullopt, colour });
}

void SectionFrame::setBorderRole (ColourRole role)
{
    setBorderSource ({ role, {} });
}

void SectionFrame::setCornerRadius (float radius)
{
    radius = juce::jmax (0.0f, radius);
    // Negative radii clamp to 0, and changes under a thousandth of a pixel are ignored so they
    // cost no repaint.
    if (std::abs (radius - cornerRadius) < 0.001f)
        return;
    cornerRadius = radius;
    repaint();
}

void SectionFrame::setBorderWidth (float width)
{
    width = juce::jmax (0.0f, width);
    if (std::abs (width - borderWidth) < 0.001f)
        return;
    borderWidth = width;
    repaint();
}

void SectionFrame::setPadding (int pixels)
{
    // Any padding below 1, negatives included, becomes 0; resized then moves the content to the
    // new content bounds.
    pixels = pixels < 1 ? 0 : pixels;
    if (pixels == padding)
        return;
    padding = pixels;
    resized();
    repaint();
}

void SectionFrame::setActive (bool shouldBeActive)
{
    if (shouldBeActive == active)
        return;

    // Toggling active can leave the fill unchanged when the fill colour equals the inactive fill,
    // so the repaint is still conditional.
    const auto before = getEffectiveFill();
    active = shouldBeActive;
    if (getEffectiveFill() != before)
        repaint();
}

void SectionFrame::setContentComponent (juce::Component* newContent)
{
    // Setting the same component again neither re-adds it nor lays it out again; a replaced child
    // is removed but never deleted.
    if (newContent == content.getComponent())
        return;

    if (auto* old = content.getComponent())
        removeChildComponent (old);

    content = newContent;
    if (newContent != nullptr)
    {
        addAndMakeVisible (newContent);
        resized();
    }
}

void SectionFrame::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    if (bounds.isEmpty())
        return;

    const auto effective = getEffectiveFill();
    const auto borderColour = getBorderColour();
    const bool hasBorder = borderWidth > 0.0f && ! borderColour.isTransparent();
    // An inactive panel is flat, as inactive controls are: its texts read on the one inactive fill
    // the palette keeps them readable on, not on a lift or shade of it.
    const auto sheen = active ? paint::sheenFor (*this, bounds, 1.0f) : paint::SheenGeometry {};

    paint::SurfaceKey key;
    // The key holds every input that changes the cached pixels; an invisible border's colour is
    // keyed as transparent, so changing it does not invalidate the cache.
    key.add (effective).add (hasBorder ? borderColour : juce::Colours::transparentBlack).add (borderWidth)
        .add (cornerRadius).add (sheen.strength).add (sheen.start).add (sheen.end);

    const auto render = [&] (juce::Graphics& surface)
    {
        surface.setColour (effective);
        surface.fillRoundedRectangle (bounds, cornerRadius);

        if (hasBorder)
        {
            // Inset by half a pixel so a 1-pixel stroke covers exactly the outermost pixel ring
            // instead of straddling the edge.
            const juce::Rectangle<float> outline (bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                                  juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                                  juce::jmax (0.0f, bounds.getHeight() - 1.0f));
            surface.setColour (borderColour);
            surface.drawRoundedRectangle (outline, cornerRadius, borderWidth);
        }

        paint::drawSheen (surface, sheen, bounds, cornerRadius, effective, false);
    };

    {
        // The clip exclusion is undone when this scope ends, so children still paint over the
        // excluded areas.
        juce::Graphics::ScopedSaveState saved (g);
        excludeOpaqueDescendants (g, *this);
        if (effective.isOpaque())
            background.drawRounded (g, getLocalBounds(), cornerRadius, key.value(), render);
        else
            background.draw (g, getLocalBounds(), key.value(), render);
    }
    // Set only after painting, so a frame counts as covering only once it has actually drawn its
    // background.
    paintsOwnBackground = true;
}

namespace
{
// The largest whole-pixel rectangle inside r.
juce::Rectangle<int> innerPixels (juce::Rectangle<float> r)
{
    // Rounds inwards: x from 2.3 to 10.7 becomes 3 to 10, width 7.
    const auto left = (int) std::ceil (r.getX());
    const auto top = (int) std::ceil (r.getY());
    const auto right = (int) std::floor (r.getRight());
    const auto bottom = (int) std::floor (r.getBottom());
    return { left, top, juce::jmax (0, right - left), juce::jmax (0, bottom - top) };
}

// The opaque part of a frame (in the owner's coordinates): its bounds less the four corner
// squares its rounding leaves open. (The renderer itself keeps only whole device pixels of an
// excluded rectangle.)
void excludeFrameInterior (juce::Graphics& g, juce::Rectangle<float> frame, float radius, juce::Rectangle<int> visible)
{
    // Two rectangles, one full width less the radius at top and bottom, one full height less the
    // radius at each side; for 100x40 with radius 8 they are 100x24 and 84x40, together the frame
    // less its corner squares.
    const auto across = innerPixels (frame.reduced (0.0f, radius));
    const auto down = innerPixels (frame.reduced (radius, 0.0f));
    for (const auto& part : { across, down })
    {
        const auto shown = part.getIntersection (visible);
        if (! shown.isEmpty())
            g.excludeClipRegion (shown);
    }
}

// Scale and translation keep rectangles rectangles; anything else is left alone.
bool keepsRectangles (const juce::Component& c)
{
    if (! c.isTransformed())
        return true;
    const auto t = c.getTransform();
    // Zero off-diagonal terms mean no rotation or shear.
    return juce::approximatelyEqual (t.mat01, 0.0f) && juce::approximatelyEqual (t.mat10, 0.0f);
}

void excludeWithin (juce::Graphics& g, const juce::Component& owner, const juce::Component& parent,
                    juce::Rectangle<int> visibleInOwner)
{
    for (auto* child : parent.getChildren())
    {
        // Hidden, translucent or rotated children are skipped together with all their descendants.
        if (! child->isVisible() || child->getAlpha() < 1.0f || ! keepsRectangles (*child))
            continue;

        const auto childInOwner = owner.getLocalArea (child, child->getLocalBounds().toFloat());
        const auto visible = visibleInOwner.getIntersection (childInOwner.getSmallestIntegerContainer());
        if (visible.isEmpty())
            continue;

        // An opaque frame's interior is excluded and its own children are not visited, since they
        // lie inside it.
        if (auto* frame = dynamic_cast<const SectionFrame*> (child); frame != nullptr && frame->coversOpaquely())
        {
            // The radius is scaled to owner coordinates: a child 50 pixels wide that appears 100
            // wide gives scale 2, so radius 8 becomes 16.
            const auto scale = childInOwner.getWidth() / (float) juce::jmax (1, child->getWidth());
            excludeFrameInterior (g, childInOwner, frame->getCornerRadius() * scale, visible);
            continue;
        }

        // Other children are searched deeper, with the visible area narrowed to this child.
        excludeWithin (g, owner, *child, visible);
    }
}
} // namespace

bool SectionFrame::coversOpaquely() const
{
    return paintsOwnBackground && getEffectiveFill().isOpaque();
}

void SectionFrame::excludeOpaqueDescendants (juce::Graphics& g, const juce::Component& owner)
{
    // Only descendants are considered; the owner's own area is never excluded.
    excludeWithin (g, owner, owner, owner.getLocalBounds());
}

void SectionFrame::resized()
{
    // The SafePointer yields null once the content has been deleted elsewhere, so nothing is laid
    // out then.
    if (auto* c = content.getComponent())
        c->setBounds (getContentBounds());
}
} // namespace corvel::widgets
