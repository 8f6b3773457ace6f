// The harness drives real input: these show the X events arrive where the test says they do.

#include "corvel/widgets/ParamDragGesture.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/TestProcessor.h"

#include <gtest/gtest.h>

namespace
{
/** A strip that drags a parameter sideways, as a visualiser does. */
struct DragStrip : juce::Component
{
    // Fed straight from the mouse callbacks, so the drag follows real pointer events.
    corvel::widgets::ParamDragGesture gesture;
    // Each press position in strip coordinates, so the test can check where the X event landed.
    juce::Array<juce::Point<int>> downs;

    void mouseDown (const juce::MouseEvent& e) override
    {
        downs.add (e.getPosition());
        gesture.begin (e.getPosition());
    }
    void mouseDrag (const juce::MouseEvent& e) override { gesture.drag (e.getPosition()); }
    void mouseUp (const juce::MouseEvent&) override { gesture.end(); }
};
} // namespace

// One real press, drag and release must move the parameter and open and close exactly one host
// gesture.
TEST (InputHarness, RealMouseDragsAParameterInsideOneGesture)
{
    REQUIRE_X_INPUT();
    widgets_test::TestProcessor processor;
    auto* alpha = processor.getState().getParameter ("alpha");
    widgets_test::GestureCounter gestures (*alpha);

    widgets_test::TestWindow window (400, 120);
    DragStrip strip;
    window.addAndMakeVisible (strip);
    strip.setBounds (20, 20, 360, 80);
    strip.gesture.parameter = alpha;
    // At 240 pixels per unit, a 60-pixel move changes the value by 0.25, taking it from 0.5 to
    // 0.75.
    strip.gesture.setPixelsPerUnit (240.0);
    ASSERT_TRUE (window.showAndWait());

    const auto start = widgets_test::TestWindow::screenPointOf (strip, { 100, 40 });
    xinput->moveTo (start);
    xinput->pressButton();
    ASSERT_TRUE (widgets_test::pumpUntil ([&] { return strip.downs.size() == 1; }));
    // The screen point was built from (100, 40) in the strip, so the press must arrive at that
    // spot.
    EXPECT_EQ (strip.downs[0], juce::Point<int> (100, 40));
    EXPECT_TRUE (strip.gesture.active);

    xinput->moveTo (start + juce::Point<int> (60, 0));
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return std::abs (alpha->getValue() - 0.75f) < 1.0e-4f; }));
    xinput->moveTo (start + juce::Point<int> (200, 30));
    // A 200-pixel move is 0.83 of the range from 0.5, so the value stops at 1.
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return alpha->getValue() == 1.0f; }));
    xinput->releaseButton();
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return ! strip.gesture.active; }));
    // The whole press, drag and release stays inside one gesture.
    EXPECT_EQ (gestures.begins.load(), 1);
    EXPECT_EQ (gestures.ends.load(), 1);
}
