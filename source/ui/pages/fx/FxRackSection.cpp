/*
 * Lays out a titled row of externally owned cards and paints the rack's backdrop, a title rule,
 * and arrow connectors between neighbouring cards. setCards stores the raw pointers, adds each
 * non-null card as a child, and runs the layout at once. resized splits the area below the title
 * into equal cells; paint later reads the cards' bounds to place the connectors, so the arrows
 * follow whatever resized last assigned. The cards must outlive their use here, or be replaced
 * through setCards first.
 */
#include "ui/pages/fx/FxRackSection.h"

#include "corvel/widgets/SectionFrame.h"

#include "ui/TokenPalette.h"
#include "ui/theme/Recolour.h"
#include "ui/theme/Typography.h"

namespace vantrel::ui::widgets
{
namespace
{
// These are layout and paint metrics in pixels. connectorDrop is measured down from each card's
// top edge to the connector line.
constexpr int sideInset = 16;
constexpr int verticalInset = 4;
constexpr int titleHeight = 24;
constexpr int titleGap = 8;
constexpr int cardGap = 16;
constexpr float cornerRadius = 12.0f;
constexpr float accentRuleLength = 132.0f;
constexpr int connectorDrop = 48;
} // namespace

FxRackSection::FxRackSection (const juce::String& titleText)
{
    configureThemedLabel (title, titleText.toRawUTF8(), typography::font (typography::TextRole::label),
                          tokens().textSecondary);
    title.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (title);
    // The section itself ignores clicks but lets its children receive them, so the cards stay
    // interactive while the empty gaps pass clicks through.
    setInterceptsMouseClicks (false, true);
}

FxRackSection::~FxRackSection() = default;

void FxRackSection::setCards (std::vector<juce::Component*> newCards)
{
    // The previous cards are not removed as children here; only the new list is added and laid
    // out.
    cards = std::move (newCards);
    for (auto* card : cards)
        if (card != nullptr)
            addAndMakeVisible (*card);
    resized();
}

void FxRackSection::resized()
{
    auto area = getLocalBounds().reduced (sideInset, verticalInset);
    // This clamps the area to non-negative width and height before it is tested and sliced.
    area.setSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));
    if (area.isEmpty())
    {
        title.setBounds ({});
        return;
    }
    title.setBounds (area.removeFromTop (juce::jmin (titleHeight, area.getHeight())));
    // The title gap is taken only when more than 8 px remain, so a very short rack gives all of
    // its leftover height to the cards.
    if (area.getHeight() > titleGap)
        area.removeFromTop (titleGap);

    const auto n = (int) cards.size();
    if (n == 0 || area.isEmpty())
        return;
    // The cell width is the area minus n-1 gaps, divided by n. With a width of 1000 and 3 cards:
    // (1000 - 48 + 16) / 3 = 322. The last cell takes whatever is left, 1000 - 322 - 16 - 322 - 16
    // = 324, which absorbs the integer rounding.
    const auto cardWidth = (area.getWidth() - cardGap * n + cardGap) / n;
    for (int i = 0; i < n; ++i)
    {
        const auto width = i == n - 1 ? area.getWidth() : juce::jmin (cardWidth, area.getWidth());
        const auto cell = area.removeFromLeft (juce::jmax (0, width));
        // A null entry still takes its cell and its gap, leaving an empty slot in the row.
        if (auto* card = cards[(size_t) i])
            card->setBounds (cell);
        area.removeFromLeft (juce::jmin (cardGap, area.getWidth()));
    }
}

void FxRackSection::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    if (w <= 0.0f || h <= 0.0f)
        return;
    const auto& t = tokens();

    // The cards cover most of the rack: its translucent body is only laid where they leave it.
    juce::Graphics::ScopedSaveState saved (g);
    // The saved state is restored at the end of the scope, which undoes the clipping that the
    // exclusion applied.
    corvel::widgets::SectionFrame::excludeOpaqueDescendants (g, *this);

    g.setColour (t.bgSurface.withAlpha (0.46f));
    g.fillRoundedRectangle (0.0f, 1.0f, w, juce::jmax (0.0f, h - 2.0f), cornerRadius);
    g.setColour (t.borderHair.withAlpha (0.16f));
    g.drawRoundedRectangle (0.5f, 1.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 3.0f), cornerRadius, 1.0f);

    // The rule sits 4 px below the title row when there is room; on a very short rack it stays at
    // the clamped title height or is skipped entirely.
    auto ruleY = juce::jmin ((float) titleHeight, h);
    if (h - ruleY > 4.0f)
        ruleY += 4.0f;
    if (h - ruleY >= 1.0f)
    {
        const auto y = ruleY + 0.5f;
        // The first gradient fades the hairline in over the first 42% of the width. The second
        // draws an accent stroke that fades out over the first 132 px.
        g.setGradientFill (juce::ColourGradient (t.borderHair.withAlpha (0.01f), 0.0f, y, t.borderHair.withAlpha (0.34f),
                                                 0.42f * w, y, false));
        g.drawLine (0.0f, y, w, y, 1.0f);
        g.setGradientFill (juce::ColourGradient (t.accentDisplay.withAlpha (0.48f), 0.0f, y,
                                                 t.accentDisplay.withAlpha (0.01f), accentRuleLength, y, false));
        g.drawLine (0.0f, y, accentRuleLength, y, 1.5f);
    }

    g.setColour (t.borderHair.withAlpha (0.58f));
    for (size_t i = 0; i + 1 < cards.size(); ++i)
    {
        const auto* left = cards[i];
        const auto* right = cards[i + 1];
        if (left == nullptr || right == nullptr)
            continue;
        // With the default 16 px gap, start is 4 px past the left card and the tip is at the right
        // card's edge. The shaft runs from left+4 to left+7, and the chevron spans tip-9 to tip-4.
        // A gap of 8 px or less makes end <= start, so no arrow is drawn.
        const auto start = (float) left->getRight() + 4.0f;
        const auto end = (float) right->getX() - 4.0f;
        if (end <= start)
            continue;
        const auto y = (float) (left->getY() + connectorDrop);
        const auto tip = (float) right->getX();
        g.drawLine (start, y, tip - 9.0f, y, 1.5f);
        juce::Path chevron;
        chevron.startNewSubPath (tip - 9.0f, y - 3.0f);
        chevron.lineTo (tip - 4.0f, y);
        chevron.lineTo (tip - 9.0f, y + 3.0f);
        g.strokePath (chevron, juce::PathStrokeType (1.5f));
    }
}
} // namespace vantrel::ui::widgets
