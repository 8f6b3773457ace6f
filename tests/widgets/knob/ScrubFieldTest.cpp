// The scrub field: its kinds, speed and jump drags under real input, typed values, the value text,
// the modulated look (only with a route), menu and drop differences from the knob, and pixels.

#include "corvel/widgets/ScrubField.h"
#include "corvel/widgets/Typography.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"
#include "widgets/harness/TestProcessor.h"
#include "widgets/knob/KnobTestSupport.h"

#include <gtest/gtest.h>

using corvel::ColourRole;
using corvel::widgets::ScrubField;
using knob_test::FakeRouting;
using knob_test::GestureRecorder;
using widgets_test::pumpMessages;
using widgets_test::pumpUntil;
using widgets_test::TestWindow;

namespace
{
// Modifier sets for the hand-made events: left button, left button with alt, and right button.
const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys alt { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier };
const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };

void press (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods = left)
{
    // The down position equals p, so the press is never marked as dragged.
    c.mouseDown (knob_test::mouseEvent (c, p, mods, p));
}
void drag (juce::Component& c, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = left)
{
    // The event is at to with the press at from, so it counts as dragged whenever the two differ.
    c.mouseDrag (knob_test::mouseEvent (c, to, mods, from));
}
void release (juce::Component& c, juce::Point<float> from, juce::Point<float> to)
{
    // Releases always carry plain left-button modifiers, whatever modifiers the press used.
    c.mouseUp (knob_test::mouseEvent (c, to, left, from));
}
void doubleClick (juce::Component& c, juce::Point<float> p)
{
    // A click count of 2 makes this a double-click event.
    c.mouseDoubleClick (knob_test::mouseEvent (c, p, left, p, 2));
}
} // namespace

TEST (ScrubField, KindsFixSizeStyleAndDrag)
{
    // Kinds 0 to 3 and 9 scrub by speed with an up-down cursor. Kinds 4 and 5 jump to the mouse,
    // and 4 is the horizontal one with a left-right cursor. Velocity mode and snapping to the
    // mouse are always opposite.
    const struct
    {
        int kind;
        int w, h;
        juce::Slider::SliderStyle style;
        bool velocity;
        juce::MouseCursor::StandardCursorType cursor;
    } kinds[] = {
        { 0, 104, 24, juce::Slider::LinearVertical, true, juce::MouseCursor::UpDownResizeCursor },
        { 1, 160, 24, juce::Slider::LinearVertical, true, juce::MouseCursor::UpDownResizeCursor },
        { 2, 104, 24, juce::Slider::LinearVertical, true, juce::MouseCursor::UpDownResizeCursor },
        { 3, 104, 48, juce::Slider::LinearVertical, true, juce::MouseCursor::UpDownResizeCursor },
        { 4, 216, 24, juce::Slider::LinearHorizontal, false, juce::MouseCursor::LeftRightResizeCursor },
        { 5, 48, 152, juce::Slider::LinearVertical, false, juce::MouseCursor::UpDownResizeCursor },
        { 9, 160, 24, juce::Slider::LinearVertical, true, juce::MouseCursor::UpDownResizeCursor },
    };

    for (const auto& k : kinds)
    {
        // The second argument is false throughout, so only the kind decides these properties.
        ScrubField field (k.kind, false);
        EXPECT_EQ (field.getWidth(), k.w) << k.kind;
        EXPECT_EQ (field.getHeight(), k.h) << k.kind;
        EXPECT_EQ (field.getSliderStyle(), k.style) << k.kind;
        EXPECT_EQ (field.getVelocityBasedMode(), k.velocity) << k.kind;
        EXPECT_EQ (field.getSliderSnapsToMousePosition(), ! k.velocity) << k.kind;
        EXPECT_EQ (field.getMouseCursor(), juce::MouseCursor (k.cursor)) << k.kind;
        EXPECT_TRUE (field.getWantsKeyboardFocus());
        EXPECT_EQ (field.getTextBoxPosition(), juce::Slider::NoTextBox);
    }
}

namespace
{
/** A field bound to "alpha" (0..1, default 0.5) in a window on the display. */
class ScrubInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The field is created later by show, because its kind is fixed at construction and varies
        // per test.
        xinput = widgets_test::XInput::get();
        if (xinput == nullptr)
            VANTREL_SKIP_OR_FAIL ("no X display with the XTest extension (run under xvfb-run)");
        alpha = processor.getState().getParameter ("alpha");
        // The window is placed at screen position (80, 300).
        window = std::make_unique<TestWindow> (320, 260, juce::Point<int> (80, 300));
    }

    void TearDown() override
    {
        if (xinput != nullptr)
            xinput->moveTo ({ 0, 0 });
        field.reset();
        window.reset();
    }

    void show (int kind)
    {
        // Replaces any earlier field, binds it after it is added to the window, and a failed show
        // fails the test.
        field = std::make_unique<ScrubField> (kind, false);
        window->addAndMakeVisible (*field);
        field->setTopLeftPosition (40, 60);
        field->attachToParameter (processor.getState(), "alpha");
        ASSERT_TRUE (window->showAndWait());
    }

    void setAlpha (float v)
    {
        // Unlike the knob fixture, no recorder is replaced here; each check makes its own after
        // calling setAlpha.
        alpha->beginChangeGesture();
        alpha->setValueNotifyingHost (v);
        alpha->endChangeGesture();
        pumpMessages (20);
    }

    juce::Point<int> screen (juce::Point<int> local) const { return TestWindow::screenPointOf (*field, local); }

    /** Presses in the middle of the field, moves in equal steps and releases; the change of alpha. */
    float dragBy (juce::Point<int> step, int steps, bool withShift)
    {
        // Every drag starts from 0.5. The recorder is made after setAlpha, so only this drag's
        // gestures are counted. The result is the normalised change, and the whole drag must be
        // one balanced gesture.
        setAlpha (0.5f);
        GestureRecorder recorder (*alpha);
        const auto start = screen ({ field->getWidth() / 2, field->getHeight() / 2 });
        xinput->moveTo (start);
        // Shift goes down before the button and up only after the release.
        if (withShift)
            xinput->pressKey (widgets_test::XInput::shiftKey);
        xinput->pressButton();
        for (int i = 1; i <= steps; ++i)
            xinput->moveTo (start + step * i);
        xinput->releaseButton();
        if (withShift)
            xinput->releaseKey (widgets_test::XInput::shiftKey);
        pumpMessages (30);
        EXPECT_TRUE (recorder.balanced()) << (recorder.faults.empty() ? "open" : recorder.faults.front());
        EXPECT_EQ (recorder.begins, 1);
        return alpha->getValue() - 0.5f;
    }

    widgets_test::TestProcessor processor;
    juce::RangedAudioParameter* alpha = nullptr;
    widgets_test::XInput* xinput = nullptr;
    std::unique_ptr<TestWindow> window;
    std::unique_ptr<ScrubField> field;
};
} // namespace

TEST_F (ScrubInput, SpeedKindsFollowVerticalMovementAndShiftGivesATenth)
{
    show (ScrubField::labelled);
    // Each call makes four 30-pixel moves; only the direction and shift change.
    const auto up = dragBy ({ 0, -30 }, 4, false);
    const auto upFine = dragBy ({ 0, -30 }, 4, true);
    const auto down = dragBy ({ 0, 30 }, 4, false);
    const auto sideways = dragBy ({ 30, 0 }, 4, false);

    // The framework's speed curve for four 30-pixel moves: 0.2 (1 - cos (0.145 pi)) each.
    const auto perMove = 0.2f * (1.0f - std::cos (0.145f * juce::MathConstants<float>::pi));
    // The tolerance is a fifth of one move.
    EXPECT_NEAR (up, 4.0f * perMove, 0.2f * perMove);
    // Shift makes the drag about a tenth as fast, and down mirrors up.
    EXPECT_NEAR (upFine / up, 0.1f, 0.01f);
    EXPECT_NEAR (down, -up, 0.2f * perMove);
    // Horizontal movement changes nothing in a speed kind, so the result is exactly zero.
    EXPECT_EQ (sideways, 0.0f);
}

TEST_F (ScrubInput, FaderKindsJumpToTheMouse)
{
    show (ScrubField::horizontalFader);
    const auto middle = field->getHeight() / 2;

    setAlpha (0.9f);
    GestureRecorder recorder (*alpha);
    // The press alone jumps to the pointer. The middle gives 0.5 and one pixel in gives 0. The far
    // end gives 1 even 30 px below the field, so only horizontal position counts.
    xinput->moveTo (screen ({ field->getWidth() / 2, middle }));
    xinput->pressButton();
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (alpha->getValue() - 0.5f) < 1.0e-4f; })) << alpha->getValue();
    xinput->moveTo (screen ({ 1, middle }));
    EXPECT_TRUE (pumpUntil ([&] { return alpha->getValue() == 0.0f; })) << alpha->getValue();
    xinput->moveTo (screen ({ field->getWidth() - 1, middle + 30 }));
    EXPECT_TRUE (pumpUntil ([&] { return alpha->getValue() == 1.0f; })) << alpha->getValue();
    xinput->releaseButton();
    pumpMessages (20);
    // The press, both moves and the release form a single gesture.
    EXPECT_EQ (recorder.begins, 1);
    EXPECT_TRUE (recorder.balanced());

    // The vertical fader: the top is the maximum.
    window->removeChildComponent (field.get());
    show (ScrubField::verticalFader);
    setAlpha (0.5f);
    // A click one pixel from the top gives the maximum, and one pixel from the bottom gives the
    // minimum.
    xinput->click (screen ({ field->getWidth() / 2, 1 }));
    EXPECT_TRUE (pumpUntil ([&] { return alpha->getValue() == 1.0f; })) << alpha->getValue();
    xinput->click (screen ({ field->getWidth() / 2, field->getHeight() - 1 }));
    EXPECT_TRUE (pumpUntil ([&] { return alpha->getValue() == 0.0f; })) << alpha->getValue();
}

TEST_F (ScrubInput, DoubleClickOnTheValueTypesElsewhereResets)
{
    show (ScrubField::labelled);
    field->setLabel ("RATE");
    // Pumping lets the layout settle after the label is set, before the value-text bounds are
    // read.
    pumpMessages (50);
    setAlpha (0.9f);

    const auto valuePoint = screen (field->getValueTextBounds().getCentre());
    // The editor opens with two decimals and right-justified. It is 4 pixels wider on each side
    // and 2 taller than the value text.
    xinput->doubleClick (valuePoint);
    ASSERT_TRUE (pumpUntil ([&] { return field->getInlineEditor() != nullptr; }));
    EXPECT_TRUE (field->isEditing());
    EXPECT_EQ (field->getInlineEditor()->getText(), "0.90");
    EXPECT_EQ (field->getInlineEditor()->getJustificationType(), juce::Justification::centredRight);
    EXPECT_EQ (field->getInlineEditor()->getBounds(), field->getValueTextBounds().expanded (4, 2));
    ASSERT_TRUE (pumpUntil ([&] { return field->getInlineEditor()->hasKeyboardFocus (false); }));
    xinput->typeText ("0.3");
    xinput->tapKey (widgets_test::XInput::returnKey);
    // Return commits 0.3 and closes the editor.
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (alpha->getValue() - 0.3f) < 1.0e-5f; })) << alpha->getValue();
    EXPECT_FALSE (field->isEditing());

    // Two clicks on the label, away from the value, make a double-click that resets alpha to its
    // default 0.5 without opening an editor.
    xinput->click (screen ({ 12, 12 })); // on the label
    xinput->click (screen ({ 12, 12 }));
    EXPECT_TRUE (pumpUntil ([&] { return alpha->getValue() == 0.5f; })) << alpha->getValue();
    EXPECT_FALSE (field->isEditing());
}

TEST (ScrubFieldEdit, ValueAreaReachesFourPixelsAboveAndBelowTheText)
{
    if (std::getenv ("DISPLAY") == nullptr)
        VANTREL_SKIP_OR_FAIL ("the editor takes keyboard focus");

    TestWindow window (200, 100);
    ScrubField field (ScrubField::stacked, false);
    window.addAndMakeVisible (field);
    field.setLabel ("RES");
    ASSERT_TRUE (window.showAndWait());
    const auto valueTop = field.getValueTextBounds().getY();
    // In the stacked kind with a label the value text starts at y 20, so the value area begins at
    // y 16.
    ASSERT_EQ (valueTop, 20);

    field.setValue (0.8, juce::dontSendNotification);
    // A point 5 pixels above the text is outside the value area, so the double-click resets the
    // field instead of editing.
    doubleClick (field, { 50.0f, static_cast<float> (valueTop - 5) });
    EXPECT_FALSE (field.isEditing());
    EXPECT_EQ (field.getValue(), 0.0) << "reset to the double-click value of an unbound field";

    // A point 3 pixels above is inside the four-pixel margin, so the editor opens, centred in this
    // kind.
    doubleClick (field, { 50.0f, static_cast<float> (valueTop - 3) });
    ASSERT_TRUE (field.isEditing());
    EXPECT_EQ (field.getInlineEditor()->getJustificationType(), juce::Justification::centred);
    doubleClick (field, { 50.0f, static_cast<float> (valueTop + 5) });
    // Counting children checks that the open editor stays the field's only child.
    EXPECT_EQ (field.getNumChildComponents(), 1) << "a second edit does not open over the first";

    // While editing the editor covers the inner bounds when the field is resized.
    field.setSize (150, 60);
    // After a resize to 150 × 60 the editor is inset 8 pixels horizontally and 2 vertically: 150 −
    // 16 = 134 and 60 − 4 = 56.
    EXPECT_EQ (field.getInlineEditor()->getBounds(), juce::Rectangle<int> (8, 2, 134, 56));

    // A parser's result is taken as it is; text it rejects leaves the value.
    field.setValueParser ([] (const juce::String& t) -> std::optional<double>
                          {
                              if (t == "half")
                                  return 0.5;
                              return std::nullopt;
                          });
    field.getInlineEditor()->setText ("half", juce::dontSendNotification);
    // Return goes straight to the editor's keyPressed, so the commit needs no focus.
    field.getInlineEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (30);
    EXPECT_FALSE (field.isEditing());
    EXPECT_EQ (field.getValue(), 0.5);
}

TEST (ScrubFieldEdit, AltClickResetsAndStartsNoDrag)
{
    // There is no window here; every event is delivered by a direct call on the field.
    widgets_test::TestProcessor processor;
    auto* alpha = processor.getState().getParameter ("alpha");
    ScrubField field (ScrubField::horizontalFader, false);
    field.attachToParameter (processor.getState(), "alpha");
    field.setValue (0.9, juce::sendNotificationSync);

    GestureRecorder recorder (*alpha);
    const juce::Point<float> p (150.0f, 12.0f);
    // An alt-press at x 150 resets to the default 0.5 instead of jumping to the pointer. The alt
    // drag to x 20 does not move the value, and all of it is one gesture.
    press (field, p, alt);
    EXPECT_FLOAT_EQ (alpha->getValue(), 0.5f);
    drag (field, p, { 20.0f, 12.0f }, alt);
    release (field, p, { 20.0f, 12.0f });
    EXPECT_FLOAT_EQ (alpha->getValue(), 0.5f);
    EXPECT_EQ (recorder.begins, 1);
    EXPECT_TRUE (recorder.balanced());
}

TEST (ScrubFieldEdit, GesturesStayBalancedAcrossRandomPresses)
{
    widgets_test::TestProcessor processor;
    auto* alpha = processor.getState().getParameter ("alpha");

    for (int sequence = 0; sequence < 300; ++sequence)
    {
        // Each sequence seeds its own Random with sequence + 7, so a failing sequence number can
        // be replayed alone.
        juce::Random rng (sequence + 7);
        GestureRecorder recorder (*alpha);
        // The kind (0 to 5) and the bipolar flag are random, and points may fall outside this
        // unwindowed field.
        auto field = std::make_unique<ScrubField> (rng.nextInt (6), rng.nextBool());
        field->attachToParameter (processor.getState(), "alpha");
        const juce::ModifierKeys mods[] = { left, alt, left.withFlags (juce::ModifierKeys::shiftModifier) };
        const auto point = [&] { return juce::Point<float> (rng.nextFloat() * 200.0f, rng.nextFloat() * 150.0f); };

        bool pressed = false;
        juce::Point<float> down;
        // While released, each step has a one-in-four chance of a double-click, with Escape
        // closing any editor. Otherwise it presses with left, alt or shift modifiers. While held,
        // two steps in three drag and the rest release.
        for (int step = 0; step < 20; ++step)
        {
            if (! pressed)
            {
                if (rng.nextInt (4) == 0)
                {
                    doubleClick (*field, point());
                    if (field->isEditing())
                        field->getInlineEditor()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
                    continue;
                }
                down = point();
                press (*field, down, mods[rng.nextInt (3)]);
                pressed = true;
            }
            else if (rng.nextInt (3) > 0)
            {
                drag (*field, down, point());
            }
            else
            {
                release (*field, down, point());
                pressed = false;
            }
        }
        // Half the presses still held at the end are left open, so the field is destroyed
        // mid-gesture. The check after the reset needs the gesture closed by then.
        if (pressed && rng.nextBool())
            release (*field, down, point());
        field.reset();
        // One pump lets messages queued by the teardown run before the check.
        pumpMessages (1);
        ASSERT_TRUE (recorder.balanced()) << "sequence " << sequence << ": "
                                          << (recorder.faults.empty() ? "left open" : recorder.faults.front());
    }
}

//==================================================================================================
TEST (ScrubFieldText, BipolarSignAndModulationBulletOnlyWithARoute)
{
    // The prefix that marks a modulated value in the value text.
    const auto bullet = juce::String::fromUTF8 ("\xe2\x80\xa2 ");
    struct Case
    {
        const char* name;
        bool bipolar;
        double value;
        std::function<juce::String (double)> formatter;
        const char* expected;
    };
    const auto plain = [] (double v) { return juce::String (v, 2); };
    // A plus appears only for a positive bipolar value and is never doubled when the formatter
    // adds its own. A null formatter gives two decimals, so 0.126 becomes 0.13.
    const Case cases[] = {
        { "positive bipolar gets a plus", true, 0.25, plain, "+0.25" },
        { "a formatter's own plus is kept single", true, 0.25, [] (double v) { return "+" + juce::String (v, 2); }, "+0.25" },
        { "zero gets none", true, 0.0, plain, "0.00" },
        { "negative gets none", true, -0.5, plain, "-0.50" },
        { "unipolar gets none", false, 0.25, plain, "0.25" },
        { "the default formatter has two decimals", false, 0.126, nullptr, "0.13" },
    };

    for (const auto& c : cases)
    {
        ScrubField field (ScrubField::labelled, c.bipolar);
        // The range -1..1 keeps the negative case in range.
        field.setRange (-1.0, 1.0, 0.0);
        field.setValue (c.value, juce::dontSendNotification);
        field.setValueFormatter (c.formatter);
        EXPECT_EQ (field.valueText(), c.expected) << c.name;
    }

    // The pages install the describe hook on every destination; only a route shows the bullet.
    ScrubField field;
    field.setValue (0.25, juce::dontSendNotification);
    FakeRouting routes;
    routes.install (field);
    EXPECT_FALSE (field.showsModulation());
    EXPECT_EQ (field.valueText(), "0.25");
    EXPECT_EQ (field.getTooltip(), "");

    // The hooks read hasRoute and depth live, so flipping them takes effect without reinstalling.
    // Depth 0.4 shows as 40% after the field's own tooltip text and a newline.
    routes.hasRoute = true;
    routes.depth = 0.4f;
    EXPECT_TRUE (field.showsModulation());
    EXPECT_EQ (field.valueText(), bullet + "0.25");
    field.setTooltipText ("Filter resonance");
    EXPECT_EQ (field.getTooltip(), "Filter resonance\nModulating: Velocity 40%  -  click badge or right-click for depth");

    routes.hasRoute = false;
    // Clearing the route drops both the prefix and the modulation line of the tooltip.
    EXPECT_EQ (field.valueText(), "0.25");
    EXPECT_EQ (field.getTooltip(), "Filter resonance");
}

TEST (ScrubFieldMenu, SameItemsAsTheKnobButSourcesAndRemoveOnlyCallHooks)
{
    ScrubField field;
    FakeRouting routes;
    routes.install (field);
    // With a route set, the menu includes the depth item, id 300.
    routes.hasRoute = true;

    int numItems = 0;
    bool hasDepthItem = false;
    const auto menu = field.createContextMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        ++numItems;
        hasDepthItem = hasDepthItem || it.getItem().itemID == 300;
    }
    EXPECT_TRUE (hasDepthItem);
    EXPECT_EQ (numItems, 13); // header, depth, sep, submenu, remove, sep, learn, 4 value items, sep, reveal

    // Result 101 reaches the assign hook with source 1, 8 reaches remove, 2 MIDI learn and 7
    // reveal. The log shows each reaches its hook, in call order.
    field.handleMenuResult (101);
    field.handleMenuResult (8);
    field.handleMenuResult (2);
    field.handleMenuResult (7);
    EXPECT_EQ (routes.log.joinIntoString (","), "assign 1,remove,learn,reveal");

    // The clipboard needs a display, so without one the test ends here.
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    field.setRange (0.0, 1.0, 0.0);
    field.setValue (0.2, juce::dontSendNotification);
    juce::SystemClipboard::copyTextToClipboard ("abc");
    // Result 5 pastes from the clipboard. Text that does not parse is ignored, "75%" gives 0.75,
    // and an installed parser's result is taken over the text.
    field.handleMenuResult (5);
    EXPECT_EQ (field.getValue(), 0.2) << "text that does not parse changes nothing";
    juce::SystemClipboard::copyTextToClipboard ("75%");
    field.handleMenuResult (5);
    EXPECT_EQ (field.getValue(), 0.75);
    field.setValueParser ([] (const juce::String&) { return std::optional<double> (0.125); });
    field.handleMenuResult (5);
    EXPECT_EQ (field.getValue(), 0.125);
    // Result 4 copies the current value to the clipboard, here as "0.125".
    field.handleMenuResult (4);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "0.125");
}

TEST (ScrubFieldDrop, EveryAcceptedDropCallsTheHookAndOpensTheMenu)
{
    if (std::getenv ("DISPLAY") == nullptr)
        VANTREL_SKIP_OR_FAIL ("the menu needs a display");

    TestWindow window (220, 80);
    ScrubField field;
    window.addAndMakeVisible (field);
    ASSERT_TRUE (window.showAndWait());
    juce::Array<int> dropped;
    field.setSourceDropCallback ([&] (int s) { dropped.add (s); });

    // Drops are ignored until enabled. After that a string description is accepted and the number
    // 18 is not.
    EXPECT_FALSE (field.isInterestedInDragSource ({ juce::var ("ampEnv"), nullptr, {} })) << "drops off by default";
    field.setModulationDropEnabled (true);
    EXPECT_TRUE (field.isInterestedInDragSource ({ juce::var ("ampEnv"), nullptr, {} }));
    EXPECT_FALSE (field.isInterestedInDragSource ({ juce::var (18), nullptr, {} }));

    // Entering sets the hover state and the drop clears it. The hook receives source 9 for this
    // description, and a menu opens, which the pump detects by dismissing it.
    field.itemDragEnter ({ juce::var ("ampEnv"), nullptr, {} });
    EXPECT_TRUE (field.isDragHovering());
    field.itemDropped ({ juce::var ("ampEnv"), nullptr, {} });
    EXPECT_FALSE (field.isDragHovering());
    EXPECT_EQ (dropped, juce::Array<int> { 9 });
    EXPECT_TRUE (pumpUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }));

    // A numeric description reaches no hook and, after pumping, leaves no menu to close.
    field.itemDropped ({ juce::var (0), nullptr, {} });
    pumpMessages (60);
    EXPECT_EQ (dropped.size(), 1);
    EXPECT_FALSE (knob_test::closeMenus());
}

TEST (ScrubFieldRefresh, MidiLearnBlinksOnlyWhileActive)
{
    ScrubField field;
    field.setMidiLearnActive (true);
    EXPECT_TRUE (field.isMidiLearnActive());
    // Without a MIDI learn hook the menu has 4 items. With the hook installed, active learn shows
    // the cancel item.
    EXPECT_EQ (field.createContextMenu().getNumItems(), 4) << "no MIDI item without the hook";
    field.setMidiLearnCallback ([] {});
    bool cancelShown = false;
    const auto menu = field.createContextMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        cancelShown = cancelShown || it.getItem().text == "Cancel MIDI learn";
    EXPECT_TRUE (cancelShown);
    field.setMidiLearnActive (false);
}

//==================================================================================================
namespace
{
struct ScrubPaint : ::testing::Test
{
    // Each test runs with the probe theme in scope, so a colour role can be looked for as its
    // probe colour.
    widgets_test::ScopedTheme theme { widgets_test::makeProbeTheme() };
    widgets_test::ScopedLight light;
};

int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 12)
{
    // Counts the pixels in area within tolerance of colour; the right and bottom edges are
    // excluded.
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += widgets_test::near (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;
    return n;
}
} // namespace

TEST_F (ScrubPaint, ModulatedLookOnlyWithARoute)
{
    const auto P = widgets_test::probeColour;
    ScrubField field (ScrubField::labelled, false);
    field.setLabel ("RESO");
    FakeRouting routes;
    routes.install (field);
    const juce::Colour dot (0xffff00ff);
    // One source dot for source index 2, looked for with the wider tolerance 40.
    field.setSourceDotsProvider ([dot] { return std::vector<corvel::widgets::Knob::SourceDot> { { 2, dot } }; });

    auto image = widgets_test::renderComponent (field);
    // Without a route the value text is painted in textPrimary with no modulation colour. No dots
    // appear, even though a dots provider is set.
    EXPECT_GT (countNear (image, field.getValueTextBounds(), P (ColourRole::textPrimary)), 0);
    EXPECT_EQ (countNear (image, field.getValueTextBounds(), P (ColourRole::indicatorModulation)), 0);
    EXPECT_EQ (countNear (image, field.getLocalBounds(), dot, 40), 0);

    routes.hasRoute = true;
    // With a route the text switches wholly to the modulation colour, and the dots appear.
    image = widgets_test::renderComponent (field);
    EXPECT_EQ (countNear (image, field.getValueTextBounds(), P (ColourRole::textPrimary)), 0);
    EXPECT_GT (countNear (image, field.getValueTextBounds(), P (ColourRole::indicatorModulation)), 0);
    EXPECT_GT (countNear (image, field.getLocalBounds(), dot, 40), 0);

    // With a route but no dots provider: bullet and colour, no dots.
    field.setSourceDotsProvider (nullptr);
    image = widgets_test::renderComponent (field);
    EXPECT_GT (countNear (image, field.getValueTextBounds(), P (ColourRole::indicatorModulation)), 0);
    EXPECT_EQ (countNear (image, field.getLocalBounds(), dot, 40), 0);
}

TEST_F (ScrubPaint, FadersPlaceTheirThumbs)
{
    const auto thumb = widgets_test::probeColour (ColourRole::accentDisplay);

    // Kind 4 without a label: the fader starts 4 pixels into the text area (x 12).
    ScrubField horizontal (ScrubField::horizontalFader, false);
    horizontal.setValue (0.0, juce::dontSendNotification);
    auto image = widgets_test::renderComponent (horizontal);
    EXPECT_PIXEL (image, 12, 12, thumb, 3);

    horizontal.setLabel ("LEVEL"); // the label box pushes the fader right
    image = widgets_test::renderComponent (horizontal);
    // With a label the thumb has moved, so (12, 12) no longer matches even at tolerance 30.
    EXPECT_FALSE (widgets_test::near (image.getPixelAt (12, 12), thumb, 30));
    // The value text ends at 208, which is 8 pixels in from the 216 width.
    EXPECT_EQ (horizontal.getValueTextBounds().getRight(), 208);

    // Kind 5 without a label: the fader runs from below the value row to 8 pixels above the
    // bottom; a label takes a 24-pixel row from it.
    ScrubField vertical (ScrubField::verticalFader, false);
    vertical.setRange (0.0, 1.0, 0.0);
    vertical.setValue (0.0, juce::dontSendNotification);
    image = widgets_test::renderComponent (vertical);
    // On the 152-pixel-high vertical fader, value 0 puts the thumb at y 144, 8 above the bottom,
    // and value 1 puts it at y 32.
    EXPECT_PIXEL (image, 24, 144, thumb, 3);
    vertical.setValue (1.0, juce::dontSendNotification);
    image = widgets_test::renderComponent (vertical);
    EXPECT_PIXEL (image, 24, 32, thumb, 3);

    vertical.setLabel ("A");
    vertical.setValue (0.0, juce::dontSendNotification);
    image = widgets_test::renderComponent (vertical);
    // The label's 24-pixel row moves value 0 up to y 120. The value row sits at y 4 and is 24
    // high.
    EXPECT_PIXEL (image, 24, 120, thumb, 3);
    EXPECT_EQ (vertical.getValueTextBounds(), juce::Rectangle<int> (0, 4, 48, 24));
}

TEST_F (ScrubPaint, MidiLearnOutlineAndDropFrames)
{
    const auto P = widgets_test::probeColour;
    ScrubField field (ScrubField::valueOnly, false);

    field.setMidiLearnActive (true); // phase 0: alpha 0.75
    auto image = widgets_test::renderComponent (field);
    // More than 50 of the 208 pixels in the top two rows must be within 60 of accentPrimary.
    EXPECT_GT (countNear (image, { 0, 0, 104, 2 }, P (ColourRole::accentPrimary), 60), 50);
    field.setMidiLearnActive (false);

    field.setModulationDropEnabled (true);
    // A transparent highlight colour falls back to the default blue, looked for across the top
    // three rows.
    field.setDropHighlight (true, juce::Colours::transparentBlack);
    image = widgets_test::renderComponent (field);
    EXPECT_GT (countNear (image, { 0, 0, 104, 3 }, juce::Colour (0xff55b9ff), 90), 50) << "the default highlight blue";
}
