// The Perform page over a real processor: its layout in both modes, the header's actions under real
// clicks, variation, the playing settings and what they enable, the macro cards' drags and the
// assignment rows, each write inside its own host gesture.

#include "corvel/widgets/ThemeJson.h"
#include "ui/pages/MacroAssignmentInspector.h"
#include "ui/pages/MacroPerformanceCard.h"
#include "ui/pages/MacrosSlideOut.h"
#include "ui/pages/PerformControls.h"
#include "ui/pages/VoiceScopeFrame.h"
#include "ui/pages/PlayOverlay.h"
#include "ui/rig/EditorRig.h"
#include "ui/rig/Lookup.h"
#include "widgets/harness/GestureRecorder.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"

namespace vantrel::test
{
namespace
{
using ui::widgets::MacroPerformanceCard;
using ui::widgets::MacroRow;
using ui::widgets::MacrosSlideOut;
using ui::widgets::PerformControls;
using widgets_test::pumpUntil;
using R = juce::Rectangle<int>;

// Converts a plain value through the parameter's range and writes it with host notification, so
// listeners and gesture recorders see it. The assertion returns from this helper on an unknown id.
void setPlain (VantrelAudioProcessor& processor, const juce::String& id, float plain)
{
    auto* parameter = processor.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// Reads the parameter's raw atomic value, which is in plain units, not normalised.
float plainOf (VantrelAudioProcessor& processor, const juce::String& id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

// Macro and target numbers are 1-based, as in the parameter ids: for example, route (p, 2, 3, 4,
// 0.1f) writes macro2Target3Dest = 4, then macro2Target3Depth = 0.1.
void route (VantrelAudioProcessor& processor, int macro, int target, int destination, float depth)
{
    const auto prefix = "macro" + juce::String (macro) + "Target" + juce::String (target);
    setPlain (processor, prefix + "Dest", (float) destination);
    setPlain (processor, prefix + "Depth", depth);
}

// Builds a synthetic mouse event at `position` with the press at `down`, both in the target's own
// coordinates and with the same timestamp. The event counts as dragged once the two points differ.
// Shift is the only modifier it can carry.
juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<int> position, juce::Point<int> down, bool shift = false,
                             int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(),
                             shift ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, now, down.toFloat(), now, clicks, position != down);
}

/** Presses at from, drags by delta and lets go. */
void drag (juce::Component& target, juce::Point<int> from, juce::Point<int> delta, bool shift = false)
{
    // A press, one step halfway (integer halving of the delta), one step to the full delta, then a
    // release, with every event keeping the original press point.
    target.mouseDown (mouseEvent (target, from, from, shift));
    target.mouseDrag (mouseEvent (target, from + delta / 2, from, shift));
    target.mouseDrag (mouseEvent (target, from + delta, from, shift));
    target.mouseUp (mouseEvent (target, from + delta, from, shift));
}

/** What in a page panel breaks its inset at a scale: a showing component outside the panel's
    content area, or a glyph reaching past the part of its component that shows (a caption with
    a letter cut) or out of the content area. */
juce::StringArray insetFaults (corvel::widgets::SectionFrame& page, float scale)
{
    // Walks the page's component tree. `shown` is the part of each component still visible through
    // all its ancestors, in page coordinates. Invisible or zero-size components end their branch.
    juce::StringArray faults;
    const auto content = page.getContentBounds();
    std::function<void (juce::Component&, juce::Rectangle<int>)> visit = [&] (juce::Component& c, juce::Rectangle<int> shown)
    {
        if (! c.isVisible() || c.getWidth() <= 0 || c.getHeight() <= 0)
            return;
        const auto inPage = page.getLocalArea (&c, c.getLocalBounds());
        // Components are named by their title, or by their C++ type name when they have none.
        const auto name = c.getTitle().isNotEmpty() ? c.getTitle() : juce::String (typeid (c).name());
        // The page itself is exempt; every other showing component must lie wholly inside the
        // content bounds.
        if (&c != &page && ! content.contains (inPage))
            faults.add (name + " at " + inPage.toString() + " outside " + content.toString());
        // The visible part and the content area are turned into the component's own coordinates,
        // where the painted glyph areas are measured.
        const auto visible = c.getLocalArea (&page, shown).toFloat();
        const auto inside = c.getLocalArea (&page, content).toFloat();
        for (const auto& glyph : widgets_test::glyphsPaintedBy (c, scale))
        {
            if (glyph.area.isEmpty())
                continue;
            // A glyph must fit within both its own clip and the visible part of its component, and
            // within the content area. Only the first failing glyph of each component is reported.
            const auto where = visible.getIntersection (glyph.clip.toFloat());
            if (! where.contains (glyph.area) || ! inside.contains (glyph.area))
            {
                faults.add (name + ": glyph " + juce::String::charToString ((juce::juce_wchar) glyph.glyph) + " at "
                            + glyph.area.toString() + " cut by " + where.toString());
                break;
            }
        }
        for (auto* child : c.getChildren())
            visit (*child, shown.getIntersection (page.getLocalArea (child, child->getLocalBounds())));
    };
    visit (page, page.getLocalBounds());
    return faults;
}
} // namespace

TEST (PerformPage, LayoutWithAndWithoutTargetEditing)
{
    // The page is built straight on a processor, without an editor, at 1336 x 684.
    VantrelAudioProcessor processor;
    MacrosSlideOut page (processor);
    page.setBounds (0, 0, 1336, 684);

    // Editing is turned on and then off again, so the last pass checks that the first layout comes
    // back.
    for (const bool editing : { false, true, false })
    {
        SCOPED_TRACE (editing);
        page.setShowsTargets (editing);
        EXPECT_EQ (page.getHeader().getBounds(), R (16, 16, 1304, 48));
        // The whole strip stays while the targets are edited; the scope and the cards give way.
        EXPECT_EQ (page.getPerformControls().getBounds(), R (16, 64, 1304, 236));
        EXPECT_TRUE (page.getPerformControls().isVisible());
        // Hidden parts report an empty rectangle, so the scope frame's bounds are R() while
        // targets are edited.
        EXPECT_EQ (page.getScopeFrame().getBounds(), editing ? R() : R (16, 316, 1304, 124));
        EXPECT_NE (page.getScopeFrame().isVisible(), editing);
        EXPECT_NE (page.getVariateButton().isVisible(), editing);
        if (! editing)
        {
            // Two 48 px buttons 8 px apart; the amount button ends at 1320, 16 px in from the
            // right edge.
            EXPECT_EQ (page.getVariateButton().getBounds(), R (1216, 456, 48, 48));
            EXPECT_EQ (page.getAmountButton().getBounds(), R (1272, 456, 48, 48));
        }
        for (int m = 0; m < 4; ++m)
        {
            EXPECT_NE (page.getCard (m).isVisible(), editing) << m;
            if (! editing)
            {
                // Four 320 px cards on a 328 px step: x = 16, 344, 672, 1000, the last ending at
                // 1320.
                EXPECT_EQ (page.getCard (m).getBounds(), R (16 + 328 * m, 512, 320, 156)) << m;
            }
        }
        // While editing, the caption takes the scope's old place at y 316 and the inspector fills
        // 348 to 648 below it.
        EXPECT_EQ (page.getTargetsCaption().getBounds(), editing ? R (16, 316, 1304, 24) : R());
        EXPECT_EQ (page.getInspector().getBounds(), editing ? R (16, 348, 1304, 300) : R());
        EXPECT_EQ (page.getInspector().isVisible(), editing);
        EXPECT_TRUE (page.getLocalBounds().contains (page.getInspector().getBounds()));
        EXPECT_EQ (page.getEditTargetsButton().getButtonText(), editing ? "HIDE EDIT" : "EDIT TARGETS");
        for (auto* action : { (juce::Component*) &page.getEditTargetsButton(), (juce::Component*) &page.getResetButton() })
            EXPECT_TRUE (page.getHeader().getLocalBounds().contains (action->getBounds()));
    }
}

TEST (PerformAndPatternPages, ContentKeepsThePanelInsetAndNoLetterIsCutAtEveryScale)
{
    VantrelAudioProcessor processor;
    MacrosSlideOut perform (processor);
    ui::widgets::PlayOverlay pattern (processor);
    for (auto* page : { static_cast<corvel::widgets::SectionFrame*> (&perform), static_cast<corvel::widgets::SectionFrame*> (&pattern) })
    {
        page->setBounds (0, 0, 1336, 684);
        // Both pages inset their content by 16 px on every side at this size.
        EXPECT_EQ (page->getContentBounds(), page->getLocalBounds().reduced (16)) << page->getTitle();
    }
    for (const bool editing : { false, true })
    {
        perform.setShowsTargets (editing);
        // Three scales for each editing state; the pattern page is checked in both passes too.
        for (const float scale : { 0.75f, 1.0f, 1.5f })
            for (auto* page : { static_cast<corvel::widgets::SectionFrame*> (&perform), static_cast<corvel::widgets::SectionFrame*> (&pattern) })
            {
                SCOPED_TRACE (page->getTitle() + (editing ? " editing targets" : "") + " at " + juce::String (scale));
                const auto faults = insetFaults (*page, scale);
                EXPECT_TRUE (faults.isEmpty()) << faults.joinIntoString ("\n");
            }
    }
}

TEST_F (EditorRig, PerformPageHeaderActionsAndVariation)
{
    REQUIRE_X_INPUT();
    auto editor = openEditor();
    editor->setActivePage (ui::MainPage::perform);
    EditorWindow window (*editor);
    // Workspace page component 1 must be the perform page once it is active; the assertions stop
    // the test if it is missing or not on screen.
    auto* page = dynamic_cast<MacrosSlideOut*> (editor->getWorkspace().getPageComponent (1));
    ASSERT_NE (page, nullptr);
    ASSERT_TRUE (page->isShowing());

    // Real clicks on the same button turn target editing on and then off again.
    xinput->clickCentre (page->getEditTargetsButton());
    ASSERT_TRUE (pumpUntil ([&] { return page->showsTargets(); }));
    xinput->clickCentre (page->getEditTargetsButton());
    ASSERT_TRUE (pumpUntil ([&] { return ! page->showsTargets(); }));

    // Every macro is set to 0.5 first, so the reset has something to bring back to 0.
    for (int m = 0; m < 4; ++m)
        processor().setMacroValue (m, 0.5f, 0), processor().setMacroValue (m, 0.5f, 2);
    xinput->clickCentre (page->getResetButton());
    // The wait is on macro 4, after which all four macro values must read 0.
    ASSERT_TRUE (pumpUntil ([&] { return plainOf (processor(), "macro4Value") == 0.0f; }));
    for (int m = 1; m <= 4; ++m)
        EXPECT_EQ (plainOf (processor(), "macro" + juce::String (m) + "Value"), 0.0f);

    // 30 -> 60 -> 15 -> 30 %, and every card gets the amount.
    for (const auto* expected : { "60%", "15%", "30%" })
    {
        // Starting from 30%, each click steps 30 -> 60 -> 15 -> 30, and card 2's amount must match
        // the page's after each step.
        page->getAmountButton().triggerClick();
        pumpUntil ([&] { return page->getAmountButton().getButtonText() == expected; });
        EXPECT_EQ (page->getAmountButton().getButtonText(), expected);
        EXPECT_NEAR (page->getCard (2).getVariationAmount(), page->getVariationAmount(), 1.0e-6f);
    }
    // After the cycle the amount is back at 30%, so each variation may move any macro by at most
    // 0.30.
    for (int round = 0; round < 10; ++round)
    {
        float before[4];
        for (int m = 0; m < 4; ++m)
            before[m] = plainOf (processor(), "macro" + juce::String (m + 1) + "Value");
        page->getVariateButton().triggerClick();
        // A predicate that never holds just makes pumpUntil pump for its whole 20 ms wait.
        pumpUntil ([] { return false; }, 20);
        for (int m = 0; m < 4; ++m)
            EXPECT_LE (std::abs (plainOf (processor(), "macro" + juce::String (m + 1) + "Value") - before[m]), 0.30f + 1.0e-5f);
    }

    // A loop started on the Pattern page shows on PLAY within a tick.
    auto& controls = page->getPerformControls();
    // The controls' timer tick is called directly; one tick must be enough for PLAY to show the
    // running loop. The loop is stopped again at the end.
    processor().setPreviewLoopRunning (true);
    controls.timerCallback();
    EXPECT_EQ (controls.getPlayButton().getButtonText(), "STOP LOOP");
    EXPECT_TRUE (controls.getPlayButton().getToggleState());
    processor().setPreviewLoopRunning (false);
}

// The macro names are labels made under the palette the editor opened with; after a change to the
// light appearance they show, and are edited, in the new palette's colours.
TEST_F (EditorRig, MacroNamesTakeThePaletteChosenAfterThem)
{
    auto editor = openEditor();
    editor->setActivePage (ui::MainPage::perform);
    auto* page = dynamic_cast<MacrosSlideOut*> (editor->getWorkspace().getPageComponent (1));
    ASSERT_NE (page, nullptr);
    // The field colour is taken under the opening palette, and the assertion after the switch
    // makes sure the light palette really differs.
    const auto darkField = ui::tokens().bgSurface2;
    editor->getSettingsPanel().onAppearanceModeChanged ("light");
    const auto& palette = ui::tokens();
    ASSERT_NE (palette.bgSurface2, darkField);

    for (int m = 0; m < 4; ++m)
    {
        // The inspector's name labels take the new text colour and keep a transparent background.
        auto& row = page->getInspector().getRow (m).getNameLabel();
        EXPECT_EQ (row.findColour (juce::Label::textColourId), palette.textPrimary) << "row " << m;
        EXPECT_TRUE (row.findColour (juce::Label::backgroundColourId).isTransparent()) << "row " << m;

        auto& name = page->getCard (m).getNameLabel();
        EXPECT_EQ (name.findColour (juce::Label::textColourId), palette.textPrimary) << "card " << m;
        // Opening the editor creates the label's text field, whose colours must also come from the
        // new palette; hideEditor (true) then discards the edit.
        name.showEditor();
        auto* field = name.getCurrentTextEditor();
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->findColour (juce::TextEditor::backgroundColourId), palette.bgSurface2) << "card " << m;
        EXPECT_EQ (field->findColour (juce::TextEditor::focusedOutlineColourId), palette.accentSelection) << "card " << m;
        EXPECT_EQ (field->findColour (juce::TextEditor::textColourId), palette.textPrimary) << "card " << m;
        name.hideEditor (true);
    }
}

TEST (PerformControls, EnableRulesFormattersAndParsers)
{
    VantrelAudioProcessor processor;
    PerformControls controls (processor);
    // Each case holds plain choice indexes for polyphony, unison count and perform mode, and which
    // controls should then be enabled.
    const struct
    {
        float polyphony, unison, mode;
        bool legato, poly, detune;
    } cases[] = {
        { 0, 0, 0, true, true, false },  // mono, one voice each, off
        { 1, 0, 0, false, true, false }, // two voices
        { 0, 1, 0, false, true, true },  // unison 2
        { 0, 0, 1, true, false, false }, // sequencer
        { 2, 3, 2, false, false, true }, // arp, four voices, unison 8
    };
    for (const auto& c : cases)
    {
        setPlain (processor, "polyphony", c.polyphony);
        setPlain (processor, "unisonCount", c.unison);
        setPlain (processor, "performMode", c.mode);
        // Nothing runs the controls' timer here, so the test calls refresh after each change.
        controls.refresh();
        SCOPED_TRACE (juce::String (c.polyphony) + " " + juce::String (c.unison) + " " + juce::String (c.mode));
        EXPECT_EQ (controls.getLegatoToggle().isEnabled(), c.legato);
        EXPECT_EQ (controls.getChip ("POLY").isEnabled(), c.poly);
        EXPECT_EQ (controls.getChip ("DETUNE").isEnabled(), c.detune);
        EXPECT_EQ (controls.getChip ("SPREAD").isEnabled(), c.detune);
        EXPECT_TRUE (controls.getChip ("UNISON").isEnabled());
    }

    // The octave's plain value is the shown octave plus 2: "+1" parses to 3 and "-2" to 0, and
    // plain 3 shows as "+1". Text without a number gives no value.
    EXPECT_EQ (PerformControls::parseOctave ("oct +1").value_or (-1.0), 3.0);
    EXPECT_EQ (PerformControls::parseOctave ("-2").value_or (-1.0), 0.0);
    EXPECT_FALSE (PerformControls::parseOctave ("up").has_value());
    // Glide is in seconds: below one second it shows whole milliseconds, and from one second up it
    // shows seconds with two decimals.
    EXPECT_EQ (PerformControls::formatGlide (0.25), "250 ms");
    EXPECT_EQ (PerformControls::formatGlide (1.5), "1.50 s");
    EXPECT_EQ (PerformControls::formatGlide (0.0), "0 ms");
    setPlain (processor, "octave", 3.0f);
    EXPECT_EQ (controls.getChip ("OCT").getValueText(), "+1");
}

TEST (MacroCard, DragsMoveTheValueAndTheDepthsInOneGestureEach)
{
    VantrelAudioProcessor processor;
    // Macro 2 gets six targets, target t on destination t, all at depth 0.1 except target 4 at
    // 0.35.
    for (int t = 1; t <= 6; ++t)
        route (processor, 2, t, t, t == 4 ? 0.35f : 0.1f);
    // Cards are indexed from 0, so card 1 is macro 2.
    MacroPerformanceCard card (processor, 1);
    card.setBounds (0, 0, 328, 156);
    card.refresh();
    const auto geometry = card.computeGeometry();
    ASSERT_EQ (geometry.rowTargets.size(), 4u); // six targets show four
    const auto disc = geometry.disc.getCentre();

    // A drag 105 px up from the disc centre raises the value by 0.5, or by 0.25 with shift, each
    // as one gesture. The value is reset to 0 and the card refreshed before each drag.
    for (auto [shift, expected] : { std::pair { false, 0.5f }, std::pair { true, 0.25f } })
    {
        processor.setMacroValue (1, 0.0f, 0), processor.setMacroValue (1, 0.0f, 2);
        card.refresh();
        widgets_test::GestureRecorder recorder (processor);
        drag (card, disc, { 0, -105 }, shift);
        EXPECT_NEAR (plainOf (processor, "macro2Value"), expected, 1.0e-4f);
        EXPECT_EQ (recorder.begins, 1);
        EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    }

    // Row 4 drives the fourth target.
    const auto track = geometry.tracks[3];
    for (auto [shift, expected] : { std::pair { false, 0.85f }, std::pair { true, 0.60f } })
    {
        setPlain (processor, "macro2Target4Depth", 0.35f);
        card.refresh();
        widgets_test::GestureRecorder recorder (processor);
        drag (card, track.getCentre(), { 60, 0 }, shift);
        EXPECT_NEAR (plainOf (processor, "macro2Target4Depth"), expected, 1.0e-4f);
        EXPECT_NEAR (plainOf (processor, "macro2Target3Depth"), 0.1f, 1.0e-4f);
        EXPECT_EQ (recorder.begins, 1);
        EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    }

    // A double-click on the disc returns the value to 0, in one gesture; elsewhere it does nothing.
    processor.setMacroValue (1, 0.7f, 0), processor.setMacroValue (1, 0.7f, 2);
    card.refresh();
    // A double-click at (4, 150), away from the disc, leaves 0.7 in place. The recorder is created
    // only after it, so it counts just the disc double-click, which writes 0 in one gesture.
    card.mouseDoubleClick (mouseEvent (card, { 4, 150 }, { 4, 150 }, false, 2));
    EXPECT_NEAR (plainOf (processor, "macro2Value"), 0.7f, 1.0e-6f);
    widgets_test::GestureRecorder recorder (processor);
    card.mouseDoubleClick (mouseEvent (card, disc, disc, false, 2));
    EXPECT_EQ (plainOf (processor, "macro2Value"), 0.0f);
    EXPECT_EQ (recorder.begins, 1);
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();

    // A macro without targets says so.
    for (int t = 1; t <= 8; ++t)
        route (processor, 1, t, 0, 0.0f);
    MacroPerformanceCard empty (processor, 0);
    empty.setBounds (0, 0, 328, 156);
    EXPECT_TRUE (empty.computeGeometry().rowTargets.empty());
    processor.setMacroName (0, "");
    empty.refresh();
    EXPECT_EQ (empty.getNameLabel().getText(), "M1");
}

TEST (MacroCard, EveryShownTargetRowHasAUsableTrackInsideTheCard)
{
    VantrelAudioProcessor processor;
    for (int shown = 1; shown <= 4; ++shown)
    {
        // Targets past `shown` get destination 0, so the card shows 1 to 4 rows; a new card is
        // built for each count.
        for (int t = 1; t <= 8; ++t)
            route (processor, 1, t, t <= shown ? t : 0, 0.3f);
        MacroPerformanceCard card (processor, 0);
        for (const int height : { 156, 154 }) // the card's height without and with target editing
        {
            SCOPED_TRACE (juce::String (shown) + " rows, card height " + juce::String (height));
            card.setBounds (0, 0, 320, height);
            card.refresh();
            const auto geometry = card.computeGeometry();
            // For every height, each shown row must keep a track at least 40 x 10 inside its row
            // and the card, a label at least 48 wide, and a place below the previous row and below
            // the name label.
            ASSERT_EQ (geometry.tracks.size(), (size_t) shown);
            for (size_t r = 0; r < geometry.tracks.size(); ++r)
            {
                const auto track = geometry.tracks[r];
                EXPECT_GE (track.getWidth(), 40) << "row " << r + 1;
                EXPECT_GE (track.getHeight(), 10) << "row " << r + 1;
                EXPECT_TRUE (geometry.rows[r].contains (track)) << "row " << r + 1;
                EXPECT_TRUE (card.getLocalBounds().contains (geometry.rows[r])) << "row " << r + 1;
                EXPECT_GE (geometry.labels[r].getWidth(), 48) << "row " << r + 1;
                if (r > 0)
                {
                    EXPECT_GE (geometry.rows[r].getY(), geometry.rows[r - 1].getBottom()) << "row " << r + 1;
                }
            }
            EXPECT_GE (geometry.rows.front().getY(), card.getNameLabel().getBottom());
        }
    }
}

TEST (MacroRow, MenuAndClearWriteTheTargetsInGestures)
{
    VantrelAudioProcessor processor;
    // Every target of macro 3 is cleared first, since the default sound routes some of them.
    for (int t = 1; t <= 8; ++t)
        route (processor, 3, t, 0, 0.0f); // the default sound routes some
    // Rows are indexed from 0, so row 2 edits macro 3.
    MacroRow row (processor, 2);
    row.setBounds (0, 0, 1336, 64);

    // The destination menu must not offer the macros themselves as destinations.
    auto menu = row.createDestinationMenu (0);
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        for (int m = 1; m <= 4; ++m)
            EXPECT_NE (it.getItem().text, "macro " + juce::String (m));
    EXPECT_EQ (row.getDestinationButton (0).getButtonText(), "(unassigned)");
    EXPECT_FALSE (row.getDepthBar (0).isVisible());

    // A destination chosen at depth 0 gets depth 0.5; at -0.3 the depth stays.
    auto* dest = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("macro3Target1Dest"));
    ASSERT_NE (dest, nullptr);
    const auto choice = dest->choices[3];
    {
        widgets_test::GestureRecorder recorder (processor);
        ASSERT_TRUE (runMenuItem (row.createDestinationMenu (0), choice));
        EXPECT_EQ (dest->getIndex(), 3);
        EXPECT_NEAR (plainOf (processor, "macro3Target1Depth"), 0.5f, 1.0e-4f);
        // Picking a destination on a target at depth 0 writes the destination and the depth 0.5,
        // each in a gesture of its own.
        EXPECT_EQ (recorder.begins, 2);
        EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    }
    EXPECT_EQ (row.getDestinationButton (0).getButtonText(), choice);
    EXPECT_TRUE (row.getDepthBar (0).isVisible());
    // A target whose depth is already non-zero keeps it when a destination is picked.
    setPlain (processor, "macro3Target2Depth", -0.3f);
    ASSERT_TRUE (runMenuItem (row.createDestinationMenu (1), choice));
    EXPECT_NEAR (plainOf (processor, "macro3Target2Depth"), -0.3f, 1.0e-4f);

    // Targets 5-8 are reached by paging the row.
    row.setTargetPage (1);
    ASSERT_TRUE (runMenuItem (row.createDestinationMenu (3), choice));
    EXPECT_EQ (plainOf (processor, "macro3Target8Dest"), 3.0f);

    // Clear zeroes all eight, each write a gesture of its own.
    widgets_test::GestureRecorder recorder (processor);
    row.getClearButton().triggerClick();
    pumpUntil ([&] { return plainOf (processor, "macro3Target8Dest") == 0.0f; });
    for (int t = 1; t <= 8; ++t)
    {
        EXPECT_EQ (plainOf (processor, "macro3Target" + juce::String (t) + "Dest"), 0.0f) << t;
        EXPECT_EQ (plainOf (processor, "macro3Target" + juce::String (t) + "Depth"), 0.0f) << t;
    }
    // Eight destinations and eight depths are written, 16 gestures in all, and clear waits on
    // target 8's destination as the last of them.
    EXPECT_EQ (recorder.begins, 16);
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
}
} // namespace vantrel::test

namespace vantrel::test
{
TEST (MacroInspector, ARealDragOnADepthBarWritesTheDepthItShowsAndTheBarFollowsTheParameter)
{
    REQUIRE_X_INPUT();
    VantrelAudioProcessor processor;
    // Only target 3 of macro 2 is routed, to destination 4 at depth 0, so target 2's depth can be
    // checked as untouched.
    for (int t = 1; t <= 8; ++t)
        route (processor, 2, t, t == 3 ? 4 : 0, 0.0f);
    ui::widgets::MacroAssignmentInspector inspector (processor);
    widgets_test::TestWindow window (1000, 320);
    window.addAndMakeVisible (inspector);
    inspector.setBounds (0, 0, 1000, 320);
    inspector.refresh();
    // The inspector must be on screen in a real window before simulated pointer input is sent.
    ASSERT_TRUE (window.showAndWait());

    // Macro 2, its third target: the bar's own track spans -1 .. 1 of the depth's range.
    auto& bar = inspector.getRow (1).getDepthBar (2);
    ASSERT_TRUE (bar.isShowing());
    // A value v in -1..1 sits at x = track * (1 + v) / 2, so the centre, track / 2, is depth 0.
    // For a 400 px track, 0.5 lands at x 300.
    const auto track = (float) bar.getTrackWidth();
    const auto depth = [&] { return plainOf (processor, "macro2Target3Depth"); };
    // One pixel spans 2 / track of the value, so 2.5 / track allows about a pixel and a quarter;
    // for a 400 px track that is 0.00625.
    const auto tolerance = 2.5f / track; // a pixel either side of the point
    struct Drag
    {
        float to, expected;
    };
    // A drag past the track's end, to 1.3, clamps at 1.0.
    for (const auto& [to, expected] : { Drag { 0.5f, 0.5f }, Drag { -0.5f, -0.5f }, Drag { 0.25f, 0.25f }, Drag { 1.3f, 1.0f } })
    {
        SCOPED_TRACE ("drag to " + juce::String (to));
        widgets_test::GestureRecorder recorder (processor);
        // The press starts at the bar's centre, pumps so the press registers, moves in four steps
        // with pumping after each, then releases, as real pointer motion would.
        const auto y = bar.getHeight() / 2;
        const auto from = widgets_test::TestWindow::screenPointOf (bar, { (int) (track / 2.0f), y });
        const auto end = widgets_test::TestWindow::screenPointOf (bar, { juce::roundToInt (track * (1.0f + to) / 2.0f), y });
        xinput->moveTo (from);
        xinput->pressButton();
        widgets_test::pumpMessages (40);
        for (int step = 1; step <= 4; ++step)
        {
            xinput->moveTo (from + (end - from) * step / 4);
            widgets_test::pumpMessages (30);
        }
        xinput->releaseButton();
        // Waits for exactly one gesture, fully closed, before the written depth and the bar are
        // compared.
        ASSERT_TRUE (pumpUntil ([&] { return recorder.begins == 1 && recorder.balanced(); }));
        EXPECT_NEAR (depth(), expected, tolerance);
        EXPECT_NEAR (bar.getValue(), expected, tolerance);
        EXPECT_EQ (plainOf (processor, "macro2Target2Depth"), 0.0f);
    }
    // The pointer is moved off the bar before the rendering checks.
    xinput->moveTo ({ 0, 0 });

    // A host's write shows where its value puts it: the fill runs from the centre to that point.
    widgets_test::ScopedTheme theme (widgets_test::makeProbeTheme());
    // The fill is the display accent as moved to stand out from the track.
    const auto fill = corvel::readableOn (widgets_test::probeColour (corvel::ColourRole::accentDisplay),
                                          widgets_test::probeColour (corvel::ColourRole::borderSubtle), 3.0);
    // A host write followed by a refresh must move the bar to the written value.
    for (const float value : { -0.5f, 0.75f })
    {
        SCOPED_TRACE ("depth " + juce::String (value));
        setPlain (processor, "macro2Target3Depth", value);
        inspector.refresh();
        EXPECT_NEAR (bar.getValue(), value, 1.0e-6f);
        const auto image = widgets_test::renderComponent (bar);
        const auto y = bar.getHeight() / 2;
        // Example for -0.5: x(-0.5) = track / 4. The pixel 4 px from it toward the centre must be
        // fill, while the mirror point 4 px inside x(0.5) and the point 6 px beyond x(-0.5) must
        // not be, so the fill runs only from the centre to the value.
        const auto x = [&] (float v) { return juce::roundToInt (track * (1.0f + v) / 2.0f); };
        EXPECT_PIXEL (image, x (value) + (value < 0 ? 4 : -4), y, fill, 8);
        EXPECT_FALSE (widgets_test::near (image.getPixelAt (x (-value) + (value < 0 ? -4 : 4), y), fill, 8)) << "the other side";
        EXPECT_FALSE (widgets_test::near (image.getPixelAt (x (value) + (value < 0 ? -6 : 6), y), fill, 8)) << "past the value";
    }
}
} // namespace vantrel::test
