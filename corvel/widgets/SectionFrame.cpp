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

    const auto before = getEffectiveFill();
    active = shouldBeActive;
    if (getEffectiveFill() != before)
        repaint();
}

void SectionFrame::setContentComponent (juce::Component* newContent)
{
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
    g.setColour (effective);
    g.fillRoundedRectangle (bounds, cornerRadius);

    const auto borderColour = getBorderColour();
    if (borderWidth > 0.0f && ! borderColour.isTransparent())
    {
        const juce::Rectangle<float> outline (bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                              juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                              juce::jmax (0.0f, bounds.getHeight() - 1.0f));
        g.setColour (borderColour);
        g.drawRoundedRectangle (outline, cornerRadius, borderWidth);
    }

    paint::drawLightSheen (g, *this, bounds, cornerRadius, effective, false, 1.0f);
}

void SectionFrame::resized()
{
    if (auto* c = content.getComponent())
        c->setBounds (getContentBounds());
}
} // namespace corvel::widgets
