// The preset navigator: arrows, browse and manage presses, counter and inline rename.

#include "corvel/widgets/PresetNavigator.h"
#include "widgets/controls/ControlsSupport.h"

#include <gtest/gtest.h>

using corvel::ColourRole;
using corvel::widgets::PresetNavigator;
using controls_test::countPixelsNear;
using widgets_test::probeColour;
using widgets_test::pumpMessages;
using widgets_test::pumpUntil;

// The counter shows the position as at least two digits over the total. Both are held to at least
// 1, so a zero position and a zero total both read "01 / 01", and a total of 100 shows whole.
TEST (PresetNavigator, LayoutCounterAndArrows)
{
    PresetNavigator nav;
    EXPECT_EQ (nav.getBounds(), juce::Rectangle<int> (0, 0, 452, 48));
    EXPECT_EQ (nav.getTooltip(), "Click name to browse presets - right-click to rename or manage");
    EXPECT_EQ (nav.getCounterText(), "01 / 01");

    nav.setPosition (0, 0);
    EXPECT_EQ (nav.getCounterText(), "01 / 01");
    nav.setPosition (3, 100);
    EXPECT_EQ (nav.getCounterText(), "03 / 100");
    // A negative position is clamped up to the first preset, while the total of 12 stays as given.
    nav.setPosition (-4, 12);
    EXPECT_EQ (nav.getCounterText(), "01 / 12");

    auto& prev = nav.getPreviousButton();
    auto& next = nav.getNextButton();
    EXPECT_EQ (prev.getName(), "prev");
    EXPECT_EQ (next.getName(), "next");
    EXPECT_EQ (prev.getTitle(), "Previous preset");
    EXPECT_EQ (next.getTitle(), "Next preset");
    EXPECT_EQ (prev.getTooltip(), "Load the previous preset in this category.");
    EXPECT_EQ (next.getTooltip(), "Load the next preset in this category.");
    EXPECT_TRUE (next.getWantsKeyboardFocus());
    EXPECT_EQ (next.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // The arrows are 48 px squares at each end, with an 8 px gap on each side of the name area.
    // That puts the name area at 48 + 8 = 56 and gives it 452 - 2 * 56 = 340 px, and the next
    // arrow sits at 452 - 48 = 404.
    EXPECT_EQ (prev.getBounds(), juce::Rectangle<int> (0, 0, 48, 48));
    EXPECT_EQ (next.getBounds(), juce::Rectangle<int> (404, 0, 48, 48));
    EXPECT_EQ (nav.getNameArea(), juce::Rectangle<int> (56, 0, 340, 48));

    // Narrow navigators never get negative areas.
    nav.setSize (60, 48);
    EXPECT_EQ (prev.getBounds(), juce::Rectangle<int> (0, 0, 48, 48));
    // At 60 px wide the previous arrow keeps its 48 px, and the next arrow starts past the 8 px
    // gap at 56 with the 4 px that remain. The name area is held at zero width instead of 60 -
    // 112.
    EXPECT_EQ (next.getBounds(), juce::Rectangle<int> (56, 0, 4, 48));
    EXPECT_EQ (nav.getNameArea().getWidth(), 0);
}

TEST (PresetNavigator, PaintsNameAndCounterUnlessEditing)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    PresetNavigator nav;
    nav.setPresetName ("Deep Bass *");
    nav.setPosition (3, 100);

    // Only the navigator's own paint runs here, not its children, so the arrow buttons are not
    // drawn and any text found comes from the name or the counter.
    const auto paintOnly = [&] { return widgets_test::renderPainting (452, 48, [&] (juce::Graphics& g) { nav.paint (g); }); };
    auto image = paintOnly();
    // The name is drawn in the primary text colour at the left of the name area. The counter is
    // drawn in the muted colour near its right end, and the check for the muted colour uses a
    // looser tolerance.
    EXPECT_GT (countPixelsNear (image, probeColour (ColourRole::textPrimary), 8, { 56, 0, 200, 48 }), 5);
    EXPECT_GT (countPixelsNear (image, probeColour (ColourRole::textMuted), 40, { 300, 0, 96, 48 }), 3);
    EXPECT_EQ (countPixelsNear (image, probeColour (ColourRole::textPrimary), 8, { 0, 0, 56, 48 }), 0);

    // While editing, the editor covers exactly the name area and the navigator paints nothing
    // under it, so every one of the 452 * 48 pixels is the background colour.
    nav.beginPresetNameEdit();
    ASSERT_NE (nav.getNameEditor(), nullptr);
    EXPECT_EQ (nav.getNameEditor()->getBounds(), juce::Rectangle<int> (56, 0, 340, 48));
    image = paintOnly();
    EXPECT_EQ (countPixelsNear (image, widgets_test::renderBackground, 0), 452 * 48) << "nothing under the editor";
}

TEST (PresetNavigator, LongNamesKeepTheirFontAndEndInAnEllipsisBeforeTheUnsavedMark)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    PresetNavigator nav;
    nav.setSize (440, 32);
    nav.setPosition (1, 100);
    const juce::String stem ("Deep Bass");
    const juce::String longName (stem + " with a long descriptive name that runs on and on, past the counter");
    const auto ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");
    const auto render = [&] (const juce::String& name)
    {
        nav.setPresetName (name);
        return widgets_test::renderPainting (440, 32, [&] (juce::Graphics& g) { nav.paint (g); });
    };

    // Short names show whole.
    for (const auto* name : { "Deep Bass", "Deep Bass *" })
    {
        nav.setPresetName (name);
        // A name that fits is returned by getShownName unchanged, with or without the trailing
        // unsaved mark.
        EXPECT_EQ (nav.getShownName(), name);
    }

    // Clean or unsaved, a long name is cut at a character with a plain ellipsis, the mark after it.
    nav.setPresetName (longName);
    const auto clean = nav.getShownName();
    nav.setPresetName (longName + " *");
    const auto unsaved = nav.getShownName();
    ASSERT_TRUE (clean.endsWith (ellipsis)) << clean;
    ASSERT_TRUE (unsaved.endsWith (ellipsis + " *")) << unsaved;
    // Dropping the single ellipsis character must leave a prefix of the full name, so the cut
    // falls on a character boundary.
    EXPECT_TRUE (longName.startsWith (clean.dropLastCharacters (1))) << clean;
    // Dropping three characters (the ellipsis, the space and the star) must leave a prefix of the
    // clean shortening. The unsaved form is cut at least as short, to make room for its mark.
    EXPECT_TRUE (clean.startsWith (unsaved.dropLastCharacters (3))) << unsaved;

    // Drawn at the font's own width: the first word's pixels are those of the short name, in
    // either state, and the counter's pixels never move.
    const auto shortImage = render (stem);
    // Both areas are compared pixel for pixel against the short name's render. Equal pixels in the
    // first word show the font was not shrunk, and equal pixels in the counter area show the
    // counter did not move.
    const juce::Rectangle<int> firstWord { 64, 0, 50, 32 }, counter { 330, 0, 54, 32 };
    for (const auto& name : { longName, longName + " *" })
    {
        const auto image = render (name);
        // Differing pixels are counted over both areas, and any nonzero count fails for that name.
        int differing = 0;
        for (const auto& area : { firstWord, counter })
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    differing += image.getPixelAt (x, y) != shortImage.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << name;
    }
}

// ---------------------------------------------------------------------------------------------

class PresetNavigatorInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Pending messages are pumped before the input helper is checked, and the fixture is
        // skipped or fails when there is no display that can take synthetic input.
        pumpMessages (10);
        if (xinput == nullptr)
            VANTREL_SKIP_OR_FAIL ("no X display with the XTest extension (run under xvfb-run)");

        window = std::make_unique<widgets_test::TestWindow> (500, 140);
        window->addAndMakeVisible (nav);
        window->addAndMakeVisible (elsewhere);
        nav.setTopLeftPosition (20, 20);
        elsewhere.setBounds (20, 90, 100, 30);
        elsewhere.setWantsKeyboardFocus (true);
        nav.setPresetName ("Init");
        // Each callback appends to events, so a test can check both which actions fired and in
        // what order.
        nav.onPrevious = [this] { events.add ("previous"); };
        nav.onNext = [this] { events.add ("next"); };
        nav.onBrowse = [this] { events.add ("browse"); };
        nav.onRename = [this] (juce::String name) { events.add ("rename:" + name); };
        // The manage request records whether its anchor is the navigator itself.
        nav.setOnManageRequested ([this] (juce::Component& anchor)
                                  { events.add (&anchor == &nav ? "manage" : "manage elsewhere"); });
        ASSERT_TRUE (window->showAndWait());
    }

    // A 400 ms pause keeps successive synthetic clicks from being merged into a double click.
    void waitBetweenClicks() { pumpMessages (400); } // no accidental double-clicks

    // This is fetched when the fixture is built and may be null, which SetUp checks before
    // anything else.
    widgets_test::XInput* xinput = widgets_test::XInput::get();
    std::unique_ptr<widgets_test::TestWindow> window;
    PresetNavigator nav;
    juce::Component elsewhere;
    juce::StringArray events;
};

TEST_F (PresetNavigatorInput, ArrowsBrowseAndManage)
{
    xinput->click (controls_test::screenCentre (nav.getPreviousButton()));
    ASSERT_TRUE (pumpUntil ([&] { return events.size() == 1; }));
    waitBetweenClicks();
    xinput->click (controls_test::screenCentre (nav.getNextButton()));
    ASSERT_TRUE (pumpUntil ([&] { return events.size() == 2; }));
    waitBetweenClicks();
    // The point x = 150 lies inside the name area (56 to 396), so a left click browses. The same
    // point with button 3, a right click, asks to manage with the navigator as anchor.
    xinput->click (controls_test::screenPoint (nav, { 150, 24 }));
    ASSERT_TRUE (pumpUntil ([&] { return events.size() == 3; }));
    waitBetweenClicks();
    xinput->click (controls_test::screenPoint (nav, { 150, 24 }), 3);
    ASSERT_TRUE (pumpUntil ([&] { return events.size() == 4; }));
    EXPECT_EQ (events.joinIntoString (","), "previous,next,browse,manage");

    // A right click on an arrow never asks to manage; a press in the gap does nothing.
    waitBetweenClicks();
    xinput->click (controls_test::screenCentre (nav.getNextButton()), 3);
    waitBetweenClicks();
    // The point x = 400 falls in the gap between the name area's end at 396 and the next arrow at
    // 404.
    xinput->click (controls_test::screenPoint (nav, { 400, 24 }));
    pumpMessages (100);
    // removeString drops every "next" entry: the earlier left click's and the one the right click
    // on the arrow fired. The expected list therefore has no "next" at all.
    events.removeString ("next"); // the framework button answers any mouse button
    EXPECT_EQ (events.joinIntoString (","), "previous,browse,manage");
}

TEST_F (PresetNavigatorInput, RenameCommitsTrimmedNamesAndIgnoresBlanks)
{
    nav.beginPresetNameEdit();
    auto* editor = nav.getNameEditor();
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return editor->hasKeyboardFocus (false); }));
    EXPECT_EQ (editor->getText(), "Init");
    // The editor opens holding the current name with all four characters selected, so the typed
    // text replaces it.
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, 4)) << "all selected";

    xinput->typeText ("  Deep Bass ");
    pumpMessages (50);
    nav.beginPresetNameEdit(); // already open: keeps the typed text
    EXPECT_EQ (nav.getNameEditor(), editor);
    xinput->tapKey (widgets_test::XInput::returnKey);
    ASSERT_TRUE (pumpUntil ([&] { return nav.getNameEditor() == nullptr; }));
    // The typed "  Deep Bass " is committed with its spaces trimmed, reported once, and becomes
    // the preset name.
    EXPECT_EQ (events, juce::StringArray ("rename:Deep Bass"));
    EXPECT_EQ (nav.getPresetName(), "Deep Bass");

    // Blanks only: the editor closes, the name stays, nothing is reported.
    nav.beginPresetNameEdit();
    ASSERT_TRUE (pumpUntil ([&] { return nav.getNameEditor() != nullptr && nav.getNameEditor()->hasKeyboardFocus (false); }));
    xinput->typeText ("   ");
    xinput->tapKey (widgets_test::XInput::returnKey);
    ASSERT_TRUE (pumpUntil ([&] { return nav.getNameEditor() == nullptr; }));
    // The count staying at 1 shows the blank entry reported nothing.
    EXPECT_EQ (events.size(), 1);
    EXPECT_EQ (nav.getPresetName(), "Deep Bass");

    // Escape cancels.
    nav.beginPresetNameEdit();
    ASSERT_TRUE (pumpUntil ([&] { return nav.getNameEditor() != nullptr && nav.getNameEditor()->hasKeyboardFocus (false); }));
    xinput->typeText ("Other");
    xinput->tapKey (widgets_test::XInput::escapeKey);
    ASSERT_TRUE (pumpUntil ([&] { return nav.getNameEditor() == nullptr; }));
    EXPECT_EQ (events.size(), 1);
    EXPECT_EQ (nav.getPresetName(), "Deep Bass");

    // Focus moving away commits.
    nav.beginPresetNameEdit();
    ASSERT_TRUE (pumpUntil ([&] { return nav.getNameEditor() != nullptr && nav.getNameEditor()->hasKeyboardFocus (false); }));
    xinput->typeText ("Sub Line");
    pumpMessages (50);
    // Moving keyboard focus to the other component closes the editor and commits its text as a
    // second rename.
    elsewhere.grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&] { return nav.getNameEditor() == nullptr; }));
    EXPECT_EQ (events.joinIntoString (","), "rename:Deep Bass,rename:Sub Line");
}
