/*
 * Lays out and paints a page's header strip: the title at the left, an optional subtitle and
 * status right-aligned, and non-owned action components packed at the right end. The text setters
 * store the text and repaint only when it changes; setActions parents each non-null component and
 * lays them out at once. resized() and paint() both reserve the same right-hand width from
 * actionsWidth(), so text never runs under the actions. Every carve is clamped with jmin, so a
 * header too narrow for its contents shrinks pieces to zero instead of producing negative sizes.
 */
#include "ui/pages/cards/PageHeader.h"

#include "ui/TokenPalette.h"
#include "ui/theme/Typography.h"

#include "corvel/widgets/Typography.h"

#include <algorithm>
#include <cmath>

namespace vantrel::ui::primitives
{
namespace
{
constexpr int leftInset = 4;
constexpr int actionGap = 8;
constexpr int maxActionHeight = 48;
constexpr int statusSlot = 160;
constexpr int subtitleSlot = 272;
} // namespace

// Clicks on the header itself pass through (false), while its child actions still receive them
// (true).
PageHeader::PageHeader() { setInterceptsMouseClicks (false, true); }

PageHeader::~PageHeader() = default;

juce::Rectangle<int> PageHeader::boundsInPage (juce::Rectangle<int> page)
{
    // Clamped so that a page shorter than height yields the whole page and a negative height
    // yields an empty strip: a 30-high page gives a 30-high header.
    return page.removeFromTop (juce::jmin (height, juce::jmax (0, page.getHeight())));
}

void PageHeader::setText (juce::String& stored, const juce::String& text, juce::Component& owner)
{
    // Equal text returns early, so a redundant set causes no repaint.
    if (stored == text)
        return;
    stored = text;
    owner.repaint();
}

void PageHeader::setTitle (const juce::String& text) { setText (title, text, *this); }
void PageHeader::setSubtitle (const juce::String& text) { setText (subtitle, text, *this); }
void PageHeader::setStatus (const juce::String& text) { setText (status, text, *this); }

void PageHeader::setActions (std::vector<Action> newActions)
{
    actions = std::move (newActions);
    // Null components stay in the vector but are never added as children; actionsWidth() and
    // resized() skip them too.
    for (const auto& action : actions)
        if (action.component != nullptr)
            addAndMakeVisible (action.component);
    resized();
}

int PageHeader::actionsWidth() const
{
    int sum = 0;
    for (const auto& action : actions)
        if (action.component != nullptr)
            sum = (sum > 0 ? sum + actionGap : sum) + action.width;
    return sum;
}

void PageHeader::resized()
{
    auto area = getLocalBounds();
    // The action strip comes from the right of what is left after the inset, capped at the width
    // available.
    area.removeFromLeft (juce::jmin (leftInset, area.getWidth()));
    auto strip = area.removeFromRight (juce::jmin (actionsWidth(), area.getWidth()));
    const auto h = strip.getHeight();
    // Actions are capped at 48 high and centred vertically only when the strip has area; a 60-high
    // header gives actionHeight 48 placed at top + 6.
    const bool centred = strip.getWidth() > 0 && h > 0;
    const auto actionHeight = centred ? juce::jmin (maxActionHeight, h) : h;
    const auto top = centred ? strip.getY() + (h - actionHeight) / 2 : strip.getY();

    auto x = strip.getX();
    auto left = strip.getWidth();
    for (const auto& action : actions)
    {
        if (action.component == nullptr)
            continue;
        // Each action gets its requested width limited by what remains, and so does the gap after
        // it, so actions that overflow end up zero-wide instead of spilling past the strip.
        const auto width = juce::jmax (0, juce::jmin (action.width, left));
        action.component->setBounds (x, top, width, actionHeight);
        x += width;
        left -= width;
        const auto gap = juce::jmin (actionGap, left);
        x += gap;
        left -= gap;
    }
}

void PageHeader::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto& palette = tokens();
    auto text = getLocalBounds().toFloat();
    // The text reserves the actions' width plus one gap only when at least one action is non-null;
    // otherwise the title may span the full width.
    if (std::any_of (actions.begin(), actions.end(), [] (const Action& a) { return a.component != nullptr; }))
    {
        text.removeFromRight (juce::jmin ((float) actionsWidth(), text.getWidth()));
        text.removeFromRight (juce::jmin ((float) actionGap, text.getWidth()));
    }

    using typography::TextRole;
    // The status is carved first from the right, then the subtitle to its left, and the title
    // takes whatever remains, left-aligned; a status measuring 170.2 wide gets a slot of
    // ceil(170.2) + 16 = 187.
    if (status.isNotEmpty())
    {
        // A longer status (the Matrix page's route count) widens its slot rather than being cut.
        const auto slot = juce::jmax ((float) statusSlot,
                                      std::ceil (corvel::widgets::measureTextWidth (typography::font (TextRole::caption), status)) + 16.0f);
        typography::drawText (g, TextRole::caption, status, text.removeFromRight (juce::jmin (slot, text.getWidth())),
                              palette.textTertiary, juce::Justification::centredRight);
    }
    if (subtitle.isNotEmpty())
        typography::drawText (g, TextRole::label, subtitle,
                              text.removeFromRight (juce::jmin ((float) subtitleSlot, text.getWidth())), palette.textSecondary,
                              juce::Justification::centredRight);
    typography::drawText (g, TextRole::title, title, text, palette.textPrimary, juce::Justification::centredLeft);

    // The half-unit offset centres the one-unit hairline on the bottom pixel row.
    g.setColour (palette.borderHair.withAlpha (0.36f));
    const auto y = (float) getHeight() - 0.5f;
    g.drawLine (0.0f, y, (float) getWidth(), y, 1.0f);
}
} // namespace vantrel::ui::primitives
