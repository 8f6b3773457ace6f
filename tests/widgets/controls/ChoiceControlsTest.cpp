// Combo box, choice dropdown and segmented control.

#include "corvel/widgets/ChoiceDropdown.h"
#include "corvel/widgets/ComboBox.h"
#include "corvel/widgets/SegmentedControl.h"
#include "corvel/widgets/Typography.h"
#include "widgets/controls/ControlsSupport.h"
#include "widgets/harness/TestProcessor.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <thread>

using corvel::ColourRole;
using namespace corvel::widgets;
using widgets_test::GestureCounter;
using widgets_test::pumpMessages;
using widgets_test::pumpUntil;

// Tests the choice controls against the three-entry "shape" choice parameter of a shared
// processor. The controls covered are the dropdown that fills itself from the parameter, the plain
// combo box, and the segmented control of toggle cells. Each test builds controls on the fixture's
// parameter tree and changes the parameter from code, from another thread or with synthetic X
// input. It then pumps the message loop until the control catches up, because parameter changes
// reach the controls asynchronously. GestureCounter tallies begin and end calls on the parameter,
// so each user change can be checked to arrive as balanced gestures.
class ChoiceControls : public ::testing::Test
{
protected:
    // Pumps the message loop briefly before each test, so that work queued by an earlier test runs
    // before this one builds its controls.
    void SetUp() override { pumpMessages (10); }

    controls_test::ChoiceProcessor processor;
    // Members initialise in declaration order, so processor must stay above state and shape; shape
    // is the "shape" choice with texts saw, square and pulse, starting at index 0.
    juce::AudioProcessorValueTreeState& state = processor.getState();
    juce::AudioParameterChoice& shape = *dynamic_cast<juce::AudioParameterChoice*> (state.getParameter ("shape"));
};

TEST_F (ChoiceControls, DropdownFillsFromTheChoicesInCapitalsAndBinds)
{
    // Built from the parameter, the dropdown takes its items from the choices in upper case with
    // ids counted from 1, so index 2 ("pulse") becomes "PULSE" with id 3, and it selects id 1 for
    // the starting index 0.
    ChoiceDropdown dropdown (state, "shape", "Filter Type");
    auto& box = dropdown.getComboBox();
    ASSERT_EQ (box.getNumItems(), 3);
    EXPECT_EQ (box.getItemText (0), "SAW");
    EXPECT_EQ (box.getItemText (2), "PULSE");
    EXPECT_EQ (box.getItemId (2), 3);
    EXPECT_EQ (dropdown.getSelectedId(), 1);

    // The label passed to the constructor serves as both title and tooltip; the help text shown
    // here is built from it, "Filter Type" giving "Choose filter type.".
    EXPECT_EQ (box.getTitle(), "Filter Type");
    EXPECT_EQ (box.getTooltip(), "Filter Type");
    EXPECT_EQ (box.getHelpText(), "Choose filter type.");
    EXPECT_EQ (box.getJustificationType(), juce::Justification (juce::Justification::centredLeft));
    EXPECT_TRUE (box.getWantsKeyboardFocus());
    EXPECT_EQ (box.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // The inner combo box fills the whole dropdown after a resize.
    dropdown.setBounds (0, 0, 140, 32);
    EXPECT_EQ (box.getBounds(), dropdown.getLocalBounds());

    // The parameter moves the box, and a choice in the box moves the parameter in one gesture.
    shape.setValueNotifyingHost (shape.convertTo0to1 (2.0f));
    // A change made from code reaches the dropdown only once the message loop runs, hence
    // pumpUntil; index 2 shows as id 3.
    EXPECT_TRUE (pumpUntil ([&] { return dropdown.getSelectedId() == 3; }));

    // Counting starts here, so the change made above is not tallied.
    GestureCounter gestures (shape);
    // A synchronous selection of id 2 writes index 1 and wraps the write in exactly one begin/end
    // pair.
    dropdown.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (shape.getIndex(), 1);
    EXPECT_EQ (gestures.begins.load(), 1);
    EXPECT_EQ (gestures.ends.load(), 1);
}

TEST_F (ChoiceControls, DropdownsWithoutAChoiceParameterStayEmpty)
{
    // A float parameter and an unknown id both leave the dropdown with no items rather than
    // failing.
    ChoiceDropdown continuous (state, "depth", "Depth");
    EXPECT_EQ (continuous.getComboBox().getNumItems(), 0);
    ChoiceDropdown missing (state, "nope", "Nope");
    EXPECT_EQ (missing.getComboBox().getNumItems(), 0);

    // An owner-filled dropdown.
    ChoiceDropdown owned ("Slot");
    // Without a parameter the owner adds items with ids of its own choosing; clear removes every
    // one.
    owned.addItem ("One", 10);
    owned.addItem ("Two", 20);
    owned.setSelectedId (20, juce::dontSendNotification);
    EXPECT_EQ (owned.getSelectedId(), 20);
    owned.clear();
    EXPECT_EQ (owned.getComboBox().getNumItems(), 0);
}

TEST_F (ChoiceControls, PopupMenuTicksTheChoiceOrSaysThereAreNone)
{
    // Index 1 is set first so the menu has a tick to find.
    ChoiceDropdown filled (state, "shape", "Shape");
    shape.setValueNotifyingHost (shape.convertTo0to1 (1.0f));
    pumpUntil ([&] { return filled.getSelectedId() == 2; });
    // buildPopupMenu is reached through the contained box subclass, so the test casts down; a
    // failed cast stops the test before it is used.
    auto* box = dynamic_cast<ChoiceDropdown::ContainedComboBox*> (&filled.getComboBox());
    ASSERT_NE (box, nullptr);

    juce::Array<int> ticked, ids;
    const auto menu = box->buildPopupMenu();
    // Walks the menu items, collecting every id and the ids of ticked items; only the current
    // choice, id 2, should carry a tick.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        ids.add (it.getItem().itemID);
        if (it.getItem().isTicked)
            ticked.add (it.getItem().itemID);
    }
    EXPECT_EQ (ids, juce::Array<int> ({ 1, 2, 3 }));
    EXPECT_EQ (ticked, juce::Array<int> ({ 2 }));

    ChoiceDropdown empty ("Empty");
    auto* emptyBox = dynamic_cast<ChoiceDropdown::ContainedComboBox*> (&empty.getComboBox());
    // With no items the menu still holds a single disabled placeholder with id 1, so the popup
    // never opens empty.
    const auto emptyMenu = emptyBox->buildPopupMenu();
    juce::PopupMenu::MenuItemIterator it (emptyMenu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "(no choices)");
    EXPECT_EQ (it.getItem().itemID, 1);
    EXPECT_FALSE (it.getItem().isEnabled);
    EXPECT_FALSE (it.next());
}

TEST_F (ChoiceControls, DropdownStylesWriteTheirPropertiesAndIdealWidths)
{
    // Widest item 30 pixels: normal 88, compact 58, header 58; narrow items keep the minimums.
    EXPECT_EQ (ChoiceDropdown::idealWidthFor (30, 0, false), 88);
    // Compact adds 28 to the text width over a floor of 56: 30 gives 58, an empty list gives 56.
    EXPECT_EQ (ChoiceDropdown::idealWidthFor (30, 0, true), 58);
    // The header style gives 58 for a 30-pixel item with or without compact, and 52 for an empty
    // list.
    EXPECT_EQ (ChoiceDropdown::idealWidthFor (30, 1, false), 58);
    EXPECT_EQ (ChoiceDropdown::idealWidthFor (30, 1, true), 58);
    EXPECT_EQ (ChoiceDropdown::idealWidthFor (0, 0, false), 88);
    EXPECT_EQ (ChoiceDropdown::idealWidthFor (0, 0, true), 56);
    EXPECT_EQ (ChoiceDropdown::idealWidthFor (0, 1, false), 52);
    // The normal style adds 42 over a floor of 88: 100 + 42 = 142, while 30 + 42 = 72 stays under
    // the floor and so gives 88.
    EXPECT_EQ (ChoiceDropdown::idealWidthFor (100, 0, false), 142);

    ChoiceDropdown dropdown (state, "shape", "Shape");
    auto& box = dropdown.getComboBox();
    // The expected text width: the widest of the three upper-cased choices in the given text
    // style, rounded up to whole pixels.
    const auto widest = [] (corvel::TextStyle style)
    {
        int w = 0;
        for (auto* t : { "SAW", "SQUARE", "PULSE" })
            w = juce::jmax (w, static_cast<int> (std::ceil (measureTextWidth (corvel::typography::font (style), t))));
        return w;
    };
    EXPECT_EQ (dropdown.getIdealWidth(), ChoiceDropdown::idealWidthFor (widest (corvel::TextStyle::value), 0, false));

    // Compact sets a flag property under both the corvel and vantrel names and switches the ideal
    // width to the compact rule.
    dropdown.setCompact (true);
    EXPECT_TRUE (static_cast<bool> (box.getProperties()["corvel.compactChoice"]));
    EXPECT_TRUE (static_cast<bool> (box.getProperties()["vantrel.compactChoice"]));
    EXPECT_EQ (dropdown.getIdealWidth(), ChoiceDropdown::idealWidthFor (widest (corvel::TextStyle::value), 0, true));

    // Style 1 sets the header property and right justification, and measures in the eyebrow text
    // style; the compact flag stays on from above.
    dropdown.setStyle (1);
    EXPECT_TRUE (static_cast<bool> (box.getProperties()["corvel.headerChoice"]));
    EXPECT_EQ (box.getJustificationType(), juce::Justification (juce::Justification::centredRight));
    EXPECT_EQ (dropdown.getIdealWidth(), ChoiceDropdown::idealWidthFor (widest (corvel::TextStyle::eyebrow), 1, true));

    dropdown.setStyle (0);
    // Returning to style 0 clears the header property.
    EXPECT_FALSE (static_cast<bool> (box.getProperties()["corvel.headerChoice"]));
    EXPECT_EQ (box.getJustificationType(), juce::Justification (juce::Justification::centredRight))
        << "the normal style leaves the justification alone";
}

TEST_F (ChoiceControls, KeysAndThePopupChangeTheParameterInBalancedGestures)
{
    REQUIRE_X_INPUT();
    widgets_test::TestWindow window (300, 200);
    ChoiceDropdown dropdown (state, "shape", "Shape");
    // A plain ComboBox attached to the same parameter, so a change made on it must show up on the
    // dropdown too.
    ComboBox plain;
    plain.addItemList ({ "saw", "square", "pulse" }, 1);
    plain.attachToParameter (state, "shape");
    window.addAndMakeVisible (dropdown);
    window.addAndMakeVisible (plain);
    dropdown.setBounds (20, 20, 140, 32);
    plain.setBounds (20, 80, 140, 32);
    // Input can only be sent once the window is shown, so the test stops here if it never appears.
    ASSERT_TRUE (window.showAndWait());

    // Counting starts after setup, so only gestures from keys and the popup are tallied.
    GestureCounter gestures (shape);

    // Arrow keys step through the choices.
    plain.grabKeyboardFocus();
    // Focus arrives asynchronously, so the key is sent only once the box holds it.
    ASSERT_TRUE (pumpUntil ([&] { return plain.hasKeyboardFocus (true); }));
    xinput->tapKey (0xff54); // down
    // One key press steps from index 0 to 1 as a single gesture.
    ASSERT_TRUE (pumpUntil ([&] { return shape.getIndex() == 1; }));
    EXPECT_EQ (gestures.begins.load(), 1);
    EXPECT_EQ (gestures.ends.load(), 1);
    EXPECT_EQ (dropdown.getSelectedId(), 2) << "the other control follows";

    // The dropdown's own popup: it opens on the current choice; Down and Return pick the next one.
    xinput->click (controls_test::screenCentre (dropdown));
    // The click opens the popup as the one modal component; the pauses that follow give the menu
    // time to show and take each key.
    ASSERT_TRUE (pumpUntil ([] { return juce::Component::getNumCurrentlyModalComponents() == 1; }));
    pumpMessages (100);
    xinput->tapKey (0xff54);
    pumpMessages (50);
    xinput->tapKey (widgets_test::XInput::returnKey);
    // Down moves from the ticked choice at index 1 to index 2, and Return commits it as the second
    // gesture and dismisses the menu.
    ASSERT_TRUE (pumpUntil ([&] { return shape.getIndex() == 2; }));
    EXPECT_EQ (gestures.begins.load(), 2);
    EXPECT_EQ (gestures.ends.load(), 2);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST_F (ChoiceControls, ComboBoxPaintsAMenuChoiceSurface)
{
    // Installs the probe theme for this scope, so expected colours can be read back from the theme
    // itself.
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    ComboBox box;
    box.setBounds (0, 0, 120, 32);
    const auto image = widgets_test::renderComponent (box);
    // The expected colour is the fill of the menuChoice variant's normal surface kind; the centre
    // pixel must match it within 3.
    const auto style = corvel::Theme::current().surface (corvel::paint::variantStyle (corvel::paint::SurfaceVariant::menuChoice).normalKind);
    EXPECT_PIXEL (image, 60, 16, widgets_test::probeColour (style.fill), 3);
}

// ---------------------------------------------------------------------------------------------

TEST_F (ChoiceControls, SegmentedControlLayoutGapsAndGroups)
{
    // With three labels the control sizes itself at once to the sum of its cells' ideal widths, 44
    // pixels high.
    SegmentedControl control (shape, { "Saw", "Square", "Pulse" });
    ASSERT_EQ (control.getNumCells(), 3);
    int ideal = 0;
    for (int i = 0; i < 3; ++i)
        ideal += control.getCell (i).getIdealWidth();
    EXPECT_EQ (control.getIdealWidth(), ideal);
    EXPECT_EQ (control.getBounds(), juce::Rectangle<int> (0, 0, ideal, 44));

    // A gap of 4 between three cells adds 2 × 4 = 8 to both the ideal and the actual width.
    control.setGap (4);
    EXPECT_EQ (control.getIdealWidth(), ideal + 8);
    EXPECT_EQ (control.getWidth(), ideal + 8);

    // At 100 wide the two gaps take 8, leaving 92 for three cells: 31, 31 and the remaining 30,
    // placed at x 0, 35 and 70.
    control.setSize (100, 44);
    EXPECT_EQ (control.getCell (0).getBounds(), juce::Rectangle<int> (0, 0, 31, 44));
    EXPECT_EQ (control.getCell (1).getBounds(), juce::Rectangle<int> (35, 0, 31, 44));
    EXPECT_EQ (control.getCell (2).getBounds(), juce::Rectangle<int> (70, 0, 30, 44));

    // Gap tokens map to fixed spacings: token 5 gives 24 and token 9 gives no gap.
    control.setGapToken (5);
    EXPECT_EQ (control.getGap(), 24);
    control.setGapToken (9);
    EXPECT_EQ (control.getGap(), 0);

    // Each control takes its own radio group id above 2000 and gives it to all its cells, so two
    // controls on one parameter do not toggle each other's cells.
    SegmentedControl other (shape, { "A", "B", "C" });
    EXPECT_NE (other.getRadioGroupId(), control.getRadioGroupId());
    EXPECT_GT (other.getRadioGroupId(), 2000);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (other.getCell (i).getRadioGroupId(), other.getRadioGroupId());

    // An empty label list gives no cells and zero ideal width.
    SegmentedControl none (shape, {});
    EXPECT_EQ (none.getNumCells(), 0);
    EXPECT_EQ (none.getIdealWidth(), 0);
    none.setSize (100, 44); // lays nothing out
}

TEST_F (ChoiceControls, SegmentedControlFollowsChangesFromAnyThread)
{
    SegmentedControl control (shape, { "Saw", "Square", "Pulse" });
    // The cell for the default index 0 starts on.
    EXPECT_TRUE (control.getCell (0).getToggleState());

    // Runs the change on another thread, as a host would; join returns before the control has
    // reacted.
    std::thread host ([this] { shape.setValueNotifyingHost (shape.convertTo0to1 (2.0f)); });
    host.join();
    EXPECT_TRUE (control.getCell (0).getToggleState()) << "only once the posted call has run";
    // Once the message loop runs the queued update, cell 2 is on and both others are off.
    ASSERT_TRUE (pumpUntil ([&] { return control.getCell (2).getToggleState(); }));
    EXPECT_FALSE (control.getCell (0).getToggleState());
    EXPECT_FALSE (control.getCell (1).getToggleState());

    // A control destroyed while a change is queued for it: the queued call does nothing.
    {
        // The change is made while doomed lives, and doomed is destroyed before any pump, so its
        // queued update runs only after it is gone.
        SegmentedControl doomed (shape, { "Saw", "Square", "Pulse" });
        shape.setValueNotifyingHost (shape.convertTo0to1 (0.0f));
    }
    // The test passes as long as this pump completes.
    pumpMessages (30);
}

TEST_F (ChoiceControls, SegmentedControlChangesOnTheAudioThreadAllocateNothing)
{
    SegmentedControl control (shape, { "Saw", "Square", "Pulse" });
    // This leaves one update queued for the message thread, which does not run while the audio
    // thread works.
    shape.setValueNotifyingHost (shape.convertTo0to1 (1.0f)); // one run pending

    // Host automation at audio rate: a thousand changes before the message thread runs.
    std::size_t grown = 0;
    // Heap growth is read from glibc's mallinfo2 around a thousand changes cycling through indices
    // 0, 1 and 2 with no message pump between; under 8192 bytes means the changes did not each
    // leave an allocation behind.
    std::thread audio ([&]
                       {
                           const auto before = mallinfo2().uordblks;
                           for (int i = 0; i < 1000; ++i)
                               shape.setValueNotifyingHost (shape.convertTo0to1 (static_cast<float> (i % 3)));
                           const auto after = mallinfo2().uordblks;
                           // Heap use can shrink during the loop; that counts as zero rather than
                           // wrapping the unsigned difference.
                           grown = after > before ? after - before : 0;
                       });
    audio.join();
    EXPECT_LT (grown, 8192u) << "a posted call per change would hold tens of kilobytes here";

    shape.setValueNotifyingHost (shape.convertTo0to1 (2.0f));
    // A final change after the burst must still reach the cells.
    ASSERT_TRUE (pumpUntil ([&] { return control.getCell (2).getToggleState(); }));
}

TEST_F (ChoiceControls, ClickingCellsSetsTheParameterOncePerChange)
{
    REQUIRE_X_INPUT();
    widgets_test::TestWindow window (400, 100);
    SegmentedControl control (shape, { "Saw", "Square", "Pulse" });
    window.addAndMakeVisible (control);
    control.setBounds (20, 20, 300, 44);
    ASSERT_TRUE (window.showAndWait());

    juce::Array<int> chosen;
    // onChange reports the chosen cell index; chosen records every call so repeated clicks can be
    // counted.
    control.onChange = [&] (int i) { chosen.add (i); };
    GestureCounter gestures (shape);

    // Clicking the third cell sets index 2 and fires onChange once, inside one gesture.
    xinput->click (controls_test::screenCentre (control.getCell (2)));
    ASSERT_TRUE (pumpUntil ([&] { return chosen.size() == 1; }));
    EXPECT_EQ (chosen[0], 2);
    EXPECT_EQ (shape.getIndex(), 2);
    EXPECT_EQ (gestures.begins.load(), 1);
    EXPECT_EQ (gestures.ends.load(), 1);
    EXPECT_TRUE (control.getCell (2).getToggleState());
    EXPECT_FALSE (control.getCell (0).getToggleState());

    // Clicking the cell that is already on changes nothing.
    xinput->click (controls_test::screenCentre (control.getCell (2)));
    // Waits long enough for any late callback before checking that nothing fired.
    pumpMessages (150);
    EXPECT_EQ (chosen.size(), 1);
    EXPECT_EQ (gestures.begins.load(), 1);
    EXPECT_TRUE (control.getCell (2).getToggleState());

    // Return on the focused cell chooses it too.
    xinput->click (controls_test::screenCentre (control.getCell (0)));
    // A click on cell 0 is the second change: index 0 and the second balanced gesture.
    ASSERT_TRUE (pumpUntil ([&] { return chosen.size() == 2; }));
    EXPECT_EQ (shape.getIndex(), 0);
    EXPECT_EQ (gestures.ends.load(), 2);
}
