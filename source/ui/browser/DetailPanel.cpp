/*
 * Draws the detail panel for one preset. It has a header with the name, status and descriptor
 * chips, a preview strip, then description, suggestions, signal flow, modulation routes, macro
 * snapshot and metadata sections, each cut in turn from the top of the content area; the optional
 * later sections are skipped when too little room is left. setEntry stores the entry with its
 * analysed summary, hands the entry to the preview controller, updates the buttons and re-lays
 * out, because the preview strip's position depends on how many rows the descriptor chips need.
 * Each paint rebuilds the recorded bars and descriptor chip rectangles, and the mouse handlers
 * hit-test against the chips from the last paint. Button clicks reach the owner through the
 * std::function members it sets.
 */
#include "ui/browser/DetailPanel.h"

#include "ui/TokenPalette.h"
#include "ui/browser/PresetCataloguePresenter.h"
#include "ui/theme/IconSet.h"
#include "ui/theme/Typography.h"

#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Theme.h"
#include "corvel/widgets/ThemeJson.h"
#include "corvel/widgets/Typography.h"

namespace vantrel::ui::views
{
namespace
{
using typography::TextRole;
// The chip pitch is the chip height plus a 4-unit gap between rows; inset surrounds the whole
// content area.
constexpr int inset = 24, chipHeight = 24, chipPitch = 28, sectionGap = 16, suggestionGap = 6, numberWidth = 24;

/** Cuts sections off the top of an area: a section of height h, then a gap when room is left. */
struct Sections
{
    // The part of the area not yet handed out; each take shrinks it from the top.
    juce::Rectangle<int> rest;

    // The height is clamped to what is left, so a section is never taken past the end. The gap is
    // removed only when strictly more than it remains. For example, with rest 100, take (48, 16)
    // gives 48 and leaves 36; with rest 60 it gives 48 and leaves 12, and the gap is not taken.
    juce::Rectangle<int> take (int height, int gap)
    {
        auto section = rest.removeFromTop (juce::jmin (height, rest.getHeight()));
        if (rest.getHeight() > gap)
            rest.removeFromTop (gap);
        return section;
    }
};

/** The section's title line; returns its body. */
juce::Rectangle<int> sectionTitle (juce::Graphics& g, juce::Rectangle<int> section, const char* title)
{
    // A 24-unit title line is followed by a 4-unit gap when more than 4 units remain; the body is
    // whatever is left.
    const auto line = section.removeFromTop (juce::jmin (24, section.getHeight()));
    typography::drawText (g, TextRole::eyebrow, title, line.toFloat(), tokens().textTertiary, juce::Justification::centredLeft);
    if (section.getHeight() > 4)
        section.removeFromTop (4);
    return section;
}

/** A chip as wide as its text in the font it is drawn in, with 8 units either side, on the widget
    library's chip widths; never wider than the area. */
int chipWidth (const juce::String& text, int areaWidth)
{
    const auto wanted = corvel::widgets::chipWidthForText (typography::font (TextRole::bodySmall), text, false);
    // The lower bound is 48 unless the area is narrower, and the upper bound is the area width. An
    // area 200 wide with a wanted width of 20 gives 48; an area 30 wide gives 30 whatever the
    // text.
    return juce::jlimit (juce::jmin (48, areaWidth), juce::jmax (0, areaWidth), wanted);
}

// One chip's rectangle, plus whether the arrow to the next chip is drawn in the gap after it.
struct PlacedChip
{
    juce::Rectangle<int> area;
    bool arrowAfter = false;
};

/** Chips flowing left to right from the area's top, in as many rows 28 apart as they need. With
    arrows, a chip followed by another keeps 8 units free for an arrow to it, drawn when the next
    chip follows on the same row. */
std::vector<PlacedChip> placeChips (juce::Rectangle<int> area, const std::vector<juce::String>& texts, bool arrows)
{
    std::vector<PlacedChip> placed;
    int x = area.getX(), y = area.getY();
    for (size_t i = 0; i < texts.size(); ++i)
    {
        const auto width = chipWidth (texts[i], area.getWidth());
        // The 8 units for an arrow are counted only when another chip follows.
        const auto reserve = arrows && i + 1 < texts.size() ? 8 : 0;
        // A row wraps only once it already holds a chip, so a chip too wide for an empty row still
        // goes on that row instead of wrapping forever. For example, in a row 200 wide, after a
        // 120-unit chip x is 124; a 90-unit chip reaches 214, so it starts a new row 28 lower.
        if (x > area.getX() && x + width + reserve > area.getRight())
        {
            x = area.getX();
            y += chipPitch;
        }
        PlacedChip chip { { x, y, width, chipHeight } };
        // Without an arrow, the next chip starts 4 units after this one.
        x = chip.area.getRight() + 4;
        // The arrow is shown only when the next chip fits on this same row after an 8-unit gap;
        // the next chip then starts at that gap.
        if (arrows && i + 1 < texts.size() && chip.area.getRight() + 8 + chipWidth (texts[i + 1], area.getWidth()) <= area.getRight())
        {
            chip.arrowAfter = true;
            x = chip.area.getRight() + 8;
        }
        placed.push_back (chip);
    }
    return placed;
}

/** The height the chips' rows take (one row when there are none). */
int chipRowsHeight (int width, const std::vector<juce::String>& texts, bool arrows)
{
    // Lays the chips out at the origin purely to measure them. The last chip's bottom is the total
    // height: with three rows, the last row starts at 56 and ends at 80.
    const auto placed = placeChips ({ 0, 0, width, 0 }, texts, arrows);
    // With no chips, one row's height is still reserved.
    return placed.empty() ? chipHeight : placed.back().area.getBottom();
}

/** Draws the chips placed in the area; stops at the first chip below it. */
void flowChips (juce::Graphics& g, juce::Rectangle<int> area, const std::vector<juce::String>& texts, juce::Colour colour,
                bool arrows, std::vector<DetailPanel::Chip>* drawn)
{
    // Uses the same placement as chipRowsHeight, so the drawn rows match the height reserved for
    // them when the widths agree.
    const auto placed = placeChips (area, texts, arrows);
    for (size_t i = 0; i < placed.size(); ++i)
    {
        const auto chip = placed[i].area;
        // Chips are placed in non-decreasing y, so once one falls below the area, every later one
        // would too.
        if (chip.getBottom() > area.getBottom())
            return;
        corvel::paint::ControlSurfaceState surface;
        surface.variant = static_cast<int> (corvel::paint::SurfaceVariant::statusChip);
        corvel::paint::drawControlSurface (g, chip.toFloat(), surface);
        // The text colour is passed through readableTextOn against the surface colour the chip
        // actually shows.
        typography::drawText (g, TextRole::bodySmall, texts[i], chip.toFloat().reduced (8.0f, 0.0f),
                              corvel::readableTextOn (colour, corvel::paint::controlSurfaceShown (surface), 4.5), juce::Justification::centred);
        // Only chips that were actually drawn are recorded, so hit-testing covers just what is
        // visible.
        if (drawn != nullptr)
            drawn->push_back ({ chip, texts[i] });

        if (placed[i].arrowAfter)
        {
            // The arrow sits in the 8-unit gap: a 4-unit stem from the chip's right edge and a
            // chevron 6 units high ending at the tip.
            const auto mid = (float) chip.getCentreY(), left = (float) chip.getRight(), tip = left + 4.0f;
            g.setColour (tokens().borderHair.withAlpha (0.62f));
            g.drawLine (left, mid, tip, mid, 1.0f);
            juce::Path chevron;
            chevron.startNewSubPath (left, mid - 3.0f);
            chevron.lineTo (tip, mid);
            chevron.lineTo (left, mid + 3.0f);
            g.strokePath (chevron, juce::PathStrokeType (1.0f));
        }
    }
}

/** A suggestion wrapped to the width of its line, in the suggestions' font with room between lines. */
juce::TextLayout suggestionLayout (const juce::String& text, int width, juce::Colour colour)
{
    // The width is kept at least 1 so a collapsed panel never passes zero or a negative width to
    // the layout.
    return typography::wrappedLayout (text, (float) juce::jmax (1, width), typography::font (TextRole::bodySmall), colour, 3.0f);
}

/** A value bar: its track, and over it a fill for the proportion. The value is read from the fill
    against the track: where a palette gives both dark tones, the fill moves the least step that
    keeps it a visible mark, as the depth bars' fills do. */
void drawBar (juce::Graphics& g, juce::Rectangle<float> track, float proportion, juce::Colour colour,
              std::vector<DetailPanel::Bar>& drawn)
{
    const auto trackColour = tokens().borderHair;
    g.setColour (trackColour);
    g.fillRoundedRectangle (track, 3.0f);
    // The track is recorded before the early return, so zero-valued bars are still listed in
    // drawn.
    drawn.push_back ({ track, proportion });
    if (proportion <= 0.0f)
        return;
    // The fill is at least 3 units, or the track width if that is smaller, and never longer than
    // the track. For example, with width 42, a proportion of 0.05 gives 2.1, drawn as 3; a
    // proportion of 1.5 gives 42.
    const auto length = juce::jlimit (juce::jmin (3.0f, track.getWidth()), track.getWidth(), track.getWidth() * proportion);
    // The fill colour is the colour overlaid on the track, passed through readableOn against the
    // track colour.
    g.setColour (corvel::readableOn (trackColour.overlaidWith (colour), trackColour, 3.0));
    g.fillRoundedRectangle (track.withWidth (length), 3.0f);
}
} // namespace

DetailPanel::DetailPanel (VantrelAudioProcessor& processor)
    : previewController (processor), closeButton ("Close browser", makeIconPainter (IconId::close, 16))
{
    // Every controller state change updates the preview button and repaints.
    previewController.onStateChanged = [this] { previewStateChanged(); };

    closeButton.setTooltip ("Close browser");
    closeButton.onClick = [this] { if (onClose) onClose(); };
    loadButton.setIcon (makeIconPainter (IconId::folderOpen, 16), 16);
    loadButton.onClick = [this] { if (onLoad) onLoad(); };
    favouriteButton.onClick = [this] { if (onFavouriteToggled) onFavouriteToggled(); };
    // A click only toggles between playing and ready; in any other state it does nothing except
    // refresh the button.
    previewButton.onClick = [this]
    {
        if (previewController.getState() == presenters::PresetPreviewController::playing)
            previewController.stop();
        else if (previewController.getState() == presenters::PresetPreviewController::ready)
            previewController.start();
        previewStateChanged();
    };
    emptyState.setTitleText ("Select a preset");
    emptyState.setMessage ("Choose a preset from the results list to inspect it.");
    emptyState.setIcon (makeIconPainter (IconId::folderOpen, 32));

    for (auto* child : std::initializer_list<juce::Component*> { &closeButton, &loadButton, &favouriteButton, &previewButton, &emptyState })
        addAndMakeVisible (child);
    // Starts in the empty state: favourite and load are disabled, the empty-state message is
    // shown, and the summary is analysed from null.
    setEntry (nullptr, {}, false, false);

    // Each change broadcast by the processor's blockFlowChanges triggers a repaint, delivered
    // through a listener bound to this component.
    blockFlowListener = corvel::widgets::AsyncChangeListener::forComponent (processor.blockFlowChanges, *this,
                                                                           [] (DetailPanel& panel) { panel.repaint(); });
}

// Clearing the callback keeps the controller's teardown from calling previewStateChanged on a
// panel whose destructor has already run.
DetailPanel::~DetailPanel()
{
    // The controller ends a running preview as it goes, putting the sound back.
    previewController.onStateChanged = nullptr;
}

void DetailPanel::previewStateChanged()
{
    previewButton.setPreviewState (previewController.getState());
    repaint();
}

// The checks run in order: no preview, then no running audio, then the button's own state. The
// playing text therefore only appears while audio is running.
juce::String DetailPanel::previewStatusText()
{
    if (previewController.getState() == presenters::PresetPreviewController::unavailable)
        return "NO PREVIEW AVAILABLE";
    if (! previewController.audioIsRunning())
        return "NO AUDIO OUTPUT";
    return previewButton.getPreviewState() == 2 ? "PLAYING PREVIEW" : "READY";
}

// A null entry is accepted and means nothing is selected; every later step branches on it.
void DetailPanel::setEntry (const PresetEntry* newEntry, const juce::String& label, bool isFavourite, bool isCurrent)
{
    entry = newEntry;
    categoryLabel = label;
    favourite = isFavourite;
    current = isCurrent;
    summary = presenters::analysePreset (entry);

    previewController.setEntry (entry);
    previewButton.setPreviewState (previewController.getState());

    favouriteButton.setFavourite (favourite);
    favouriteButton.setEnabled (entry != nullptr);
    favouriteButton.setTooltip (entry == nullptr ? "Select a preset to mark as favourite"
                                : favourite      ? "Remove from favourites"
                                                 : "Add to favourites");

    // With no entry the load button keeps its old text; it is disabled and its tooltip explains
    // why.
    if (entry != nullptr)
        loadButton.setButtonText (current ? "CURRENTLY LOADED" : "LOAD CANDIDATE");
    // The tooltip picks the first case that holds: no entry, an unavailable file, already loaded,
    // otherwise loadable.
    loadButton.setTooltip (entry == nullptr        ? "Select a preset to load it."
                           : ! entry->available    ? "This preset file is unavailable."
                           : current               ? "This preset is already loaded."
                                                   : "Commit the selected browser candidate.");
    // Only an available entry that is not the current preset can be loaded.
    loadButton.setEnabled (entry != nullptr && entry->available && ! current);

    emptyState.setVisible (entry == nullptr);
    // paint returns early with no entry and would never clear the chips itself, so the old chips
    // are dropped here to stop clicks hitting them.
    if (entry == nullptr)
        descriptorChips.clear();
    resized(); // the preview strip sits below the header, which follows the entry's descriptors
    repaint();
}

//==============================================================================
juce::Rectangle<int> DetailPanel::previewSectionBounds() const
{
    // This must repeat paint's section sequence exactly (inset, bottom band, header plus a 16 gap,
    // then a 48-unit strip); otherwise the preview button would sit away from its strip.
    auto content = getLocalBounds().reduced (inset);
    content.removeFromBottom (juce::jmin (bottomBand, content.getHeight()));
    Sections sections { content };
    sections.take (headerHeight(), 16);
    return sections.take (48, sectionGap);
}

// For example, a panel 480 wide gives chips 432 units of width. Descriptors needing two rows make
// chipRowsHeight 52 (the second row starts at 28), so the header is 118.
int DetailPanel::headerHeight() const
{
    // The title row (48), the status row (16) right below it, a gap of 2 and the descriptor chips in
    // as many rows as they need, so every descriptor can be read and reached.
    return 66 + chipRowsHeight (juce::jmax (0, getWidth() - 2 * inset), summary.terms, false);
}

void DetailPanel::resized()
{
    const auto c = getLocalBounds().reduced (inset);
    // Clamped to zero so a panel smaller than twice the inset yields empty bounds, not negative
    // ones.
    const auto cw = juce::jmax (0, c.getWidth()), ch = juce::jmax (0, c.getHeight());
    // The close button is a 48-unit square at the content's top right.
    closeButton.setBounds (inset + cw - juce::jmin (48, cw), inset, juce::jmin (48, cw), juce::jmin (48, ch));

    // In the bottom band, favourite sits at the right, then a 16-unit gap, then the load button at
    // 82% of the content width limited to what remains. With cw 384, that is 315 wanted and 320
    // left, so 315.
    auto bottom = c.withTop (c.getBottom() - juce::jmin (48, ch));
    favouriteButton.setBounds (bottom.removeFromRight (juce::jmin (48, cw)));
    if (bottom.getWidth() > 16)
        bottom.removeFromRight (16);
    loadButton.setBounds (bottom.removeFromRight (juce::jmin (juce::roundToInt (0.82 * cw), bottom.getWidth())));

    const auto strip = previewSectionBounds();
    // The preview button takes the strip's left 48 units, which paintPreviewStrip leaves free.
    previewButton.setBounds (inset, strip.getY(), juce::jmin (48, cw), juce::jmin (48, strip.getHeight()));

    // The empty state fills the space between the title row and the bottom band, each separated
    // from it by a 16-unit gap when room allows.
    auto empty = c;
    empty.removeFromTop (juce::jmin (48, empty.getHeight()));
    if (empty.getHeight() > 16)
        empty.removeFromTop (16);
    empty.removeFromBottom (juce::jmin (48, empty.getHeight()));
    if (empty.getHeight() > 16)
        empty.removeFromBottom (16);
    emptyState.setBounds (empty);
}

//==============================================================================
void DetailPanel::paint (juce::Graphics& g)
{
    // The bars are rebuilt on every paint by drawBar; with no entry only the card surface is
    // drawn.
    corvel::paint::drawSurface (g, getLocalBounds().toFloat(), corvel::SurfaceKind::surfaceCard);
    bars.clear();
    if (entry == nullptr)
        return;

    const auto& palette = tokens();
    // isUserEntry is optional; without it, every entry is treated as not a user entry.
    const bool userEntry = isUserEntry != nullptr && isUserEntry (entry);
    auto content = getLocalBounds().reduced (inset);
    content.removeFromBottom (juce::jmin (bottomBand, content.getHeight()));
    Sections sections { content };

    // The header and preview strip are always taken; the sections after them are cut or skipped as
    // room runs out.
    paintHeader (g, sections.take (headerHeight(), 16));
    paintPreviewStrip (g, sections.take (48, sectionGap));

    {
        // The description gets a fixed 64-unit section and is fitted into at most three lines.
        const auto body = sectionTitle (g, sections.take (64, sectionGap), "DESCRIPTION");
        g.setColour (palette.textSecondary);
        g.setFont (typography::font (TextRole::body));
        g.drawFittedText (presenters::shownPresetDescription (*entry, userEntry), body, juce::Justification::topLeft, 3);
    }

    if (! entry->tryThis.empty())
    {
        // Each suggestion whole, wrapped over as many lines as it needs after its number.
        const auto textWidth = content.getWidth() - numberWidth;
        std::vector<juce::TextLayout> suggestions;
        // The starting 28 is sectionTitle's 24-unit line plus its 4-unit gap. For example, two
        // suggestions 17 and 34 high need 28 + 17 + 6 + 34 = 85.
        int height = 28;
        for (size_t i = 0; i < juce::jmin<size_t> (3, entry->tryThis.size()); ++i)
        {
            suggestions.push_back (suggestionLayout (entry->tryThis[i], textWidth, palette.textSecondary));
            height += (i > 0 ? suggestionGap : 0) + (int) std::ceil (suggestions.back().getHeight());
        }
        // The whole section is skipped rather than drawn with suggestions cut off.
        if (sections.rest.getHeight() >= height)
        {
            auto body = sectionTitle (g, sections.take (height, sectionGap), "TRY THIS");
            for (size_t i = 0; i < suggestions.size(); ++i)
            {
                if (i > 0)
                    body.removeFromTop (suggestionGap);
                // The rows reuse the same ceiled heights and gaps used in measuring, so they fill
                // the body exactly.
                auto row = body.removeFromTop ((int) std::ceil (suggestions[i].getHeight()));
                const auto number = row.removeFromLeft (numberWidth);
                typography::drawText (g, TextRole::bodySmall, juce::String ((int) i + 1) + ".", number.toFloat(), corvel::readableTextOn (palette.accentPrimaryText, palette.bgSurface, 4.5), juce::Justification::topLeft);
                suggestions[i].draw (g, row.toFloat());
            }
        }
    }

    {
        const auto body = sectionTitle (g, sections.take (58, sectionGap), "SIGNAL FLOW");
        // An entry whose summary lists no blocks shows a default two-block chain.
        const auto blocks = summary.blocks.empty() ? std::vector<juce::String> { "OSC 1", "AMP" } : summary.blocks;
        // Arrows are drawn, but no chip list is passed, so signal flow chips are not clickable.
        flowChips (g, body, blocks, palette.textSecondary, true, nullptr);
    }

    {
        // A 124-unit section leaves a 96-unit body, room for three 32-unit rows; the loop ends
        // once the body is used up.
        auto body = sectionTitle (g, sections.take (summary.routes.empty() ? 58 : 124, sectionGap), "MODULATION");
        if (summary.routes.empty())
            typography::drawText (g, TextRole::bodySmall, "NO ACTIVE MATRIX ROUTES", body.toFloat(), palette.textDisabled, juce::Justification::centredLeft);
        for (size_t i = 0; i < juce::jmin<size_t> (4, summary.routes.size()) && ! body.isEmpty(); ++i)
        {
            const auto row = body.removeFromTop (juce::jmin (32, body.getHeight()));
            const auto& route = summary.routes[i];
            typography::drawText (g, TextRole::bodySmall, route.source + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\xba ")) + route.destination,
                                  row.withWidth (juce::jmax (0, row.getWidth() - 46)).toFloat(), palette.textPrimary, juce::Justification::centredLeft);
            const auto bw = juce::jmin (42, row.getWidth());
            const auto track = juce::Rectangle<float> ((float) (row.getX() + (row.getWidth() - bw) / 2 - bw / 2), (float) row.getCentreY() - 3.0f, (float) bw, 6.0f);
            // The depth's magnitude sets the bar length and its sign picks the colour; a depth of
            // -0.5 draws half a bar in the mod-ring colour.
            drawBar (g, track, std::abs (route.depth), route.depth > 0.0f ? palette.accentPrimary : palette.accentModRing, bars);
        }
    }

    // More than 75 means the 76-unit section always fits whole.
    if (sections.rest.getHeight() > 75)
    {
        const auto body = sectionTitle (g, sections.take (76, sectionGap), "MACRO SNAPSHOT");
        const auto cellWidth = body.getWidth() / 2, cellHeight = body.getHeight() / 2;
        for (int k = 0; k < 4; ++k)
        {
            const auto& macro = summary.macros[(size_t) k];
            const auto column = k % 2;
            // The right column starts 8 units further in and each cell is 8 narrower, leaving a
            // gutter; the 1-unit drop keeps the rows off the title's gap.
            auto cell = juce::Rectangle<int> (body.getX() + column * cellWidth + column * 8, body.getY() + (k / 2) * cellHeight + 1, cellWidth - 8, cellHeight);
            // The line leaves room below it for a track of 4 units at least: at the section's
            // height a full 24-unit line would leave the bars no room at all.
            const auto lineHeight = juce::jmax (0, juce::jmin (24, cellHeight - 2 - 4 - 4));
            auto line = cell.removeFromTop (lineHeight);
            const auto percent = line.removeFromRight (juce::jmin (36, line.getWidth()));
            typography::drawText (g, TextRole::bodySmall, macro.name, line.toFloat(), macro.assigned ? palette.textPrimary : palette.textSecondary, juce::Justification::centredLeft);
            // The value is shown as a rounded percentage: 0.456 gives 46%.
            typography::drawText (g, TextRole::bodySmall, juce::String (juce::roundToInt (macro.value * 100.0f)) + "%", percent.toFloat(), palette.textTertiary, juce::Justification::centredRight);
            const auto trackHeight = juce::jmin (6, cellHeight - 2 - lineHeight - 4);
            if (trackHeight <= 0)
                continue;
            // The track spans its own cell (under the name and the percentage): as wide as the grid
            // cell, the right column's would run past the panel's content edge.
            const auto track = juce::Rectangle<float> ((float) cell.getX(), (float) (line.getBottom() + 4), (float) cell.getWidth(), (float) trackHeight);
            drawBar (g, track, macro.value, macro.assigned ? palette.accentPrimary : palette.textDisabled.withAlpha (0.4f), bars);
        }
    }

    // Metadata is the last section, so it takes no trailing gap.
    if (sections.rest.getHeight() >= 58)
    {
        auto body = sectionTitle (g, sections.take (58, 0), "METADATA");
        const auto first = body.removeFromTop (juce::jmin (24, body.getHeight()));
        // A missing date shows a placeholder, and the second line falls back to the category label
        // when there is no pack.
        typography::drawText (g, TextRole::bodySmall, presenters::shownPresetAuthor (summary.author, userEntry) + " / " + (summary.date.isNotEmpty() ? summary.date : "DATE -"),
                              first.toFloat(), palette.textSecondary, juce::Justification::centredLeft);
        typography::drawText (g, TextRole::bodySmall, summary.pack.isNotEmpty() ? summary.pack : categoryLabel,
                              body.removeFromTop (juce::jmin (24, body.getHeight())).toFloat(), palette.textTertiary, juce::Justification::centredLeft);
    }
}

void DetailPanel::paintHeader (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto& palette = tokens();
    // The title row is 48 high, matching the close button beside it.
    auto title = area.removeFromTop (juce::jmin (48, area.getHeight()));
    // The badge ends 8 units left of the close button above it.
    title.removeFromRight (juce::jmin (56, title.getWidth()));
    // The badge takes up to 96 units at the title row's right, and the name gets what remains.
    const auto badge = title.removeFromRight (juce::jmin (96, title.getWidth()));
    typography::drawText (g, TextRole::bodySmall, current ? "CURRENT" : "CANDIDATE", badge.toFloat(),
                          current ? palette.accentPrimaryText : palette.textTertiary, juce::Justification::centredRight);
    // A long name steps its font down (no smaller than a title's) rather than losing its end.
    auto titleFont = typography::font (TextRole::display);
    // The font is scaled by available width over text width and floored, but never below the title
    // role's height. For example, text 600 wide in 400 units drops the display height to
    // two-thirds. At that floor, drawText may still cut the end off.
    if (const auto width = corvel::widgets::measureTextWidth (titleFont, entry->displayName); width > (float) title.getWidth())
        titleFont = titleFont.withHeight (juce::jmax (typography::spec (TextRole::title).height,
                                                      std::floor (titleFont.getHeight() * (float) title.getWidth() / width)));
    g.setFont (titleFont);
    g.setColour (palette.textPrimary);
    g.drawText (entry->displayName, title.toFloat(), juce::Justification::centredLeft, true);

    // The 16-unit status line and the 2-unit gap after it make up the 66 in headerHeight, with the
    // 48-unit title row.
    const auto status = area.removeFromTop (juce::jmin (16, area.getHeight()));
    typography::drawText (g, TextRole::bodySmall, current ? "LOADED IN THE SYNTH" : "PREVIEWING ONLY - USE LOAD CANDIDATE TO COMMIT",
                          status.toFloat(), current ? palette.accentPrimaryText : palette.textSecondary, juce::Justification::centredLeft);
    area.removeFromTop (juce::jmin (2, area.getHeight()));

    // The chips are rebuilt from this paint; chips cut off below the header are never recorded, so
    // they cannot be clicked.
    descriptorChips.clear();
    flowChips (g, area, summary.terms, palette.accentPrimaryText, false, &descriptorChips);
}

void DetailPanel::paintPreviewStrip (juce::Graphics& g, juce::Rectangle<int> area)
{
    using State = presenters::PresetPreviewController::State;
    const auto& palette = tokens();
    corvel::paint::drawSurfaceWithSheen (g, *this, area.toFloat(), corvel::SurfaceKind::surfaceDisplayWell);

    // Inset by 8 across and 4 down, then 48 units plus an 8-unit gap are kept clear on the left
    // for the preview button.
    auto content = area.reduced (8, 4);
    content.removeFromLeft (juce::jmin (48, content.getWidth()));
    if (content.getWidth() > 8)
        content.removeFromLeft (8);

    const auto text = previewStatusText();
    const bool possible = previewController.getState() != State::unavailable;
    // Playing is read from the status text, so missing audio output or an unavailable preview
    // overrides the button's state.
    const bool playing = text == "PLAYING PREVIEW";
    const auto label = content.removeFromTop (juce::jmin (24, content.getHeight()));
    typography::drawText (g, TextRole::bodySmall, text, label.toFloat(),
                          ! possible ? palette.textDisabled : playing ? palette.accentPrimary : palette.textSecondary, juce::Justification::centredLeft);

    content.removeFromTop (juce::jmin (2, content.getHeight()));
    // The track is at most 14 units less 4. For a 48-unit strip, the content is 40, the label
    // takes 24 and the gap 2, leaving 14, so the track is 10.
    const auto trackHeight = juce::jmax (0, juce::jmin (14, content.getHeight()) - 4);
    const auto track = content.withHeight (trackHeight).toFloat();
    g.setColour (possible ? palette.borderHair : palette.textDisabled.withAlpha (0.18f));
    g.drawRoundedRectangle (track, 3.0f, 1.0f);

    // There are three looks: strong accent while playing, faint accent when a preview is possible,
    // and a dim disabled tone otherwise.
    g.setColour (playing ? palette.accentPrimary.withAlpha (0.95f) : possible ? palette.accentPrimary.withAlpha (0.38f) : palette.textDisabled.withAlpha (0.24f));
    // Eighteen fixed lines are spread across the track, 5 units in from each side. Their
    // half-heights come from |sin(0.83k)| scaled between 0.35 and 0.9 of half the track, so the
    // waveform is static and reads no audio.
    for (int k = 0; k < 18; ++k)
    {
        const auto x = (float) juce::roundToInt (track.getX() + 5.0f + (track.getWidth() - 10.0f) * (float) k / 18.0f);
        const auto half = (std::abs (std::sin (0.83f * (float) k)) * 0.55f + 0.35f) * track.getHeight() / 2.0f;
        g.drawVerticalLine ((int) x, track.getCentreY() - half, track.getCentreY() + half);
    }
}

//==============================================================================
int DetailPanel::chipAt (juce::Point<int> p) const
{
    // Returns the first recorded chip containing the point, or -1 when none does.
    for (size_t i = 0; i < descriptorChips.size(); ++i)
        if (descriptorChips[i].area.contains (p))
            return (int) i;
    return -1;
}

void DetailPanel::mouseDown (const juce::MouseEvent& event)
{
    // A click does nothing unless onDescriptorClicked is set; the chip's text is passed on.
    if (const auto chip = chipAt (event.getPosition()); chip >= 0 && onDescriptorClicked)
        onDescriptorClicked (descriptorChips[(size_t) chip].text);
}

void DetailPanel::mouseMove (const juce::MouseEvent& event)
{
    // The pointing hand is shown only over a recorded descriptor chip.
    setMouseCursor (chipAt (event.getPosition()) >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}
} // namespace vantrel::ui::views
