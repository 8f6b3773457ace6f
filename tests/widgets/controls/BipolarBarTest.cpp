// The bipolar bar: signed amounts, gesture callbacks, typed entry.

#include "corvel/widgets/BipolarBar.h"
#include "corvel/widgets/ThemeJson.h"
#include "widgets/controls/ControlsSupport.h"

#include <gtest/gtest.h>

using corvel::ColourRole;
using corvel::widgets::BipolarBar;
using controls_test::countPixelsNear;
using widgets_test::probeColour;
using widgets_test::pumpMessages;
using widgets_test::pumpUntil;

namespace
{
/** Records the bar's callbacks as one string: "[" start, a value, "]" end. */
juce::MouseEvent wheelEventFor (juce::Component& c)
{
    // Builds a wheel event at the component's origin, from the desktop's main mouse source. The
    // component is both the event's target and its originator, with pressure 1 and one click. This
    // lets mouseWheelMove be called directly, with no window on screen.
    return { juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
             juce::Time(), {}, juce::Time(), 1, false };
}

// Values are written with two decimals, so a keyboard step from 0.5 records as "[ 0.52 ]". attach
// replaces any callbacks the bar already had. The lambdas capture this, so the recorder must
// outlive the bar's use of them.
struct Recorder
{
    juce::StringArray events;

    void attach (BipolarBar& bar)
    {
        bar.onGestureStart = [this] { events.add ("["); };
        bar.onValueChange = [this] (float v) { events.add (juce::String (v, 2)); };
        bar.onGestureEnd = [this] { events.add ("]"); };
    }

    juce::String joined() const { return events.joinIntoString (" "); }
};
} // namespace

TEST (BipolarBar, ReadoutTextAndPositions)
{
    struct Case
    {
        float value;
        const char* text;
    };
    // The readout rounds to a whole percent, with halves rounded away from zero: 0.375 gives +38%
    // and -0.125 gives -13%. A positive amount gets a plus sign. An amount that rounds to zero
    // reads "0%" with no sign, as -0.004 (that is, -0.4%) shows.
    for (const auto& c : { Case { 0.375f, "+38%" }, Case { -0.004f, "0%" }, Case { -1.0f, "-100%" },
                           Case { 0.0f, "0%" }, Case { 0.5f, "+50%" }, Case { -0.125f, "-13%" }, Case { 0.125f, "+13%" } })
        EXPECT_EQ (BipolarBar::readoutText (c.value), c.text) << c.value;

    BipolarBar bar;
    // A new bar is 328 by 44 and has a default title and tooltip. setLabel then replaces both with
    // the label.
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 0, 328, 44));
    EXPECT_EQ (bar.getTitle(), "Bipolar amount");
    EXPECT_EQ (bar.getTooltip(), "Adjust signed amount.");
    bar.setLabel ("Depth");
    EXPECT_EQ (bar.getTitle(), "Depth");
    EXPECT_EQ (bar.getTooltip(), "Depth");

    // Across the default track: x 0 is -1, the centre at 136 is 0 and 272 is +1. Anything further
    // right is held at +1, so the track is 272 wide.
    EXPECT_EQ (bar.valueForX (0.0f), -1.0f);
    EXPECT_EQ (bar.valueForX (136.0f), 0.0f);
    EXPECT_EQ (bar.valueForX (272.0f), 1.0f);
    EXPECT_EQ (bar.valueForX (400.0f), 1.0f);
    bar.setTrackWidth (-5);
    // A negative track width is raised to 1, the smallest width kept.
    EXPECT_EQ (bar.getTrackWidth(), 1);

    bar.setValue (3.0f);
    // setValue holds the amount within -1 to +1.
    EXPECT_EQ (bar.getValue(), 1.0f);
}

TEST (BipolarBar, KeysAndWheelEditOnlyWhileInteractive)
{
    BipolarBar bar;
    Recorder rec;
    rec.attach (bar);

    EXPECT_FALSE (bar.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    bar.mouseWheelMove (wheelEventFor (bar), { 0.0f, 0.5f, false, false, false });
    bar.setValue (0.5f);
    // setValue and the ignored key and wheel all leave the recorder empty: nothing edits and
    // nothing reports until the bar is interactive.
    EXPECT_TRUE (rec.events.isEmpty()) << "setValue runs no callback";
    EXPECT_FALSE (bar.getWantsKeyboardFocus());

    bar.setInteractive (true);
    EXPECT_TRUE (bar.getWantsKeyboardFocus());
    EXPECT_EQ (bar.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));

    EXPECT_TRUE (bar.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_TRUE (bar.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (bar.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (bar.keyPressed (juce::KeyPress ('x')));
    // Each key is a whole gesture of its own. Right moves 0.50 to 0.52 and down moves it back, a
    // step of 0.02. Space returns the amount to 0. The 'x' key is refused and records nothing.
    EXPECT_EQ (rec.joined(), "[ 0.52 ] [ 0.50 ] [ 0.00 ]");

    // At the end of the range a key still opens and closes a gesture, without a change.
    rec.events.clear();
    bar.setValue (1.0f);
    EXPECT_TRUE (bar.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (rec.joined(), "[ ]");

    rec.events.clear();
    bar.setValue (0.0f);
    // A wheel delta of 0.5 moves the amount by 0.05. Setting isReversed flips the direction for
    // the next two moves, giving 0.05, 0.00 and then -0.05, each as its own gesture.
    juce::MouseWheelDetails wheel { 0.0f, 0.5f, false, false, false };
    const auto event = wheelEventFor (bar);
    bar.mouseWheelMove (event, wheel);
    wheel.isReversed = true;
    bar.mouseWheelMove (event, wheel);
    bar.mouseWheelMove (event, wheel);
    EXPECT_EQ (rec.joined(), "[ 0.05 ] [ 0.00 ] [ -0.05 ]");
}

TEST (BipolarBar, PaintsTrackAmountHandleAndReadout)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    // The amount shows in the display accent, moved as far as it must to stand out from the track.
    const auto display = corvel::readableOn (probeColour (ColourRole::accentDisplay), probeColour (ColourRole::borderSubtle), 3.0);
    BipolarBar bar;

    bar.setValue (0.5f); // fills x 136 to 204
    auto image = widgets_test::renderComponent (bar);
    // Row 22 is the track's middle. At +0.5, x 20 and x 100 lie left of the centre at 136 and show
    // bare track, while x 170 lies inside the fill.
    EXPECT_PIXEL (image, 20, 22, probeColour (ColourRole::borderSubtle), 2);
    EXPECT_PIXEL (image, 170, 22, display, 2);
    EXPECT_PIXEL (image, 100, 22, probeColour (ColourRole::borderSubtle), 2);
    EXPECT_PIXEL (image, 203, 13, display, 2) << "handle at the amount's end";
    // The readout's area reaches two pixels past the bar's top, bottom and right edge, but the
    // text check only counts pixels inside the visible 48 by 44.
    EXPECT_EQ (bar.getReadoutBounds(), juce::Rectangle<int> (278, -2, 52, 48));
    EXPECT_GT (countPixelsNear (image, probeColour (ColourRole::textPrimary), 8, { 280, 0, 48, 44 }), 3);

    bar.setValue (-0.5f);
    image = widgets_test::renderComponent (bar);
    // A negative amount fills left of the centre, so the samples swap: x 100 is filled and x 170
    // is bare track.
    EXPECT_PIXEL (image, 100, 22, display, 2);
    EXPECT_PIXEL (image, 170, 22, probeColour (ColourRole::borderSubtle), 2);

    // A tiny amount reads 0% but still shows its handle; zero shows only the centre mark.
    bar.setValue (-0.004f);
    image = widgets_test::renderComponent (bar);
    // At -0.004 the handle is drawn at x 135, one pixel left of the centre, even though the
    // readout says 0%.
    EXPECT_PIXEL (image, 135, 13, display, 2);
    bar.setValue (0.0f);
    image = widgets_test::renderComponent (bar);
    EXPECT_FALSE (widgets_test::near (image.getPixelAt (135, 13), display, 20));
    // At zero there is no handle at 135. The centre mark at 136 shows the muted text colour at
    // half opacity over the background.
    EXPECT_PIXEL (image, 136, 13, widgets_test::blend (widgets_test::renderBackground, probeColour (ColourRole::textMuted), 0.5f), 4);

    bar.setShowsReadout (false);
    image = widgets_test::renderComponent (bar);
    EXPECT_TRUE (bar.getReadoutBounds().isEmpty());
    // With the readout hidden, its bounds are empty and no pixel anywhere is near the primary text
    // colour.
    EXPECT_EQ (countPixelsNear (image, probeColour (ColourRole::textPrimary), 8), 0);
}

// ---------------------------------------------------------------------------------------------

class BipolarBarInput : public ::testing::Test
{
protected:
    // Makes sure an X display with the XTest extension is available. It then puts the bar,
    // interactive and recorded, at (20, 20) in a 420 by 100 window, and waits until the readout
    // bounds are set before any synthetic input is sent.
    void SetUp() override
    {
        pumpMessages (10);
        if (xinput == nullptr)
            VANTREL_SKIP_OR_FAIL ("no X display with the XTest extension (run under xvfb-run)");

        window = std::make_unique<widgets_test::TestWindow> (420, 100);
        window->addAndMakeVisible (bar);
        bar.setTopLeftPosition (20, 20);
        bar.setInteractive (true);
        rec.attach (bar);
        ASSERT_TRUE (window->showAndWait());
        ASSERT_TRUE (pumpUntil ([&] { return ! bar.getReadoutBounds().isEmpty(); })) << "painted once";
    }

    // Turns an x in the bar's own coordinates into a screen point on row 22, the track's middle.
    juce::Point<int> at (int x) const { return controls_test::screenPoint (bar, { x, 22 }); }

    // Null when there is no display that accepts synthetic input; SetUp checks for this.
    widgets_test::XInput* xinput = widgets_test::XInput::get();
    std::unique_ptr<widgets_test::TestWindow> window;
    BipolarBar bar;
    Recorder rec;
};

TEST_F (BipolarBarInput, ADragIsOneGestureAndStopsAtTheEnds)
{
    xinput->moveTo (at (0));
    pumpMessages (30);
    xinput->pressButton();
    // Synthetic input arrives asynchronously, so each step waits on the message loop until the
    // value shows it.
    ASSERT_TRUE (pumpUntil ([&] { return bar.getValue() == -1.0f; }));
    xinput->moveTo (at (204));
    // x 204 is 68 past the centre at 136: 68 / 136 = 0.5.
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (bar.getValue() - 0.5f) < 1.0e-6f; }));
    xinput->moveTo (at (276)); // over the gap before the readout: beyond the track stays 1
    ASSERT_TRUE (pumpUntil ([&] { return bar.getValue() == 1.0f; }));
    xinput->releaseButton();
    ASSERT_TRUE (pumpUntil ([&] { return rec.events.contains ("]"); }));
    // The press, the two moves and the release form one gesture, and each distinct value is
    // reported once.
    EXPECT_EQ (rec.joined(), "[ -1.00 0.50 1.00 ]");
}

TEST_F (BipolarBarInput, DoubleClicksResetTheTrackAndTypeIntoTheReadout)
{
    bar.setValue (0.2f);

    // On the track: the presses move the amount, the double-click returns it to 0.
    xinput->doubleClick (at (68));
    // Two presses at x 68 and then the double-click. The first press moves the amount to -0.50.
    // The second opens and closes a gesture with nothing to change. The double-click then sets
    // 0.00. That makes at least six events, and the extra pumping lets any stray ones arrive
    // before the string is compared.
    ASSERT_TRUE (pumpUntil ([&] { return rec.events.size() >= 6; }));
    pumpMessages (50);
    EXPECT_EQ (rec.joined(), "[ -0.50 ] [ ] [ 0.00 ]");
    EXPECT_EQ (bar.getValue(), 0.0f);

    // On the readout: presses leave the amount alone, and the editor starts from it.
    bar.setValue (0.2f);
    rec.events.clear();
    pumpMessages (400);
    const auto readout = controls_test::screenPoint (bar, bar.getReadoutBounds().getCentre());
    xinput->doubleClick (readout);
    ASSERT_TRUE (pumpUntil ([&] { return bar.getInlineEditor() != nullptr; }));
    // The editor starts from the current amount as a signed whole percent, without the % sign: 0.2
    // gives "+20".
    EXPECT_EQ (bar.getInlineEditor()->getText(), "+20");
    EXPECT_TRUE (rec.events.isEmpty());
    EXPECT_EQ (bar.getValue(), 0.2f);

    xinput->typeText ("50%");
    xinput->tapKey (widgets_test::XInput::returnKey);
    ASSERT_TRUE (pumpUntil ([&] { return bar.getInlineEditor() == nullptr; }));
    // The typed "50%" is accepted with its % sign and applied as one gesture.
    EXPECT_EQ (rec.joined(), "[ 0.50 ]");

    // Unreadable text: no gesture, no change.
    rec.events.clear();
    pumpMessages (400);
    xinput->doubleClick (readout);
    ASSERT_TRUE (pumpUntil ([&] { return bar.getInlineEditor() != nullptr; }));
    xinput->typeText ("lots");
    xinput->tapKey (widgets_test::XInput::returnKey);
    ASSERT_TRUE (pumpUntil ([&] { return bar.getInlineEditor() == nullptr; }));
    EXPECT_TRUE (rec.events.isEmpty());
    // Unreadable text closes the editor but keeps the earlier 0.5.
    EXPECT_EQ (bar.getValue(), 0.5f);

    // Escape cancels.
    pumpMessages (400);
    xinput->doubleClick (readout);
    ASSERT_TRUE (pumpUntil ([&] { return bar.getInlineEditor() != nullptr; }));
    xinput->typeText ("10");
    xinput->tapKey (widgets_test::XInput::escapeKey);
    ASSERT_TRUE (pumpUntil ([&] { return bar.getInlineEditor() == nullptr; }));
    // Escape closes the editor without applying the typed 10.
    EXPECT_EQ (bar.getValue(), 0.5f);
}
