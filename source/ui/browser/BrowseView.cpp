/*
 * Builds the full-screen preset browser: a category rail, a search field, a results list and a
 * detail panel, all owned by Impl. The rail and the list share RowColumn's scrolling, hit testing
 * and hover. Their callbacks feed Impl, which asks the presenter for categories and search
 * results, keeps selectedCategory and selectedResult in step with the widgets, and passes the
 * selected entry to the detail panel. A load goes through loadPresetAt, which may wait for the
 * view's confirmation callback, then through loadPreset, which restores any preview, applies the
 * XML to the processor and reports through the view's callbacks before closing.
 */
#include "ui/browser/BrowseView.h"

#include "corvel/widgets/ThemeJson.h"
#include "processor/PluginProcessor.h"
#include "ui/TokenPalette.h"
#include "ui/browser/DetailPanel.h"
#include "ui/browser/PresetCataloguePresenter.h"
#include "ui/browser/ScrollIndicator.h"
#include "ui/theme/IconSet.h"
#include "ui/theme/Recolour.h"
#include "ui/theme/Typography.h"

#include "corvel/widgets/EmptyState.h"
#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Theme.h"
#include "corvel/widgets/Typography.h"

#include <algorithm>
#include <utility>

namespace vantrel::ui::views
{
namespace
{
using typography::TextRole;
// sideInset is the horizontal margin on both sides of every row. Points inside it hit no row.
constexpr int bandTop = BrowseView::bandTop, sideInset = 24;
// These ids are matched against category rows' ids: the first is the fallback when no category was
// valid, the second decides whether a favourite change alters the visible list.
const juce::String allId { "__all__" }, favouritesId { "__favourites__" };

// Reads from the corvel theme's current colours, which are a separate source from the tokens()
// palette used elsewhere in this file.
juce::Colour role (corvel::ColourRole r) { return corvel::Theme::current().colour (r); }

/** The rows' visible band: from 88 to 24 above the bottom. */
int bandHeight (int height) { return height >= 113 ? height - 112 : 0; }

int clampScroll (int scroll, int rows, int rowHeight, int height)
{
    // The largest scroll is the content height minus the band. For example, 10 rows of 64 under a
    // 400-pixel column give a 288 band and a limit of 352. When the content is shorter than the
    // band, the limit is 0.
    return juce::jlimit (0, juce::jmax (0, rows * rowHeight - bandHeight (height)), scroll);
}

int scrollIntoView (int scroll, int index, int rows, int rowHeight, int height)
{
    // Scrolls as little as possible. For example, with 50-pixel rows, a 200 band and scroll 0, row
    // 5 spans 250..300, so scroll becomes 300 - 200 = 100. A row above the view instead sets
    // scroll to its top.
    const auto top = index * rowHeight, bottom = top + rowHeight, band = bandHeight (height);
    if (top < scroll)
        scroll = top;
    if (bottom > scroll + band)
        scroll = bottom - band;
    return clampScroll (scroll, rows, rowHeight, height);
}

/** The row under a point of a rail or list of that row height, or -1. */
int rowAt (juce::Point<int> p, int width, int height, int scroll, int rowHeight, int rows)
{
    // Points in the side margins, in the title area above bandTop or below the band hit no row,
    // even where a scrolled row is drawn there.
    if (p.x < sideInset || p.x >= width - sideInset || p.y < bandTop || p.y >= bandTop + bandHeight (height))
        return -1;
    // Adds the scroll offset back before dividing. For example, with bandTop 88, scroll 100 and
    // 50-pixel rows, y 120 gives (120 - 88 + 100) / 50 = row 2. An index past the last row returns
    // -1.
    const auto index = (p.y - bandTop + scroll) / rowHeight;
    return index < rows ? index : -1;
}

// `active` becomes the surface's emphasis, which the results list uses for the current preset's
// row when it is not also selected.
void drawRowSurface (juce::Graphics& g, juce::Rectangle<int> r, bool hover, bool selected, bool enabled, bool active)
{
    corvel::paint::ControlSurfaceState surface;
    surface.variant = static_cast<int> (corvel::paint::SurfaceVariant::row);
    surface.hover = hover;
    surface.selected = selected;
    surface.enabled = enabled;
    surface.emphasised = active;
    corvel::paint::drawControlSurface (g, r.toFloat(), surface);
}

//==============================================================================
/** A scrolling column of rows below the title band: hit testing, hover and the wheel, shared by
    the category rail and the results list. */
class RowColumn : public juce::Component
{
public:
    // The row height is fixed for the column's lifetime.
    explicit RowColumn (int height) : rowHeight (height) {}

    virtual int rowCount() const = 0;

    // Rows move up by scrollOffset and may lie partly or wholly outside the band, so painters clip
    // to the band.
    juce::Rectangle<int> rowBounds (int i) const { return { sideInset, bandTop + rowHeight * i - scrollOffset, getWidth() - 2 * sideInset, rowHeight }; }
    // Uses the live row count of the subclass, so hits never land past its last row.
    int hit (juce::Point<int> p) const { return rowAt (p, getWidth(), getHeight(), scrollOffset, rowHeight, rowCount()); }
    void scrollTo (int index)
    {
        // Without a band (not laid out yet) there is no view to scroll into; resized does it then.
        if (bandHeight (getHeight()) > 0)
            scrollOffset = scrollIntoView (scrollOffset, index, rowCount(), rowHeight, getHeight());
    }

    // std::exchange stores the new hovered row and returns the old one, so a repaint happens only
    // when the hover actually moves.
    void mouseMove (const juce::MouseEvent& e) override
    {
        const auto row = hit (e.getPosition());
        // The hand cursor shows only over a row.
        setMouseCursor (row >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
        if (std::exchange (hovered, row) != row)
            repaint();
    }

    void mouseExit (const juce::MouseEvent&) override
    {
        hovered = -1;
        repaint();
    }

    /** A click on a row leaves the keyboard with the browser itself: left to the framework, it
        goes to the first control that takes it (the close button), and Return would close the
        browser instead of loading the selected result. */
    void giveKeyboardToBrowser()
    {
        if (auto* view = findParentComponentOfClass<BrowseView>())
            view->grabKeyboardFocus();
    }

    // Each wheel unit moves 160 pixels, and a positive deltaY scrolls toward the top. Hover is
    // cleared because other rows are now under the pointer, and it returns on the next mouse move.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) override
    {
        scrollOffset = clampScroll (scrollOffset - (int) (wheel.deltaY * 160.0f), rowCount(), rowHeight, getHeight());
        hovered = -1;
        repaint();
    }

    const int rowHeight;
    // hovered is -1 when no row is under the mouse. scrollOffset is the number of pixels of
    // content scrolled past the band's top.
    int hovered = -1, scrollOffset = 0;
};

//==============================================================================
class CategoryRail : public RowColumn
{
public:
    CategoryRail() : RowColumn (BrowseView::railRowHeight) {}

    // The width of the gutter at the rail's right edge, kept free of the scroll indicator.
    static constexpr int indicatorInset = 10;

    // Clamps first, in case the band grew, then brings the selected row into view now that a band
    // exists. scrollTo does nothing before layout.
    void resized() override
    {
        scrollOffset = clampScroll (scrollOffset, rowCount(), rowHeight, getHeight());
        scrollTo (selected);
    }

    // Replaced wholesale by Impl::refreshCategories from the presenter.
    std::vector<presenters::PresetCategoryRow> rows;
    // Mirrors Impl::selectedCategory: Impl writes both together, and mouseDown sets this one
    // before notifying Impl.
    int selected = 0;
    std::function<void (int)> onCategorySelected;

    int rowCount() const override { return (int) rows.size(); }

    void paint (juce::Graphics& g) override
    {
        const auto& palette = tokens();
        corvel::paint::drawSurface (g, getLocalBounds().toFloat(), corvel::SurfaceKind::surfaceCard);
        typography::drawText (g, TextRole::eyebrow, "BROWSE", juce::Rectangle<int> (24, 24, getWidth() - 48, 24).toFloat(), palette.textTertiary, juce::Justification::centredLeft);

        const juce::Rectangle<int> band (0, bandTop, getWidth(), bandHeight (getHeight()));
        // The save state undoes the band clip when paint returns. The scroll indicator below is
        // drawn inside the same clip.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (band);
        for (int i = 0; i < (int) rows.size(); ++i)
        {
            const auto r = rowBounds (i);
            // Rows scrolled wholly out of the band are skipped without drawing.
            if (! r.intersects (band))
                continue;
            const bool isSelected = i == selected;
            if (isSelected || i == hovered)
                drawRowSurface (g, r, i == hovered, isSelected, true, false);
            if (isSelected)
            {
                g.setColour (role (corvel::ColourRole::accentSelection));
                // The selection dot sits at x 29, which is why the selected label starts further
                // right.
                g.fillEllipse (juce::Rectangle<float> (29.0f, (float) r.getCentreY() - 3.0f, 6.0f, 6.0f));
            }
            // For example, at width 300 an unselected row gives column 236, a label from x 32 that
            // is 194 wide, and a 42-wide count cell from 226 to 268. A selected row shifts right
            // by 8 and loses 8 of width.
            const auto x = isSelected ? 40 : 32;
            const auto column = getWidth() - 64 - (isSelected ? 8 : 0);
            const juce::Rectangle<int> label (x, r.getY(), juce::jmax (0, column - 42), r.getHeight());
            typography::drawText (g, TextRole::body, rows[(size_t) i].label, label.toFloat(), isSelected ? palette.textPrimary : palette.textSecondary, juce::Justification::centredLeft);
            typography::drawText (g, TextRole::bodySmall, juce::String (rows[(size_t) i].count), juce::Rectangle<int> (label.getRight(), r.getY(), 42, r.getHeight()).toFloat(),
                                  isSelected ? palette.accentPrimaryText : palette.textTertiary, juce::Justification::centredRight);
        }
        // The rail holds more rows than its band at every scale: the indicator, in the gutter right
        // of the rows, shows that the wheel reaches more.
        drawScrollIndicator (g, band.withWidth (juce::jmax (0, getWidth() - indicatorInset)), rowCount() * rowHeight, scrollOffset);
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        // Focus moves even when the click misses every row.
        giveKeyboardToBrowser();
        const auto row = hit (e.getPosition());
        // A click on the row already selected fires no callback, so results are not refetched.
        if (row < 0 || row == selected)
            return;
        selected = row;
        scrollTo (row);
        repaint();
        if (onCategorySelected)
            onCategorySelected (row);
    }
};

//==============================================================================
class ResultsList : public RowColumn
{
public:
    // Pointers into the presenter's catalogue, not owned here. catalogueChanged refetches them
    // when the catalogue replaces its entries.
    std::vector<const PresetEntry*> entries;
    // -1 means no row is selected, as when the list is empty.
    int selected = -1;
    // currentId is compared with each entry's xml field to mark the loaded preset. headerText is
    // drawn in the title band.
    juce::String currentId, headerText { "RESULTS" };
    std::function<void (int)> onSelectionChanged, onActivate;
    std::function<bool (const juce::String&)> isFavourite;
    /** Why an unusable user file cannot be loaded, shown on its second line. */
    std::function<juce::String (const PresetEntry*)> problemFor;
    std::function<bool (const PresetEntry*)> isUser;
    corvel::widgets::EmptyState emptyState;

    ResultsList() : RowColumn (BrowseView::resultRowHeight)
    {
        emptyState.setTitleText ("No matching presets");
        emptyState.setMessage ("Clear the search or choose another category.");
        emptyState.setIcon (makeIconPainter (IconId::search, 32));
        // Added hidden. setEntries shows it only when there are no entries.
        addChildComponent (emptyState);
    }

    int rowCount() const override { return (int) entries.size(); }

    void setEntries (std::vector<const PresetEntry*> newEntries)
    {
        entries = std::move (newEntries);
        emptyState.setVisible (entries.empty());
    }

    void setSelected (int index)
    {
        // Out-of-range indices are ignored. Reselecting the same index still scrolls, repaints and
        // notifies.
        if (index < 0 || index >= (int) entries.size())
            return;
        selected = index;
        scrollTo (index);
        repaint();
        if (onSelectionChanged)
            onSelectionChanged (index);
    }

    // The empty state covers the row band: from bandTop down to 24 above the bottom, within the
    // side insets.
    void resized() override { emptyState.setBounds (24, bandTop, juce::jmax (0, getWidth() - 48), juce::jmax (0, getHeight() - 112)); }

    void paint (juce::Graphics& g) override
    {
        corvel::paint::drawSurface (g, getLocalBounds().toFloat(), corvel::SurfaceKind::surfaceCard);
        typography::drawText (g, TextRole::eyebrow, headerText, juce::Rectangle<int> (24, 24, getWidth() - 48, 24).toFloat(), tokens().textTertiary, juce::Justification::centredLeft);

        const juce::Rectangle<int> band (0, bandTop, getWidth(), bandHeight (getHeight()));
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (band);
        // Only the rows in the band are painted, however long the list.
        const auto first = juce::jmax (0, scrollOffset / BrowseView::resultRowHeight);
        for (int i = first; i < (int) entries.size(); ++i)
        {
            const auto r = rowBounds (i);
            if (r.getY() >= band.getBottom())
                break;
            paintRow (g, i, r);
        }
    }

    void paintRow (juce::Graphics& g, int i, juce::Rectangle<int> r)
    {
        const auto& palette = tokens();
        const auto& entry = *entries[(size_t) i];
        // current compares the entry's xml id with the loaded preset's id, not the row index.
        const bool isSelected = i == selected, current = entry.xml == currentId;
        const auto inner = r.reduced (0, 4);
        // An unavailable entry is drawn disabled. The current row is emphasised only when it is
        // not also the selected row.
        drawRowSurface (g, inner, i == hovered, isSelected, entry.available, current && ! isSelected);
        if (isSelected)
        {
            g.setColour (role (corvel::ColourRole::accentSelection));
            g.fillRect (inner.withWidth (4));
        }

        // The number cell is 36 wide, or less in very narrow rows, and shows the 1-based position
        // padded to two digits ("01").
        const auto numberWidth = juce::jmin (36, inner.getWidth() - 32);
        typography::drawText (g, TextRole::bodySmall, juce::String (i + 1).paddedLeft ('0', 2),
                              juce::Rectangle<int> (inner.getX() + 16, inner.getY() + 4, numberWidth, inner.getHeight() - 8).toFloat(), palette.textTertiary, juce::Justification::centredLeft);
        auto column = juce::Rectangle<int> (inner.getX() + 16 + numberWidth, inner.getY() + 4, juce::jmax (0, inner.getRight() - (inner.getX() + 16 + numberWidth)), inner.getHeight() - 8);

        // Pieces are taken from the right, in order: the star (up to 34), then the CURRENT badge
        // (up to 82) on the current row only. The name and description get what is left.
        const auto star = column.removeFromRight (juce::jmin (34, column.getWidth()));
        // Without an isFavourite callback, every star draws as not favourite.
        const bool favourite = isFavourite != nullptr && isFavourite (entry.xml);
        drawFavouriteStar (g, star.toFloat(), favourite ? palette.accentPrimary : palette.textDisabled, favourite);

        if (current)
        {
            const auto badge = column.removeFromRight (juce::jmin (82, column.getWidth()));
            // The chip sits 12 pixels inside the row's top and bottom, narrower than the badge by
            // 4 on each side.
            const auto chip = juce::Rectangle<int> (badge.getX() + 4, inner.getY() + 12, juce::jmax (0, badge.getWidth() - 8), inner.getHeight() - 24);
            corvel::paint::ControlSurfaceState surface;
            surface.variant = static_cast<int> (corvel::paint::SurfaceVariant::statusChip);
            corvel::paint::drawControlSurface (g, chip.toFloat(), surface);
            // A status chip is filled with the overlay surface, whatever the row under it.
            typography::drawText (g, TextRole::bodySmall, "CURRENT", chip.reduced (4, 0).toFloat(), corvel::readableTextOn (palette.accentLive, role (corvel::ColourRole::surfaceOverlay), 4.5), juce::Justification::centred);
        }

        const auto text = entry.available ? palette.textPrimary : palette.textDisabled;
        typography::drawText (g, TextRole::body, entry.displayName, column.withHeight (28).toFloat(), text, juce::Justification::centredLeft);
        // A problem text, if any, replaces the description line, so an unusable file shows why
        // instead of what it is.
        const auto problem = problemFor != nullptr ? problemFor (&entry) : juce::String();
        typography::drawText (g, TextRole::bodySmall, problem.isNotEmpty() ? problem : presenters::shownPresetDescription (entry, isUser != nullptr && isUser (&entry)),
                              column.withY (column.getY() + 28).withHeight (32).toFloat(), entry.available ? palette.textSecondary : palette.textDisabled,
                              juce::Justification::centredLeft);
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        giveKeyboardToBrowser();
        const auto row = hit (e.getPosition());
        if (row < 0)
            return;
        // Selection happens before activation, so a double click loads the row it selects.
        setSelected (row);
        if (e.getNumberOfClicks() >= 2 && onActivate)
            onActivate (row);
    }

};

//==============================================================================
class SearchEditor : public juce::TextEditor
{
public:
    std::function<void (bool)> onFocusChanged;
    // Mirrors the editor's focus so that paintOverChildren knows whether to draw the ring.
    bool focused = false;

    void focusGained (FocusChangeType cause) override
    {
        juce::TextEditor::focusGained (cause);
        setFocused (true);
    }

    void focusLost (FocusChangeType cause) override
    {
        juce::TextEditor::focusLost (cause);
        setFocused (false);
    }

    void paintOverChildren (juce::Graphics& g) override
    {
        // The ring is drawn over the editor's own children, so its text area does not cover it.
        juce::TextEditor::paintOverChildren (g);
        if (! focused)
            return;
        g.setColour (role (corvel::ColourRole::accentDisplay).withAlpha (0.82f));
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 2.0f, 1.5f);
    }

private:
    // The one path both focus handlers take: it stores the state, repaints for the ring and tells
    // the listener, which highlights the search icon.
    void setFocused (bool isFocused)
    {
        focused = isFocused;
        repaint();
        if (onFocusChanged)
            onFocusChanged (isFocused);
    }
};

class SearchIcon : public juce::Component
{
public:
    bool highlighted = false;

    // Clicks pass through to the search field, which sits under the icon.
    SearchIcon() { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics& g) override
    {
        drawIcon (g, IconId::search, getLocalBounds().toFloat(), highlighted ? tokens().accentPrimary : tokens().textTertiary, 4.0f);
    }
};
} // namespace

//==============================================================================
struct BrowseView::Impl : public juce::Component
{
    Impl (BrowseView& v, VantrelAudioProcessor& p, presenters::PresetCataloguePresenter& c)
        : view (v), processor (p), presenter (c), detailPanel (p)
    {
        // Impl itself takes no clicks, while its children still do.
        setInterceptsMouseClicks (false, true);
        categoryRail.setTitle ("Preset categories");
        resultsList.setTitle ("Preset results");
        detailPanel.setTitle ("Preset detail");
        for (auto* child : std::initializer_list<juce::Component*> { &categoryRail, &searchEditor, &searchIcon, &resultsList, &detailPanel })
            addAndMakeVisible (child);

        corvel::widgets::styleTextEditor (searchEditor, 0);
        // The field follows the palette's value fields when the theme changes, light ones included.
        for (const auto& [property, tokenName] : { std::pair { &theme::editorBackgroundProperty, "control.fill" },
                                                   { &theme::editorOutlineProperty, "border.hair" },
                                                   { &theme::editorFocusProperty, "border.focus" },
                                                   { &theme::editorTextProperty, "text.primary" },
                                                   { &theme::editorPlaceholderProperty, "text.tertiary" } })
            searchEditor.getProperties().set ((*property)(), juce::String (tokenName));
        searchEditor.setTextToShowWhenEmpty ("search presets", tokens().textTertiary);
        // The 40-pixel left indent keeps typed text clear of the 24-pixel icon placed 8 pixels in.
        searchEditor.setIndents (40, 8);
        searchEditor.setTooltip ("Search presets. Return loads the selected result.");

        // Typing drops any descriptor filter, so free text searches on its own.
        searchEditor.onTextChange = [this]
        {
            searchText = searchEditor.getText();
            descriptorFilter = {};
            refreshResults();
        };
        searchEditor.onReturnKey = [this] { loadSelected(); };
        // The field takes Escape for itself; in the browser it closes the overlay as elsewhere.
        searchEditor.onEscapeKey = [this] { if (view.onClose) view.onClose(); };
        searchEditor.onFocusChanged = [this] (bool focused)
        {
            searchIcon.highlighted = focused;
            searchIcon.repaint();
        };
        // The list reports each selection here, and the detail panel follows it.
        resultsList.onSelectionChanged = [this] (int index)
        {
            selectedResult = index;
            updateSelection();
        };
        resultsList.onActivate = [this] (int index) { loadPresetAt (index); };
        resultsList.isFavourite = [this] (const juce::String& id) { return presenter.isFavourite (id); };
        resultsList.problemFor = [this] (const PresetEntry* entry) { return presenter.problemFor (entry); };
        resultsList.isUser = [this] (const PresetEntry* entry) { return presenter.isUserEntry (entry); };
        detailPanel.isUserEntry = [this] (const PresetEntry* entry) { return presenter.isUserEntry (entry); };
        // Switching category refetches results, which selects the first result and resets the
        // scroll.
        categoryRail.onCategorySelected = [this] (int index)
        {
            selectedCategory = index;
            refreshResults();
        };
        detailPanel.onClose = [this] { if (view.onClose) view.onClose(); };
        detailPanel.onLoad = [this] { loadSelected(); };
        detailPanel.onFavouriteToggled = [this] { toggleFavourite(); };
        detailPanel.onDescriptorClicked = [this] (const juce::String& text) { filterByDescriptor (text); };

        // The presenter has just read the user folder, and showing the overlay refreshes the
        // catalogue: building the editor reads no preset file here.
        refreshCategories();
    }

    // A fixed pixel layout: the column positions and widths come from BrowseView. The search field
    // overlaps the results list's title band, and the icon is centred in it, (48 - 24) / 2 = 12
    // below its top.
    void resized() override
    {
        categoryRail.setBounds (0, 0, railWidth, getHeight());
        resultsList.setBounds (listX, 0, listWidth, getHeight());
        detailPanel.setBounds (detailX, 0, detailWidth, getHeight());
        searchEditor.setBounds (360, 24, 512, 48);
        searchIcon.setBounds (searchEditor.getX() + 8, searchEditor.getY() + (searchEditor.getHeight() - 24) / 2, 24, 24);
        // resultsList was added after the search field, so without this it would cover the field
        // and icon it overlaps.
        searchEditor.toFront (false);
        searchIcon.toFront (false);
    }

    juce::String selectedCategoryId() const
    {
        // Returns an empty string when the index is outside the rows, for example when there are
        // no categories.
        return juce::isPositiveAndBelow (selectedCategory, (int) categoryRail.rows.size()) ? categoryRail.rows[(size_t) selectedCategory].id : juce::String();
    }

    void refreshCategories()
    {
        categoryRail.rows = presenter.categories();
        // Keeps the old index where it still exists. For example, with 3 rows, index 5 becomes 2.
        // With no rows, the jmin gives -1.
        selectedCategory = selectedCategory < 0 ? 0 : juce::jmin (selectedCategory, (int) categoryRail.rows.size() - 1);
        categoryRail.selected = selectedCategory;
        categoryRail.scrollTo (selectedCategory);
        categoryRail.repaint();
    }

    void refreshCatalogue()
    {
        // The id is captured before the rescan, because indices may shift once user presets are
        // reread. With no valid selection, it falls back to allId.
        const auto remembered = juce::isPositiveAndBelow (selectedCategory, (int) categoryRail.rows.size()) ? selectedCategoryId() : allId;
        presenter.rescanUserPresets();
        refreshCategories();
        // If the remembered id is gone, the clamped index from refreshCategories stays selected.
        selectCategoryId (remembered);
        refreshResults();
    }

    bool selectCategoryId (const juce::String& id)
    {
        for (int i = 0; i < (int) categoryRail.rows.size(); ++i)
            if (categoryRail.rows[(size_t) i].id == id)
            {
                selectedCategory = categoryRail.selected = i;
                categoryRail.scrollTo (i); // a row chosen from elsewhere comes into view
                categoryRail.repaint();
                return true;
            }
        return false;
    }

    void refreshResults()
    {
        // Syncs the presenter's current preset from the processor first, so the CURRENT marker
        // below matches what is loaded.
        presenter.setCurrentPresetKey (processor.getPresetSource());
        const auto id = selectedCategoryId();
        // The category's total before filtering, shown as the "OF" count in the header.
        candidateCount = id.isEmpty() ? 0 : (int) presenter.entriesForCategory (id).size();

        // The index holds every entry's texts and summary: a keystroke reads no file.
        std::vector<const PresetEntry*> results;
        if (id.isNotEmpty())
            for (const auto* entry : presenter.search (id, searchText))
            {
                // A descriptor filter keeps only entries whose term list contains exactly the
                // upper-cased descriptor, on top of the text search.
                if (descriptorFilter.isNotEmpty())
                {
                    const auto terms = presenter.termsFor (entry);
                    if (std::find (terms.begin(), terms.end(), descriptorFilter) == terms.end())
                        continue;
                }
                results.push_back (entry);
            }

        resultsList.setEntries (std::move (results));
        // Any refetch selects the first result (or none) and scrolls to the top.
        selectedResult = resultsList.selected = resultsList.entries.empty() ? -1 : 0;
        resultsList.scrollOffset = 0;
        resultsList.headerText = resultsHeader();
        resultsList.currentId = presenter.currentPresetId();
        resultsList.repaint();
        updateSelection();
    }

    juce::String resultsHeader() const
    {
        const auto label = juce::isPositiveAndBelow (selectedCategory, (int) categoryRail.rows.size()) ? categoryRail.rows[(size_t) selectedCategory].label : juce::String ("RESULTS");
        // Decoded as UTF-8, so the separator's non-ASCII bytes are not read in another encoding.
        const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));
        const auto count = juce::String ((int) resultsList.entries.size());
        // For example, category label BASS, 3 results and 12 candidates, with a search active,
        // give BASS, the separator, then "3 MATCHES OF 12". With no search, only the label,
        // separator and count are shown.
        if (searchText.trim().isNotEmpty() || descriptorFilter.isNotEmpty())
            return label + dot + count + " MATCHES OF " + juce::String (candidateCount);
        return label + dot + count;
    }

    void updateSelection()
    {
        // selectedEntry is null whenever the index is out of range. The detail panel then receives
        // null and the flags are false.
        selectedEntry = juce::isPositiveAndBelow (selectedResult, (int) resultsList.entries.size()) ? resultsList.entries[(size_t) selectedResult] : nullptr;
        const bool current = selectedEntry != nullptr && selectedEntry->xml == presenter.currentPresetId();
        const bool favourite = selectedEntry != nullptr && presenter.isFavourite (selectedEntry->xml);
        detailPanel.setEntry (selectedEntry, presenter.categoryLabelFor (selectedEntry), favourite, current);
    }

    void toggleFavourite()
    {
        if (selectedEntry == nullptr)
            return;
        const auto id = selectedEntry->xml;
        const auto was = presenter.isFavourite (id);
        presenter.setFavourite (id, ! was);
        // Refetches categories because their counts include favourites.
        refreshCategories();
        // In the favourites category, the list's membership itself changed, so results are
        // refetched and the selection returns to the first row.
        if (selectedCategoryId() == favouritesId)
            refreshResults();
        else
            updateSelection();
        resultsList.repaint();
    }

    void filterByDescriptor (const juce::String& text)
    {
        descriptorFilter = text.trim().toUpperCase();
        // The search text is set without notification, because onTextChange would otherwise clear
        // the descriptor filter just set.
        searchText = text.toLowerCase();
        searchEditor.setText (searchText, juce::dontSendNotification);
        refreshResults();
    }

    bool loadable (int index) const
    {
        if (! juce::isPositiveAndBelow (index, (int) resultsList.entries.size()))
            return false;
        const auto* entry = resultsList.entries[(size_t) index];
        // The loaded preset is never loaded again: that would throw away its edits.
        return entry != nullptr && entry->available && entry->xml != presenter.currentPresetId();
    }

    // -1 means nothing is selected, so Return does nothing then.
    void loadSelected()
    {
        if (selectedResult >= 0)
            loadPresetAt (selectedResult);
    }

    void loadPresetAt (int index)
    {
        if (! loadable (index))
            return;
        if (view.confirmPresetReplacement)
        {
            // The confirmation may arrive after the browser is gone. The safe pointer is null
            // then, and loadPreset checks the index again, because the list may have changed
            // meanwhile.
            juce::Component::SafePointer<Impl> safe (this);
            view.confirmPresetReplacement ([safe, index]
            {
                if (safe != nullptr)
                    safe->loadPreset (index);
            });
            return;
        }
        loadPreset (index);
    }

    void loadPreset (int index)
    {
        if (! loadable (index))
            return;
        const auto* entry = resultsList.entries[(size_t) index];
        const auto id = entry->xml;

        // The preview puts its saved sound back first, so the chosen preset lands on the user's own.
        detailPanel.getPreviewController().stopAndRestoreNow();
        detailPanel.previewStateChanged();

        const auto xml = presenters::readPresetEntryXml (*entry);
        // The processor's current pattern-lock value is passed along with the XML.
        if (xml == nullptr || ! processor.loadPresetFromXml (*xml, processor.patternLock.load()))
        {
            // A file spoiled after the scan: nothing was applied, so nothing is reported as loaded.
            if (view.onPresetUnreadable)
                view.onPresetUnreadable();
            return;
        }

        // The CURRENT marker moves only after a successful load. The view's callbacks follow, with
        // close last.
        resultsList.currentId = id;
        resultsList.repaint();
        if (view.onPresetLoaded)
            view.onPresetLoaded (id);
        if (view.onClose)
            view.onClose();
    }

    BrowseView& view;
    VantrelAudioProcessor& processor;
    presenters::PresetCataloguePresenter& presenter;
    CategoryRail categoryRail;
    SearchEditor searchEditor;
    SearchIcon searchIcon;
    ResultsList resultsList;
    DetailPanel detailPanel;
    juce::String searchText, descriptorFilter;
    int selectedCategory = 0, selectedResult = -1, candidateCount = 0;
    const PresetEntry* selectedEntry = nullptr;
};

//==============================================================================
BrowseView::BrowseView (VantrelAudioProcessor& processor, presenters::PresetCataloguePresenter& presenter)
{
    setTitle ("Preset browser");
    // The view takes keyboard focus itself, so the arrow keys, Return and Escape reach keyPressed
    // after a row click.
    setWantsKeyboardFocus (true);
    // It covers the page it opens over, which is then not painted under it at all.
    setOpaque (true);
    // Built after the view's own settings, and sized to the whole view in resized.
    impl = std::make_unique<Impl> (*this, processor, presenter);
    addAndMakeVisible (*impl);
}

BrowseView::~BrowseView() = default;

void BrowseView::refreshCatalogue() { impl->refreshCatalogue(); }

// refreshResults always resets the selection to row 0. The old index is restored afterwards when
// it is still in range.
void BrowseView::catalogueChanged()
{
    // Entry pointers were replaced: fetch the results again, keeping the selected row.
    const auto selected = impl->selectedResult;
    impl->refreshCategories();
    impl->refreshResults();
    if (juce::isPositiveAndBelow (selected, (int) impl->resultsList.entries.size()) && selected != impl->selectedResult)
        impl->resultsList.setSelected (selected);
}

// The alpha is forced to 1 because the component declares itself opaque and must cover every
// pixel.
void BrowseView::paint (juce::Graphics& g) { g.fillAll (tokens().bgGround.withAlpha (1.0f)); }

void BrowseView::resized() { impl->setBounds (getLocalBounds()); }

bool BrowseView::keyPressed (const juce::KeyPress& key)
{
    // Escape is consumed only when a close callback exists. Otherwise it passes on like any
    // unhandled key.
    if (key == juce::KeyPress::escapeKey && onClose)
    {
        onClose();
        return true;
    }
    auto& list = impl->resultsList;
    const auto count = (int) list.entries.size();
    if (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey)
    {
        if (count > 0)
            list.setSelected (juce::jlimit (0, count - 1, impl->selectedResult + (key == juce::KeyPress::upKey ? -1 : 1)));
        // Arrow keys are consumed even with an empty list, so they never pass to other handlers.
        return true;
    }
    if (key == juce::KeyPress::returnKey)
    {
        impl->loadSelected();
        return true;
    }
    // Keys not handled here go back to JUCE's normal key handling.
    return false;
}

const std::vector<const PresetEntry*>& BrowseView::getResults() const noexcept { return impl->resultsList.entries; }
int BrowseView::getSelectedResult() const noexcept { return impl->selectedResult; }
juce::String BrowseView::getResultsHeader() const { return impl->resultsList.headerText; }
juce::TextEditor& BrowseView::getSearchEditor() noexcept { return impl->searchEditor; }
DetailPanel& BrowseView::getDetailPanel() noexcept { return impl->detailPanel; }

bool BrowseView::selectCategory (const juce::String& categoryId)
{
    // Results are refetched only when the id matched a row. An unknown id leaves both the category
    // and the results as they were.
    if (! impl->selectCategoryId (categoryId))
        return false;
    impl->refreshResults();
    return true;
}

// Impl fills the view from its origin, so adding the column's position converts the column's row
// rectangle into the view's coordinates. The rectangle may lie outside the visible band.
juce::Rectangle<int> BrowseView::getResultRowBounds (int index) const { return impl->resultsList.rowBounds (index) + impl->resultsList.getPosition(); }
juce::Rectangle<int> BrowseView::getCategoryRowBounds (int index) const { return impl->categoryRail.rowBounds (index) + impl->categoryRail.getPosition(); }
} // namespace vantrel::ui::views
