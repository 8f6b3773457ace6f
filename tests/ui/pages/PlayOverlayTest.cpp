// The Pattern page over a real processor: its layout, what it plays (through processBlock and the
// engine-call observer), that opening, hiding and closing it leave the playing alone, the random
// phrase, the clear, the lock and the length.

#include "processor/PerformTestSupport.h"
#include "ui/pages/PlayOverlay.h"
#include "ui/rig/EditorRig.h"
#include "ui/rig/Lookup.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"

namespace vantrel::test
{
namespace
{
using perform_test::Harness;
using perform_test::Kind;
using ui::widgets::PlayOverlay;
using widgets_test::pumpUntil;

// Page index 2 in the workspace is the Pattern page. jassert stops only debug builds, so a wrong
// index would be dereferenced in a release build.
PlayOverlay& patternPage (ui::Editor& editor)
{
    auto* page = dynamic_cast<PlayOverlay*> (editor.getWorkspace().getPageComponent (2));
    jassert (page != nullptr);
    return *page;
}

// A note of -1 counts every call of the given kind. Any other note counts only the calls for that
// note.
int countOf (const Harness& h, Kind kind, int note = -1)
{
    int n = 0;
    for (const auto& call : h.recorder.ofKind (kind))
        n += note < 0 || call.note == note ? 1 : 0;
    return n;
}

// Unlike the strip test's helper, this one does not check for an unknown id.
void setPlain (VantrelAudioProcessor& processor, const char* id, float plain)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

} // namespace

TEST (PlayOverlay, LaysOutThePageBelowItsHeader)
{
    VantrelAudioProcessor processor;
    PlayOverlay page (processor);
    // Layout worked numbers: with a 16 px margin the header is 1336 − 32 = 1304 wide. The keyboard
    // ends at 16 + 1016 = 1032, and the bend wheel starts 16 px later at 1048. The mod and
    // velocity sliders follow in 56 px steps, and the pressure pad ends at 1216 + 104 = 1320,
    // which is 16 px from the right edge. The bottom row ends at 572 + 96 = 668, also 16 px from
    // the bottom.
    page.setBounds (0, 0, 1336, 684);

    EXPECT_EQ (page.getHeader().getBounds(), juce::Rectangle<int> (16, 16, 1304, 48));
    EXPECT_EQ (page.getGrid().getBounds(), juce::Rectangle<int> (16, 180, 1304, 352));
    // The octave button sits just above the grid: 156 + 24 = 180, the grid's top.
    EXPECT_EQ (page.getOctaveUpButton().getBounds(), juce::Rectangle<int> (16, 156, 56, 24));
    EXPECT_EQ (page.getKeyboard().getBounds(), juce::Rectangle<int> (16, 572, 1016, 96));
    EXPECT_EQ (page.getBendWheel().getX(), 1048);
    EXPECT_EQ (page.getModSlider().getX(), 1104);
    EXPECT_EQ (page.getVelocitySlider().getX(), 1160);
    EXPECT_EQ (page.getPressurePad().getBounds(), juce::Rectangle<int> (1216, 572, 104, 96));
    // The header's actions lie inside it, where a click reaches them.
    for (auto* text : { "RANDOM", "CLEAR" })
        EXPECT_TRUE (page.getHeader().getLocalBounds().contains (page.getButton (text)->getBounds())) << text;

    // An empty grid marks its beats with pale bars across its middle row: the hint's title and
    // message stay clear of that row, inside the grid.
    auto& hint = page.getEmptyState();
    ASSERT_TRUE (hint.isVisible());
    // The grid's cell area is given in the grid's own coordinates. Adding the grid's position
    // moves it into page coordinates, the same space as the hint's text once it is shifted below.
    const auto cells = page.getGrid().computeLayout().grid + page.getGrid().getPosition().toFloat();
    const auto rowHeight = cells.getHeight() / (float) page.getGrid().getRowCount();
    // The middle row is a band one row high, centred vertically on the cell area.
    const auto barRow = cells.withSizeKeepingCentre (cells.getWidth(), rowHeight);
    const auto hintLayout = hint.computeLayout();
    for (const auto& text : { hintLayout.title, hintLayout.message })
    {
        const auto inPage = text + hint.getPosition().toFloat();
        EXPECT_FALSE (text.isEmpty());
        EXPECT_FALSE (inPage.intersects (barRow)) << inPage.toString() << " crosses " << barRow.toString();
        EXPECT_TRUE (cells.contains (inPage)) << inPage.toString();
    }

    // A full wheel reads as +2 semitones, so a half-down wheel is −1. Zero is shown without a
    // unit.
    EXPECT_EQ (PlayOverlay::formatBend (0.0f), "0");
    EXPECT_EQ (PlayOverlay::formatBend (1.0f), "+2 st");
    EXPECT_EQ (PlayOverlay::formatBend (-0.5f), "-1 st");
}

TEST (PlayOverlay, EndingAnAuditionReleasesOnlyThatNote)
{
    Harness h;
    PlayOverlay page (h.processor);
    auto& grid = page.getGrid();
    // Note 40 comes from host MIDI and stays held through the auditions below.
    h.block (512, perform_test::noteOnAt (0, 40));
    EXPECT_EQ (h.processor.lastNote.load(), 40);

    grid.onAuditionNoteOn (62, 0.8f);
    h.block (512);
    EXPECT_EQ (countOf (h, Kind::noteOn, 62), 1);
    grid.onAuditionNoteOff (62);
    h.block (512);
    // The audition ends with a release of its own note only. A releaseAll would also have cut the
    // held 40, and the sound check after it would fail.
    EXPECT_EQ (countOf (h, Kind::releaseNote, 62), 1);
    EXPECT_EQ (countOf (h, Kind::releaseAll), 0);
    // 24000 samples of output must still carry signal, which shows 40 is still sounding.
    h.run (24000);
    EXPECT_GT (h.buffer.getRMSLevel (0, 0, h.buffer.getNumSamples()), 1.0e-3f); // 40 sounds on

    // Auditioning the held note itself releases nothing when it ends.
    h.recorder.calls.clear();
    // Note 40 is both the host's held note and the auditioned note, so ending the audition must
    // not release it.
    grid.onAuditionNoteOn (40, 0.8f);
    grid.onAuditionNoteOff (40);
    h.block (512);
    EXPECT_EQ (countOf (h, Kind::releaseNote), 0);
    EXPECT_EQ (countOf (h, Kind::releaseAll), 0);

    // With NOTE PREVIEW off nothing is auditioned.
    h.recorder.calls.clear();
    page.getButton ("NOTE PREVIEW")->setToggleState (false, juce::sendNotificationSync);
    grid.onAuditionNoteOn (64, 0.8f);
    h.block (512);
    EXPECT_EQ (countOf (h, Kind::noteOn), 0);

    // The host's note-off ends 40, and a lastNote of -1 shows that no note is held any more.
    h.block (512, perform_test::noteOffAt (0, 40));
    EXPECT_EQ (h.processor.lastNote.load(), -1);
}

TEST (PlayOverlay, KeysPlayAtTheSliderVelocityAndLatchedKeysStay)
{
    Harness h;
    h.setParameter ("polyphony", 1.0f); // two voices: a key's release is its own
    PlayOverlay page (h.processor);
    auto& keys = page.getKeyboard();

    // The velocity slider scales the key's velocity: 0.5 × 0.8 = 0.4, and 1.0 × 1.0 = 1.0. The
    // middle case expects 0.05 rather than the raw product 0.02 × 0.5 = 0.01, so the lowest values
    // do not follow the product.
    for (auto [slider, key, expected] : { std::tuple { 0.5f, 0.8f, 0.4f }, { 0.02f, 0.5f, 0.05f }, { 1.0f, 1.0f, 1.0f } })
    {
        h.recorder.calls.clear();
        page.getVelocitySlider().setValue (slider, false);
        keys.onNoteOn (48, key);
        h.block (512);
        const auto ons = h.recorder.ofKind (Kind::noteOn);
        // One key press must give exactly one note-on.
        ASSERT_EQ (ons.size(), 1u);
        EXPECT_NEAR (ons[0].value, expected, 0.01f);
        keys.onNoteOff (48);
        h.block (512);
        EXPECT_EQ (countOf (h, Kind::releaseNote, 48), 1);
    }

    // Latched: the release sends nothing, the key stays lit and marked.
    h.processor.setHoldEnabled (true);
    h.recorder.calls.clear();
    keys.onNoteOn (50, 0.8f);
    keys.onNoteOff (50);
    h.block (512);
    EXPECT_EQ (countOf (h, Kind::noteOn, 50), 1);
    EXPECT_EQ (countOf (h, Kind::releaseNote), 0);
    EXPECT_TRUE (keys.isKeyActive (50));
    EXPECT_TRUE (keys.isKeyMarked (50));
}

TEST_F (EditorRig, OpeningAndClosingThePatternPageLeavesThePlayingAlone)
{
    Harness h;
    h.setParameter ("polyphony", 1.0f); // two voices: a key's release is its own
    h.block (512, perform_test::noteOnAt (0, 40));
    // 16383 is the highest 14-bit pitch-wheel value. The test then checks that the page never
    // re-sends or resets the bend.
    h.block (512, perform_test::midiAt (0, juce::MidiMessage::pitchWheel (1, 16383)));
    h.processor.setHoldEnabled (true);
    h.processor.setPreviewLoopRunning (true);
    h.block (512);
    // Both the dirty flag and the recorder start clean so that only what the editor loop does is
    // counted.
    h.processor.stateDirty = false;
    h.recorder.calls.clear();

    // Twenty rounds of creating the editor, switching between pages and destroying it must send no
    // reset, releaseAll, bend or aftertouch, and must leave hold, the preview loop and the saved
    // state as they were.
    for (int i = 0; i < 20; ++i)
    {
        auto editor = std::make_unique<ui::Editor> (h.processor);
        editor->setActivePage (ui::MainPage::pattern);
        editor->setActivePage (ui::MainPage::perform);
        editor->setActivePage (ui::MainPage::pattern);
        editor.reset();
        h.block (512);
    }
    for (auto kind : { Kind::reset, Kind::releaseAll, Kind::pitchBend, Kind::aftertouch })
        EXPECT_EQ (countOf (h, kind), 0) << static_cast<int> (kind);
    EXPECT_TRUE (h.processor.hold.load());
    EXPECT_TRUE (h.processor.isPreviewLoopRunning());
    EXPECT_FALSE (h.processor.stateDirty.load());

    // What the page holds itself is let go once when it hides.
    h.processor.setHoldEnabled (false);
    h.processor.setPreviewLoopRunning (false);
    h.block (512);
    auto editor = std::make_unique<ui::Editor> (h.processor);
    editor->setActivePage (ui::MainPage::pattern);
    auto& page = patternPage (*editor);
    // The page now holds a note and a bend of its own. Hiding the page must let go of exactly
    // these, once each.
    page.getKeyboard().onNoteOn (52, 0.8f);
    page.getBendWheel().setValue (0.5f, true);
    h.block (512);
    h.recorder.calls.clear();
    // Hiding the page is the step that releases, so destroying the editor afterwards must not send
    // a second release or bend.
    editor->setActivePage (ui::MainPage::perform);
    editor.reset();
    h.block (512);
    EXPECT_EQ (countOf (h, Kind::releaseNote, 52), 1);
    const auto bends = h.recorder.ofKind (Kind::pitchBend);
    ASSERT_EQ (bends.size(), 1u);
    EXPECT_EQ (bends[0].value, 8192.0f); // the centre, in the engine's 14-bit units
    EXPECT_EQ (countOf (h, Kind::aftertouch), 0);
    EXPECT_EQ (countOf (h, Kind::reset), 0);
}

TEST (PlayOverlay, RandomPhraseStaysInTheRowsAndTheScale)
{
    VantrelAudioProcessor processor;
    PlayOverlay page (processor);
    auto& grid = page.getGrid();
    // The count is 32, and step 40 is given a note past that count. Randomising must rewrite only
    // the first 32 steps and leave step 40 at 50.
    processor.setPatternStepCount (32);
    processor.setPatternStep (40, 50, false, false, 0.6f); // past the count: untouched
    page.timerCallback();
    // A fixed seed makes every run produce the same phrases.
    juce::Random random (7);

    for (int scale = 0; scale < 12; ++scale)
    {
        // Each scale is paired with root = scale % 12, so the root moves along with the scale.
        setPlain (processor, "keyScale", (float) scale);
        setPlain (processor, "keyRoot", (float) (scale % 12));
        const auto mask = VantrelAudioProcessor::scalePitchClassMask (scale);
        // The mask has one bit for each pitch class counted up from the root. Adding 12 before the
        // second % 12 keeps the index non-negative for notes below the root: note 2 with root 5
        // gives −3, then 9, then 9.
        const auto inScale = [&] (int note) { return (mask >> (((note - scale % 12) % 12 + 12) % 12) & 1) != 0; };
        // Scale membership is required only when at least one visible row is in the scale.
        // Otherwise no note could satisfy it.
        bool someRowInScale = false;
        for (int n = grid.getLowestNote(); n < grid.getLowestNote() + grid.getRowCount(); ++n)
            someRowInScale = someRowInScale || inScale (n);

        for (int round = 0; round < 20; ++round)
        {
            page.randomisePattern (random);
            ASSERT_EQ (processor.getPatternStepCount(), 32);
            // Bit 1 of the flags is the tie. A tie joins a step to the one before, so step 0 must
            // never have one.
            EXPECT_EQ (processor.getPatternStepFlags (0) & 1, 0) << "step 0 tied";
            for (int i = 0; i < 32; ++i)
            {
                const auto note = processor.getPatternStepNote (i);
                const bool tie = (processor.getPatternStepFlags (i) & 1) != 0;
                EXPECT_EQ (grid.getStep (i).note, note);
                if (note < 0)
                    continue;
                EXPECT_GE (note, grid.getLowestNote());
                EXPECT_LT (note, grid.getLowestNote() + grid.getRowCount());
                if (someRowInScale)
                    EXPECT_TRUE (inScale (note)) << "scale " << scale << " note " << note;
                // A tied step repeats the previous step's note and is written at velocity 0.7.
                if (tie)
                {
                    EXPECT_EQ (note, processor.getPatternStepNote (i - 1));
                    EXPECT_NEAR (processor.getPatternStepVelocity (i), 0.7f, 1.0e-4f);
                }
            }
            EXPECT_EQ (processor.getPatternStepNote (40), 50);
        }
    }
}

TEST_F (EditorRig, PatternPageClearsRandomisesLocksAndFollowsTheLength)
{
    REQUIRE_X_INPUT();
    auto editor = openEditor();
    editor->setActivePage (ui::MainPage::pattern);
    EditorWindow window (*editor);
    auto& page = patternPage (*editor);
    ASSERT_TRUE (page.isShowing());
    EXPECT_TRUE (page.getEmptyState().isVisible());

    // An empty pattern clears at once; RANDOM, clicked in the header, writes notes.
    xinput->clickCentre (*page.getButton ("CLEAR"));
    widgets_test::pumpMessages (100);
    EXPECT_EQ (findButton (*editor, "Clear"), nullptr);
    xinput->clickCentre (*page.getButton ("RANDOM"));
    ASSERT_TRUE (pumpUntil ([&] { return ! page.getEmptyState().isVisible(); }));

    // With notes CLEAR asks first.
    xinput->clickCentre (*page.getButton ("CLEAR"));
    ASSERT_TRUE (pumpUntil ([&] { return findButton (*editor, "Clear") != nullptr; }));
    // Like every dialog, it lies on the scaled content.
    EXPECT_TRUE (editor->getContent().isParentOf (findButton (*editor, "Clear")));
    xinput->clickCentre (*findButton (*editor, "Clear"));
    ASSERT_TRUE (pumpUntil ([&] { return page.getEmptyState().isVisible(); }));
    // The clear covers all 128 stored steps, not just the current count.
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (processor().getPatternStepNote (i), -1);

    // PATTERN LOCK keeps the pattern through a preset load and follows the flag within a tick.
    processor().setPatternStep (3, 55, false, true, 0.9f);
    processor().patternLock = true;
    page.timerCallback();
    EXPECT_TRUE (page.getButton ("PATTERN LOCK")->getToggleState());
    VantrelAudioProcessor fresh;
    const auto preset = fresh.createPresetXml();
    ASSERT_NE (preset, nullptr);
    // The lock flag is passed to the load, which must keep the pattern while the flag is set.
    ASSERT_TRUE (processor().loadPresetFromXml (*preset, processor().patternLock.load()));
    widgets_test::pumpMessages (100);
    EXPECT_EQ (page.getGrid().getStep (3).note, 55);
    processor().patternLock = false;
    page.timerCallback();
    EXPECT_FALSE (page.getButton ("PATTERN LOCK")->getToggleState());

    // A longer pattern shows the processor's later steps.
    processor().setPatternStepCount (16);
    page.timerCallback();
    processor().setPatternStep (40, 60, false, false, 0.8f);
    processor().setPatternStepCount (64);
    page.timerCallback();
    EXPECT_EQ (page.getGrid().getStepCount(), 64);
    EXPECT_EQ (page.getGrid().getStep (40).note, 60);
}

TEST_F (EditorRig, AccentsAndTiesShowAsTheyAreAndSurviveEditsOfTheGrid)
{
    REQUIRE_X_INPUT();
    auto editor = openEditor();
    editor->setActivePage (ui::MainPage::pattern);
    EditorWindow window (*editor);
    auto& page = patternPage (*editor);
    auto& grid = page.getGrid();
    // Two rows, 2 and 5 above the lowest note, give each run of flagged steps its own row.
    const auto low = grid.getLowestNote() + 2, high = grid.getLowestNote() + 5;

    // Accented, tied, both and neither; the page reads them when it is opened.
    struct Flags
    {
        int step, note;
        bool tie, accent;
    };
    const Flags pattern[] = { { 0, low, false, true }, { 1, low, true, false }, { 2, low, true, true },
                              { 4, high, false, true }, { 5, high, false, false }, { 6, high, true, false } };
    for (const auto& s : pattern)
        processor().setPatternStep (s.step, s.note, s.tie, s.accent, 0.8f);
    // Switching away and back makes the page read the pattern when it is opened.
    editor->setActivePage (ui::MainPage::perform);
    editor->setActivePage (ui::MainPage::pattern);
    ASSERT_TRUE (page.isShowing());

    // Records each listed step as step:note/flags. This string is compared before and after each
    // edit to show that no flag was lost.
    const auto stored = [&]
    {
        juce::StringArray text;
        for (const auto& s : pattern)
            text.add (juce::String (s.step) + ":" + juce::String (processor().getPatternStepNote (s.step)) + "/"
                      + juce::String (processor().getPatternStepFlags (s.step)));
        return text.joinIntoString (" ");
    };
    const auto expected = stored();
    // Scans down the grid one pixel at a time. The first y that maps to the note is the top of its
    // row, and adding half a row height gives the row's centre. The lambda returns -1 if no pixel
    // maps to the note.
    const auto rowCentre = [&] (int note)
    {
        const auto area = grid.computeLayout().grid;
        for (auto y = area.getY(); y < area.getBottom(); y += 1.0f)
            if (grid.noteAt (y) == note)
                return (int) y + (int) (area.getHeight() / (float) grid.getRowCount() / 2.0f);
        return -1;
    };

    {
        // The probe theme is used so that each colour role can be told apart when the pixels are
        // read.
        widgets_test::ScopedTheme theme (widgets_test::makeProbeTheme());
        const auto image = widgets_test::renderComponent (grid);
        const auto body = widgets_test::probeColour (corvel::ColourRole::accentPrimary);
        const auto mark = widgets_test::probeColour (corvel::ColourRole::accentLive);
        for (const auto& s : pattern)
        {
            SCOPED_TRACE ("step " + juce::String (s.step));
            const auto shown = grid.getStep (s.step);
            EXPECT_EQ (shown.tie, s.tie);
            EXPECT_EQ (shown.accent, s.accent);
            // An accent is a mark at the note's left edge; a tie joins the note to the one before.
            const auto x = grid.columnX (s.step);
            const auto y = rowCentre (s.note);
            // Three pixels into the column, an accented step shows the live accent colour and any
            // other step shows the body colour.
            EXPECT_PIXEL (image, juce::roundToInt (x) + 3, y, s.accent ? mark : body, 8);
            // Right on the column's left edge, the body colour shows only when a tie draws the
            // note across the boundary from the step before.
            const auto join = image.getPixelAt (juce::roundToInt (x), y);
            EXPECT_EQ (widgets_test::near (join, body, 8), s.tie) << "between this step and the one before: " << widgets_test::describe (join);
        }
    }

    // A note drawn in another step, then velocity drags on an accented and on a tied step: each
    // writes its flags back as they were.
    const auto at = [&] (int step, int note)
    {
        // Takes the middle of the step's column and the centre of the note's row, converted to
        // screen coordinates for xinput.
        const auto x = grid.columnX (step) + (grid.columnX (step + 1) - grid.columnX (step)) / 2.0f;
        return grid.localPointToGlobal (juce::Point<int> (juce::roundToInt (x), rowCentre (note)));
    };
    // Drawing a note in an empty step must leave every listed step's note and flags as they were.
    xinput->click (at (9, high));
    ASSERT_TRUE (pumpUntil ([&] { return processor().getPatternStepNote (9) == high; }));
    widgets_test::pumpMessages (100);
    EXPECT_EQ (stored(), expected) << "after a note in step 9";

    // Step 4 is accented and step 6 is tied. A vertical drag on each changes its velocity.
    for (const auto step : { 4, 6 })
    {
        const auto velocity = processor().getPatternStepVelocity (step);
        const auto from = at (step, high);
        xinput->moveTo (from);
        xinput->pressButton();
        widgets_test::pumpMessages (40);
        // Four moves of 6 px give an upward drag of 24 px, which must raise the velocity above its
        // starting value.
        for (int i = 1; i <= 4; ++i)
        {
            xinput->moveTo (from.translated (0, -6 * i));
            widgets_test::pumpMessages (30);
        }
        xinput->releaseButton();
        ASSERT_TRUE (pumpUntil ([&] { return processor().getPatternStepVelocity (step) > velocity; })) << "step " << step;
        widgets_test::pumpMessages (50);
        EXPECT_EQ (stored(), expected) << "after a drag on step " << step;
    }
    // Moves the pointer to the screen origin, off the grid.
    xinput->moveTo ({ 0, 0 });
}
} // namespace vantrel::test
