/*
 * Tests for the slider, wheel and pressure pad. They cover default sizes, labels and ranges, the
 * values that mouse gestures and keys produce, and which changes reach onValueChange and in what
 * order relative to gesture start and end. They also cover the value texts and the fills each
 * control paints. record turns the callbacks into a log of strings that each case compares in
 * full. MouseScript drives the handlers directly, and one test uses real input in a window.
 */
#include "corvel/widgets/PerformanceSlider.h"
#include "corvel/widgets/PerformanceWheel.h"
#include "corvel/widgets/PressurePad.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"
#include "widgets/overlays/OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using corvel::ColourRole;
using corvel::widgets::PerformanceControl;
using corvel::widgets::PerformanceSlider;
using corvel::widgets::PerformanceWheel;
using corvel::widgets::PressurePad;
using overlays_test::MouseScript;
using Log = std::vector<std::string>;

namespace
{
/** Records what a control reports, in order: "start", "end" and each new value. */
void record (PerformanceControl& control, Log& log)
{
    // The lambdas hold a reference to the log, so the log must stay alive for as long as the
    // control can still call them.
    control.onGestureStart = [&log] { log.push_back ("start"); };
    control.onGestureEnd = [&log] { log.push_back ("end"); };
    // Values are logged with three decimals, which is why the expected logs read "1.000" or
    // "0.500".
    control.onValueChange = [&log] (float v) { log.push_back (juce::String (v, 3).toStdString()); };
}
} // namespace

TEST (PerformanceControls, TheirDefaults)
{
    PerformanceSlider slider;
    PerformanceWheel wheel;
    PressurePad pad;
    struct Expect
    {
        PerformanceControl* control;
        const char* label;
        const char* title;
        int w, h;
        float min, max;
    };
    for (const auto& e : { Expect { &slider, "MOD", "Performance slider", 44, 96, 0.0f, 1.0f },
                           Expect { &wheel, "PITCH", "Performance wheel", 44, 96, -1.0f, 1.0f },
                           Expect { &pad, "PRESS", "Pressure pad", 96, 96, 0.0f, 1.0f } })
    {
        SCOPED_TRACE (e.label);
        EXPECT_EQ (e.control->getLabel(), e.label);
        EXPECT_EQ (e.control->getTitle(), e.title);
        EXPECT_EQ (e.control->getWidth(), e.w);
        EXPECT_EQ (e.control->getHeight(), e.h);
        EXPECT_EQ (e.control->getMinimum(), e.min);
        EXPECT_EQ (e.control->getMaximum(), e.max);
        EXPECT_EQ (e.control->getValue(), 0.0f);
        EXPECT_TRUE (e.control->getWantsKeyboardFocus());
    }
    // Setting the label also replaces the title and the help text with it.
    slider.setLabel ("VEL");
    EXPECT_EQ (slider.getTitle(), "VEL");
    EXPECT_EQ (slider.getHelpText(), "VEL");
}

TEST (PerformanceControls, MouseGesturesGiveTheStatedValuesAndSpringBack)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<PerformanceControl>()> make;
        std::function<void (MouseScript&)> gesture;
        Log expected;
        float valueAfter;
    };
    const auto wheel = [] { return std::make_unique<PerformanceWheel>(); };
    const auto slider = [] { return std::make_unique<PerformanceSlider>(); };
    const auto pad = [] { return std::make_unique<PressurePad>(); };

    // With the default 96-pixel height, y runs from 0 to 95 across the range. The wheel gives 1 -
    // 2 * y / 95, so y 47.5 gives 0 and y 23.75 gives 0.5. The slider and pad give 1 - y / 95, so
    // y 19 gives 0.8 and y 76 gives 0.2.
    const Case cases[] = {
        { "wheel: top, bottom, centre, then springs back before the gesture ends", wheel,
          [] (MouseScript& m)
          {
              m.press ({ 20.0f, 0.0f });
              m.drag ({ 20.0f, 95.0f });
              m.drag ({ 20.0f, 47.5f });
              m.drag ({ 20.0f, 23.75f });
              // release() with no position releases at the last drag position.
              m.release();
          },
          { "start", "1.000", "-1.000", "0.000", "0.500", "0.000", "end" }, 0.0f },
        { "wheel: dragging past the ends stays clamped", wheel,
          [] (MouseScript& m)
          {
              m.press ({ 20.0f, 47.5f });
              // -300 and 500 lie far outside 0 to 95, yet the logged values stop at 1 and -1.
              m.drag ({ 20.0f, -300.0f });
              m.drag ({ 20.0f, 500.0f });
              m.release();
          },
          { "start", "1.000", "-1.000", "0.000", "end" }, 0.0f },
        { "slider: stays where it is left; an equal value is not reported again", slider,
          [] (MouseScript& m)
          {
              m.press ({ 20.0f, 19.0f });
              // Dragging to the press position repeats 0.8, which must not be logged again.
              // Neither must the second press at the same place.
              m.drag ({ 20.0f, 19.0f });
              m.release();
              m.press ({ 20.0f, 19.0f });
              m.release();
          },
          { "start", "0.800", "end", "start", "end" }, 0.8f },
        { "pad: falls back to 0, reported before the gesture ends", pad,
          [] (MouseScript& m)
          {
              m.press ({ 48.0f, 0.0f });
              m.drag ({ 48.0f, 76.0f });
              m.release();
          },
          { "start", "1.000", "0.200", "0.000", "end" }, 0.0f },
        { "double-clicks: slider returns to 0", slider,
          [] (MouseScript& m)
          {
              m.press ({ 20.0f, 47.5f });
              m.release();
              // The double-click follows a full press and release, so only the reset to 0 is
              // logged, with no gesture around it.
              m.doubleClick ({ 20.0f, 47.5f });
          },
          { "start", "0.500", "end", "0.000" }, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto control = c.make();
        Log log;
        record (*control, log);
        MouseScript mouse (*control);
        c.gesture (mouse);
        EXPECT_EQ (log, c.expected);
        EXPECT_FLOAT_EQ (control->getValue(), c.valueAfter);
        // Each gesture in the table ends with a release or a double-click, so no control may still
        // count as dragging.
        EXPECT_FALSE (control->isDragging());
    }

    // A pad ignores double-clicks; a control one pixel high keeps its value (the wheel centres).
    PressurePad p;
    p.setValue (0.4f, false);
    MouseScript (p).doubleClick ({ 10.0f, 10.0f });
    EXPECT_FLOAT_EQ (p.getValue(), 0.4f);

    PerformanceSlider flat;
    // With a height of 1 there is no span of y to map, so the press position cannot set a value.
    flat.setSize (44, 1);
    flat.setValue (0.3f, false);
    MouseScript flatMouse (flat);
    flatMouse.press ({ 5.0f, 0.0f });
    EXPECT_FLOAT_EQ (flat.getValue(), 0.3f);
    PerformanceWheel flatWheel;
    flatWheel.setSize (44, 1);
    flatWheel.setValue (0.3f, false);
    MouseScript (flatWheel).press ({ 5.0f, 0.0f });
    EXPECT_FLOAT_EQ (flatWheel.getValue(), 0.0f);
}

TEST (PerformanceControls, KeysStepAndResetWithoutGestures)
{
    struct Case
    {
        const char* name;
        bool wheel;
        float start;
        juce::KeyPress key;
        bool handled;
        float after;
    };
    // The slider steps by 0.05 per arrow key, as 0.5 up to 0.55 shows. Each step is clamped to the
    // control's range, so 0.03 down ends at 0 and -0.98 down ends at -1.
    const Case cases[] = {
        { "slider down from 0.03 clamps at 0", false, 0.03f, juce::KeyPress (juce::KeyPress::downKey), true, 0.0f },
        { "wheel down from -0.98 clamps at -1", true, -0.98f, juce::KeyPress (juce::KeyPress::downKey), true, -1.0f },
        { "slider up", false, 0.5f, juce::KeyPress (juce::KeyPress::upKey), true, 0.55f },
        { "wheel up to the top", true, 0.98f, juce::KeyPress (juce::KeyPress::upKey), true, 1.0f },
        { "space sets 0, not the middle", false, 0.7f, juce::KeyPress (juce::KeyPress::spaceKey), true, 0.0f },
        { "return centres the wheel", true, -0.4f, juce::KeyPress (juce::KeyPress::returnKey), true, 0.0f },
        { "other keys travel on", false, 0.7f, juce::KeyPress ('a'), false, 0.7f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<PerformanceControl> control;
        if (c.wheel)
            control = std::make_unique<PerformanceWheel>();
        else
            control = std::make_unique<PerformanceSlider>();
        control->setValue (c.start, false);
        Log log;
        record (*control, log);
        EXPECT_EQ (control->keyPressed (c.key), c.handled);
        EXPECT_NEAR (control->getValue(), c.after, 1.0e-6f);
        // Keys change the value without a gesture. The log therefore holds one value when the
        // value moved and stays empty otherwise.
        EXPECT_EQ (log.size(), c.after != c.start ? 1u : 0u); // a value, never a gesture
    }
}

TEST (PerformanceControls, SetValueNotifiesOnlyWhenAskedAndOnARealChange)
{
    PerformanceSlider slider;
    Log log;
    record (slider, log);
    // false changes the value silently. true reports only a real change: 0.85 again stays silent,
    // while 2.0 is clamped to the maximum of 1 and logged.
    slider.setValue (0.85f, false);
    EXPECT_FLOAT_EQ (slider.getValue(), 0.85f);
    EXPECT_TRUE (log.empty());
    slider.setValue (0.85f, true);
    EXPECT_TRUE (log.empty());
    slider.setValue (2.0f, true);
    EXPECT_EQ (log, (Log { "1.000" }));
}

TEST (PerformanceControls, ValueTexts)
{
    PerformanceWheel wheel;
    PerformanceSlider slider;
    // The wheel shows the value times 100, rounded, with a plus sign above zero. 0.004 gives 0.4,
    // shown as "0", and 0.01 gives "+1".
    const std::pair<float, const char*> wheelTexts[] = { { 0.5f, "+50" }, { 0.0f, "0" }, { -0.5f, "-50" },
                                                         { 0.004f, "0" }, { 0.01f, "+1" }, { -1.0f, "-100" } };
    for (const auto& [v, text] : wheelTexts)
    {
        wheel.setValue (v, false);
        EXPECT_EQ (wheel.getValueText(), text) << v;
    }
    // 0.504 reads as 50.4, shown as "50".
    slider.setValue (0.504f, false);
    EXPECT_EQ (slider.getValueText(), "50");

    // A formatter replaces the default text: 0.504 * 127 = 64.008, rounded to 64. An empty
    // formatter brings the default back.
    slider.setValueFormatter ([] (float v) { return juce::String (juce::roundToInt (v * 127.0f)); });
    EXPECT_EQ (slider.getValueText(), "64");
    slider.setValueFormatter ({});
    EXPECT_EQ (slider.getValueText(), "50");
}

TEST (PerformanceControls, PadDotAndColumnFollowTheValue)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    const auto P = widgets_test::probeColour;
    const auto panel = P (ColourRole::surfacePanel);
    const auto secondary = P (ColourRole::accentSecondary);

    // At 0 the dot sits at the bottom of the pad area, y 26 + 44 = 70. At 1 it moves to the top at
    // y 26 and grows far enough to reach x 48 + 20.
    PressurePad pad; // 96 x 96: pad area from y 26, 44 high
    auto image = widgets_test::renderComponent (pad);
    EXPECT_PIXEL (image, 48, 70, secondary, 2);  // dot of radius 6 at the bottom of the area
    EXPECT_PIXEL (image, 56, 70, panel, 2);      // ...and no larger
    EXPECT_PIXEL (image, 30, 60, panel, 2);      // no column at 0

    pad.setValue (1.0f, false);
    image = widgets_test::renderComponent (pad);
    EXPECT_PIXEL (image, 48 + 20, 26, secondary, 2); // dot of radius 22 at the top
    // The column is the secondary accent blended over the panel colour, present at 1.
    EXPECT_PIXEL (image, 30, 60, widgets_test::blend (panel, secondary, 0.22f), 3); // the column
}

TEST (PerformanceControls, TheWheelAndSliderFillsShowTheValue)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    const auto P = widgets_test::probeColour;
    const auto panel = P (ColourRole::surfacePanel);
    const auto track = widgets_test::blend (panel, P (ColourRole::borderSubtle), 0.45f);

    // 44 x 96: the track runs from y 28, 40 high, x 11 to 33.
    PerformanceSlider slider;
    slider.setValue (0.5f, false);
    auto image = widgets_test::renderComponent (slider);
    // At 0.5 the fill covers the lower half of the track, y 48 to 68, so y 35 shows bare track and
    // y 56 shows the fill.
    EXPECT_PIXEL (image, 22, 35, track, 3);
    EXPECT_PIXEL (image, 22, 56, widgets_test::blend (track, P (ColourRole::accentDisplay), 0.85f), 3);

    PerformanceWheel wheel;
    wheel.setValue (1.0f, false);
    image = widgets_test::renderComponent (wheel);
    EXPECT_PIXEL (image, 22, 28, P (ColourRole::accentDisplay), 2);                                  // thumb at the top
    // The wheel fills from its centre, y 48, toward the value. At 1 the bar covers y 40 but not y
    // 56 below the centre.
    EXPECT_PIXEL (image, 22, 40, widgets_test::blend (track, P (ColourRole::accentDisplay), 0.32f), 3); // bar to the centre
    EXPECT_PIXEL (image, 22, 56, track, 3);
}

// With real input, a press takes keyboard focus and starts a drag, and dragging to the bottom
// gives -1. Releasing recentres the wheel and reports 0 before end.
TEST (PerformanceControls, RealMouseTakesFocusAndTheWheelReturnsToCentre)
{
    REQUIRE_X_INPUT();
    widgets_test::TestWindow window (200, 150);
    PerformanceWheel wheel;
    window.addAndMakeVisible (wheel);
    wheel.setTopLeftPosition (20, 20);
    Log log;
    record (wheel, log);
    ASSERT_TRUE (window.showAndWait());

    const auto top = widgets_test::TestWindow::screenPointOf (wheel, { 22, 0 });
    xinput->moveTo (top);
    xinput->pressButton();
    ASSERT_TRUE (widgets_test::pumpUntil ([&] { return wheel.isDragging(); }));
    EXPECT_TRUE (wheel.hasKeyboardFocus (false));
    EXPECT_FLOAT_EQ (wheel.getValue(), 1.0f);
    // 95 pixels below the top is the last row of the 96-pixel wheel, which maps to -1.
    xinput->moveTo (top + juce::Point<int> (0, 95));
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return wheel.getValue() == -1.0f; }));
    xinput->releaseButton();
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return ! wheel.isDragging(); }));
    EXPECT_EQ (wheel.getValue(), 0.0f);
    // Real pointer motion may log any number of values in between, so only the first entry and the
    // last two are checked.
    ASSERT_GE (log.size(), 3u);
    EXPECT_EQ (log.front(), "start");
    EXPECT_EQ (log[log.size() - 2], "0.000");
    EXPECT_EQ (log.back(), "end");
}
