#include "ui/pages/cards/PowerToggleButton.h"

#include "ui/theme/HierarchyTier.h"

#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Theme.h"

namespace vantrel::ui::primitives
{
PowerToggleButton::PowerToggleButton() : juce::Button ({}) {}

PowerToggleButton::~PowerToggleButton() = default;

void PowerToggleButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    using corvel::ColourRole;
    const auto& theme = corvel::Theme::current();
    const auto accent = theme.colour (ColourRole::accentPrimary);

    auto r = getLocalBounds().toFloat().reduced (1.0f);
    r.setSize (juce::jmax (0.0f, r.getWidth()), juce::jmax (0.0f, r.getHeight()));
    const bool on = getToggleState();
    const bool focused = hasKeyboardFocus (false);

    const auto ring = focused ? theme.colour (ColourRole::borderFocus)
                    : on      ? accent.withAlpha (highlighted ? 0.72f : 0.55f)
                              : theme.colour (ColourRole::borderSubtle).withAlpha (highlighted ? 0.90f : 0.72f);
    const auto fill = on ? accent.withAlpha (down ? 0.26f : highlighted ? 0.22f : 0.16f)
                         : theme.colour (ColourRole::surfaceOverlay).withAlpha (down ? 0.34f : highlighted ? 0.30f : 0.20f);
    g.setColour (fill);
    g.fillEllipse (r);

    if (on && (highlighted || focused))
    {
        g.setColour (accent.withAlpha (highlighted ? 0.10f : 0.06f));
        g.drawEllipse (r.expanded (2.0f), 2.0f);
    }

    const auto ringArea = juce::Rectangle<float> (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (0.0f, r.getWidth() - 1.0f),
                                                  juce::jmax (0.0f, r.getHeight() - 1.0f));
    g.setColour (ring);
    g.drawEllipse (ringArea, highlighted || down || focused ? 2.0f : 1.0f);

    const auto glyph = on ? accent : theme.colour (ColourRole::textPrimary).withAlpha (highlighted ? 0.92f : 0.78f);
    const auto rx = juce::jmax (0.0f, r.getWidth() - 10.0f) * 0.5f;
    const auto ry = juce::jmax (0.0f, r.getHeight() - 10.0f) * 0.5f;
    const auto cx = r.getX() + 5.0f + rx;
    juce::Path path;
    path.addCentredArc (cx, r.getY() + 5.0f + ry + 0.8f, rx, ry, 0.0f, 0.7f, juce::MathConstants<float>::twoPi - 0.7f, true);
    path.startNewSubPath (cx, r.getY() + 4.5f);
    path.lineTo (cx, r.getY() + 5.0f + ry + 1.0f);
    g.setColour (glyph);
    g.strokePath (path, juce::PathStrokeType (on ? 1.7f : 1.45f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (focused)
        corvel::paint::drawFocusRing (g, r.expanded (2.0f), corvel::paint::FocusShape::ellipse, 0.0f);
}

std::unique_ptr<PowerToggleButton> makePowerToggle (const char* title, const char* helpText)
{
    auto button = std::make_unique<PowerToggleButton>();
    button->setClickingTogglesState (true);
    button->setTitle (title != nullptr ? title : "");
    if (helpText != nullptr && *helpText != 0)
        button->setHelpText (helpText);
    button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button->setWantsKeyboardFocus (true);
    button->setSize (24, 24);
    button->getProperties().set (ignoresParentAlphaProperty(), true);
    return button;
}
} // namespace vantrel::ui::primitives
