/*
 * Shows a card with a scrollable category list on the left and the selected category's preset rows
 * on the right, placed next to an anchor rectangle. refresh pulls categories and rows from the
 * presenter, opens on the category that holds the current preset and centres that row. All
 * geometry is recomputed from getCardBounds, and paint and the hit tests share the same pitches
 * and the two scroll offsets, so what is drawn and what is clicked stay aligned. Keys, clicks and
 * the wheel change the selection and scroll state and repaint. Choosing a row reports its entry's
 * xml through onPresetChosen, and close reports through onClosed.
 */
#include "ui/browser/PresetQuickPicker.h"

#include "ui/TokenPalette.h"
#include "ui/browser/FavouriteButton.h"
#include "ui/browser/ScrollIndicator.h"
#include "ui/theme/Typography.h"

#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Theme.h"

namespace vantrel::ui::views
{
namespace
{
// categoryPitch is each category row's height. Preset rows step by rowPitch but are drawn
// rowHeight tall, which leaves a 4 px gap between rows. Both bands start bandTop below the card
// top, and bandInset is the card height they leave for header and footer: a 384 px card gives 272
// px bands.
constexpr int categoryPitch = 32, rowPitch = 46, rowHeight = 42, bandTop = 48, bandInset = 112;

juce::Colour role (corvel::ColourRole r) { return corvel::Theme::current().colour (r); }

// Moves the scroll only as far as needed to bring [top, top + height) inside a band of the given
// height, then clamps it to [0, limit]. For example, scroll 0, top 320, height 42 and band 272
// give 320 + 42 - 272 = 90.
int scrollIntoView (int scroll, int top, int height, int band, int limit)
{
    if (top < scroll)
        scroll = top;
    else if (top + height > scroll + band)
        scroll = top + height - band;
    return juce::jlimit (0, limit, scroll);
}

/** A wheel's scroll comes to rest on a whole row, so no row is left cut at the band's edge. */
int restOnRow (int scroll, int pitch, int limit)
{
    // For example, with scroll 50 and pitch 46, 50 / 46 rounds to 1, so the scroll rests at 46
    // before clamping.
    return juce::jlimit (0, limit, juce::roundToInt ((float) scroll / (float) pitch) * pitch);
}
} // namespace

// The picker starts hidden and only becomes visible through open(). Intercepting clicks for
// children as well lets the footer button receive its own clicks.
PresetQuickPicker::PresetQuickPicker (presenters::PresetCataloguePresenter& p) : presenter (p)
{
    setTitle ("Preset quick picker");
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    setInterceptsMouseClicks (true, true);
    openButton.setTooltip ("Open the full preset browser");
    openButton.onClick = [this] { if (onOpenFullBrowser) onOpenFullBrowser(); };
    addAndMakeVisible (openButton);
    setVisible (false);
}

PresetQuickPicker::~PresetQuickPicker() = default;

// Refreshes before showing, so categories, rows and selection match the catalogue at the moment of
// opening. Grabbing focus lets keyPressed receive the arrow keys straight away.
void PresetQuickPicker::open()
{
    opened = true;
    refresh();
    // Centres the selected row again when its row is flagged as current.
    if (juce::isPositiveAndBelow (selectedRow, (int) rows.size()) && rows[(size_t) selectedRow].current)
        centreRow (selectedRow);
    setVisible (true);
    toFront (false);
    grabKeyboardFocus();
}

void PresetQuickPicker::close()
{
    // Closing an already closed picker does nothing, so onClosed fires once per open.
    if (! opened)
        return;
    opened = false;
    setVisible (false);
    if (onClosed)
        onClosed();
}

void PresetQuickPicker::setAnchorBounds (juce::Rectangle<int> anchor)
{
    anchorBounds = anchor;
    resized();
}

juce::Rectangle<int> PresetQuickPicker::getCardBounds() const
{
    const auto area = getLocalBounds();
    // The card is at most 496 by 384 and keeps a 24 px margin on every side; on a tiny component
    // the size falls to 0 rather than going negative.
    const auto w = juce::jmax (0, juce::jmin (area.getWidth() - 48, 496));
    const auto h = juce::jmax (0, juce::jmin (area.getHeight() - 48, 384));
    // The card starts at the anchor's left edge and shifts left when it would break the right
    // margin. Anchors at x ≤ 23 pin it to 24.
    const auto x = anchorBounds.getX() <= 23 ? 24 : juce::jmin (anchorBounds.getX(), area.getRight() - w - 24);
    const auto below = anchorBounds.getBottom() + 8;
    // The card prefers to sit 8 px below the anchor and flips above it when it would cross the
    // bottom margin. For example, with an area 600 high, an anchor bottom of 500 and h 384, below
    // is 508 and 576 < 892, so y0 becomes the anchor's top - 392.
    const auto y0 = area.getBottom() - 24 < below + h ? anchorBounds.getY() - h - 8 : below;
    // The final y is clamped so that it stays 24 px from the top and from the bottom.
    const auto y = y0 < 24 ? 24 : juce::jmin (y0, area.getBottom() - h - 24);
    return { x, y, w, h };
}

int PresetQuickPicker::bandHeight() const { return juce::jmax (0, getCardBounds().getHeight() - bandInset); }
// The most the category list can scroll is its full height less the visible band, and 0 when
// everything fits. For example, 10 categories in a 256 px band give 320 - 256 = 64.
int PresetQuickPicker::categoryLimit() const { return juce::jmax (0, categoryPitch * (int) categories.size() - getCategoryBand().getHeight()); }
int PresetQuickPicker::rowLimit() const
{
    // The content is rows * 46 - 4 because the last row has no trailing gap. For example, 8 rows
    // in a 272 px band give 364 - 272 = 92.
    return juce::jmax (0, (rows.empty() ? 0 : rowPitch * (int) rows.size() - 4) - bandHeight());
}

juce::Rectangle<int> PresetQuickPicker::getCategoryBounds (int index) const
{
    const auto card = getCardBounds();
    // Rectangles move up by categoryScroll and can lie outside the band; paint clips them to it.
    return { card.getX() + 16, card.getY() + bandTop + categoryPitch * index - categoryScroll, 160, categoryPitch };
}

juce::Rectangle<int> PresetQuickPicker::getCategoryBand() const
{
    // Only as many category rows as fit whole: a row cut in half at the bottom reads as clipped.
    const auto card = getCardBounds();
    const auto band = bandHeight();
    // For example, a 272 px band gives 272 - 272 % 32 = 256, which is 8 whole category rows.
    return { card.getX() + 16, card.getY() + bandTop, 160, band - band % categoryPitch };
}

juce::Rectangle<int> PresetQuickPicker::getRowBand() const
{
    const auto card = getCardBounds();
    // The row column starts 192 px in, after a 16 px margin, the 160 px category column and a 16
    // px gap, and it keeps 16 px free at the right.
    return { card.getX() + 192, card.getY() + bandTop, juce::jmax (0, card.getWidth() - 208), bandHeight() };
}

juce::Rectangle<int> PresetQuickPicker::getRowBounds (int index) const
{
    const auto card = getCardBounds();
    return { card.getX() + 192, card.getY() + bandTop + rowPitch * index - rowScroll, juce::jmax (0, card.getWidth() - 208), rowHeight };
}

void PresetQuickPicker::resized()
{
    const auto card = getCardBounds();
    // The footer button sits under the row column, 48 px above the card's bottom. setAnchorBounds
    // also calls resized, because the card moves with the anchor, not only with the component's
    // size.
    openButton.setBounds (card.getX() + 192, card.getBottom() - 48, juce::jmax (0, card.getWidth() - 208), 32);
}

void PresetQuickPicker::catalogueChanged()
{
    // Updates are ignored while the picker is closed, because open() refreshes anyway. Nothing is
    // rescanned or reselected here: reloadRows only clamps the selection and scroll to the new
    // rows, and an index past the new category count yields no rows.
    if (! opened)
        return;
    categories = presenter.categories();
    reloadRows();
    repaint();
}

//==============================================================================
int PresetQuickPicker::categoryAt (juce::Point<int> p) const
{
    const auto band = getCategoryBand();
    if (! band.contains (p))
        return -1;
    // The y offset is taken into the scrolled list. For example, a click 40 px below the band top
    // with scroll 64 gives (64 + 40) / 32 = 3.
    const auto index = (categoryScroll + p.y - band.getY()) / categoryPitch;
    return index < (int) categories.size() ? index : -1;
}

int PresetQuickPicker::rowAt (juce::Point<int> p) const
{
    const auto band = getRowBand();
    if (! band.contains (p))
        return -1;
    const auto offset = rowScroll + p.y - band.getY();
    const auto index = offset / rowPitch;
    // A point inside the 4 px gap under a row counts as no row. For example, an offset of 90 gives
    // row 1, but 90 % 46 = 44 ≥ 42, so the result is -1.
    return index < (int) rows.size() && offset % rowPitch < rowHeight ? index : -1;
}

bool PresetQuickPicker::starAt (juce::Point<int> p, int row) const
{
    if (row < 0)
        return false;
    const auto card = getCardBounds();
    // s is the width of the row's text area, card width - 240. Its right edge, card.x + 208 + s,
    // is where paintRow puts the right edge of the star box.
    const auto s = juce::jmax (0, card.getWidth() - 240);
    // The hit box is up to 32 px wide, wider than the 24 px star that is drawn, and shrinks to s
    // on a narrow card. Its 34 px height matches the star box in paintRow.
    const auto box = juce::Rectangle<int> (card.getX() + 208 + s - juce::jmin (32, s), getRowBounds (row).getY() + 4, juce::jmin (32, s), 34);
    return box.contains (p);
}

//==============================================================================
void PresetQuickPicker::refresh()
{
    // User presets are rescanned before the categories and their counts are read.
    presenter.rescanUserPresets();
    categories = presenter.categories();
    // Clamping keeps the previous category within the new count, and gives 0 when there are no
    // categories.
    selectedCategory = juce::jlimit (0, juce::jmax (0, (int) categories.size() - 1), selectedCategory);

    const auto current = presenter.currentPresetId();
    if (current.isNotEmpty())
    {
        for (int k = 0; k < (int) categories.size(); ++k)
        {
            // The "__all__" and "__favourites__" entries are skipped, so the picker lands on the
            // first other category whose entries include the current preset. If none does, the
            // previous category stays.
            if (categories[(size_t) k].id == "__all__" || categories[(size_t) k].id == "__favourites__")
                continue;
            const auto members = presenter.entriesForCategory (categories[(size_t) k].id);
            if (std::any_of (members.begin(), members.end(), [&] (const auto* e) { return e->xml == current; }))
            {
                selectedCategory = k;
                categoryScroll = scrollIntoView (categoryScroll, categoryPitch * k, categoryPitch, getCategoryBand().getHeight(), categoryLimit());
                break;
            }
        }
    }
    reloadRows();

    // After the rows are reloaded, the current preset's row is selected and centred. Without one,
    // the first row is selected with the scroll at the top, or -1 when there are no rows.
    const auto found = std::find_if (rows.begin(), rows.end(), [&] (const auto& row) { return current.isNotEmpty() && row.entry->xml == current; });
    if (found != rows.end())
    {
        selectedRow = (int) std::distance (rows.begin(), found);
        centreRow (selectedRow);
    }
    else
    {
        selectedRow = rows.empty() ? -1 : 0;
        rowScroll = 0;
    }
    repaint();
}

void PresetQuickPicker::reloadRows()
{
    // With no categories, or an out-of-range index, the row list is empty.
    rows = juce::isPositiveAndBelow (selectedCategory, (int) categories.size())
               ? presenter.rowsForCategory (categories[(size_t) selectedCategory].id)
               : std::vector<presenters::PresetRow>();
    selectedRow = rows.empty() ? -1 : juce::jlimit (0, (int) rows.size() - 1, selectedRow);
    // The scroll is clamped again because a shorter list lowers rowLimit.
    rowScroll = juce::jlimit (0, rowLimit(), rowScroll);
}

void PresetQuickPicker::selectCategory (int index)
{
    if (categories.empty())
        return;
    // Clamping makes Left on the first category and Right on the last stay where they are.
    selectedCategory = juce::jlimit (0, (int) categories.size() - 1, index);
    // Resetting the row and scroll before reloadRows makes its clamping land on the first row at
    // the top of a new category.
    selectedRow = 0;
    rowScroll = 0;
    reloadRows();
    categoryScroll = scrollIntoView (categoryScroll, categoryPitch * selectedCategory, categoryPitch, getCategoryBand().getHeight(), categoryLimit());
    repaint();
}

void PresetQuickPicker::selectRow (int index)
{
    if (rows.empty())
        return;
    // Clamping makes Up on the first row and Down on the last a no-op apart from the repaint.
    selectedRow = juce::jlimit (0, (int) rows.size() - 1, index);
    rowScroll = scrollIntoView (rowScroll, rowPitch * selectedRow, rowHeight, bandHeight(), rowLimit());
    repaint();
}

void PresetQuickPicker::centreRow (int index)
{
    // This counts the rows that fit whole and places the index (visible - 1) / 2 rows from the
    // top. For example, a 272 px band fits 5 rows, so row 7 gives (7 - 2) * 46 = 230 before
    // clamping. With fewer than two whole rows, the row goes to the top.
    const auto visible = bandHeight() / rowPitch;
    const auto scroll = visible >= 2 ? (index - (visible - 1) / 2) * rowPitch : rowPitch * index;
    rowScroll = juce::jlimit (0, rowLimit(), scroll);
}

void PresetQuickPicker::chooseSelected()
{
    if (! juce::isPositiveAndBelow (selectedRow, (int) rows.size()))
        return;
    const auto& row = rows[(size_t) selectedRow];
    // Only an available entry that is not already current is reported, so Enter on the loaded
    // preset does nothing.
    if (row.entry != nullptr && row.entry->available && ! row.current && onPresetChosen)
        onPresetChosen (row.entry->xml);
}

//==============================================================================
bool PresetQuickPicker::keyPressed (const juce::KeyPress& key)
{
    // Handled keys return true so they go no further, and any other key returns false. Up and Down
    // move rows, and Left and Right move categories.
    if (key == juce::KeyPress::escapeKey)
        close();
    else if (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey)
        selectRow (selectedRow + (key == juce::KeyPress::upKey ? -1 : 1));
    else if (key == juce::KeyPress::leftKey || key == juce::KeyPress::rightKey)
        selectCategory (selectedCategory + (key == juce::KeyPress::leftKey ? -1 : 1));
    else if (key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey)
        chooseSelected();
    else
        return false;
    return true;
}

void PresetQuickPicker::mouseDown (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    // The picker covers the editor's content, so any click outside the card only closes it.
    if (! getCardBounds().contains (p))
    {
        close();
        return;
    }
    if (const auto category = categoryAt (p); category >= 0)
    {
        selectCategory (category);
        return;
    }
    const auto row = rowAt (p);
    if (row < 0)
        return;
    // A star click on an available entry toggles its favourite. The categories are fetched again
    // because their counts can change, and the clicked row is then kept within the reloaded rows.
    if (starAt (p, row))
    {
        const auto& clicked = rows[(size_t) row];
        if (clicked.entry == nullptr || ! clicked.entry->available)
            return;
        presenter.setFavourite (clicked.entry->xml, ! clicked.favourite);
        categories = presenter.categories();
        selectedRow = row;
        reloadRows();
        // If the reload left no rows, selectedRow is -1 and there is nothing to scroll to.
        if (selectedRow >= 0)
            rowScroll = scrollIntoView (rowScroll, rowPitch * selectedRow, rowHeight, bandHeight(), rowLimit());
        repaint();
        return;
    }
    selectRow (row);
    // The first click selects, and a double click then also chooses the row.
    if (event.getNumberOfClicks() >= 2)
        chooseSelected();
}

void PresetQuickPicker::mouseMove (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    // A star only counts as hovered when the pointer is also over a row.
    const auto category = categoryAt (p), row = rowAt (p), star = starAt (p, row) ? row : -1;
    // mouseMove arrives often, so a repaint only happens when the category, row or star under the
    // pointer changes.
    if (category == hoveredCategory && row == hoveredRow && star == hoveredStar)
        return;
    hoveredCategory = category;
    hoveredRow = row;
    hoveredStar = star;
    setMouseCursor (category >= 0 || row >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void PresetQuickPicker::mouseExit (const juce::MouseEvent&)
{
    hoveredCategory = hoveredRow = hoveredStar = -1;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void PresetQuickPicker::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const auto p = event.getPosition();
    // Each band scrolls on its own, and the wheel does nothing elsewhere on the card. A positive
    // deltaY scrolls toward the top. For example, rowScroll 0 with deltaY -0.25 gives 0 + 40 = 40,
    // which comes to rest at 46.
    if (getCategoryBand().contains (p))
        categoryScroll = restOnRow (categoryScroll - (int) (wheel.deltaY * 140.0f), categoryPitch, categoryLimit());
    else if (getRowBand().contains (p))
        rowScroll = restOnRow (rowScroll - (int) (wheel.deltaY * 160.0f), rowPitch, rowLimit());
    repaint();
}

//==============================================================================
void PresetQuickPicker::paint (juce::Graphics& g)
{
    // Nothing is drawn until open() sets opened.
    if (! opened)
        return;
    using corvel::ColourRole;
    const auto& palette = tokens();
    const auto card = getCardBounds();
    const auto cardF = card.toFloat();

    g.setColour (role (ColourRole::surfaceRaised));
    g.fillRoundedRectangle (cardF, 12.0f);
    g.setColour (role (ColourRole::borderSubtle));
    g.drawRoundedRectangle (cardF.reduced (0.5f), 12.0f, 1.0f);
    if (! anchorBounds.isEmpty())
    {
        // The anchor marker is a 24 by 2 bar on the card edge facing the anchor. Its x follows the
        // anchor's centre but stays 32 px inside the card's corners.
        const auto px = juce::jlimit ((float) card.getX() + 32.0f, (float) card.getRight() - 32.0f, (float) anchorBounds.getCentreX());
        const auto above = card.getCentreY() < anchorBounds.getCentreY();
        g.setColour (role (ColourRole::borderFocus).withAlpha (0.52f));
        g.fillRoundedRectangle (px - 12.0f, above ? (float) card.getBottom() - 2.0f : (float) card.getY(), 24.0f, 2.0f, 1.0f);
    }

    typography::drawText (g, typography::TextRole::eyebrow, "PRESETS",
                          { cardF.getX() + 16.0f, cardF.getY() + 16.0f, cardF.getWidth() - 32.0f, 32.0f },
                          palette.textTertiary, juce::Justification::centredLeft);
    g.setColour (palette.borderHair.withAlpha (0.28f));
    // This hairline is 56 px above the card's bottom, just above the footer button, which starts
    // 48 px up.
    g.fillRect (card.getX() + 16, card.getBottom() - 56, card.getWidth() - 32, 1);

    const auto categoryBand = getCategoryBand();
    {
        juce::Graphics::ScopedSaveState state (g);
        // Clipping to the band cuts rows that are scrolled partway out of it.
        g.reduceClipRegion (categoryBand);
        for (int k = 0; k < (int) categories.size(); ++k)
        {
            const auto r = getCategoryBounds (k);
            if (! r.intersects (categoryBand))
                continue;
            const bool selected = k == selectedCategory;
            // A surface is drawn only behind the selected or hovered category.
            if (selected || k == hoveredCategory)
            {
                corvel::paint::ControlSurfaceState surface;
                surface.variant = static_cast<int> (corvel::paint::SurfaceVariant::row);
                surface.hover = k == hoveredCategory;
                surface.selected = selected;
                corvel::paint::drawControlSurface (g, r.toFloat(), surface);
            }
            const auto& category = categories[(size_t) k];
            typography::drawText (g, typography::TextRole::label, category.label, r.toFloat().withX ((float) r.getX() + 8.0f).withWidth (120.0f),
                                  selected ? palette.textPrimary : palette.textSecondary, juce::Justification::centredLeft);
            typography::drawText (g, typography::TextRole::bodySmall, juce::String (category.count),
                                  r.toFloat().withX ((float) r.getX() + 128.0f).withWidth (24.0f),
                                  selected ? palette.accentPrimaryText : palette.textTertiary, juce::Justification::centredRight);
        }
    }
    drawScrollIndicator (g, categoryBand, categoryPitch * (int) categories.size(), categoryScroll);

    const auto rowBand = getRowBand();
    // With no rows, the message shows and the loop below draws nothing.
    if (rows.empty())
        typography::drawText (g, typography::TextRole::body, "No presets", rowBand.toFloat(), palette.textTertiary, juce::Justification::centred);
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (rowBand);
        for (int i = 0; i < (int) rows.size(); ++i)
            if (getRowBounds (i).intersects (rowBand))
                paintRow (g, i);
    }
    // The content height passed to the indicator matches the one rowLimit uses.
    drawScrollIndicator (g, rowBand, rows.empty() ? 0 : rowPitch * (int) rows.size() - 4, rowScroll);
}

void PresetQuickPicker::paintRow (juce::Graphics& g, int index)
{
    using corvel::ColourRole;
    const auto& palette = tokens();
    const auto& row = rows[(size_t) index];
    const auto r = getRowBounds (index).toFloat();
    const bool selected = index == selectedRow, hovered = index == hoveredRow;
    // A row counts as usable when its entry is available or it is the current preset.
    const bool usable = (row.entry != nullptr && row.entry->available) || row.current;

    // The fill alpha is chosen in this order: unusable 0.08, current 0.24 or 0.16, selected 0.30,
    // hovered 0.20, otherwise 0.055.
    float alpha = 0.055f;
    if (! usable)
        alpha = 0.08f;
    else if (row.current)
        alpha = selected ? 0.24f : 0.16f;
    else if (selected)
        alpha = 0.30f;
    else if (hovered)
        alpha = 0.20f;
    g.setColour (role (ColourRole::surfaceOverlay).withAlpha (alpha));
    g.fillRoundedRectangle (r, 2.0f);
    if (selected || hovered)
    {
        g.setColour (selected ? role (ColourRole::borderFocus).withAlpha (0.56f) : role (ColourRole::borderSubtle).withAlpha (0.42f));
        g.drawRoundedRectangle (r.reduced (0.5f), 2.0f, 1.0f);
    }
    // The accent bar at the left marks a selected row, unless that row is the current preset.
    if (selected && ! row.current)
    {
        g.setColour (role (ColourRole::accentDisplay).withAlpha (0.72f));
        g.fillRoundedRectangle (r.getX(), r.getY() + 8.0f, 4.0f, r.getHeight() - 16.0f, 2.0f);
    }

    auto text = juce::Rectangle<float> (r.getX() + 16.0f, r.getY(), juce::jmax (0.0f, r.getWidth() - 32.0f), r.getHeight());
    const auto starWidth = juce::jmin (24.0f, text.getWidth());
    // The star box sits at the right of the text area, 4 px down and 34 px tall, the same place
    // starAt tests.
    const auto starBox = juce::Rectangle<float> (text.getRight() - starWidth, r.getY() + 4.0f, starWidth, 34.0f);
    const bool starHovered = hoveredStar == index;
    const auto square = juce::Rectangle<float> (24.0f, 24.0f).withCentre (starBox.getCentre());
    g.setColour (row.favourite ? palette.accentPrimary.withAlpha (starHovered ? 0.24f : 0.16f)
                               : palette.textDisabled.withAlpha (starHovered ? 0.16f : 0.08f));
    g.fillRoundedRectangle (square, 4.0f);
    g.setColour (row.favourite ? palette.accentPrimary.withAlpha (starHovered ? 0.72f : 0.46f)
                               : palette.borderHair.withAlpha (starHovered ? 0.48f : 0.24f));
    g.drawRoundedRectangle (square.reduced (0.5f), 4.0f, 1.0f);
    // For the star colour, an unavailable entry wins over a favourite, and a favourite wins over
    // hover.
    const auto starColour = row.entry == nullptr || ! row.entry->available ? palette.textDisabled.withAlpha (0.34f)
                          : row.favourite                                 ? palette.accentPrimary
                          : starHovered                                   ? palette.textSecondary
                                                                          : palette.textDisabled.withAlpha (0.64f);
    drawFavouriteStar (g, square, starColour, row.favourite, 1.2f);
    // The star and an 8 px gap are taken off the text area, so the badge and the name never run
    // under the star.
    text.removeFromRight (starWidth + 8.0f);

    if (row.current)
    {
        // The CURRENT badge takes up to 84 px from the right of the remaining text area.
        const auto badge = text.removeFromRight (juce::jmin (84.0f, text.getWidth())).withY (r.getY() + 4.0f).withHeight (34.0f);
        const auto body = badge.withTrimmedTop (4.0f).withHeight (26.0f);
        g.setColour (palette.accentDisplay.withAlpha (0.10f));
        g.fillRoundedRectangle (body, 4.0f);
        g.setColour (palette.accentDisplay.withAlpha (0.34f));
        g.drawRoundedRectangle (body.reduced (0.5f), 4.0f, 1.0f);
        // The dot is centred in the badge's leftmost area of up to 24 px, and the word fills what
        // is left.
        const auto dotArea = body.withWidth (juce::jmin (24.0f, body.getWidth()));
        g.setColour (palette.accentDisplay.withAlpha (0.82f));
        g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (dotArea.getCentre()));
        typography::drawText (g, typography::TextRole::bodySmall, "CURRENT",
                              body.withTrimmedLeft (dotArea.getWidth()).withTrimmedRight (3.0f), palette.textSecondary, juce::Justification::centredLeft);
    }

    const auto nameColour = usable ? palette.textPrimary : palette.textDisabled;
    typography::drawText (g, typography::TextRole::label, row.entry != nullptr ? row.entry->displayName : juce::String(),
                          text.withY (r.getY() + 4.0f).withHeight (24.0f), nameColour, juce::Justification::centredLeft);
    // The second line shows the category label, followed by a separator and the problem text when
    // there is one.
    typography::drawText (g, typography::TextRole::bodySmall, row.problem.isNotEmpty() ? row.categoryLabel + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")) + row.problem : row.categoryLabel,
                          text.withY (r.getY() + 28.0f).withHeight (10.0f), usable ? palette.textSecondary : palette.textDisabled,
                          juce::Justification::centredLeft);
}
} // namespace vantrel::ui::views
