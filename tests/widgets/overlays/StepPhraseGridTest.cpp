/*
 * Tests a step grid that draws, removes, lengthens, ties, accents and erases steps under mouse
 * gestures, auditions notes while drawing or when a row name is pressed, and clamps the steps it
 * stores. It also covers the layout of its name column, ruler and grid, its note range, step count
 * and scrolling, square cells, painting and note labels. The last test drives a real mouse through
 * X input. GridRig records every step change and audition callback as a text line. A gesture's
 * whole effect can then be compared, in order, with what take() returns, and take() empties the
 * log for the next check. cell() and rightEdge() turn a step and a note into widget coordinates
 * from computeLayout(). They allow for the highest note being drawn on the top row and for the
 * first visible step.
 */
#include "corvel/widgets/StepPhraseGrid.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"
#include "widgets/overlays/OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using corvel::ColourRole;
using corvel::widgets::StepPhraseGrid;
using overlays_test::MouseScript;
using Log = std::vector<std::string>;
using Step = StepPhraseGrid::Step;

namespace
{
// Formats a step as index=note, or - if empty, then t for a tie and a for an accent; the velocity
// follows with two decimals only when a note is set. For example, {40, tie, no accent, 0.6} at
// step 5 gives "5=40t v0.60", and an empty accented step 2 gives "2=-a".
std::string describe (int index, const Step& s)
{
    auto text = std::to_string (index) + "=" + (s.note < 0 ? std::string ("-") : std::to_string (s.note));
    if (s.tie)
        text += "t";
    if (s.accent)
        text += "a";
    if (s.note >= 0)
        text += " v" + juce::String (s.velocity, 2).toStdString();
    return text;
}

/** The grid as the pattern page's play overlay sets it up: rows 36 to 48, 16 steps, four steps a
    beat, beat numbers, no square cells. At 888 x 412 the grid is 822 x 382 from (56, 20): 16
    columns of 51.375 px and 13 rows of 29.38 px. */
struct GridRig
{
    GridRig()
    {
        // With square cells off the columns stretch to fill the width: 822 / 16 = 51.375 px each.
        grid.setSquareCells (false);
        grid.onStepChanged = [this] (int index, Step step) { log.push_back (describe (index, step)); };
        grid.onAuditionNoteOn = [this] (int note, float velocity)
        { log.push_back ("on " + std::to_string (note) + " " + juce::String (velocity, 2).toStdString()); };
        grid.onAuditionNoteOff = [this] (int note) { log.push_back ("off " + std::to_string (note)); };
    }

    // The column width divides by the visible steps, not the step count, so it stays right once
    // the grid scrolls.
    float columnWidth() const { return grid.computeLayout().grid.getWidth() / (float) grid.computeLayout().visibleSteps; }
    float rowHeight() const { return grid.computeLayout().grid.getHeight() / (float) grid.getRowCount(); }

    juce::Point<float> cell (int step, int note) const
    {
        const auto g = grid.computeLayout().grid;
        // Rows count down from the top. With lowest note 36 and 13 rows, note 48 is row 0 and note
        // 36 is row 12.
        const auto row = grid.getLowestNote() + grid.getRowCount() - 1 - note;
        // The column is offset by the first visible step. Step 2 with none scrolled gives x = 56 +
        // 51.375 * 2.5 ≈ 184.4.
        return { g.getX() + columnWidth() * ((float) (step - grid.getFirstVisibleStep()) + 0.5f),
                 g.getY() + rowHeight() * ((float) row + 0.5f) };
    }

    /** Just inside the right edge of a step's column, on a note's row. */
    juce::Point<float> rightEdge (int step, int note) const
    {
        // Two pixels short of the column's right edge, where a press grabs the note's length
        // rather than its cell.
        return { cell (step, note).x + columnWidth() / 2.0f - 2.0f, cell (step, note).y };
    }

    Log take()
    {
        // Copies the log out and clears it, so each check sees only what happened since the
        // previous take.
        auto taken = log;
        log.clear();
        return taken;
    }

    StepPhraseGrid grid;
    // Declared after grid so that it is built after the component it drives.
    MouseScript mouse { grid };
    Log log;
};

// Left button with shift, and left button with alt, passed as the modifiers of a scripted click or
// press.
const auto shiftLeft = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
const auto altLeft = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
} // namespace

TEST (StepPhraseGrid, LayoutOfThePlayOverlay)
{
    GridRig rig;
    const auto layout = rig.grid.computeLayout();
    // 888 x 412 splits into a 56 px name column and a 20 px ruler. The grid is 822 x 382 at (56,
    // 20), leaving 10 px on the right and at the bottom.
    EXPECT_EQ (layout.grid, juce::Rectangle<float> (56.0f, 20.0f, 822.0f, 382.0f));
    EXPECT_EQ (layout.names, juce::Rectangle<float> (0.0f, 20.0f, 56.0f, 382.0f));
    EXPECT_EQ (layout.ruler, juce::Rectangle<float> (56.0f, 0.0f, 822.0f, 20.0f));
    EXPECT_EQ (layout.visibleSteps, 16);
    // stepAt takes x: 56 is step 0, 877.9 is still step 15, and 55 lies in the name column and
    // gives -1.
    EXPECT_EQ (rig.grid.stepAt (56.0f), 0);
    EXPECT_EQ (rig.grid.stepAt (877.9f), 15);
    EXPECT_EQ (rig.grid.stepAt (55.0f), -1);
    // noteAt takes y: just below the ruler is the top row (48), the bottom row is 36, and y beyond
    // the grid clamps to that bottom row.
    EXPECT_EQ (rig.grid.noteAt (21.0f), 48);
    EXPECT_EQ (rig.grid.noteAt (401.0f), 36);
    EXPECT_EQ (rig.grid.noteAt (900.0f), 36); // clamped to the bottom row
    // All 16 steps fit, so there is no horizontal bar. The 13 rows show only part of the note
    // range, so the vertical bar shows.
    EXPECT_FALSE (rig.grid.getHorizontalScrollBar().isVisible());
    EXPECT_TRUE (rig.grid.getVerticalScrollBar().isVisible());
}

TEST (StepPhraseGrid, DrawingAuditionsAndReleasingStops)
{
    GridRig rig;
    rig.mouse.press (rig.cell (2, 40));
    // A press on an empty cell writes the note at velocity 0.72 and starts its audition at that
    // velocity; release stops it.
    EXPECT_EQ (rig.take(), (Log { "2=40 v0.72", "on 40 0.72" }));
    EXPECT_EQ (rig.grid.getAuditioningNote(), 40);
    rig.mouse.release();
    EXPECT_EQ (rig.take(), (Log { "off 40" }));
    EXPECT_EQ (rig.grid.getStep (2).note, 40);

    // Dragging along a row writes the note into each step passed, once.
    rig.mouse.press (rig.cell (5, 38));
    // From step 5's centre (x ≈ 338.6), +6 stays in step 5, +60 and +70 land in step 6, +110 in
    // step 7 and +170 in step 8. Each step is written once and the audition is not retriggered.
    for (const auto x : { 6.0f, 60.0f, 70.0f, 110.0f, 170.0f })
        rig.mouse.drag (rig.cell (5, 38) + juce::Point<float> (x, 0.0f));
    rig.mouse.release();
    EXPECT_EQ (rig.take(), (Log { "5=38 v0.72", "on 38 0.72", "6=38 v0.72", "7=38 v0.72", "8=38 v0.72", "off 38" }));
}

TEST (StepPhraseGrid, PlacedNotesAreRemovedByAClickOrMadeLouderByADrag)
{
    GridRig rig;
    const auto cell = rig.grid.computeLayout().cell;
    // In non-square mode the cell value is the row height, 382 / 13 ≈ 29.38.
    EXPECT_NEAR (cell, 382.0f / 13.0f, 1.0e-3f);

    // A plain click removes the note on release.
    rig.grid.setStep (3, { 43, false, false, 0.72f });
    rig.mouse.press (rig.cell (3, 43));
    // A press on an existing note reports nothing yet and auditions nothing; only a release
    // without a drag removes it.
    EXPECT_TRUE (rig.take().empty());
    rig.mouse.release();
    EXPECT_EQ (rig.take(), (Log { "3=-" }));

    // The same press dragged up 10 px raises the velocity instead and keeps the note.
    rig.grid.setStep (3, { 43, false, false, 0.72f });
    rig.mouse.press (rig.cell (3, 43));
    // Vertical moves within 3 px count as no drag, so the press could still become a removing
    // click.
    rig.mouse.drag (rig.cell (3, 43) + juce::Point<float> (0.0f, -2.0f)); // within 3 px: nothing
    EXPECT_TRUE (rig.take().empty());
    rig.mouse.drag (rig.cell (3, 43) + juce::Point<float> (0.0f, -10.0f));
    rig.mouse.release();
    EXPECT_EQ (rig.take().size(), 1u);
    // The raise is 10 px over max(4 * 29.38, 20) = 117.5 px, so 0.72 + 0.085 ≈ 0.805. It is one
    // report, and the note stays because the press became a drag.
    EXPECT_NEAR (rig.grid.getStep (3).velocity, 0.72f + 10.0f / juce::jmax (4.0f * cell, 20.0f), 1.0e-5f);
    EXPECT_EQ (rig.grid.getStep (3).note, 43);

    // Dragging down far clamps at 0.05.
    rig.mouse.press (rig.cell (3, 43));
    rig.mouse.drag (rig.cell (3, 43) + juce::Point<float> (0.0f, 300.0f));
    rig.mouse.release();
    EXPECT_FLOAT_EQ (rig.grid.getStep (3).velocity, 0.05f);
    rig.take();

    // A click on the first step of a tied note empties only that step.
    rig.grid.setStep (5, { 45, false, false, 0.72f });
    rig.grid.setStep (6, { 45, true, false, 0.72f });
    rig.grid.setStep (7, { 45, true, false, 0.72f });
    // Only the pressed step empties; steps 6 and 7 keep their tie flags, with no first step before
    // them.
    rig.mouse.click (rig.cell (5, 45));
    EXPECT_EQ (rig.take(), (Log { "5=-" }));
    EXPECT_TRUE (rig.grid.getStep (6).tie);
    EXPECT_TRUE (rig.grid.getStep (7).tie);
}

TEST (StepPhraseGrid, DraggingTheRightEdgeExtendsAndShortensANote)
{
    GridRig rig;
    rig.grid.setStep (4, { 40, false, true, 0.6f });
    rig.grid.setStep (9, { 50, false, false, 0.72f });

    // Grabbing the length of step 4 reports nothing until the drag crosses into another column.
    rig.mouse.press (rig.rightEdge (4, 40));
    EXPECT_TRUE (rig.take().empty());
    rig.mouse.drag (rig.cell (7, 40));
    // Each tie copies step 4's note and velocity, but not its accent.
    EXPECT_EQ (rig.take(), (Log { "5=40t v0.60", "6=40t v0.60", "7=40t v0.60" })); // no accent on the ties
    rig.mouse.drag (rig.cell (7, 40) + juce::Point<float> (3.0f, 0.0f));
    EXPECT_TRUE (rig.take().empty()); // nothing changed, nothing reported

    // Only the column counts for the length, so moving to step 5 on row 44 shortens the note to
    // steps 4 and 5 and empties 6 and 7.
    rig.mouse.drag (rig.cell (5, 44)); // the row plays no part
    EXPECT_EQ (rig.take(), (Log { "6=-", "7=-" }));

    // Lengthening stops at step 8 because step 9 holds a different note (50), which is left
    // untouched.
    rig.mouse.drag (rig.cell (13, 40)); // stops before the next different note
    EXPECT_EQ (rig.take(), (Log { "6=40t v0.60", "7=40t v0.60", "8=40t v0.60" }));

    // A column left of step 4 shortens the note to step 4 alone; step 4 itself keeps its note and
    // accent.
    rig.mouse.drag (rig.cell (1, 40)); // left of the first step: back to one step
    EXPECT_EQ (rig.take(), (Log { "5=-", "6=-", "7=-", "8=-" }));
    rig.mouse.release();
    EXPECT_TRUE (rig.take().empty());
    EXPECT_EQ (rig.grid.getStep (4).note, 40);
    EXPECT_TRUE (rig.grid.getStep (4).accent);
    EXPECT_EQ (rig.grid.getStep (9).note, 50);
}

TEST (StepPhraseGrid, ModesAndModifiers)
{
    struct Case
    {
        const char* name;
        // The modes used here are 0 draw, 1 tie, 2 accent and 3 erase; tieMode and accentMode are
        // used by name later.
        int mode;
        std::vector<std::pair<int, Step>> before;
        std::function<void (GridRig&)> gesture;
        Log expected;
    };
    const Step note40 { 40, false, false, 0.72f };
    // Tie, accent and erase act on the step's stored note, so those cases press rows other than
    // 40. A press right of the grid's last column (x 880) edits nothing.
    const Case cases[] = {
        { "shift-click on an empty step draws (a tie needs a note)", 0, {},
          [] (GridRig& r) { r.mouse.click (r.cell (0, 40), shiftLeft); }, { "0=40 v0.72", "on 40 0.72", "off 40" } },
        { "shift-click on a note ties it", 0, { { 1, note40 } },
          [] (GridRig& r) { r.mouse.click (r.cell (1, 40), shiftLeft); }, { "1=40t v0.72" } },
        { "right-click on an empty step accents it while it stays empty", 0, {},
          [] (GridRig& r) { r.mouse.click (r.cell (2, 40), rightButton); }, { "2=-a" } },
        { "tie mode toggles the tie of a note step", 1, { { 3, note40 } },
          [] (GridRig& r) { r.mouse.click (r.cell (3, 44)); }, { "3=40t v0.72" } },
        { "accent mode toggles the accent of any step passed", 2, { { 3, note40 } },
          [] (GridRig& r)
          {
              // In accent mode a drag toggles the accent of each step it passes, empty or not:
              // step 3's note gets one, and so does the empty step 4.
              r.mouse.press (r.cell (3, 44));
              r.mouse.drag (r.cell (4, 44));
              r.mouse.release();
          },
          { "3=40a v0.72", "4=-a" } },
        { "alt-drag erases in any mode", 2, { { 5, note40 }, { 6, note40 }, { 7, note40 } },
          [] (GridRig& r)
          {
              // Alt with the left button erases each step passed, even though accent mode is set.
              r.mouse.press (r.cell (5, 38), altLeft);
              r.mouse.drag (r.cell (6, 38));
              r.mouse.drag (r.cell (7, 38));
              r.mouse.release();
          },
          { "5=-", "6=-", "7=-" } },
        { "erase mode erases", 3, { { 8, note40 } }, [] (GridRig& r) { r.mouse.click (r.cell (8, 47)); }, { "8=-" } },
        { "a press outside the grid columns edits nothing", 0, {},
          [] (GridRig& r) { r.mouse.click ({ 880.0f, 100.0f }); }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh rig per case, so no steps or mode carry over from the case before.
        GridRig rig;
        rig.grid.setEditMode (c.mode);
        for (const auto& [index, step] : c.before)
            rig.grid.setStep (index, step);
        c.gesture (rig);
        EXPECT_EQ (rig.take(), c.expected);
    }
}

TEST (StepPhraseGrid, StoredNotesNeverFollowTheVisibleRows)
{
    GridRig rig; // rows 36 to 48 in view
    // Note 72 lies above the rows in view (36 to 48) and is still stored as given.
    rig.grid.setStep (0, { 72, false, false, 0.5f });
    EXPECT_EQ (rig.grid.getStep (0).note, 72);

    rig.grid.setEditMode (StepPhraseGrid::accentMode);
    // Accent and tie clicks toggle flags on step 0's stored note 72, not on the clicked row's note
    // 40.
    rig.mouse.click (rig.cell (0, 40));
    EXPECT_EQ (rig.take(), (Log { "0=72a v0.50" }));

    rig.grid.setEditMode (StepPhraseGrid::tieMode);
    rig.mouse.click (rig.cell (0, 40));
    EXPECT_EQ (rig.take(), (Log { "0=72ta v0.50" }));

    // Changing the visible rows never rewrites a stored note.
    rig.grid.setNoteRange (60, 13);
    rig.grid.setNoteRange (0, 5);
    EXPECT_EQ (rig.grid.getStep (0).note, 72);

    // Only the note's own range and the velocity's are enforced.
    rig.grid.setStep (1, { 200, false, false, 3.0f });
    rig.grid.setStep (2, { -7, false, false, 0.0f });
    EXPECT_EQ (rig.grid.getStep (1).note, 127);
    EXPECT_EQ (rig.grid.getStep (1).velocity, 1.0f);
    EXPECT_EQ (rig.grid.getStep (2).note, -1);
    EXPECT_EQ (rig.grid.getStep (2).velocity, 0.05f);
    // With 16 steps in use, index 16 is outside and the store is dropped.
    rig.grid.setStep (16, { 40, false, false, 0.5f }); // beyond the steps in use: ignored
    EXPECT_EQ (rig.grid.getStep (16).note, -1);
    // setStep from the owner never calls onStepChanged, so none of these stores were logged.
    EXPECT_TRUE (rig.take().empty()); // stores from the owner report nothing
}

TEST (StepPhraseGrid, NoteNamesAuditionAndSlide)
{
    GridRig rig;
    const auto nameX = 20.0f;
    // x 20 lies in the name column. Pressing a row name auditions that row's note at 0.85 and
    // writes no step.
    rig.mouse.press ({ nameX, rig.cell (0, 45).y });
    EXPECT_EQ (rig.take(), (Log { "on 45 0.85" }));
    rig.mouse.drag ({ nameX, rig.cell (0, 44).y });
    // A 3 px move within row 44 keeps the same note and sends no retrigger.
    rig.mouse.drag ({ nameX, rig.cell (0, 44).y + 3.0f });
    EXPECT_EQ (rig.take(), (Log { "off 45", "on 44 0.85" })); // no retrigger within a row
    rig.mouse.release();
    EXPECT_EQ (rig.take(), (Log { "off 44" }));

    // The ruler above the names is not a note name.
    rig.mouse.click ({ nameX, 10.0f });
    EXPECT_TRUE (rig.take().empty());

    // Leaving the grid stops a note being heard.
    rig.mouse.press (rig.cell (0, 40));
    rig.take();
    // The final argument means the button is still down; leaving the grid sends the note-off
    // anyway.
    rig.mouse.exit ({ 900.0f, 500.0f }, true);
    EXPECT_EQ (rig.take(), (Log { "off 40" }));
}

TEST (StepPhraseGrid, RangesStepCountAndScrolling)
{
    GridRig rig;
    // Rows stop at note 127, so from 120 only 8 remain. A request for 50 rows gives 36.
    rig.grid.setNoteRange (120, 13);
    EXPECT_EQ (rig.grid.getLowestNote(), 120);
    EXPECT_EQ (rig.grid.getRowCount(), 8);
    rig.grid.setNoteRange (36, 50);
    EXPECT_EQ (rig.grid.getRowCount(), 36);
    rig.grid.setNoteRange (36, 13);

    rig.grid.setStepCount (13);
    // Shrinking to 8 steps drops a playhead at 12 to -1, and a later playhead of 40 is clamped to
    // the last step, 7.
    rig.grid.setPlayheadStep (12);
    EXPECT_EQ (rig.grid.getPlayheadStep(), 12);
    rig.grid.setStepCount (8);
    EXPECT_EQ (rig.grid.getPlayheadStep(), -1);
    rig.grid.setPlayheadStep (40);
    EXPECT_EQ (rig.grid.getPlayheadStep(), 7);

    // A grid 700 px wide shows 25 columns of 28 px of a 128-step phrase and scrolls.
    rig.grid.setSize (700 + 56 + 10, 412);
    rig.grid.setStepCount (128);
    auto layout = rig.grid.computeLayout();
    EXPECT_EQ (layout.grid.getWidth(), 700.0f);
    EXPECT_EQ (layout.visibleSteps, 25);
    EXPECT_TRUE (rig.grid.getHorizontalScrollBar().isVisible());

    rig.mouse.move (rig.cell (3, 40));
    // One unit of horizontal wheel moves six steps (here to 6), and a large one stops at 128 - 25
    // = 103.
    rig.mouse.wheel (-1.0f, 0.0f);
    EXPECT_EQ (rig.grid.getFirstVisibleStep(), 6);
    EXPECT_EQ (rig.grid.stepAt (layout.grid.getX()), 6);
    rig.mouse.wheel (-100.0f, 0.0f);
    EXPECT_EQ (rig.grid.getFirstVisibleStep(), 128 - 25);
    // From 103, a wheel of (1.0, 0.2) moves back six steps to 97, so the first visible step is 128
    // - 31.
    rig.mouse.wheel (1.0f, 0.2f);
    EXPECT_EQ (rig.grid.getFirstVisibleStep(), 128 - 31);

    // Half a unit of vertical wheel moves the rows by one note in either direction: 36 → 37, then
    // two moves back down to 35.
    rig.mouse.wheel (0.0f, 0.5f);
    EXPECT_EQ (rig.grid.getLowestNote(), 37);
    rig.mouse.wheel (0.0f, -0.5f);
    rig.mouse.wheel (0.0f, -0.5f);
    EXPECT_EQ (rig.grid.getLowestNote(), 35);

    // Setting the scrollbars directly moves the view: 10.4 gives step 10, and 200 clamps to the
    // top range, 128 - 13 = 115.
    rig.grid.getHorizontalScrollBar().setCurrentRangeStart (10.4, juce::sendNotificationSync);
    EXPECT_EQ (rig.grid.getFirstVisibleStep(), 10);
    rig.grid.getVerticalScrollBar().setCurrentRangeStart (200.0, juce::sendNotificationSync);
    EXPECT_EQ (rig.grid.getLowestNote(), 128 - 13);
    // The bars also send asynchronous notifications; pumping checks these settle on the same
    // values.
    widgets_test::pumpMessages (20); // asynchronous range notifications settle on the same values
    EXPECT_EQ (rig.grid.getFirstVisibleStep(), 10);
    EXPECT_EQ (rig.grid.getLowestNote(), 128 - 13);

    // Shrinking the step count pulls the view back into range.
    rig.grid.setStepCount (16);
    // With 16 steps all fitting again, the view returns to step 0 and the horizontal bar hides.
    EXPECT_EQ (rig.grid.getFirstVisibleStep(), 0);
    EXPECT_FALSE (rig.grid.getHorizontalScrollBar().isVisible());
}

TEST (StepPhraseGrid, SquareCellsAreSizedFromTheVisibleSteps)
{
    StepPhraseGrid grid; // 888 x 412, square cells
    const auto rowHeight = 382.0f / 13.0f;
    for (const auto count : { 16, 128 })
    {
        SCOPED_TRACE (count);
        grid.setStepCount (count);
        const auto layout = grid.computeLayout();
        EXPECT_NEAR (layout.cell, rowHeight, 1.0e-3f); // rows keep their height
        EXPECT_NEAR (layout.grid.getHeight(), 382.0f, 1.0e-2f);
        // 822 / 29.38 ≈ 27.98, so 27 whole square columns fit, and the grid narrows to 27 * 29.38
        // ≈ 793.4 px.
        const auto columns = count == 16 ? 16 : 27; // 822 / 29.38 whole columns
        EXPECT_EQ (layout.visibleSteps, columns);
        EXPECT_NEAR (layout.grid.getWidth(), rowHeight * (float) columns, 1.0e-2f); // square
        EXPECT_EQ (layout.names.getY(), layout.grid.getY());
        EXPECT_EQ (layout.names.getHeight(), layout.grid.getHeight());
    }
    // Checked after the 128-step pass, when 27 visible columns cannot show all the steps.
    EXPECT_TRUE (grid.getHorizontalScrollBar().isVisible());
}

TEST (StepPhraseGrid, PaintsScaleShadingNotesAndThePlayhead)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    const auto P = widgets_test::probeColour;
    const auto raised = P (ColourRole::surfaceRaised);
    const auto base = P (ColourRole::surfaceBase);
    const auto accent = P (ColourRole::accentPrimary);
    const auto live = P (ColourRole::accentLive);

    GridRig rig;
    const auto at = [&] (int step, int note) { return rig.cell (step, note).toInt(); };
    // Samples the centre of step 1 on a note's row, which holds no note here.
    const auto probeRow = [&] (const juce::Image& image, int note, juce::Colour expected)
    {
        const auto p = at (1, note);
        EXPECT_PIXEL (image, p.x, p.y, expected, 3) << "note " << note;
    };

    // Every note in scale: black-key rows shaded, C rows tinted.
    auto image = widgets_test::renderComponent (rig.grid);
    // With every note in scale, black-key rows blend 22% toward surfaceBase and C rows 8% toward
    // accent.
    probeRow (image, 46, widgets_test::blend (raised, base, 0.22f)); // A#
    probeRow (image, 47, raised);                                    // B
    probeRow (image, 48, widgets_test::blend (raised, accent, 0.08f)); // C

    // C major: only the rows out of the scale are dark.
    rig.grid.setScale (0, 0xAB5);
    image = widgets_test::renderComponent (rig.grid);
    probeRow (image, 46, widgets_test::blend (raised, base, 0.65f));
    probeRow (image, 47, widgets_test::blend (raised, accent, 0.06f));
    probeRow (image, 48, widgets_test::blend (raised, accent, 0.1f));

    // A note bar with its accent stripe, and the playhead's column and line.
    rig.grid.setScale (0, 0xFFF);
    rig.grid.setStep (1, { 44, false, true, 1.0f });
    rig.grid.setPlayheadStep (3);
    image = widgets_test::renderComponent (rig.grid);
    const auto noteCell = at (1, 44);
    // 19 px right of the cell centre is inside the note bar. 23 px left, near the column's left
    // edge, is the accent stripe in accentLive.
    EXPECT_PIXEL (image, noteCell.x + 19, noteCell.y, accent, 2);
    EXPECT_PIXEL (image, noteCell.x - 23, noteCell.y, live, 2);
    const auto playhead = rig.cell (3, 47);
    // One pixel right of column 3's left edge is the playhead line; the column's centre is tinted
    // 16% toward accentLive.
    EXPECT_PIXEL (image, (int) (playhead.x - rig.columnWidth() / 2.0f) + 1, (int) playhead.y, live, 2);
    EXPECT_PIXEL (image, (int) playhead.x, (int) playhead.y, widgets_test::blend (raised, live, 0.16f), 3);
}

TEST (StepPhraseGrid, ATiedNoteShowsOneLabelThatFitsItsBar)
{
    // The grid at the overlay's width and narrower, as the editor's scales and the step count give
    // it: a note tied over three steps shows one name, the longest that fits its bar whole.
    for (const auto width : { 888, 330, 160 })
    {
        SCOPED_TRACE (width);
        GridRig rig;
        rig.grid.setSize (width, 412);
        // Text painted with no notes, so the note label can be read as what follows it.
        const auto without = widgets_test::paintedText (rig.grid);
        rig.grid.setStep (2, { 38, false, false, 0.8f });
        rig.grid.setStep (3, { 38, true, false, 0.8f });
        rig.grid.setStep (4, { 38, true, false, 0.8f });
        const auto with = widgets_test::paintedText (rig.grid);

        // Notes paint after the row names and beat numbers.
        ASSERT_TRUE (with.startsWith (without)) << with;
        const auto added = with.substring (without.length());
        // At full width the bar over three steps fits "D2". Narrower grids may show "D" or no
        // label, but never more than one.
        if (width == 888)
            EXPECT_EQ (added, "D2") << "painted: " << with;
        else
            EXPECT_TRUE (added == "D2" || added == "D" || added.isEmpty()) << "painted: " << with;
    }
}

TEST (StepPhraseGrid, RealMouseDrawsAndAuditions)
{
    // Skips when X input is unavailable; this test moves the real pointer.
    REQUIRE_X_INPUT();
    widgets_test::TestWindow window (888, 412);
    GridRig rig;
    window.addAndMakeVisible (rig.grid);
    ASSERT_TRUE (window.showAndWait());

    const auto target = widgets_test::TestWindow::screenPointOf (rig.grid, rig.cell (0, 43).toInt());
    xinput->moveTo (target);
    xinput->pressButton();
    // Real events arrive through the message loop, so the test pumps until the audition has
    // started.
    ASSERT_TRUE (widgets_test::pumpUntil ([&] { return rig.grid.getAuditioningNote() == 43; }));
    // Moving one column right with the button down writes step 1 without a new audition; releasing
    // stops note 43.
    xinput->moveTo (target + juce::Point<int> ((int) rig.columnWidth(), 0));
    xinput->releaseButton();
    ASSERT_TRUE (widgets_test::pumpUntil ([&] { return rig.grid.getAuditioningNote() == -1; }));
    EXPECT_EQ (rig.log, (Log { "0=43 v0.72", "on 43 0.72", "1=43 v0.72", "off 43" }));
}
