// The guided tutorial's card: where it goes beside the control it explains, its two buttons, and
// the dimmed editor with the ring around that control.

#include "ui/Editor.h"

#include "ui/TokenPalette.h"
#include "ui/theme/Typography.h"

#include "corvel/widgets/ButtonVariant.h"
#include "corvel/widgets/SurfacePainter.h"

namespace vantrel::ui
{
namespace
{
constexpr int margin = 24;     // the card keeps this far inside the overlay
constexpr int targetGap = 16;  // between the card and the control it explains
constexpr int padding = 16;    // inside the card
constexpr int buttonHeight = 48;
constexpr int assignWidth = 160, cancelWidth = 104, buttonGap = 8;
// Drawn over the whole overlay, card area included.
constexpr float dimAlpha = 0.48f;

/** r reduced by n on every side; a side of 2n or less becomes 0. */
juce::Rectangle<int> inset (juce::Rectangle<int> r, int n)
{
    // Only the size collapses: a 20-wide r inset by 16 still moves right by 16 but gets width 0,
    // as 20 is not more than 32.
    return { r.getX() + n, r.getY() + n, r.getWidth() > 2 * n ? r.getWidth() - 2 * n : 0,
             r.getHeight() > 2 * n ? r.getHeight() - 2 * n : 0 };
}
} // namespace

// The assign button starts hidden until setStep shows it; both click handlers do nothing while
// their callback is unset.
Editor::CoachOverlay::CoachOverlay()
    : cancelButton ("Cancel", corvel::widgets::ButtonVariant::secondary),
      assignButton ("Assign for me", corvel::widgets::ButtonVariant::primary)
{
    setWantsKeyboardFocus (true);
    setTitle ("Guided tutorial");

    cancelButton.setTitle ("Cancel tutorial");
    cancelButton.setTooltip ("Cancel tutorial");
    cancelButton.setDescription ("Cancel tutorial");
    cancelButton.onClick = [this] { if (onCancel) onCancel(); };
    addAndMakeVisible (cancelButton);

    assignButton.setTitle ("Assign for me");
    assignButton.setTooltip ("Create this modulation route.");
    assignButton.setDescription ("Create this modulation route.");
    assignButton.onClick = [this] { if (onAssign) onAssign(); };
    addChildComponent (assignButton);
}

Editor::CoachOverlay::~CoachOverlay() = default;

// Relaid out at once, because the card follows the new target and the button row depends on
// showAssign.
void Editor::CoachOverlay::setStep (const juce::String& text, juce::Rectangle<int> newTarget, bool withAssign)
{
    stepText = text;
    target = newTarget;
    showAssign = withAssign;
    assignButton.setVisible (withAssign);
    resized();
    repaint();
}

juce::Rectangle<int> Editor::CoachOverlay::cardBounds() const
{
    const auto b = getLocalBounds();
    if (target.getWidth() <= 0 || target.getHeight() <= 0)
        return { b.getX() + (b.getWidth() - cardWidth) / 2, b.getY() + (b.getHeight() - cardHeight) / 2, cardWidth, cardHeight };

    const auto innerHeight = b.getHeight() > 2 * margin ? b.getHeight() - 2 * margin : 0;
    const auto rightLimit = b.getWidth() > 2 * margin ? b.getRight() - margin - cardWidth : b.getX() - (cardWidth - margin);
    // The right limit is applied last, so it wins. Example: an overlay 800 wide at x 0, a card 300
    // wide and a target centre of 750 give 600, cut to 476.
    auto x = juce::jmax (target.getCentreX() - cardWidth / 2, b.getX() + margin);
    x = juce::jmin (x, rightLimit);

    // Above the control while the middle of the editor lies above it, so the card covers the
    // emptier side; below it otherwise.
    const auto innerCentreY = (float) (b.getY() + margin) + (float) innerHeight * 0.5f;
    const auto targetCentreY = (float) target.getY() + (float) target.getHeight() * 0.5f;
    // Example: an overlay 600 tall at y 0 has its centre at 300; a target at y 500, 40 tall,
    // centres at 520, so a 200-tall card goes above it at 284.
    auto y = innerCentreY < targetCentreY ? target.getY() - targetGap - cardHeight : target.getBottom() + targetGap;
    // The bottom bound is applied last, so in an overlay too short for the card the bottom margin
    // wins.
    y = juce::jmin (juce::jmax (y, b.getY() + margin), b.getY() + margin + innerHeight - cardHeight);
    return { x, y, cardWidth, cardHeight };
}

// Points outside the card fall through to the components behind it, so the dimmed editor stays
// usable.
bool Editor::CoachOverlay::hitTest (int x, int y) { return cardBounds().contains (x, y); }

void Editor::CoachOverlay::resized()
{
    const auto card = cardBounds();
    const auto inner = inset (card, padding);
    const auto rowHeight = juce::jmin (inner.getHeight(), buttonHeight);
    const auto rowY = inner.getBottom() - rowHeight;
    auto x = card.getX() + padding;

    if (showAssign)
    {
        const auto width = juce::jmin (inner.getWidth(), assignWidth);
        assignButton.setBounds (x, rowY, width, rowHeight);
        x += width + juce::jmin (inner.getWidth() - width, buttonGap);
    }
    cancelButton.setBounds (x, rowY, juce::jmin (inner.getRight() - x, cancelWidth), rowHeight);
}

bool Editor::CoachOverlay::keyPressed (const juce::KeyPress& key)
{
    // Escape is consumed even when no onCancel is set; other keys go on to the parents.
    if (key != juce::KeyPress::escapeKey)
        return false;
    if (onCancel)
        onCancel();
    return true;
}

void Editor::CoachOverlay::paint (juce::Graphics& g)
{
    const auto& palette = tokens();
    g.fillAll (palette.bgGround.withAlpha (dimAlpha));

    if (target.getWidth() > 0 && target.getHeight() > 0)
    {
        g.setColour (palette.accentPrimary.withAlpha (0.16f));
        // The 2-pixel stroke, centred 7 pixels out, spans 6 to 8 pixels, so its outer edge meets
        // the edge of the fill.
        g.fillRoundedRectangle (target.expanded (8).toFloat(), 8.0f);
        g.setColour (palette.accentPrimary);
        g.drawRoundedRectangle (target.expanded (7).toFloat(), 8.0f, 2.0f);
    }

    const auto card = cardBounds();
    corvel::paint::drawSurface (g, card, corvel::SurfaceKind::surfaceCard);

    const auto inner = inset (card, padding);
    // Keeps the bottom 56 pixels, where the button row sits, free of text; a shorter inner area
    // leaves the text no height.
    const auto textArea = inner.withHeight (inner.getHeight() - juce::jmin (inner.getHeight(), 56));
    // Draws one line only: a long step text ends in an ellipsis rather than wrapping.
    typography::drawText (g, typography::TextRole::body, stepText, textArea.toFloat(), palette.textPrimary,
                          juce::Justification::topLeft);
}
} // namespace vantrel::ui
