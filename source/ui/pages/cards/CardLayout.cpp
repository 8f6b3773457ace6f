/*
 * Computes the rectangles that card components sit in. These are a header row split into a title
 * and an optional control, a row of equal cells with capped and centred components, and an
 * effect-card body with a field zone above a centred knob row. Each step clamps with jmin and
 * jmax, so a card too small for its contents gets zero-size rectangles rather than negative ones.
 */
#include "ui/pages/cards/CardLayout.h"

namespace vantrel::ui::views
{
namespace
{
constexpr int headerTop = 8;
constexpr int headerHeight = 24;
constexpr int controlDrop = 4;
constexpr int titleGap = 8;

constexpr int bodyInset = 16;
constexpr int bodyHeaderZone = 40;
constexpr int bodyFieldZone = 72;
constexpr int bodyFieldGap = 12;
constexpr int knobWidth = 44;
constexpr int knobHeight = 104;
constexpr int knobGap = 8;
} // namespace

CardHeaderLayout layoutCardHeader (juce::Rectangle<int> card, int idealControlWidth, int reservedRight, int minTitleWidth,
                                   int minControlWidth, int inset)
{
    CardHeaderLayout result;
    if (card.getWidth() <= 0 || card.getHeight() <= 0)
        return result;

    // The header starts 8 below the card's top, or at its bottom in a card shorter than that. Its
    // height is 24, or whatever remains.
    const auto top = juce::jmin (headerTop, card.getHeight());
    juce::Rectangle<int> row (card.getX() + inset, card.getY() + top, juce::jmax (0, card.getWidth() - 2 * inset),
                              juce::jmax (0, juce::jmin (headerHeight, card.getHeight() - top)));
    if (reservedRight > 0)
        row.removeFromRight (juce::jmin (reservedRight, row.getWidth()));

    if (idealControlWidth > 0)
    {
        // The control asks for at least minControlWidth but may only take what leaves
        // minTitleWidth for the title. For example, a 200-wide row with an ideal of 120, a control
        // minimum of 80 and a title minimum of 100 gives a 100-wide control, an 8 gap and a
        // 92-wide title.
        const auto available = juce::jmax (0, row.getWidth() - minTitleWidth);
        const auto width = juce::jmin (juce::jmax (idealControlWidth, minControlWidth), available);
        if (width > 0)
        {
            // The control is shifted 4 down from the title row's top.
            result.control = row.removeFromRight (juce::jmin (width, row.getWidth())).translated (0, controlDrop);
            row.removeFromRight (juce::jmin (titleGap, row.getWidth()));
        }
    }
    result.title = row;
    return result;
}

void layoutRowCentred (juce::Rectangle<int> row, int count, int gap, const std::vector<juce::Component*>& components,
                       int maxWidth, int maxHeight)
{
    if (count <= 0)
        return;

    // Each cell gets the integer share, and the last cell takes the remainder. For example, a
    // 101-wide row of 3 with a gap of 5 gives cells of 30, 30 and 31.
    const auto cellWidth = (row.getWidth() - gap * (count - 1)) / count;
    auto x = row.getX();
    auto left = row.getWidth();
    for (int i = 0; i < count; ++i)
    {
        auto width = i == count - 1 ? left : juce::jmin (cellWidth, left);
        width = juce::jmax (0, width);
        const juce::Rectangle<int> cell (x, row.getY(), width, row.getHeight());
        // A null or missing component still advances x, so the components after it keep their own
        // cells.
        if (auto* component = i < (int) components.size() ? components[(size_t) i] : nullptr)
        {
            const auto w = juce::jmax (0, juce::jmin (width, maxWidth));
            const auto h = juce::jmax (0, juce::jmin (row.getHeight(), maxHeight));
            // A zero-size cell has nothing to centre in, so the component gets the empty cell as
            // it is.
            if (width > 0 && row.getHeight() > 0)
                component->setBounds (cell.getX() + (width - w) / 2, cell.getY() + (row.getHeight() - h) / 2, w, h);
            else
                component->setBounds (cell);
        }
        x += width;
        left -= width;
        // The gap shrinks to whatever width is left, so x never passes the row's right edge.
        const auto step = juce::jmin (gap, left);
        x += step;
        left -= step;
    }
}

juce::Rectangle<int> layoutEffectCardBody (juce::Rectangle<int> localBounds, bool hasFieldZone,
                                           const std::vector<juce::Component*>& knobs)
{
    auto inner = localBounds.reduced (bodyInset);
    // reduced gives negative sizes on a card smaller than 32 across; they are clamped to 0.
    inner.setSize (juce::jmax (0, inner.getWidth()), juce::jmax (0, inner.getHeight()));
    auto rest = inner;
    rest.removeFromTop (juce::jmin (bodyHeaderZone, rest.getHeight()));

    juce::Rectangle<int> fieldZone;
    if (hasFieldZone)
    {
        fieldZone = rest.removeFromTop (juce::jmin (bodyFieldZone, rest.getHeight()));
        rest.removeFromTop (juce::jmin (bodyFieldGap, rest.getHeight()));
    }

    const auto count = (int) knobs.size();
    // The row is the knobs at 44 each plus 8-unit gaps, capped at the inner width; three knobs
    // need 3 × 44 + 2 × 8 = 148.
    const auto rowWidth = juce::jmin (count * knobWidth + juce::jmax (0, count - 1) * knobGap, inner.getWidth());
    const auto slice = rest.removeFromTop (juce::jmin (knobHeight, rest.getHeight()));
    // Knobs keep their full height of 104 and are centred on the slice, so in a short body they
    // extend past it above and below.
    const auto rowTop = slice.getCentreY() - knobHeight / 2;
    auto x = inner.getX() + (inner.getWidth() - rowWidth) / 2;
    auto left = rowWidth;
    for (auto* knob : knobs)
    {
        if (knob != nullptr)
        {
            // Knobs narrow only when the capped row runs out of width. A null entry adds no width
            // but still takes a gap.
            const auto width = juce::jmin (knobWidth, left);
            knob->setBounds (x, rowTop, width, knobHeight);
            x += width;
            left -= width;
        }
        const auto step = juce::jmin (knobGap, left);
        x += step;
        left -= step;
    }
    return fieldZone;
}
} // namespace vantrel::ui::views
