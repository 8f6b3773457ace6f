/*
 * Shows the learning catalogue's entry for the current page. setPage picks the page, resized cuts
 * a top-down stack of rectangles out of the bounds into layout, and paint draws each part into its
 * rectangle, so a part that resized skipped is drawn into an empty rectangle. Both passes look the
 * page up again through currentPage and test the same conditions (actions present, a tutorial the
 * catalogue knows, related topics), which keeps them in step. The buttons report through onClose
 * and onStartTutorial, and Escape closes the panel as the close button does.
 */
#include "ui/HelpPanel.h"

#include "ui/TokenPalette.h"
#include "ui/theme/IconSet.h"
#include "ui/theme/Typography.h"

#include "corvel/widgets/ButtonVariant.h"
#include "corvel/widgets/SurfacePainter.h"

#include <cmath>

namespace vantrel::ui::widgets
{
namespace
{
// Cap on suggested actions; a page with five lists only its first three.
constexpr int maxActions = 3;
// Height of one text row; a wrapped text is capped at maxLines of these, so four lines allow at
// most 96 pixels.
constexpr int lineUnit = 24;
// Shown as the summary when the catalogue has no page for the key, and then every section below
// the summary is left out too.
const char* const notAvailable = "Help for this page is not available yet.";

juce::Font regularFont (float size, bool bold = false)
{
    auto font = juce::Font (typography::typeface (typography::TypefaceRole::regular)).withHeight (size);
    return bold ? font.boldened() : font;
}

juce::Font eyebrowFont() { return typography::font (typography::TextRole::eyebrow); }

/** Cuts min(n, left) from the top. */
juce::Rectangle<int> take (juce::Rectangle<int>& area, int n) { return area.removeFromTop (juce::jmin (n, area.getHeight())); }

// Removes the spacing only while more than n pixels remain, so a gap never empties the area: a
// 5-pixel area keeps its 5 pixels against a gap of 8.
void gap (juce::Rectangle<int>& area, int n)
{
    if (area.getHeight() > n)
        area.removeFromTop (n);
}

void drawWrapped (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, const juce::Font& font,
                  juce::Colour colour, int maxLines)
{
    // An empty text or a zero-width area, such as an unshown part's rectangle, draws nothing.
    if (text.isEmpty() || area.getWidth() <= 0)
        return;
    const auto layout = typography::wrappedLayout (text, (float) area.getWidth(), font, colour);
    // The layout's height is rounded up and capped at maxLines rows (at least one): a layout 130.2
    // high with maxLines 4 gives min(131, 96) = 96.
    const auto height = juce::jmin ((int) std::ceil (layout.getHeight()), juce::jmax (1, maxLines) * lineUnit);
    juce::Graphics::ScopedSaveState state (g);
    // The clip takes the smaller height and the draw box the larger, so the layout is never
    // squeezed and only what lies within both the area and the line cap shows.
    g.reduceClipRegion (area.withHeight (juce::jmin (height, area.getHeight())));
    layout.draw (g, area.toFloat().withHeight ((float) juce::jmax (height, area.getHeight())));
}

void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, const juce::Font& font,
                juce::Colour colour)
{
    g.setFont (font);
    g.setColour (colour);
    // No ellipsis: a label wider than its area is cut at the edge.
    g.drawText (text, area, juce::Justification::centredLeft, false);
}
} // namespace

// The catalogue is held by reference, so it must outlive the panel.
HelpPanel::HelpPanel (const vantrel::learning::Catalogue& c)
    : catalogue (c),
      closeButton ("Close help",
                   [] (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour colour)
                   { drawIcon (g, IconId::close, area, colour, 10.0f); }),
      guideButton ("Guide me", corvel::widgets::ButtonVariant::primary)
{
    // Needed so that keyPressed receives Escape.
    setWantsKeyboardFocus (true);
    setTitle (titleText());
    closeButton.setDescription ("Close the help panel.");
    closeButton.onClick = [this] { if (onClose) onClose(); };
    guideButton.setTitle ("Guide me");
    guideButton.setTooltip ("Start the guided tutorial for this page.");
    guideButton.setDescription ("Start the guided tutorial for this page.");
    guideButton.onClick = [this]
    {
        // The page is looked up at click time, so the tutorial started follows the latest setPage;
        // nothing happens without a named tutorial or a handler.
        if (const auto* p = currentPage(); p != nullptr && p->tutorial.isNotEmpty() && onStartTutorial)
            onStartTutorial (p->tutorial);
    };
    addAndMakeVisible (closeButton);
    // Added hidden; resized shows it only when the page's tutorial resolves in the catalogue.
    addChildComponent (guideButton);
}

HelpPanel::~HelpPanel() = default;

void HelpPanel::setPage (MainPage newPage)
{
    if (newPage == page)
        return;
    page = newPage;
    setTitle (titleText());
    // The layout depends on the page's texts, so it is rebuilt here instead of waiting for a size
    // change.
    resized();
    repaint();
}

juce::String HelpPanel::pageKey() const
{
    // Some catalogue keys differ from the page names (perform is "macros", effects is "fx"); any
    // value outside the enum falls to "sound".
    switch (page)
    {
        case MainPage::perform: return "macros";
        case MainPage::pattern: return "pattern";
        case MainPage::effects: return "fx";
        case MainPage::matrix: return "matrix";
        case MainPage::sound:
        default: return "sound";
    }
}

juce::String HelpPanel::titleText() const
{
    switch (page)
    {
        case MainPage::perform: return "Perform Help";
        case MainPage::pattern: return "Pattern Help";
        case MainPage::effects: return "Effects Help";
        case MainPage::matrix: return "Matrix Help";
        case MainPage::sound:
        default: return "Sound Help";
    }
}

// Null when the catalogue has no entry for the key; every caller checks for it.
const learning::Catalogue::Page* HelpPanel::currentPage() const { return catalogue.page (pageKey()); }

juce::String HelpPanel::summaryText() const
{
    const auto* p = currentPage();
    return p != nullptr ? p->summary : juce::String (notAvailable);
}

juce::StringArray HelpPanel::shownActions() const
{
    juce::StringArray shown;
    if (const auto* p = currentPage())
        for (int i = 0; i < juce::jmin (maxActions, p->tryThis.size()); ++i)
            shown.add (p->tryThis[i]);
    return shown;
}

juce::String HelpPanel::relatedText() const
{
    juce::StringArray titles;
    if (const auto* p = currentPage())
        for (const auto& topic : p->related)
            titles.add (topic.title.isNotEmpty() ? topic.title : topic.id);
    return titles.joinIntoString (" / ");
}

int HelpPanel::measureWrappedText (const juce::String& text, int width, const juce::Font& font, int maxLines)
{
    if (text.isEmpty() || width <= 0)
        return 0;
    // The colour is irrelevant here, since only the height is wanted.
    const auto height = (int) std::ceil (typography::wrappedLayout (text, (float) width, font, {}).getHeight());
    // A layout 37.4 high with maxLines 3 gives min(38, 72) = 38.
    return juce::jmin (height, juce::jmax (1, maxLines) * lineUnit);
}

//==============================================================================
void HelpPanel::resized()
{
    // Starts from an empty layout so that parts of a previous page, such as its action rows, do
    // not survive.
    layout = {};
    auto content = getLocalBounds().reduced (24);
    // Without room inside the 24-pixel margins the content is zero-sized, and every part cut from
    // it is empty.
    if (getWidth() <= 48 || getHeight() <= 48)
        content = content.withSize (0, 0);
    const auto width = content.getWidth();

    // The header band is 66 pixels: 24 for the eyebrow, a 4 gap and 38 for the title.
    layout.header = take (content, 66);
    gap (content, 8);
    // The close button is a 48-pixel square at the header's right end, narrower only when the
    // content is under 48 wide; it overlaps the header instead of being cut from it.
    layout.close = layout.header.withLeft (layout.header.getRight() - juce::jmin (width, 48)).withHeight (48);
    auto header = layout.header;
    layout.eyebrow = take (header, 24);
    gap (header, 4);
    layout.title = take (header, 38);

    // Measured with the same font and four-line cap that paint uses; an empty summary takes no
    // space.
    if (const auto h = measureWrappedText (summaryText(), width, regularFont (15.0f), 4); h >= 1)
    {
        layout.summary = take (content, h);
        gap (content, 32);
    }

    const auto* p = currentPage();
    const auto actions = shownActions();
    if (! actions.isEmpty())
    {
        layout.tryThisLabel = take (content, 24);
        gap (content, 8);
        for (int i = 0; i < actions.size(); ++i)
        {
            // Each row is at least 24 high to fit the number badge, and its text wraps in the
            // width left after the 40-pixel badge column that paint removes.
            const auto h = juce::jmax (24, measureWrappedText (actions[i], width - 40, regularFont (15.0f), 3));
            layout.items.push_back (take (content, h));
            // Rows are 16 apart, and after the last one 24 pixels separate it from the next
            // section.
            gap (content, i + 1 == actions.size() ? 24 : 16);
        }
    }

    // A page whose tutorial id the catalogue cannot resolve gets no guided section and no visible
    // button.
    const auto* tour = p != nullptr && p->tutorial.isNotEmpty() ? catalogue.tutorial (p->tutorial) : nullptr;
    if (tour != nullptr)
    {
        layout.guidedLabel = take (content, 24);
        gap (content, 8);
        layout.tutorialTitle = take (content, 24);
        gap (content, 4);
        if (const auto h = measureWrappedText (tour->summary, width, regularFont (15.0f), 2); h >= 1)
        {
            layout.tutorialSummary = take (content, h);
            gap (content, 24);
        }
        layout.guide = take (content, 48);
        gap (content, 24);
    }

    if (p != nullptr && ! p->related.empty())
    {
        layout.relatedLabel = take (content, 24);
        gap (content, 8);
        // A fixed band rather than a measured one; paint clips the related text to it.
        layout.related = take (content, 44);
    }

    closeButton.setBounds (layout.close);
    guideButton.setBounds (layout.guide);
    // Visibility follows the same tour test that decided whether the guided section was laid out.
    guideButton.setVisible (tour != nullptr);
}

void HelpPanel::paint (juce::Graphics& g)
{
    const auto& t = tokens();
    corvel::paint::drawSurface (g, getLocalBounds(), corvel::SurfaceKind::surfaceCard);
    drawLabel (g, "HELP", layout.eyebrow, eyebrowFont(), t.textTertiary);
    drawLabel (g, titleText(), layout.title, regularFont (28.0f), t.textPrimary);
    drawWrapped (g, summaryText(), layout.summary, regularFont (15.0f), t.textSecondary, 4);

    const auto* p = currentPage();
    // Without a catalogue page, only the header and the fallback summary are drawn.
    if (p == nullptr)
        return;

    const auto actions = shownActions();
    if (! actions.isEmpty())
        drawLabel (g, "TRY THIS", layout.tryThisLabel, eyebrowFont(), t.textTertiary);
    // Bounded by both counts, so a paint that comes before resized has laid out this page's
    // actions draws only the rows that exist.
    for (int i = 0; i < actions.size() && i < (int) layout.items.size(); ++i)
    {
        auto row = layout.items[(size_t) i];
        const auto badgeColumn = row.removeFromLeft (juce::jmin (row.getWidth(), 40));
        // A row shorter than 24 centres the badge vertically on it; otherwise the badge sits level
        // with the row's first line.
        const auto badgeY = row.getHeight() < 24 ? row.getY() + (row.getHeight() - 24) / 2 : row.getY();
        // Centres the 24-pixel badge across the column: x + 8 when the column has its full 40
        // pixels.
        const juce::Rectangle<int> badge (badgeColumn.getX() + (badgeColumn.getWidth() - 24) / 2, badgeY, 24, 24);
        g.setColour (t.accentPrimary.withAlpha (0.18f));
        g.fillEllipse (badge.toFloat().reduced (2.0f));
        g.setColour (t.accentPrimaryText);
        g.setFont (regularFont (12.0f, true));
        g.drawText (juce::String (i + 1), badge, juce::Justification::centred, false);
        drawWrapped (g, actions[i], row, regularFont (15.0f), t.textSecondary, 3);
    }

    // Uses the same lookup as resized, so the guided texts land in the rectangles that were made
    // for them.
    if (const auto* tour = p->tutorial.isNotEmpty() ? catalogue.tutorial (p->tutorial) : nullptr)
    {
        drawLabel (g, "GUIDED", layout.guidedLabel, eyebrowFont(), t.textTertiary);
        drawLabel (g, tour->title, layout.tutorialTitle, regularFont (15.0f, true), t.textPrimary);
        drawWrapped (g, tour->summary, layout.tutorialSummary, regularFont (15.0f), t.textSecondary, 2);
    }

    if (! p->related.empty())
    {
        drawLabel (g, "RELATED", layout.relatedLabel, eyebrowFont(), t.textTertiary);
        drawWrapped (g, relatedText(), layout.related, regularFont (13.0f), t.accentPrimaryText, 2);
    }
}

bool HelpPanel::keyPressed (const juce::KeyPress& key)
{
    // Only Escape, and only with a handler set, is consumed; other keys return false and go on to
    // the parent.
    if (key != juce::KeyPress::escapeKey || ! onClose)
        return false;
    onClose();
    return true;
}
} // namespace vantrel::ui::widgets
