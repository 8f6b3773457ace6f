#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace corvel::widgets
{
/** A piano-roll editor for a short monophonic phrase: steps (columns) by notes (rows), each step
    holding at most one note, possibly tied to the previous step, accented, with its own velocity.
    Notes are drawn with the mouse, extended by dragging their right edge, made louder or softer
    by dragging vertically, tied, accented and erased; up to 128 steps and the whole note range
    scroll into view, and notes sound while they are edited.

    The grid only holds and draws the steps: every edit is reported through onStepChanged and the
    owner writes it into its pattern. What the grid shows never changes what it stores: a step's
    note stays the note it was given, whether or not its row is in view. */
class StepPhraseGrid : public juce::Component, private juce::ScrollBar::Listener
{
public:
    struct Step
    {
        int note = -1; // -1 = empty step
        bool tie = false;
        bool accent = false;
        float velocity = 0.72f;

        bool operator== (const Step& other) const noexcept
        {
            return note == other.note && tie == other.tie && accent == other.accent && velocity == other.velocity;
        }
        bool operator!= (const Step& other) const noexcept { return ! (*this == other); }
    };

    enum EditMode
    {
        drawMode = 0,
        tieMode = 1,
        accentMode = 2,
        eraseMode = 3
    };

    static constexpr int maxSteps = 128;
    static constexpr int maxRows = 36;
    static constexpr float minColumnWidth = 28.0f;
    static constexpr int scrollBarThickness = 10;
    static constexpr float defaultVelocity = 0.72f;
    static constexpr float auditionVelocity = 0.85f;

    StepPhraseGrid();
    ~StepPhraseGrid() override;

    std::function<void (int index, Step step)> onStepChanged;
    std::function<void (int note, float velocity)> onAuditionNoteOn;
    std::function<void (int note)> onAuditionNoteOff;

    /** Stores a step (no callback); ignored outside the steps in use. */
    void setStep (int index, Step step);
    Step getStep (int index) const;
    void clearSteps();
    void setStepCount (int count);
    void setNoteRange (int lowestNote, int rows);
    void setPlayheadStep (int step);
    void setRootNote (int note);
    void setScale (int root, int mask);
    void setBeatsPerBar (int beats);
    void setStepsPerBeat (int steps);
    void setEditMode (int mode);
    void setShowsBeatNumbers (bool shows);
    void setSquareCells (bool square);

    int getStepCount() const noexcept { return stepCount; }
    int getLowestNote() const noexcept { return lowestNote; }
    int getRowCount() const noexcept { return rowCount; }
    int getPlayheadStep() const noexcept { return playheadStep; }
    int getRootNote() const noexcept { return rootNote; }
    int getScaleRoot() const noexcept { return scaleRoot; }
    int getScaleMask() const noexcept { return scaleMask; }
    int getEditMode() const noexcept { return editMode; }
    int getFirstVisibleStep() const noexcept { return firstVisibleStep; }
    int getAuditioningNote() const noexcept { return auditioningNote; }
    int getHoverStep() const noexcept { return hoverStep; }
    int getHoverRow() const noexcept { return hoverRow; }

    /** Where everything goes, in local coordinates. */
    struct Layout
    {
        juce::Rectangle<float> ruler;
        juce::Rectangle<float> names;
        juce::Rectangle<float> grid;
        float cell = 0.0f;     // the smaller of a column's width and a row's height
        int visibleSteps = 0;  // columns in view
    };

    Layout computeLayout() const;
    int stepAt (float x) const;
    int rowAt (float y) const;
    int noteAt (float y) const;
    float columnX (int step) const;

    juce::ScrollBar& getHorizontalScrollBar() noexcept { return horizontalBar; }
    juce::ScrollBar& getVerticalScrollBar() noexcept { return verticalBar; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;

    static Step sanitised (Step step);
    void setStepFromEdit (int index, Step step);
    void applyEdit (const juce::MouseEvent& e, bool isPress);
    void extendNote (int step);
    void auditionNote (int note, float velocity);
    void stopAudition();
    void updateScrollBars();
    void updateHover (juce::Point<float> position);
    void updateCursor (juce::Point<float> position);
    int visibleStepCount() const;
    int lastVisibleStep() const;
    bool isOnRightEdgeHandle (int step, float x) const;
    juce::Range<int> runOf (int step) const; // first and last step (inclusive) of the note at step
    bool isInScale (int note) const noexcept;
    bool isTieOf (int index, int note) const noexcept;

    int lowestNote = 36;
    int rowCount = 13;
    int stepCount = 16;
    int stepsPerBeat = 4;
    int beatsPerBar = 4;
    int playheadStep = -1;
    int lastEditedStep = -1;
    int velocityDragStep = -1;
    int pendingRemoveStep = -1;
    int tieDragStartStep = -1;
    int hoverStep = -1;
    int hoverRow = -1;
    int auditioningNote = -1;
    int firstVisibleStep = 0;
    int rootNote = -1;
    int scaleRoot = 0;
    int scaleMask = 0xFFF;
    bool showsBeatNumbers = true;
    bool showsNoteNames = true;
    bool squareCells = true;
    bool updatingScrollBars = false;
    int editMode = drawMode;
    juce::ScrollBar horizontalBar { false };
    juce::ScrollBar verticalBar { true };
    juce::Point<float> dragStart;
    float dragStartVelocity = defaultVelocity;
    std::array<Step, maxSteps> steps {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepPhraseGrid)
};
} // namespace corvel::widgets
