// The Matrix page over a real processor inside a real editor: where rows and inspector lie, what
// they say about each kind of slot, what their depth bars, shortcuts and choosers write (and that a
// route only gets its default depth from the user's own choice), how a burst of changes is read,
// and how reveal, hover and clicks select slots.

#include "processor/ModulationRouting.h"
#include "processor/PluginProcessor.h"
#include "ui/cards/MatrixHelpers.h"
#include "ui/pages/MatrixPage.h"
#include "ui/pages/cards/ModulationWiring.h"
#include "ui/rig/EditorRig.h"
#include "ui/theme/BuiltInThemes.h"
#include "corvel/widgets/ThemeJson.h"
#include "widgets/harness/Render.h"
#include "widgets/harness/GestureRecorder.h"
#include "widgets/harness/Input.h"

#include <random>
#include <thread>

namespace vantrel::test
{
namespace
{
using ui::matrix::SlotState;
using ui::widgets::MatrixPage;
using ui::widgets::MatrixSlotInspector;
using ui::widgets::RoutingRow;

constexpr int lfo = 5, cutoff = 1, amp = 3;
constexpr int modeUp = 0, modeDown = 1, modeBidir = 2, modeAbs = 3;

// Fixture for the Matrix page tests: each test starts with a freshly opened editor already
// switched to the Matrix page, and `page` points at that page inside the editor.
class MatrixPageTest : public EditorRig
{
protected:
    // Workspace page component 4 must be the MatrixPage once the matrix page is active; if the
    // cast yields null, the assertion stops the test before any of its body runs.
    void SetUp() override
    {
        EditorRig::SetUp();
        editor = openEditor();
        editor->setActivePage (ui::MainPage::matrix);
        page = dynamic_cast<MatrixPage*> (editor->getWorkspace().getPageComponent (4));
        ASSERT_NE (page, nullptr);
    }

    // The editor is destroyed before the rig's own teardown, mirroring SetUp; `page` points into
    // the editor and is not touched after this.
    void TearDown() override
    {
        editor.reset();
        EditorRig::TearDown();
    }

    // Shorthands over the processor's parameter tree: plain reads a value in its own units, choice
    // reads a choice index, and the two id helpers default to target 1 of a slot.
    juce::AudioProcessorValueTreeState& tree() { return processor().apvts; }
    float plain (const juce::String& id) { return getParameterPlainValue (tree(), id); }
    int choice (const juce::String& id) { return choiceParameterIndex (tree(), id); }
    juce::String depthId (int slot, int target = 1) { return modTargetDepthParameterId (slot, target); }
    juce::String destId (int slot, int target = 1) { return modTargetDestParameterId (slot, target); }

    /** Runs the message loop until the page has read what changed. */
    void settle()
    {
        const auto before = page->getRefreshCount();
        pumpUntil ([&] { return page->getRefreshCount() > before; }, 2000);
        widgets_test::pumpMessages (5);
    }

    /** Slot 2: LFO 1 on cutoff at a depth, in a mode. */
    void lfoOnCutoff (float depth, int mode)
    {
        route (processor(), 2, lfo, 1, cutoff, depth);
        setChoiceParameterIndex (tree(), "matrix2Mode", mode);
        settle();
    }

    // The fixture owns the editor; `page` is a non-owning pointer that is only valid while
    // `editor` lives.
    std::unique_ptr<ui::Editor> editor;
    MatrixPage* page = nullptr;
};

/** Gestures and changes on one parameter. */
struct ParameterCount : juce::AudioProcessorParameter::Listener
{
    explicit ParameterCount (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ParameterCount() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { gestures += starting ? 1 : 0; }
    juce::AudioProcessorParameter& parameter;
    std::atomic<int> changes { 0 };
    int gestures = 0;
};
} // namespace

TEST_F (MatrixPageTest, RowsInspectorAndColumnsLieOnTheirGrid)
{
    // The page must be exactly 1336 x 776; every bound checked below is an absolute number for
    // that size.
    ASSERT_EQ (page->getBounds().getWidth(), 1336);
    ASSERT_EQ (page->getBounds().getHeight(), 776);
    // Rows form two columns of four: slots 1-4 at x 0 and slots 5-8 at x 672, each 664 x 96, at y
    // = 72 + ((slot - 1) % 4) * 104. This leaves 8 px between columns and between rows; slot 6,
    // for example, lands at (672, 176).
    for (int slot = 1; slot <= 8; ++slot)
        EXPECT_EQ (page->getRow (slot).getBounds(),
                   juce::Rectangle<int> (slot <= 4 ? 0 : 672, 72 + ((slot - 1) % 4) * 104, 664, 96)) << slot;

    auto& inspector = page->getInspector();
    // The last row of each column starts at 72 + 3 * 104 = 384 and ends at 480, so the inspector
    // at y 488 keeps the same 8 px gap as the rows.
    EXPECT_EQ (inspector.getBounds(), juce::Rectangle<int> (0, 488, 1336, 288));
    // The rows keep their gap to the selected route's panel below them too.
    for (const int slot : { 4, 8 })
        EXPECT_EQ (inspector.getY() - page->getRow (slot).getBottom(), 8) << slot;
    // The empty state and the inspector share one rectangle; the slot tests show exactly one of
    // them visible at a time.
    EXPECT_EQ (page->getEmptyState().getBounds(), inspector.getBounds());
    EXPECT_EQ (inspector.getDepthBar().getBounds(), juce::Rectangle<int> (16, 136, 552, 44));
    // The mode and curve controls come back as pointers, unlike the two choosers, which is why
    // each entry is checked for null before its bounds are read.
    const juce::Component* choosers[] = { &inspector.getSourceChooser(), &inspector.getDestinationChooser(),
                                          inspector.getModeControl(), inspector.getCurveControl() };
    const int widths[] = { 104, 160, 104, 104 };
    // The choosers run left to right at y 224, 8 px apart: x = 16, 128, 296, 408, each step adding
    // the previous width plus 8.
    int x = 16;
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_NE (choosers[i], nullptr);
        EXPECT_EQ (choosers[i]->getBounds(), juce::Rectangle<int> (x, 224, widths[i], 48)) << i;
        x += widths[i] + 8;
    }
    EXPECT_EQ (inspector.getSnapshotBounds(), juce::Rectangle<int> (800, 104, 520, 168));

    // x / width of SLOT, SOURCE, DESTINATION, DEPTH, MODE, CURVE, CLEAR.
    struct Case
    {
        int width;
        // Seven x/width pairs, one per column named in the comment above, flattened into 14 ints.
        std::array<int, 14> cells;
    };
    // At width 664 the columns end with CLEAR at 608 + 48 = 656, 8 px short of the edge. At 704
    // every width stays the same: the 40 extra pixels open up before MODE, so MODE, CURVE and
    // CLEAR move right by 40 and CLEAR still ends 8 px from the edge.
    const Case cases[] = {
        { 664, { 8, 40, 56, 104, 168, 128, 304, 112, 424, 104, 536, 64, 608, 48 } },
        { 704, { 8, 40, 56, 104, 168, 128, 304, 112, 464, 104, 576, 64, 648, 48 } },
    };
    for (const auto& c : cases)
    {
        // The row rectangle's height passes straight through to every cell, hence the height check
        // of 96.
        const auto cells = ui::matrix::routeTableColumns ({ 0, 0, c.width, 96 });
        for (size_t i = 0; i < cells.size(); ++i)
        {
            EXPECT_EQ (cells[i].getX(), c.cells[2 * i]) << c.width << " cell " << i;
            EXPECT_EQ (cells[i].getWidth(), c.cells[2 * i + 1]) << c.width << " cell " << i;
            EXPECT_EQ (cells[i].getHeight(), 96);
        }
    }
    // A row only 10 px wide must still yield cells with no negative width and none reaching
    // outside 0..10.
    for (const auto& cell : ui::matrix::routeTableColumns ({ 0, 0, 10, 96 }))
        EXPECT_TRUE (cell.getWidth() >= 0 && cell.getX() >= 0 && cell.getRight() <= 10) << cell.toString();
}

TEST_F (MatrixPageTest, ModeSignsStandOutSelectedOrNotInEveryPalette)
{
    widgets_test::ScopedLight noLight;
    // Slot 1 (velocity on amp) chose "+", slot 2 "-": each sign shows once chosen, once not.
    lfoOnCutoff (0.3f, modeDown);
    // The snapshot is scaled by 2, so the fill sample 8 * zoom pixels down sits 8 logical pixels
    // into the cell, above the sign's stroke through the centre.
    constexpr float zoom = 2.0f;
    // Every built-in theme is tried in both the dark and the light appearance, and the messages
    // are pumped so the page repaints before sampling.
    for (int row = 0; row < ui::theme::numBuiltInThemes; ++row)
        for (const bool dark : { true, false })
        {
            editor->getSettingsPanel().onAppearanceModeChanged (dark ? "dark" : "light");
            editor->selectTheme (ui::theme::builtInThemeAt (row).id);
            widgets_test::pumpMessages (5);
            auto& content = editor->getContent();
            for (const int slot : { 1, 2 })
                for (const int sign : { modeUp, modeDown })
                {
                    auto& cell = page->getRow (slot).getModeControl()->getCell (sign);
                    // The cell's bounds are converted into the content component's space, because
                    // the snapshot is taken from the whole editor content, children included.
                    const auto area = content.getLocalArea (&cell, cell.getLocalBounds());
                    const auto shot = content.createComponentSnapshot (area, true, zoom);
                    const auto centre = juce::Point<int> (shot.getWidth() / 2, shot.getHeight() / 2);
                    // The stroke through the middle, against the cell's own fill above it.
                    const auto ink = shot.getPixelAt (centre.x, centre.y);
                    const auto fill = shot.getPixelAt (centre.x, juce::roundToInt (8 * zoom));
                    // The centre ink must reach a contrast ratio of at least 3.0 against the
                    // cell's own fill, whether the cell is chosen or not.
                    EXPECT_GE (corvel::contrastRatio (ink, fill), 3.0)
                        << ui::theme::builtInThemeAt (row).id << (dark ? " dark" : " light") << ", slot " << slot << " "
                        << cell.getButtonText() << (cell.getToggleState() ? " chosen" : "") << ": ink "
                        << widgets_test::describe (ink) << " on " << widgets_test::describe (fill);
                }
        }
}

TEST_F (MatrixPageTest, FreshProcessorShowsVelocityOnAmpInSlotOne)
{
    // A fresh processor holds exactly one complete route, slot 1, which the page selects and shows
    // in the inspector.
    EXPECT_EQ (page->getStatusText(), "1 ACTIVE ROUTE");
    auto& inspector = page->getInspector();
    EXPECT_TRUE (inspector.isVisible());
    EXPECT_FALSE (page->getEmptyState().isVisible());
    EXPECT_EQ (inspector.getSlot(), 1);
    EXPECT_EQ (inspector.getTitleText(), "SELECTED ROUTE 01  ACTIVE");
    // The separator in the summary is given as raw UTF-8 bytes, hence the CharPointer_UTF8 wrapper
    // for the comparison.
    EXPECT_EQ (inspector.getSummaryText(), juce::String (juce::CharPointer_UTF8 ("VELOCITY \xe2\x80\xba AMP")));
    EXPECT_TRUE (inspector.getDepthBar().isVisible());
    // The stored depth of 0.5 in mode up shows on the bar as +0.5 and in the snapshot as "+50%".
    EXPECT_FLOAT_EQ (inspector.getDepthBar().getValue(), 0.5f);
    EXPECT_EQ (inspector.getSnapshotValues(), juce::StringArray ({ "+50%", "UP", "LIN" }));
    EXPECT_TRUE (page->getRow (1).isSelected());
    EXPECT_TRUE (page->getRow (1).getClearButton().isVisible());
    // Every other slot starts empty, unselected and without a clear button.
    for (int slot = 2; slot <= 8; ++slot)
    {
        EXPECT_EQ (page->getRow (slot).getState(), SlotState::empty) << slot;
        EXPECT_FALSE (page->getRow (slot).getClearButton().isVisible()) << slot;
        EXPECT_FALSE (page->getRow (slot).isSelected()) << slot;
    }
}

TEST_F (MatrixPageTest, EachKindOfSlotReadsAsItIs)
{
    struct Case
    {
        const char* name;
        // Run on the processor after each restore of the fresh state; it builds just the slot 2
        // situation under test.
        std::function<void (VantrelAudioProcessor&)> setUp;
        const char* status;
        const char* title; // inspector on slot 2, "" when the inspector is hidden
        const char* summary;
        // Whether the inspector's depth bar shows for slot 2.
        bool bar;
    };
    // The cases read as follows. A source alone is partial with no bar. A source and destination
    // at depth 0 is a draft, still partial but with a bar. A route on target 2 counts as active,
    // yet the inspector, on target 1, summarises nothing and hides its bar. Clearing everything,
    // or leaving only a mode, shows the empty state.
    const Case cases[] = {
        { "source only", [] (auto& p) { setChoiceParameterIndex (p.apvts, "mod2Source", lfo); },
          "1 ACTIVE ROUTE, 1 PARTIAL ROUTE", "SELECTED ROUTE 02  NEEDS ROUTE", "ROUTE NEEDS SOURCE OR DESTINATION", false },
        { "draft", [] (auto& p) { route (p, 2, lfo, 1, cutoff, 0.0f); },
          "1 ACTIVE ROUTE, 1 PARTIAL ROUTE", "SELECTED ROUTE 02  DRAFT", "LFO 1 \xe2\x80\xba CUTOFF", true },
        { "target 2 only", [] (auto& p) { route (p, 2, lfo, 2, cutoff, 0.4f); },
          "2 ACTIVE ROUTES", "SELECTED ROUTE 02  ACTIVE", "NO ROUTE SELECTED", false },
        { "all cleared", [] (auto& p) { clearMatrix (p); }, "0 ACTIVE ROUTES", "", "", false },
        { "mode abs alone", [] (auto& p) { clearMatrix (p); setChoiceParameterIndex (p.apvts, "matrix2Mode", modeAbs); },
          "0 ACTIVE ROUTES", "", "", false },
    };
    // The fresh state is captured once and restored before every case, so no case builds on what
    // the previous one wrote.
    juce::MemoryBlock fresh;
    processor().getStateInformation (fresh);
    // Slot 2 is selected once, before the loop; the expected titles show the selection survives
    // each state restore.
    page->selectSlot (2);
    for (const auto& c : cases)
    {
        processor().setStateInformation (fresh.getData(), (int) fresh.getSize());
        c.setUp (processor());
        settle();
        auto& inspector = page->getInspector();
        EXPECT_EQ (page->getStatusText(), c.status) << c.name;
        const bool shown = juce::String (c.title).isNotEmpty();
        EXPECT_EQ (inspector.isVisible(), shown) << c.name;
        EXPECT_EQ (page->getEmptyState().isVisible(), ! shown) << c.name;
        if (shown)
        {
            EXPECT_EQ (inspector.getTitleText(), c.title) << c.name;
            EXPECT_EQ (inspector.getSummaryText(), juce::String (juce::CharPointer_UTF8 (c.summary))) << c.name;
            EXPECT_EQ (inspector.getDepthBar().isVisible(), c.bar) << c.name;
            // The row's own bar follows the inspector's, except in the target 2 case, where the
            // row shows a bar while the inspector, on target 1, does not.
            EXPECT_EQ (page->getRow (2).getDepthBar().isVisible(), c.bar || juce::String (c.name) == "target 2 only") << c.name;
        }
    }

    // The last case: a slot holding nothing but its mode can still be cleared, in one click.
    auto& row = page->getRow (2);
    // The slot counts as empty even with its mode set to abs, yet its clear button still shows.
    EXPECT_EQ (row.getState(), SlotState::empty);
    ASSERT_TRUE (row.getClearButton().isVisible());
    EXPECT_EQ (row.getClearButton().getTooltip(), "Clear preconfigured route");
    row.getClearButton().triggerClick();
    // Clearing writes through parameters and lands asynchronously; mode index 0 (up) is the
    // cleared value.
    pumpUntil ([&] { return choice ("matrix2Mode") == modeUp; }, 2000);
    EXPECT_EQ (choice ("matrix2Mode"), modeUp);
    settle();
    // Once the mode is back to up, nothing remains to clear, so the button hides after the page
    // refreshes.
    EXPECT_FALSE (row.getClearButton().isVisible());
}

TEST_F (MatrixPageTest, DepthBarsShortcutsAndClearWriteSignedDepthsInBalancedGestures)
{
    page->selectSlot (2);
    auto& inspector = page->getInspector();
    auto& row = page->getRow (2);
    // Records gesture begins and ends on every processor parameter, so a write outside a gesture
    // or an unclosed gesture makes balanced() false.
    widgets_test::GestureRecorder recorder (processor());

    // Drives a bar through its callbacks directly, as one gesture with a single value, without any
    // mouse input.
    const auto drag = [] (corvel::widgets::BipolarBar& bar, float value)
    {
        bar.onGestureStart();
        bar.onValueChange (value);
        bar.onGestureEnd();
    };
    struct Case
    {
        const char* name;
        std::function<void()> act;
        float depth;
        int mode;
        const char* readout;
    };
    // Both the row's bar and the inspector's bar go through the same cases, since each writes slot
    // 2.
    for (auto* bar : { &row.getDepthBar(), &inspector.getDepthBar() })
    {
        const auto where = bar == &row.getDepthBar() ? "row: " : "inspector: ";
        // A bar value is stored as a magnitude plus a mode: -0.4 becomes 0.4 in mode down, exactly
        // 0 becomes 0 in mode bidir, and 0.7 becomes 0.7 in mode up. The +25% shortcut is the
        // inspector's in both passes and gives 0.25 in mode up.
        const Case cases[] = {
            { "drag below the centre", [&] { drag (*bar, -0.4f); }, 0.4f, modeDown, "-40%" },
            { "drag to the exact centre", [&] { drag (*bar, 0.0f); }, 0.0f, modeBidir, "0%" },
            { "drag above the centre", [&] { drag (*bar, 0.7f); }, 0.7f, modeUp, "+70%" },
            { "+25%", [&] { inspector.getPlus25Button().triggerClick(); }, 0.25f, modeUp, "+25%" },
        };
        for (const auto& c : cases)
        {
            // Each case starts from depth 0.6 in mode bidir, so every expected mode, and the 0
            // depth, differ from the starting point.
            lfoOnCutoff (0.6f, modeBidir);
            recorder.clear();
            c.act();
            // Waits for the depth to land within 1e-4 of the target, then settles so the bar shows
            // the page's refreshed value before the readout is checked.
            pumpUntil ([&] { return std::abs (plain (depthId (2)) - c.depth) < 1.0e-4f; }, 2000);
            settle();
            EXPECT_NEAR (plain (depthId (2)), c.depth, 1.0e-4f) << where << c.name;
            EXPECT_EQ (choice ("matrix2Mode"), c.mode) << where << c.name;
            // The readout is formatted from the bar's value, so a drag below the centre reads with
            // a minus sign.
            EXPECT_EQ (corvel::widgets::BipolarBar::readoutText (bar->getValue()), c.readout) << where << c.name;
            EXPECT_TRUE (recorder.balanced()) << where << c.name << ": " << recorder.firstFault();
        }
    }

    // A stored magnitude in mode down reads as a negative depth.
    lfoOnCutoff (0.35f, modeDown);
    // The stored depth is 0.35 with mode down, so the snapshot reads -35% and the row bar sits at
    // -0.35.
    EXPECT_EQ (inspector.getSnapshotValues(), juce::StringArray ({ "-35%", "DOWN", "LIN" }));
    EXPECT_FLOAT_EQ (row.getDepthBar().getValue(), -0.35f);

    // The selection moves on mid-drag: the drag still opens and closes on the slot it started on.
    recorder.clear();
    // The gesture starts while slot 2 is selected. After the selection moves to slot 3, the value
    // -0.2 still goes to slot 2, as depth 0.2 in mode down, and slot 3 keeps its untouched mode up
    // and depth 0.
    auto& bar = inspector.getDepthBar();
    bar.onGestureStart();
    bar.onValueChange (0.5f);
    editor->getKnobRegistry().setSelectedSlot (3);
    ASSERT_EQ (inspector.getSlot(), 3);
    bar.onValueChange (-0.2f);
    bar.onGestureEnd();
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    EXPECT_NEAR (plain (depthId (2)), 0.2f, 1.0e-4f);
    EXPECT_EQ (choice ("matrix2Mode"), modeDown);
    EXPECT_EQ (choice ("matrix3Mode"), modeUp);
    EXPECT_FLOAT_EQ (plain (depthId (3)), 0.0f);

    // Clear Route: all 19 parameters, targets 2..8 too, each in a gesture of its own.
    editor->getKnobRegistry().setSelectedSlot (2);
    route (processor(), 2, lfo, 8, amp, 0.9f);
    setChoiceParameterIndex (tree(), "matrix2Curve", 1);
    settle();
    recorder.clear();
    inspector.getClearButton().triggerClick();
    // 19 is the number of ids in slotParameterIds for one slot, matching the 152 = 8 x 19 checked
    // in the burst test; each id must get its own gesture begin.
    pumpUntil ([&] { return recorder.begins == 19; }, 2000);
    EXPECT_EQ (recorder.begins, 19);
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    for (const auto& id : ui::matrix::slotParameterIds (2))
        EXPECT_FLOAT_EQ (plain (id), 0.0f) << id;
}

TEST_F (MatrixPageTest, OnlyTheUsersOwnChoiceGivesARouteItsDefaultDepth)
{
    auto& p = processor();
    // Counts every write to slot 2's target 1 depth; this count must stay 0 whenever the draft
    // arrives by any path other than the user's choice.
    ParameterCount depth (*tree().getParameter (depthId (2)));

    // Slot 2 as a draft: LFO 1 on cutoff at depth 0, in mode abs.
    juce::MemoryBlock fresh, draftState;
    // The draft is slot 2 with source and destination set but depth 0, in mode abs. It is marked
    // clean before being saved, so restoring it, with nothing written, can be checked as clean.
    p.getStateInformation (fresh);
    route (p, 2, lfo, 1, cutoff, 0.0f);
    setChoiceParameterIndex (tree(), "matrix2Mode", modeAbs);
    p.markStateClean(); // stored as saved: a restore that writes nothing leaves it clean
    p.getStateInformation (draftState);
    // The same draft as a tree XML, used to test the preset-load path alongside the binary state
    // restore.
    const auto draftXml = tree().copyState().createXml();
    const auto restore = [&] (const juce::MemoryBlock& block) { p.setStateInformation (block.getData(), (int) block.getSize()); };

    struct Case
    {
        const char* name;
        std::function<void()> bringDraft;
        // Only the restore and preset paths are expected to end clean; the undo and thread paths
        // write the source after the restore.
        bool clean; // the restored sound is its own clean state
    };
    const Case cases[] = {
        { "state restore", [&] { restore (draftState); }, true },
        { "preset load", [&] { p.loadPresetFromXml (*draftXml, false); }, true },
        { "undo and redo",
          [&]
          {
              // The draft's source arrives through the undo history, first undone, then redone.
              restore (draftState);
              // The source is first zeroed and the loop waits until the tree node shows 0, so the
              // undoable write that follows is a real change from 0 to lfo.
              setChoiceParameterIndex (tree(), "mod2Source", 0);
              auto node = tree().state.getChildWithProperty ("id", "mod2Source");
              // The tree takes the parameter's value on its own timer.
              pumpUntil ([&] { return (int) node.getProperty ("value") == 0; }, 2000);
              // The property write is a transaction of its own; undo removes the source and redo
              // puts it back, so the page sees the draft appear, vanish and return.
              p.undoManager.beginNewTransaction();
              node.setProperty ("value", lfo, &p.undoManager);
              settle();
              p.undoManager.undo();
              settle();
              p.undoManager.redo();
          },
          false },
        { "automation from another thread",
          [&]
          {
              restore (draftState);
              setChoiceParameterIndex (tree(), "mod2Source", 0);
              settle();
              // The source arrives as a normalised host write made on another thread, which is
              // joined before the case's settle lets the page read it.
              std::thread host ([&] { tree().getParameter ("mod2Source")->setValueNotifyingHost (tree().getParameter ("mod2Source")->convertTo0to1 ((float) lfo)); });
              host.join();
          },
          false },
    };
    for (const auto& c : cases)
    {
        // Each case starts from the fresh state, with the depth counter reset only after that
        // restore has settled.
        restore (fresh);
        settle();
        depth.changes = 0;
        c.bringDraft();
        settle();
        // Whatever the path, the draft arrives with its source, the row reads it as needing a
        // route, and the depth is neither written nor changed from 0.
        EXPECT_EQ (choice ("mod2Source"), lfo) << c.name;
        EXPECT_EQ (page->getRow (2).getState(), SlotState::needsRoute) << c.name;
        EXPECT_EQ (depth.changes.load(), 0) << c.name;
        EXPECT_FLOAT_EQ (plain (depthId (2)), 0.0f) << c.name;
        if (c.clean)
        {
            // The dirty flag is rechecked explicitly before it is read.
            p.recheckDirtyState();
            EXPECT_FALSE (p.stateDirty.load()) << c.name;
        }
    }

    // Choosing in the row's destination dropdown and in the inspector's source chooser completes
    // the route: 0.35 once, the mode kept.
    page->selectSlot (2);
    struct Choice
    {
        const char* name;
        const char* cleared;
        std::function<void()> choose;
    };
    // Combo item ids are choice index + 1, so cutoff + 1 and lfo + 1 pick those choices. The
    // synchronous notification runs the chooser's handler inside choose().
    const Choice choices[] = {
        { "row destination", "mod2Target1Dest",
          [&] { page->getRow (2).getDestinationDropdown().getComboBox().setSelectedId (cutoff + 1, juce::sendNotificationSync); } },
        { "inspector source", "mod2Source",
          [&] { page->getInspector().getSourceChooser().getComboBox().setSelectedId (lfo + 1, juce::sendNotificationSync); } },
    };
    for (const auto& c : choices)
    {
        // The draft is restored and then one end of it, the destination or the source, is zeroed,
        // so the chooser's pick is what completes the route.
        restore (draftState);
        setChoiceParameterIndex (tree(), c.cleared, 0);
        settle();
        depth.changes = 0;
        depth.gestures = 0;
        c.choose();
        settle();
        // Completing the route writes the default depth 0.35 exactly once, inside one gesture, and
        // leaves mode abs in place.
        EXPECT_NEAR (plain (depthId (2)), 0.35f, 1.0e-4f) << c.name;
        EXPECT_EQ (depth.changes.load(), 1) << c.name;
        EXPECT_EQ (depth.gestures, 1) << c.name;
        EXPECT_EQ (choice ("matrix2Mode"), modeAbs) << c.name;
    }
}

TEST_F (MatrixPageTest, ABurstOfChangesIsReadInOneRefresh)
{
    // Collects every matrix parameter of all eight slots, 8 x 19 = 152, in slot order.
    std::vector<juce::RangedAudioParameter*> matrix;
    for (int slot = 1; slot <= 8; ++slot)
        for (const auto& id : ui::matrix::slotParameterIds (slot))
            matrix.push_back (tree().getParameter (id));
    ASSERT_EQ (matrix.size(), 152u);

    // Writes `changes` random normalised values, cycling through the 152 parameters in order. The
    // fixed seed makes each burst repeat exactly. The flag, when given, tells the message-pumping
    // loop the writer is done.
    const auto burst = [&] (int changes, unsigned seed, std::atomic<bool>* done)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> value (0.0f, 1.0f);
        for (int i = 0; i < changes; ++i)
            matrix[(size_t) i % matrix.size()]->setValueNotifyingHost (value (random));
        if (done != nullptr)
            *done = true;
    };

    // While the message loop runs: 10,000 changes, no deadlock.
    std::atomic<bool> done { false };
    // 10,000 writes on a host thread while the message loop keeps running, one pass at a time; the
    // test only has to come through without hanging.
    std::thread host (burst, 10000, 1u, &done);
    while (! done)
        widgets_test::pumpMessages (1);
    host.join();
    settle();

    // A burst made while the message thread is busy elsewhere costs one refresh.
    const auto before = page->getRefreshCount();
    // 1520 = 10 x 152, so each parameter is written ten times. The writer is joined before any
    // messages are pumped, so the whole burst queues up, and the 50 passes that follow must yield
    // exactly one refresh.
    std::thread second (burst, 1520, 2u, nullptr);
    second.join();
    widgets_test::pumpMessages (50);
    EXPECT_EQ (page->getRefreshCount() - before, 1);

    // Everything shown is the final state.
    int active = 0, partial = 0;
    for (int slot = 1; slot <= 8; ++slot)
    {
        // The expected row state and depth come straight from the tree, so the page must show the
        // last value written to every parameter.
        const auto state = ui::matrix::slotState (tree(), slot);
        active += state == SlotState::active ? 1 : 0;
        partial += state == SlotState::needsRoute ? 1 : 0;
        EXPECT_EQ (page->getRow (slot).getState(), state) << slot;
        EXPECT_FLOAT_EQ (page->getRow (slot).getDepthBar().getValue(), ui::matrix::displayRouteDepth (tree(), slot)) << slot;
    }
    EXPECT_EQ (page->getActiveCount(), active);
    EXPECT_EQ (page->getPartialCount(), partial);
    // The selection is untouched, so the inspector still shows slot 1 and must match slot 1's
    // final depth.
    EXPECT_FLOAT_EQ (page->getInspector().getDepthBar().getValue(), ui::matrix::displayRouteDepth (tree(), 1));
}

TEST_F (MatrixPageTest, RevealHoverAndClicksSelectSlotsAndPulseDestinations)
{
    REQUIRE_X_INPUT();
    auto& registry = editor->getKnobRegistry();
    // Two knobs on the same parameter and one on a different one, so the hover check can tell that
    // every knob on the destination pulses and no other knob does.
    corvel::widgets::Knob cutoffA, cutoffB, other;
    ui::matrix::wireKnobByParameter (cutoffA, processor(), "filterCutoff");
    ui::matrix::wireKnobByParameter (cutoffB, processor(), "filterCutoff");
    ui::matrix::wireKnobByParameter (other, processor(), "drive");
    // Slot 3 becomes the only slot routing to cutoff; slot 1 keeps velocity on amp.
    route (processor(), 3, lfo, 1, cutoff, 0.5f);
    settle();

    editor->setActivePage (ui::MainPage::sound);
    // Revealing a destination from another page switches the workspace to page 4 and selects the
    // slot routing to it.
    registry.revealInMatrix (cutoff);
    EXPECT_EQ (editor->getWorkspace().getPage(), 4);
    EXPECT_EQ (page->getSelectedSlot(), 3);
    EXPECT_TRUE (page->getRow (3).isSelected());
    EXPECT_EQ (page->getInspector().getSlot(), 3);

    editor->setActivePage (ui::MainPage::sound);
    // Destination index 2 has no route, so the page still switches but the selection stays on slot
    // 3.
    registry.revealInMatrix (2); // drive: no route
    EXPECT_EQ (editor->getWorkspace().getPage(), 4);
    EXPECT_EQ (page->getSelectedSlot(), 3) << "a destination without a route keeps the selection";

    // A real window, so the simulated pointer's hover and click reach the rows.
    EditorWindow window (*editor);
    auto& row3 = page->getRow (3);
    // Hovering row 3 must pulse both knobs on its destination, and only those.
    xinput->moveTo (row3.localPointToGlobal (juce::Point<int> (20, 80)));
    EXPECT_TRUE (pumpUntil ([&] { return cutoffA.isPulsing() && cutoffB.isPulsing(); }, 3000));
    EXPECT_TRUE (row3.isHovered());
    EXPECT_FALSE (other.isPulsing());

    auto& row6 = page->getRow (6);
    // A click on row 6 selects it even though slot 6 is empty, and moves the selection and the
    // inspector off slot 3.
    xinput->click (row6.localPointToGlobal (juce::Point<int> (20, 80)));
    EXPECT_TRUE (pumpUntil ([&] { return page->getSelectedSlot() == 6; }, 3000));
    EXPECT_TRUE (row6.isSelected());
    EXPECT_FALSE (row3.isSelected());
    EXPECT_EQ (page->getInspector().getSlot(), 6);
}

TEST_F (MatrixPageTest, ASlotRoutingToSeveralTargetsShowsThemAndRevealsTheOneAsked)
{
    // Slot 3: LFO 1 on cutoff, then a second target (drive) as a drop onto another knob adds it.
    constexpr int drive = 2;
    route (processor(), 3, lfo, 1, cutoff, 0.5f);
    settle();
    // With a single target the row shows no extra-target text; the second target adds "+1 TARGET"
    // to slot 3 only.
    EXPECT_EQ (page->getRow (3).getMoreTargetsText(), "");
    route (processor(), 3, lfo, 2, drive, 0.4f);
    settle();
    EXPECT_EQ (page->getRow (3).getMoreTargetsText(), "+1 TARGET");
    EXPECT_EQ (page->getRow (1).getMoreTargetsText(), "");

    auto& registry = editor->getKnobRegistry();
    auto& inspector = page->getInspector();
    editor->setActivePage (ui::MainPage::sound);
    // Revealing drive selects slot 3 and puts the inspector on the target holding it: target
    // chooser id 2 and destination chooser id drive + 1 = 3.
    registry.revealInMatrix (drive);
    EXPECT_EQ (editor->getWorkspace().getPage(), 4);
    EXPECT_EQ (page->getSelectedSlot(), 3);
    EXPECT_EQ (inspector.getTarget(), 2) << "the revealed destination is the slot's second target";
    EXPECT_EQ (inspector.getTargetChooser().getSelectedId(), 2);
    EXPECT_EQ (inspector.getDestinationChooser().getSelectedId(), drive + 1);
    // Revealing cutoff in the already selected slot only moves the inspector back to target 1.
    registry.revealInMatrix (cutoff); // the same slot, its first target
    EXPECT_EQ (inspector.getTarget(), 1);

    // The target menu ticks the targets in use, whichever one is being edited.
    setChoiceParameterIndex (tree(), destId (3, 6), amp);
    settle();
    EXPECT_EQ (page->getRow (3).getMoreTargetsText(), "+2 TARGETS");
    // The cast exposes buildPopupMenu, so the menu can be read without opening it on screen.
    auto* box = dynamic_cast<corvel::widgets::ChoiceDropdown::ContainedComboBox*> (&inspector.getTargetChooser().getComboBox());
    ASSERT_NE (box, nullptr);
    juce::Array<int> ticked;
    const auto menu = box->buildPopupMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().isTicked)
            ticked.add (it.getItem().itemID);
    // The ticks mark targets 1, 2 and 6, the ones with a destination, even though the inspector is
    // editing target 1.
    EXPECT_EQ (ticked, (juce::Array<int> { 1, 2, 6 }));
}

TEST_F (EditorRig, OpeningAndClosingTheMatrixPageTwentyTimesWritesNothing)
{
    auto& p = processor();
    // A draft slot and a slot holding only its mode: the cases a careless page would "complete".
    route (p, 2, lfo, 1, cutoff, 0.0f);
    setChoiceParameterIndex (p.apvts, "matrix3Mode", modeAbs);
    setChoiceParameterIndex (p.apvts, "mod4Source", lfo);
    // The messages are pumped so any pending updates from these writes land before the state is
    // marked clean and recording starts.
    widgets_test::pumpMessages (20);
    p.markStateClean();
    widgets_test::GestureRecorder recorder (p);

    for (int cycle = 0; cycle < 20; ++cycle)
    {
        auto editor = openEditor();
        editor->setActivePage (ui::MainPage::matrix);
        // The timer tick is called directly, so each cycle runs at least one page update while the
        // matrix page is active.
        editor->timerCallback();
        widgets_test::pumpMessages (5);
        editor.reset();
    }
    // Twenty open and close cycles must write no value, open no gesture, and leave the state
    // clean.
    EXPECT_EQ (recorder.changes, 0);
    EXPECT_EQ (recorder.begins + recorder.ends, 0);
    p.recheckDirtyState();
    EXPECT_FALSE (p.stateDirty.load());
}
} // namespace vantrel::test
