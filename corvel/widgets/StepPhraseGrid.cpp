/*
 * Implements a piano-roll editor for a short monophonic phrase held in a fixed array of up to 128
 * steps, each with a note, a tie flag, an accent flag and a velocity. computeLayout is the single
 * source of geometry: stepAt, rowAt, noteAt, hover, cursor, scroll bars and paint all recompute it
 * from the current bounds and settings, so setters that change its inputs call updateScrollBars
 * and repaint. Mouse presses and drags go through applyEdit, which keeps drag state in
 * lastEditedStep, velocityDragStep, pendingRemoveStep and tieDragStartStep until mouseUp resets
 * them. Edits land in setStepFromEdit, which stores the sanitised step and reports it through
 * onStepChanged, while setStep stores without a callback. Auditioning is monophonic: auditionNote
 * ends any sounding note before starting another, and leaving, releasing or scrolling to a new
 * position stops it.
 */
#include "corvel/widgets/StepPhraseGrid.h"

#include "corvel/widgets/ThemeJson.h"
#include "corvel/widgets/Theme.h"
#include "corvel/widgets/Typography.h"

#include <cmath>

namespace corvel::widgets
{
namespace
{
// Indexed by pitch class, so index 0 is C and index 11 is B.
const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

int pitchClass (int note) noexcept
{
    // Adding 12 before the second modulo keeps negative input in range: -1 gives ((-1 % 12) + 12)
    // % 12 = 11, not -1.
    return ((note % 12) + 12) % 12;
}

bool isBlackPitchClass (int pc) noexcept
{
    // The five pitch classes that fall on black piano keys.
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

juce::String noteName (int note, bool withOctave)
{
    const juce::String name (noteNames[pitchClass (note)]);
    // The octave follows the MIDI convention where note 60 is C4: 60 / 12 - 1 = 4.
    return withOctave ? name + juce::String (note / 12 - 1) : name;
}

juce::Colour colourOf (ColourRole role)
{
    return Theme::current().colour (role);
}
} // namespace

StepPhraseGrid::StepPhraseGrid()
{
    // A default size, which computeLayout turns into 16 square columns of about 29.4 pixels for
    // the initial 16 steps and 13 rows.
    setSize (888, 412);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle ("Step phrase grid");
    setHelpText ("Edit a short monophonic audition phrase. Drag up on a placed note to raise its velocity.");
    setWantsKeyboardFocus (true);

    horizontalBar.addListener (this);
    verticalBar.addListener (this);
    addAndMakeVisible (horizontalBar);
    addAndMakeVisible (verticalBar);
    // Runs once here so the scroll bars start with the initial step count and note range, before
    // resized is first called.
    updateScrollBars();
}

StepPhraseGrid::~StepPhraseGrid()
{
    // Both bars are members destroyed after this body, so removing the listener keeps them from
    // calling back into a half-destroyed grid.
    horizontalBar.removeListener (this);
    verticalBar.removeListener (this);
}

//==============================================================================
StepPhraseGrid::Step StepPhraseGrid::sanitised (Step step)
{
    // Only the note's own range applies: the rows in view never move a stored note.
    step.note = step.note < 0 ? -1 : juce::jmin (step.note, 127);
    // An empty step keeps a velocity in range too, so turning it back into a note later never
    // starts at zero loudness.
    step.velocity = juce::jlimit (0.05f, 1.0f, step.velocity);
    return step;
}

void StepPhraseGrid::setStep (int index, Step step)
{
    if (index < 0 || index >= stepCount)
        return;
    // Unlike setStepFromEdit, no onStepChanged call is made, so the owner can load its pattern
    // without hearing its own writes echoed back.
    steps[(size_t) index] = sanitised (step);
    repaint();
}

StepPhraseGrid::Step StepPhraseGrid::getStep (int index) const
{
    if (index < 0 || index >= stepCount)
        return {};
    return steps[(size_t) index];
}

void StepPhraseGrid::clearSteps()
{
    // Every slot is reset, including those past stepCount, so a later larger setStepCount reveals
    // empty steps.
    steps.fill (Step {});
    playheadStep = -1;
    repaint();
}

void StepPhraseGrid::setStepCount (int count)
{
    // Steps past the new count keep their contents; they are only hidden, and reappear if the
    // count grows again.
    stepCount = juce::jlimit (1, maxSteps, count);
    // A playhead past the last step is hidden rather than moved.
    if (playheadStep >= stepCount)
        playheadStep = -1;
    updateScrollBars();
    repaint();
}

void StepPhraseGrid::setNoteRange (int newLowest, int rows)
{
    lowestNote = juce::jlimit (0, 127, newLowest);
    // Rows are limited by the notes left above the lowest one and by maxRows: lowest 120 with 13
    // rows gives min(13, 8, 36) = 8 rows, reaching note 127. Zero or negative rows become one.
    rowCount = rows <= 0 ? 1 : juce::jmin (rows, 128 - lowestNote, maxRows);
    updateScrollBars();
    repaint();
}

void StepPhraseGrid::setPlayheadStep (int step)
{
    // Negative input hides the playhead; input past the end shows it on the last step.
    const auto newStep = step < 0 ? -1 : juce::jmin (step, stepCount - 1);
    if (newStep == playheadStep)
        return;
    playheadStep = newStep;
    repaint();
}

void StepPhraseGrid::setRootNote (int note)
{
    const auto newRoot = juce::jlimit (0, 127, note);
    if (newRoot == rootNote)
        return;
    rootNote = newRoot;
    repaint();
}

void StepPhraseGrid::setScale (int root, int mask)
{
    scaleRoot = pitchClass (root);
    // Only the low twelve bits are kept; bit i marks the pitch class i semitones above the root,
    // and 0xFFF means every note is in the scale.
    scaleMask = mask & 0xFFF;
    repaint();
}

void StepPhraseGrid::setBeatsPerBar (int beats)
{
    // Bar and beat lengths are later used as divisors and moduli in paint, so both stay at least
    // 1.
    beatsPerBar = juce::jmax (1, beats);
    repaint();
}

void StepPhraseGrid::setStepsPerBeat (int count)
{
    stepsPerBeat = juce::jmax (1, count);
    repaint();
}

void StepPhraseGrid::setEditMode (int mode)
{
    if (mode == editMode)
        return;
    editMode = mode;
    // The cursor here is only the mode's default; updateCursor may replace it with the resize
    // cursor while the pointer moves.
    setMouseCursor (editMode == eraseMode ? juce::MouseCursor::CrosshairCursor
                                          : juce::MouseCursor::PointingHandCursor);
    repaint();
}

void StepPhraseGrid::setShowsBeatNumbers (bool shows)
{
    if (shows == showsBeatNumbers)
        return;
    showsBeatNumbers = shows;
    // The ruler takes height from the rows, which can change the square cell size and so the
    // columns in view.
    updateScrollBars();
    repaint();
}

void StepPhraseGrid::setSquareCells (bool square)
{
    if (square == squareCells)
        return;
    squareCells = square;
    // Switching cell shape changes how many columns fit, and with it the horizontal scroll range.
    updateScrollBars();
    repaint();
}

//==============================================================================
StepPhraseGrid::Layout StepPhraseGrid::computeLayout() const
{
    Layout layout;
    const auto bounds = getLocalBounds().toFloat();
    const auto x = bounds.getX();
    auto top = bounds.getY();
    // Room for the scroll bars is always taken off the right and bottom edges, whether or not a
    // bar is visible, and never more than the component has.
    const auto w = bounds.getWidth() - juce::jmin (bounds.getWidth(), (float) scrollBarThickness);
    auto h = bounds.getHeight() - juce::jmin (bounds.getHeight(), (float) scrollBarThickness);

    auto rulerHeight = 0.0f;
    if (showsBeatNumbers)
    {
        // The ruler is at most 20 pixels and never taller than what is left.
        rulerHeight = juce::jmin (h, 20.0f);
        h -= rulerHeight;
        top += rulerHeight;
    }

    // The names column is 18% of the width, capped at 56 pixels: at the default 888-pixel width,
    // 878 * 0.18 = 158 is capped to 56.
    const auto namesWidth = juce::jmin (w * 0.18f, 56.0f, w);
    layout.names = { x, top, namesWidth, h };
    const juce::Rectangle<float> area (x + namesWidth, top, w - namesWidth, h);
    layout.grid = area;

    // Any zero dimension leaves the grid unsplit with cell 0, which paint and the hit tests treat
    // as nothing to draw or hit.
    if (area.getWidth() > 0.0f && area.getHeight() > 0.0f && stepCount > 0 && rowCount > 0)
    {
        // With the default 382-pixel area height and 13 rows, each row is about 29.4 pixels.
        const auto rowHeight = area.getHeight() / (float) rowCount;

        if (squareCells)
        {
            // Square cells are sized from the columns that fit in view, not from every step in
            // use: 128 steps must scroll, not squash the rows to a few pixels.
            const auto columns = juce::jmin (stepCount, juce::jmax (1, (int) std::floor (
                                                                           area.getWidth() / juce::jmax (rowHeight, minColumnWidth))));
            // With the default numbers, floor(822 / 29.4) = 27 columns fit, limited to the 16
            // steps in use; the cell is min(29.4, 822 / 16) = 29.4, so the grid is about 470
            // pixels wide.
            const auto cell = juce::jmin (rowHeight, area.getWidth() / (float) columns);
            const auto gridWidth = cell * (float) columns;
            const auto gridHeight = cell * (float) rowCount;
            // The grid is centred in the spare area; at the default size it starts about 176
            // pixels right of the names column.
            layout.grid = { area.getX() + (area.getWidth() - gridWidth) / 2.0f,
                            area.getY() + (area.getHeight() - gridHeight) / 2.0f, gridWidth, gridHeight };
            // The names column follows the grid vertically so each name stays level with its row.
            layout.names = { x, layout.grid.getY(), namesWidth, gridHeight };
            layout.cell = cell;
            layout.visibleSteps = columns;
        }
        else
        {
            // Columns are at least minColumnWidth wide and stretch to fill the area; only the cell
            // value is the smaller of column width and row height.
            layout.visibleSteps = juce::jmin (stepCount, juce::jmax (1, (int) std::floor (area.getWidth() / minColumnWidth)));
            layout.cell = juce::jmin (rowHeight, area.getWidth() / (float) layout.visibleSteps);
        }
    }
    else
    {
        layout.cell = 0.0f;
        // Keeps the scroll logic treating every step as in view while the grid has no room.
        layout.visibleSteps = stepCount;
    }

    // The ruler sits directly above the grid and spans its width, so beat numbers align with the
    // columns even when square cells centre the grid.
    layout.ruler = { layout.grid.getX(), top - rulerHeight, layout.grid.getWidth(), rulerHeight };
    return layout;
}

int StepPhraseGrid::visibleStepCount() const
{
    // The layout is rebuilt on each call, so the count always matches the current size and
    // settings.
    return computeLayout().visibleSteps;
}

int StepPhraseGrid::lastVisibleStep() const
{
    // One past the first step plus the columns in view, less one, limited by the steps in use.
    return juce::jmin (firstVisibleStep + visibleStepCount(), stepCount) - 1;
}

int StepPhraseGrid::stepAt (float x) const
{
    const auto layout = computeLayout();
    const auto& grid = layout.grid;
    if (grid.getWidth() <= 0.0f || x < grid.getX() || x >= grid.getRight())
        return -1;
    // The column is the fraction of the grid width times the visible columns: at a 470-pixel width
    // and 16 columns, x = 100 pixels into the grid gives floor(3.4) = 3.
    const auto offset = (int) std::floor ((x - grid.getX()) / grid.getWidth() * (float) layout.visibleSteps);
    const auto last = juce::jmin (firstVisibleStep + layout.visibleSteps, stepCount) - 1;
    // The clamp keeps the result within the visible steps that exist, and never below
    // firstVisibleStep even when that range is empty.
    return juce::jlimit (firstVisibleStep, juce::jmax (firstVisibleStep, last), firstVisibleStep + offset);
}

int StepPhraseGrid::rowAt (float y) const
{
    const auto grid = computeLayout().grid;
    // Returns the top row for an empty grid so callers always get a valid row.
    if (grid.getHeight() <= 0.0f)
        return 0;
    const auto row = (int) std::floor ((y - grid.getY()) / grid.getHeight() * (float) rowCount);
    // Positions above or below the grid clamp to the top or bottom row, which lets drags past the
    // edges keep hitting the outer notes.
    return juce::jlimit (0, rowCount - 1, row);
}

int StepPhraseGrid::noteAt (float y) const
{
    // Rows count down from the top: with lowest note 36 and 13 rows, row 0 is note 48 and row 12
    // is note 36.
    return juce::jlimit (0, 127, lowestNote + rowCount - 1 - rowAt (y));
}

float StepPhraseGrid::columnX (int step) const
{
    const auto layout = computeLayout();
    const auto columnWidth = layout.visibleSteps > 0 ? layout.grid.getWidth() / (float) layout.visibleSteps : 0.0f;
    // Steps left of the view give positions left of the grid; the result is not clamped.
    return layout.grid.getX() + columnWidth * (float) (step - firstVisibleStep);
}

bool StepPhraseGrid::isOnRightEdgeHandle (int step, float x) const
{
    const auto layout = computeLayout();
    if (layout.visibleSteps <= 0)
        return false;
    const auto columnWidth = layout.grid.getWidth() / (float) layout.visibleSteps;
    const auto right = layout.grid.getX() + columnWidth * (float) (step - firstVisibleStep + 1);
    // The handle is a band inside the column, ending at its right edge, of at most a quarter of
    // the column or 8 pixels: a 29.4-pixel column gives a 7.35-pixel band.
    return x <= right && right - x <= juce::jmin (columnWidth * 0.25f, 8.0f);
}

bool StepPhraseGrid::isTieOf (int index, int note) const noexcept
{
    // Out-of-range indices count as no tie, so callers can probe one step past either end without
    // bounds checks.
    return index >= 0 && index < stepCount && steps[(size_t) index].tie && steps[(size_t) index].note == note;
}

juce::Range<int> StepPhraseGrid::runOf (int step) const
{
    const auto note = steps[(size_t) step].note;
    auto first = step;
    // Walks back while the current step is a tie and its neighbour holds the same note: with note
    // 60 at step 4 and ties of it at 5 and 6, runOf(5) reaches step 4.
    while (first > 0 && steps[(size_t) first].tie && steps[(size_t) (first - 1)].note == note)
        --first;
    auto last = step;
    // Walks forward over ties of the same note, so the same example gives the run 4 to 6.
    while (isTieOf (last + 1, note))
        ++last;
    return { first, last };
}

bool StepPhraseGrid::isInScale (int note) const noexcept
{
    // The note is taken relative to the scale root before masking: root D (2), note 62 gives
    // pitchClass(60) = 0, testing bit 0.
    return scaleMask == 0xFFF || (scaleMask & (1 << pitchClass (note - scaleRoot))) != 0;
}

//==============================================================================
void StepPhraseGrid::setStepFromEdit (int index, Step step)
{
    if (index < 0 || index >= stepCount)
        return;
    // The callback gets the stored, clamped step, so the owner's copy matches what the grid holds.
    const auto stored = sanitised (step);
    steps[(size_t) index] = stored;
    repaint();
    if (onStepChanged)
        onStepChanged (index, stored);
}

void StepPhraseGrid::auditionNote (int note, float velocity)
{
    note = juce::jlimit (0, 127, note);
    // Dragging within one row would otherwise restart the same note on every mouse event.
    if (note == auditioningNote)
        return;
    // Ends the previous note first so at most one audition note sounds.
    stopAudition();
    auditioningNote = note;
    if (onAuditionNoteOn)
        onAuditionNoteOn (note, juce::jlimit (0.05f, 1.0f, velocity));
}

void StepPhraseGrid::stopAudition()
{
    if (auditioningNote < 0)
        return;
    const auto note = auditioningNote;
    // Cleared before the callback, so anything the callback calls back into the grid finds no note
    // sounding.
    auditioningNote = -1;
    if (onAuditionNoteOff)
        onAuditionNoteOff (note);
}

void StepPhraseGrid::extendNote (int b)
{
    const auto first = tieDragStartStep;
    // The note comes from the run's first step, set on press; if that step was emptied meanwhile,
    // the drag is cancelled.
    const auto n = steps[(size_t) first].note;
    if (n < 0)
    {
        tieDragStartStep = -1;
        return;
    }

    // The note may grow up to the next step that holds anything but its own ties.
    auto limit = first;
    // Empty steps count as room to grow; the scan stops before any step holding a different note
    // or an untied one of the same note. With the note at 4 and another note at 9, the limit is
    // step 8.
    for (int i = first + 1; i < stepCount; ++i)
    {
        if (steps[(size_t) i].note >= 0 && ! isTieOf (i, n))
            break;
        limit = i;
    }

    // Dragging left of the run's start shrinks it to the first step alone; dragging past the limit
    // stops at the limit, so dragging to step 12 in the example ends at 8.
    const auto end = juce::jmin (limit, juce::jmax (b, first));

    // Shrinking clears the ties beyond the new end one by one, each reported through the callback.
    for (int i = end + 1; isTieOf (i, n); ++i)
        setStepFromEdit (i, Step {});

    // The ties copy the first step's velocity and carry no accent.
    const Step tie { n, true, false, steps[(size_t) first].velocity };
    for (int i = first + 1; i <= end; ++i)
        if (steps[(size_t) i] != sanitised (tie))
            setStepFromEdit (i, tie);
}

void StepPhraseGrid::applyEdit (const juce::MouseEvent& e, bool isPress)
{
    // Presses outside the step columns, such as in the names column or scroll bars, make no edit.
    const auto b = stepAt (e.position.x);
    if (b < 0)
        return;

    auto current = steps[(size_t) b];
    const auto alt = e.mods.isAltDown();
    const auto shift = e.mods.isShiftDown();
    const auto right = e.mods.isRightButtonDown();

    if (isPress)
    {
        // Every press starts a fresh gesture, dropping state left from the last one.
        lastEditedStep = pendingRemoveStep = tieDragStartStep = -1;
        dragStartVelocity = b < stepCount ? current.velocity : defaultVelocity;
        // A press on an occupied step arms a vertical velocity drag on that step.
        velocityDragStep = current.note >= 0 ? b : -1;
        dragStart = e.position;

        // Only a plain left press in draw mode on the note's own row is treated as grabbing the
        // note; anywhere else in the column falls through to the normal edit.
        if (editMode == drawMode && ! alt && ! shift && ! right && current.note >= 0
            && current.note == noteAt (e.position.y))
        {
            const auto run = runOf (b);
            // The edge handle counts only on the last step of the note's run, where the bar ends.
            if (b == run.getEnd() && isOnRightEdgeHandle (b, e.position.x))
            {
                tieDragStartStep = run.getStart();
                // Marking the step as edited keeps the code below from treating the press as a new
                // edit.
                lastEditedStep = b;
                velocityDragStep = -1;
                return;
            }
            // Nothing changes yet: a plain click removes the note on release, a vertical drag
            // changes its velocity instead.
            pendingRemoveStep = b;
            lastEditedStep = b;
            return;
        }
    }
    else
    {
        // An edge drag owns the whole gesture until mouseUp; no other edits happen during it.
        if (tieDragStartStep >= 0)
        {
            extendNote (b);
            return;
        }

        if (b == velocityDragStep)
        {
            // Upward movement is positive, since screen y grows downward.
            const auto d = dragStart.y - e.position.y;
            // The 3-pixel dead zone lets a slightly unsteady click still count as a click, which
            // removes the note on release.
            if (std::abs (d) > 3.0f)
            {
                pendingRemoveStep = -1;
                const auto cell = computeLayout().cell;
                auto changed = current;
                // A full-range sweep takes four cells of travel, at least 20 pixels: with
                // 29.4-pixel cells, 58.8 pixels up adds 0.5, so 0.72 becomes 1.0 after clamping.
                changed.velocity = juce::jlimit (0.05f, 1.0f, dragStartVelocity + d / juce::jmax (4.0f * cell, 20.0f));
                setStepFromEdit (b, changed);
            }
            // Returns even inside the dead zone, so small wobbles over the grabbed step never
            // reach the edits below.
            return;
        }
    }

    // A drag sends many events over the same step; without this the toggles below would flip on
    // and off repeatedly.
    if (b == lastEditedStep)
        return;

    lastEditedStep = b;
    pendingRemoveStep = -1;

    // Alt erases in every mode.
    if (alt || editMode == eraseMode)
    {
        setStepFromEdit (b, Step {});
        velocityDragStep = -1;
        return;
    }

    // The tie toggle needs a note already there; an empty step is left to the branches below.
    if ((shift || editMode == tieMode) && current.note >= 0)
    {
        current.tie = ! current.tie;
        setStepFromEdit (b, current);
    }
    else if (right || editMode == accentMode)
    {
        current.accent = ! current.accent;
        setStepFromEdit (b, current);
    }
    else
    {
        const auto note = noteAt (e.position.y);
        // Velocities under 0.1 are replaced by the default, so a newly drawn note is not almost
        // silent; otherwise the step keeps its velocity, tie and accent.
        const auto velocity = current.velocity >= 0.1f ? current.velocity : defaultVelocity;
        setStepFromEdit (b, Step { note, current.tie, current.accent, velocity });
        auditionNote (note, velocity);
        // A vertical drag straight after drawing adjusts the new note's velocity, measured from
        // this position.
        velocityDragStep = b;
        dragStart = e.position;
        dragStartVelocity = velocity;
    }
}

//==============================================================================
void StepPhraseGrid::updateHover (juce::Point<float> position)
{
    const auto grid = computeLayout().grid;
    const auto step = stepAt (position.x);
    // rowAt would clamp positions outside the grid to an edge row, so those are mapped to -1 here
    // to show no hovered row.
    const auto row = grid.getHeight() > 0.0f && position.y >= grid.getY() && position.y < grid.getBottom()
                         ? rowAt (position.y)
                         : -1;
    // Repaints only when the hovered cell changes, not on every mouse move.
    if (step != hoverStep || row != hoverRow)
    {
        hoverStep = step;
        hoverRow = row;
        repaint();
    }
}

void StepPhraseGrid::updateCursor (juce::Point<float> position)
{
    auto cursor = editMode == eraseMode ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::PointingHandCursor;

    if (editMode == drawMode)
    {
        const auto b = stepAt (position.x);
        if (b >= 0)
        {
            const auto note = steps[(size_t) b].note;
            // Mirrors the press test in applyEdit: draw mode, the note's own row, the last step of
            // its run and the right-edge band.
            if (note >= 0 && note == noteAt (position.y) && ! isTieOf (b + 1, note)
                && isOnRightEdgeHandle (b, position.x))
                cursor = juce::MouseCursor::LeftRightResizeCursor;
        }
    }
    // Set on every move so the resize cursor goes back to the mode's default once the pointer
    // leaves the handle.
    setMouseCursor (cursor);
}

void StepPhraseGrid::mouseMove (const juce::MouseEvent& e)
{
    updateHover (e.position);
    updateCursor (e.position);
}

void StepPhraseGrid::mouseExit (const juce::MouseEvent&)
{
    // Ends any audition sounding when the pointer leaves the component.
    stopAudition();
    if (hoverStep != -1 || hoverRow != -1)
    {
        hoverStep = -1;
        hoverRow = -1;
        repaint();
    }
}

void StepPhraseGrid::mouseDown (const juce::MouseEvent& e)
{
    const auto layout = computeLayout();
    const auto p = e.position;
    // A press in the names column beside a row plays that row's note instead of editing.
    if (p.x >= layout.names.getX() && p.x < layout.names.getRight() && p.y >= layout.grid.getY()
        && p.y < layout.grid.getBottom())
    {
        auditionNote (noteAt (p.y), auditionVelocity);
        return;
    }
    applyEdit (e, true);
}

void StepPhraseGrid::mouseDrag (const juce::MouseEvent& e)
{
    // While something sounds and the pointer is outside the step columns, the drag plays row notes
    // instead of editing; this also applies after drawing a note and dragging left off the grid.
    if (auditioningNote >= 0 && stepAt (e.position.x) < 0)
    {
        // Sliding along the note names plays them.
        const auto note = juce::jlimit (0, 127, lowestNote + rowCount - 1 - rowAt (e.position.y));
        // auditionNote ignores repeats of the same note, so only crossing into a new row plays
        // anything.
        auditionNote (note, auditionVelocity);
    }
    else
    {
        applyEdit (e, false);
    }
    // Hover follows the drag too, since mouseMove is not called while a button is held.
    updateHover (e.position);
}

void StepPhraseGrid::mouseUp (const juce::MouseEvent&)
{
    // A plain click on a note removes it only here, so a vertical drag in between can cancel the
    // removal.
    if (pendingRemoveStep >= 0)
        setStepFromEdit (pendingRemoveStep, Step {});
    stopAudition();
    // Clears all gesture state so the next press starts clean.
    lastEditedStep = velocityDragStep = pendingRemoveStep = tieDragStartStep = -1;
}

void StepPhraseGrid::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // The larger axis wins, so a diagonal trackpad swipe scrolls only one way.
    if (std::abs (wheel.deltaX) > std::abs (wheel.deltaY))
    {
        // Six steps per unit of horizontal delta, moving earlier for positive delta: deltaX 0.5
        // scrolls three steps left, within 0 to stepCount minus the columns in view.
        const auto first = juce::jlimit (0, juce::jmax (0, stepCount - visibleStepCount()),
                                         firstVisibleStep - juce::roundToInt (wheel.deltaX * 6.0f));
        if (first != firstVisibleStep)
        {
            firstVisibleStep = first;
            updateScrollBars();
            // The hovered step is cleared because the same pointer now sits over a different step.
            hoverStep = -1;
            stopAudition();
            repaint();
        }
    }
    else if (wheel.deltaY != 0.0f)
    {
        // Each vertical event moves one note whatever its size; positive delta raises the lowest
        // note to show higher notes.
        const auto lowest = juce::jlimit (0, 128 - rowCount, lowestNote + (wheel.deltaY > 0.0f ? 1 : -1));
        if (lowest != lowestNote)
        {
            lowestNote = lowest;
            updateScrollBars();
            repaint();
            hoverRow = -1;
            stopAudition();
        }
    }
}

//==============================================================================
void StepPhraseGrid::updateScrollBars()
{
    // The bars' own notifications could otherwise re-enter this method while it is setting them.
    if (updatingScrollBars)
        return;
    // Restores the flag on every return path, so scrollBarMoved also ignores changes made while it
    // is set.
    const juce::ScopedValueSetter<bool> guard (updatingScrollBars, true);

    const auto visible = visibleStepCount();
    // Clamping here keeps the first visible step valid after the step count or size shrinks: 16
    // steps with 10 in view allow starts 0 to 6.
    firstVisibleStep = juce::jlimit (0, juce::jmax (0, stepCount - visible), firstVisibleStep);
    horizontalBar.setRangeLimits (0.0, (double) stepCount, juce::sendNotificationAsync);
    // Setting the thumb position sends no notification, so the grid is not told of a change it
    // made itself.
    horizontalBar.setCurrentRange ((double) firstVisibleStep, (double) visible, juce::dontSendNotification);
    // The horizontal bar shows only when some steps are out of view.
    horizontalBar.setVisible (visible < stepCount);

    // The same clamp for notes, keeping the rows in view within 0 to 127.
    lowestNote = juce::jlimit (0, juce::jmax (0, 128 - rowCount), lowestNote);
    verticalBar.setRangeLimits (0.0, 128.0, juce::sendNotificationAsync);
    verticalBar.setCurrentRange ((double) lowestNote, (double) rowCount, juce::dontSendNotification);
    verticalBar.setVisible (128 - rowCount > 0);
}

void StepPhraseGrid::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    if (updatingScrollBars)
        return;

    // Thumb positions are doubles and are rounded to whole steps or notes, then clamped to the
    // same ranges as updateScrollBars.
    if (bar == &horizontalBar)
        firstVisibleStep = juce::jlimit (0, juce::jmax (0, stepCount - visibleStepCount()),
                                         juce::roundToInt (newRangeStart));
    else if (bar == &verticalBar)
        lowestNote = juce::jlimit (0, juce::jmax (0, 128 - rowCount), juce::roundToInt (newRangeStart));

    // The pointer now sits over different content, so the hovered step is cleared and any audition
    // ends.
    hoverStep = -1;
    stopAudition();
    repaint();
}

void StepPhraseGrid::resized()
{
    const auto bounds = getLocalBounds();
    // The vertical bar takes the full right edge; the horizontal bar stops short of it so the two
    // never overlap in the corner.
    verticalBar.setBounds (bounds.getRight() - scrollBarThickness, 0, scrollBarThickness, bounds.getHeight());
    horizontalBar.setBounds (0, bounds.getBottom() - scrollBarThickness,
                             juce::jmax (0, bounds.getWidth() - scrollBarThickness), scrollBarThickness);
    // The columns in view depend on size, so the scroll ranges are recomputed after each resize.
    updateScrollBars();
}

//==============================================================================
void StepPhraseGrid::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto layout = computeLayout();
    const auto& grid = layout.grid;

    g.setColour (colourOf (ColourRole::surfaceRaised));
    // The background fills the whole component, including the names column, ruler and scroll-bar
    // gutters.
    g.fillRoundedRectangle (bounds, 2.0f);

    // With no room for the grid only the border is drawn.
    if (grid.getWidth() <= 0.0f || grid.getHeight() <= 0.0f)
    {
        g.setColour (colourOf (ColourRole::borderSubtle));
        g.drawRoundedRectangle (bounds.reduced (0.5f), 2.0f, 1.0f);
        return;
    }

    // V is the columns in view, A a column's width and D a row's height; xOf and rowTop turn steps
    // and rows into positions, and rowOf turns a note into its row.
    const auto V = layout.visibleSteps;
    const auto A = grid.getWidth() / (float) V;
    const auto D = grid.getHeight() / (float) rowCount;
    const auto first = firstVisibleStep;
    // Fewer steps than columns can remain near the end, so drawing stops at the last step in use.
    const auto end = juce::jmin (first + V, stepCount); // one past the last visible step
    const auto xOf = [&] (int step) { return grid.getX() + A * (float) (step - first); };
    const auto rowTop = [&] (int row) { return grid.getY() + D * (float) row; };
    const auto rowOf = [&] (int note) { return lowestNote + rowCount - 1 - note; };
    const auto highest = lowestNote + rowCount - 1;

    const auto accent = colourOf (ColourRole::accentPrimary);
    const auto live = colourOf (ColourRole::accentLive);
    const auto base = colourOf (ColourRole::surfaceBase);
    const auto border = colourOf (ColourRole::borderSubtle);
    const auto rootClass = rootNote >= 0 ? pitchClass (rootNote) : -1;

    // Rows.
    for (int r = 0; r < rowCount; ++r)
    {
        const auto n = lowestNote + rowCount - 1 - r;
        const auto pc = pitchClass (n);
        const juce::Rectangle<float> row (grid.getX(), rowTop (r), grid.getWidth(), D);

        // Row shading depends on whether a scale is set: chromatic rows shade black keys and tint
        // C rows, while with a scale the notes in it are tinted, C more strongly, and notes
        // outside it are darkened.
        if (isInScale (n))
        {
            if (scaleMask == 0xFFF)
            {
                if (isBlackPitchClass (pc))
                {
                    g.setColour (base.withAlpha (0.22f));
                    g.fillRect (row);
                }
                else if (pc == 0)
                {
                    g.setColour (accent.withAlpha (0.08f));
                    g.fillRect (row);
                }
            }
            else
            {
                g.setColour (accent.withAlpha (pc == 0 ? 0.1f : 0.06f));
                g.fillRect (row);
            }
        }
        else
        {
            g.setColour (base.withAlpha (0.65f));
            g.fillRect (row);
        }

        // The root's pitch class is marked in every octave, with a tint and a 3-pixel stripe at
        // the left of the row.
        if (pc == rootClass)
        {
            g.setColour (live.withAlpha (0.13f));
            g.fillRect (row);
            g.setColour (live.withAlpha (0.9f));
            g.fillRect (row.withWidth (3.0f));
        }

        // A thin line at the top of each C row marks the octave boundary.
        if (pc == 0)
        {
            g.setColour (accent.withAlpha (0.36f));
            g.fillRect (row.withHeight (1.0f));
        }
    }

    // Note names.
    for (int r = 0; r < rowCount; ++r)
    {
        const auto n = lowestNote + rowCount - 1 - r;
        const auto pc = pitchClass (n);
        const auto area = juce::Rectangle<float> (layout.names.getX(), rowTop (r), layout.names.getWidth(), D)
                              .toNearestInt()
                              .toFloat();
        // The root's row is tinted with the live colour; names in the accents keep 4.5:1 on their rows.
        const auto nameGround = colourOf (ColourRole::surfaceRaised);
        // Root rows show an octave only when the root is a C, matching the C rows below.
        if (pc == rootClass)
            typography::drawText (g, TextStyle::label, noteName (n, pc == 0), area,
                                  readableTextOn (live, nameGround.interpolatedWith (live, 0.13f), 4.5), juce::Justification::centred);
        else if (pc == 0)
            typography::drawText (g, TextStyle::label, noteName (n, true), area, readableTextOn (accent, nameGround, 4.5),
                                  juce::Justification::centred);
        else
            typography::drawText (g, TextStyle::bodySmall, noteName (n, false), area,
                                  colourOf (isInScale (n) ? ColourRole::textPrimary : ColourRole::textDisabled),
                                  juce::Justification::centred);
    }

    g.setColour (border.withAlpha (0.6f));
    g.fillRect (juce::Rectangle<float> (layout.names.getRight() - 1.0f, grid.getY(), 1.0f, grid.getHeight()));

    // Ruler.
    if (showsBeatNumbers && layout.ruler.getHeight() > 0.0f)
        for (int s = first; s < end; ++s)
            if (s % stepsPerBeat == 0)
                typography::drawText (g, TextStyle::label, juce::String ((s / stepsPerBeat) % beatsPerBar + 1),
                                      { xOf (s), layout.ruler.getY(), (float) stepsPerBeat * A, layout.ruler.getHeight() },
                                      colourOf (ColourRole::textMuted), juce::Justification::centred);

    // Grid lines.
    g.setColour (border.withAlpha (0.32f));
    // Row lines start at 1, leaving the grid's top and bottom edges to the outer border.
    for (int r = 1; r < rowCount; ++r)
        g.fillRect (juce::Rectangle<float> (grid.getX(), rowTop (r) - 0.5f, grid.getWidth(), 1.0f));

    // Runs to end inclusive so the last visible column also gets its closing line.
    for (int s = first; s <= end; ++s)
    {
        const auto barStart = s % (beatsPerBar * stepsPerBeat) == 0;
        const auto beatStart = s % stepsPerBeat == 0;
        const auto width = barStart ? 2.5f : beatStart ? 1.4f : 1.0f;
        g.setColour (border.withAlpha (barStart ? 0.95f : beatStart ? 0.65f : 0.28f));
        g.fillRect (juce::Rectangle<float> (xOf (s) - width / 2.0f, grid.getY(), width, grid.getHeight()));
    }

    // Playhead.
    if (playheadStep >= first && playheadStep < end)
    {
        g.setColour (live.withAlpha (0.16f));
        g.fillRect (juce::Rectangle<float> (xOf (playheadStep), grid.getY(), A, grid.getHeight()));
        g.setColour (live);
        g.fillRect (juce::Rectangle<float> (xOf (playheadStep), grid.getY(), 2.0f, grid.getHeight()));
    }

    // A hint of where to draw while nothing is in view.
    bool anyNoteInView = false;
    // Only notes on the rows in view count; a note above or below them leaves the hint showing.
    for (int s = first; s < end && ! anyNoteInView; ++s)
        anyNoteInView = steps[(size_t) s].note >= lowestNote && steps[(size_t) s].note <= highest;

    // The hint hides once the pointer is over the grid, so it never competes with the hover
    // marker.
    if (! anyNoteInView && hoverStep == -1)
    {
        const auto pillWidth = juce::jmax (0.45f * A, 10.0f);
        const auto pillHeight = juce::jmax (0.28f * D, 5.0f);
        // Centres the pills vertically in the grid: 6 + (height - 12) / 2 equals half the height
        // once the grid is at least 12 pixels tall.
        const auto pillTop = grid.getY() + 6.0f + juce::jmax (0.0f, grid.getHeight() - 12.0f) / 2.0f - pillHeight / 2.0f;
        g.setColour (colourOf (ColourRole::textMuted).withAlpha (0.12f));
        for (int s = first; s < end; ++s)
            if (s % stepsPerBeat == 0)
                g.fillRoundedRectangle ({ xOf (s) + A / 2.0f - pillWidth / 2.0f, pillTop, pillWidth, pillHeight }, 2.0f);
    }

    // Hovered cell.
    if (hoverStep >= first && hoverStep < end && hoverRow >= 0)
    {
        const juce::Rectangle<float> box (xOf (hoverStep) + 2.0f, rowTop (hoverRow) + 1.5f, juce::jmax (0.0f, A - 4.0f),
                                          juce::jmax (0.0f, D - 3.0f));
        // The corner marks are 35% of the box's shorter side long.
        const auto length = 0.35f * juce::jmin (box.getWidth(), box.getHeight());
        g.setColour (editMode == eraseMode ? colourOf (ColourRole::semanticError)
                                           : colourOf (ColourRole::borderFocus).withAlpha (0.7f));
        const auto corner = [&g, length] (juce::Point<float> p, float dx, float dy)
        {
            // dx and dy give the directions from the corner into the box, so each corner draws one
            // horizontal and one vertical line pointing inward.
            g.fillRect (juce::Rectangle<float> (dx > 0 ? p.x : p.x - length, dy > 0 ? p.y : p.y - 1.0f, length, 1.0f));
            g.fillRect (juce::Rectangle<float> (dx > 0 ? p.x : p.x - 1.0f, dy > 0 ? p.y : p.y - length, 1.0f, length));
        };
        corner (box.getTopLeft(), 1.0f, 1.0f);
        corner (box.getTopRight(), -1.0f, 1.0f);
        corner (box.getBottomLeft(), 1.0f, -1.0f);
        corner (box.getBottomRight(), -1.0f, -1.0f);
    }

    // Notes: a step's bar runs over the steps tied to it, as tall as its velocity.
    const auto noteBar = [&] (int k, int columns)
    {
        const auto& step = steps[(size_t) k];
        // Velocity is clamped before scaling, so the bar is 56% to 100% of the row height:
        // velocity 0.72 gives 0.45 + 0.55 * 0.72 = 0.846.
        const auto v = juce::jlimit (0.2f, 1.0f, step.velocity);
        const auto f = juce::jlimit (0.45f, 1.0f, 0.45f + 0.55f * v);
        // The bar is centred vertically in its note's row.
        const auto top = rowTop (rowOf (step.note)) + D / 2.0f - f * D / 2.0f + 1.5f;
        return juce::Rectangle<float> (xOf (k) + 2.0f, top, juce::jmax (0.0f, (float) columns * A - 4.0f),
                                       juce::jmax (0.0f, f * D - 3.0f));
    };
    // Every step in view draws a bar over the ties after it, tied steps included, so a note whose
    // start is scrolled out of view still shows from the first visible column.
    for (int k = first; k < end; ++k)
    {
        const auto& step = steps[(size_t) k];
        const auto n = step.note;
        if (n < lowestNote || n > highest)
            continue;
        auto runLength = 1;
        while (isTieOf (k + runLength, n))
            ++runLength;
        // The run is cut at the view's last step so no bar spills past the grid.
        const auto bar = noteBar (k, juce::jmax (1, juce::jmin (runLength, end - k)));

        g.setColour (accent);
        g.fillRoundedRectangle (bar, 2.0f);

        if (step.accent)
        {
            g.setColour (live);
            // The accent stripe is at most 3 pixels wide and never wider than the bar.
            g.fillRect (bar.withWidth (juce::jmin (3.0f, bar.getWidth())));
        }
    }

    // Note names go on top of every bar, one for each note at the step it starts, inside that
    // step's own cell: a tied step's bar would otherwise cover part of the name drawn before it.
    if (showsNoteNames)
    {
        const auto labelFont = typography::font (TextStyle::label);
        for (int k = first; k < end; ++k)
        {
            const auto n = steps[(size_t) k].note;
            // Tied continuations of the same note get no name, except in the first visible column,
            // where the note's start may be scrolled out of view.
            if (n < lowestNote || n > highest || (k > first && isTieOf (k, n) && steps[(size_t) (k - 1)].note == n))
                continue;
            const auto cell = noteBar (k, 1);
            // Bars under 14 pixels tall are too short for a label.
            if (cell.getHeight() < 14.0f)
                continue;
            // The longest name that fits the cell whole; none rather than a squeezed or cut one.
            for (const bool withOctave : { true, false })
            {
                const auto name = noteName (n, withOctave);
                // The 8 pixels taken off match the 4-pixel inset on each side used when drawing.
                if (measureTextWidth (labelFont, name) <= cell.getWidth() - 8.0f)
                {
                    typography::drawText (g, TextStyle::label, name, cell.reduced (4.0f, 0.0f), readableTextOn (base, accent, 4.5), juce::Justification::centred);
                    break;
                }
            }
        }
    }

    g.setColour (border);
    // The border is drawn last so nothing painted inside can cover it.
    g.drawRoundedRectangle (bounds.reduced (0.5f), 1.0f, 1.0f);
}
} // namespace corvel::widgets
