// The knob as a value control: detent maths, and real mouse, wheel and keyboard input checked
// against the bound parameter after every gesture.

#include "corvel/widgets/Knob.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/TestProcessor.h"
#include "widgets/knob/KnobTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using corvel::widgets::Knob;
using widgets_test::pumpUntil;
using widgets_test::TestWindow;

namespace
{
// Cubic ease from 0 at t = 0 to 1 at t = 1, with 0.5 at t = 0.5; it builds the expected pull of a
// detent in the cases below.
double smoothstep (double t)
{
    return t * t * (3.0 - 2.0 * t);
}
} // namespace

TEST (KnobSnapping, PullsTowardsTheNearestCapturingDetent)
{
    // One detent at 0 with radius 0.5 and strength 0.82. Its inner zone is 0.35 of the radius,
    // which is 0.175.
    const std::vector<Knob::SnapPoint> zero { { 0.0, 0.5, 0.82 } };
    // This is the position of 0.3 across the band between inner zone and radius: 1 at the inner
    // edge and 0 at the radius. Here it is 1 - 0.125 / 0.325 ≈ 0.615.
    const double coarseT = 1.0 - (0.3 - 0.175) / 0.325;
    // Fine mode uses a quarter radius, 0.125, with inner zone 0.04375. The value 0.1 lies at 1 -
    // 0.05625 / 0.08125 ≈ 0.308.
    const double fineT = 1.0 - (0.1 - 0.04375) / (0.125 - 0.04375);

    struct Case
    {
        const char* name;
        double value;
        bool dragging;
        bool fine;
        double expected;
    };
    // The expected pull is distance × strength × smoothstep (t), with strength times 0.35 in fine
    // mode. In fine mode 0.3 lies beyond the 0.125 radius, so it is untouched.
    const Case cases[] = {
        { "inside the inner zone lands exactly", 0.1, true, false, 0.0 },
        { "between inner zone and radius is pulled", 0.3, true, false, 0.3 - 0.3 * 0.82 * smoothstep (coarseT) },
        { "outside the radius is left alone", 0.6, true, false, 0.6 },
        { "fine mode shrinks the capture to a quarter", 0.3, true, true, 0.3 },
        { "fine mode pulls with 35 % of the strength", 0.1, true, true, 0.1 - 0.1 * 0.82 * 0.35 * smoothstep (fineT) },
        { "no snapping without a drag", 0.1, false, false, 0.1 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (Knob::snapToPoints (c.value, c.dragging, c.fine, zero), c.expected, 1.0e-12) << c.name;

    // A NaN value comes back as NaN, and an empty detent list leaves the value as it is.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE (std::isnan (Knob::snapToPoints (nan, true, false, zero)));
    EXPECT_EQ (Knob::snapToPoints (0.1, true, false, {}), 0.1);

    // Equal distances: the earlier detent wins (0.5 moves down towards 0.4, not up).
    const std::vector<Knob::SnapPoint> pair { { 0.4, 0.2, 1.0 }, { 0.6, 0.2, 1.0 } };
    EXPECT_LT (Knob::snapToPoints (0.5, true, false, pair), 0.5);
    // Swapping the list order flips the direction of the pull, so a tie is settled by list
    // position, not by which detent value is lower.
    const std::vector<Knob::SnapPoint> swapped { { 0.6, 0.2, 1.0 }, { 0.4, 0.2, 1.0 } };
    EXPECT_GT (Knob::snapToPoints (0.5, true, false, swapped), 0.5);
}

TEST (KnobSnapping, KeepsOnlyUsableDetentsInOrder)
{
    const auto inf = std::numeric_limits<double>::infinity();
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // Dropped are a NaN value, a radius that is infinite, zero or negative, and a strength that is
    // zero or NaN. Strength 1.5 is clamped to 1, and survivors keep their input order (0.9 before
    // 0.3) instead of being sorted.
    const auto kept = Knob::sanitiseSnapPoints ({ { 0.9, 0.1, 0.5 },
                                                  { nan, 0.1, 0.5 },
                                                  { 0.2, inf, 0.5 },
                                                  { 0.2, 0.0, 0.5 },
                                                  { 0.2, 0.1, 0.0 },
                                                  { 0.2, -0.1, 0.5 },
                                                  { 0.3, 0.1, 1.5 },
                                                  { 0.1, 0.05, nan } });
    ASSERT_EQ (kept.size(), 2u);
    EXPECT_EQ (kept[0].value, 0.9);
    EXPECT_EQ (kept[1].value, 0.3);
    EXPECT_EQ (kept[1].strength, 1.0);
    EXPECT_EQ (Knob::SnapPoint().strength, 0.65);
}

namespace
{
/** A standard knob bound to "alpha" (0..1, default 0.5) in a window on the display. */
class KnobInput : public ::testing::Test
{
protected:
    // Without an X display with XTest, VANTREL_SKIP_OR_FAIL stops the test. Otherwise the knob is
    // placed at (40, 30), bound to alpha and shown, and a failed show fails the test.
    void SetUp() override
    {
        xinput = widgets_test::XInput::get();
        if (xinput == nullptr)
            VANTREL_SKIP_OR_FAIL ("no X display with the XTest extension (run under xvfb-run)");

        alpha = processor.getState().getParameter ("alpha");
        // Counts gestures on alpha from here on; setAlpha replaces it so the setup gesture is
        // never counted.
        recorder = std::make_unique<knob_test::GestureRecorder> (*alpha);
        window = std::make_unique<TestWindow> (300, 200);
        knob = std::make_unique<Knob>();
        window->addAndMakeVisible (*knob);
        knob->setTopLeftPosition (40, 30);
        knob->attachToParameter (processor.getState(), "alpha");
        ASSERT_TRUE (window->showAndWait());
    }

    void TearDown() override
    {
        // Parks the pointer at the screen origin so the next test does not start with it over a
        // widget.
        if (xinput != nullptr)
            xinput->moveTo ({ 0, 0 });
        knob.reset();
        window.reset();
        recorder.reset();
    }

    void setAlpha (float v)
    {
        // The value is set inside a full gesture so alpha sees a balanced begin and end. Pumping
        // lets the knob catch up before the recorder is replaced.
        alpha->beginChangeGesture();
        alpha->setValueNotifyingHost (v);
        alpha->endChangeGesture();
        widgets_test::pumpMessages (20);
        recorder = std::make_unique<knob_test::GestureRecorder> (*alpha);
    }

    // Converts knob-local points to screen points, which the X input works in.
    juce::Point<int> screen (juce::Point<int> local) const { return TestWindow::screenPointOf (*knob, local); }
    juce::Point<int> dialCentre() const { return screen (knob->getDialCentre().toInt()); }

    bool alphaIs (float expected, float tolerance = 1.0e-4f) const
    {
        // Polls while pumping messages, because X input reaches the knob asynchronously; 1000 is
        // the limit passed to pumpUntil.
        return pumpUntil ([&] { return std::abs (alpha->getValue() - expected) <= tolerance; }, 1000);
    }

    widgets_test::TestProcessor processor;
    juce::RangedAudioParameter* alpha = nullptr;
    widgets_test::XInput* xinput = nullptr;
    std::unique_ptr<knob_test::GestureRecorder> recorder;
    std::unique_ptr<TestWindow> window;
    std::unique_ptr<Knob> knob;
};
} // namespace

// The knob maps 250 pixels to the full range, counts right and up as raising, and measures each
// move from the press point. So 50 px from 0.2 gives 0.4, 25 px left gives 0.1, and 240 px would
// give 1.16, held at 1.0.
TEST_F (KnobInput, DragIsAbsoluteOver250PixelsInOneGesture)
{
    setAlpha (0.2f);
    const auto start = dialCentre();
    xinput->moveTo (start);
    xinput->pressButton();
    xinput->moveTo (start + juce::Point<int> (25, -25)); // right and up both raise: 50 px
    EXPECT_TRUE (alphaIs (0.4f)) << alpha->getValue();
    xinput->moveTo (start + juce::Point<int> (-25, 0)); // 25 px left of the press
    EXPECT_TRUE (alphaIs (0.1f)) << alpha->getValue();
    xinput->moveTo (start + juce::Point<int> (200, -40)); // beyond the end: held at the maximum
    EXPECT_TRUE (alphaIs (1.0f)) << alpha->getValue();
    xinput->releaseButton();

    // The three moves belong to one gesture, so there is exactly one begin.
    EXPECT_EQ (recorder->begins, 1);
    EXPECT_TRUE (recorder->balanced()) << (recorder->faults.empty() ? "open" : recorder->faults.front());
}

TEST_F (KnobInput, RebindingMidDragWaitsForTheRelease)
{
    setAlpha (0.2f);
    auto* beta = processor.getState().getParameter ("beta");
    const float betaBefore = beta->getValue();
    knob_test::GestureRecorder betaRecorder (*beta);
    // From 0.2, 25 px up gives 0.3. After the rebind to beta, 50 px gives 0.4 on alpha, so the
    // drag stays where it started. Beta sees no gesture and keeps its value.
    const auto start = dialCentre();
    xinput->moveTo (start);
    xinput->pressButton();
    xinput->moveTo (start + juce::Point<int> (0, -25));
    EXPECT_TRUE (alphaIs (0.3f)) << alpha->getValue();
    knob->attachToParameter (processor.getState(), "beta");
    xinput->moveTo (start + juce::Point<int> (0, -50));
    EXPECT_TRUE (alphaIs (0.4f)) << "the drag goes on on the parameter it began on";
    xinput->releaseButton();
    widgets_test::pumpMessages (20);

    EXPECT_EQ (beta->getValue(), betaBefore);
    EXPECT_TRUE (recorder->balanced()) << (recorder->faults.empty() ? "open" : recorder->faults.front());
    EXPECT_TRUE (betaRecorder.balanced()) << (betaRecorder.faults.empty() ? "open" : betaRecorder.faults.front());
    EXPECT_EQ (betaRecorder.begins, 0);
    // Released, the knob follows its new parameter.
    beta->setValueNotifyingHost (0.9f);
    // Once bound to beta the knob holds beta's real range, so it is compared with the converted
    // 0.9 rather than the normalised one.
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (knob->getValue() - (double) beta->convertFrom0to1 (0.9f)) < 1.0e-4; }, 1000));
}

TEST_F (KnobInput, DetentsCatchTheDragAndShiftNarrowsThem)
{
    knob->setSnapPoints ({ { 0.5, 0.1, 1.0 } });

    // 67 pixels from 0.2 is 0.468: inside the detent's inner zone (0.035), so it lands on 0.5.
    setAlpha (0.2f);
    xinput->moveTo (dialCentre());
    xinput->pressButton();
    xinput->moveTo (dialCentre() + juce::Point<int> (67, 0));
    // The tight 1e-6 tolerance shows the value lands exactly on the detent, not merely near it.
    EXPECT_TRUE (alphaIs (0.5f, 1.0e-6f)) << alpha->getValue();
    xinput->releaseButton();

    // With shift the capture is a quarter (0.025): the same movement stays at 0.468, and the drag
    // distance itself is unchanged.
    setAlpha (0.2f);
    xinput->moveTo (dialCentre());
    // Shift goes down before the button, so the press itself already carries the modifier.
    xinput->pressKey (widgets_test::XInput::shiftKey);
    xinput->pressButton();
    xinput->moveTo (dialCentre() + juce::Point<int> (67, 0));
    EXPECT_TRUE (alphaIs (0.468f)) << alpha->getValue();
    xinput->releaseButton();
    xinput->releaseKey (widgets_test::XInput::shiftKey);

    EXPECT_TRUE (recorder->balanced());
}

TEST_F (KnobInput, DoubleClickOnTheDialResetsToTheDefault)
{
    setAlpha (0.9f);
    // A double-click on the dial resets alpha to its default 0.5 and opens no editor; only the
    // value text opens one, as a later test shows.
    xinput->doubleClick (dialCentre());
    EXPECT_TRUE (alphaIs (0.5f)) << alpha->getValue();
    EXPECT_EQ (knob->getInlineEditor(), nullptr);
    EXPECT_TRUE (recorder->balanced());
}

TEST_F (KnobInput, AltClickResetsWithoutDragging)
{
    setAlpha (0.9f);
    // Alt is held before the press. The reset happens on the press itself, the later move does not
    // drag, and only one gesture is recorded.
    xinput->pressKey (widgets_test::XInput::altKey);
    xinput->moveTo (dialCentre());
    xinput->pressButton();
    EXPECT_TRUE (alphaIs (0.5f)) << alpha->getValue();
    xinput->moveTo (dialCentre() + juce::Point<int> (40, -40));
    widgets_test::pumpMessages (40);
    EXPECT_NEAR (alpha->getValue(), 0.5f, 1.0e-6f); // no drag follows the reset
    xinput->releaseButton();
    xinput->releaseKey (widgets_test::XInput::altKey);
    EXPECT_EQ (recorder->begins, 1);
    EXPECT_TRUE (recorder->balanced());
}

TEST_F (KnobInput, TypedValueCommitsOnReturnAndBadTextChangesNothing)
{
    setAlpha (0.5f);
    const auto valueText = knob->getValueTextBounds();
    // The value-text bounds exist only once the knob has painted, so they are checked before use.
    ASSERT_FALSE (valueText.isEmpty()) << "the knob has been painted";
    const auto textPoint = screen (valueText.getCentre());

    // The editor shows two decimals and sits exactly on the value text. It must hold focus before
    // typing, because X key events go to the focused component.
    xinput->doubleClick (textPoint);
    ASSERT_TRUE (pumpUntil ([&] { return knob->getInlineEditor() != nullptr; }));
    EXPECT_EQ (knob->getInlineEditor()->getText(), "0.50");
    EXPECT_EQ (knob->getInlineEditor()->getBounds(), valueText);
    ASSERT_TRUE (pumpUntil ([&] { return knob->getInlineEditor()->hasKeyboardFocus (false); }));
    xinput->typeText ("0.25");
    xinput->tapKey (widgets_test::XInput::returnKey);
    EXPECT_TRUE (alphaIs (0.25f)) << alpha->getValue();
    EXPECT_TRUE (pumpUntil ([&] { return knob->getInlineEditor() == nullptr; }));

    xinput->doubleClick (textPoint);
    ASSERT_TRUE (pumpUntil ([&] { return knob->getInlineEditor() != nullptr; }));
    ASSERT_TRUE (pumpUntil ([&] { return knob->getInlineEditor()->hasKeyboardFocus (false); }));
    // Text that does not parse closes the editor and leaves 0.25.
    xinput->typeText ("abc");
    xinput->tapKey (widgets_test::XInput::returnKey);
    EXPECT_TRUE (pumpUntil ([&] { return knob->getInlineEditor() == nullptr; }));
    EXPECT_NEAR (alpha->getValue(), 0.25f, 1.0e-6f);

    xinput->doubleClick (textPoint);
    ASSERT_TRUE (pumpUntil ([&] { return knob->getInlineEditor() != nullptr; }));
    ASSERT_TRUE (pumpUntil ([&] { return knob->getInlineEditor()->hasKeyboardFocus (false); }));
    xinput->typeText ("0.9");
    // Escape discards the typed 0.9.
    xinput->tapKey (widgets_test::XInput::escapeKey);
    EXPECT_TRUE (pumpUntil ([&] { return knob->getInlineEditor() == nullptr; }));
    EXPECT_NEAR (alpha->getValue(), 0.25f, 1.0e-6f);

    EXPECT_TRUE (recorder->balanced()) << (recorder->faults.empty() ? "open" : recorder->faults.front());
}

TEST_F (KnobInput, WheelStepsAreGesturesOfTheSliderStep)
{
    setAlpha (0.5f);
    xinput->moveTo (dialCentre());
    const auto step = 0.15f * 50.0f / 256.0f; // the framework's step for one X wheel notch
    xinput->wheel (true);
    EXPECT_TRUE (alphaIs (0.5f + step)) << alpha->getValue();
    xinput->wheel (true);
    EXPECT_TRUE (alphaIs (0.5f + 2.0f * step)) << alpha->getValue();
    xinput->wheel (false);
    EXPECT_TRUE (alphaIs (0.5f + step)) << alpha->getValue();
    // Each wheel notch is its own gesture, so three notches give three begins, and a notch down
    // undoes one up.
    EXPECT_EQ (recorder->begins, 3);
    EXPECT_TRUE (recorder->balanced());
}

TEST_F (KnobInput, ArrowKeysStepInsideGestures)
{
    setAlpha (0.5f);
    // The click gives the knob keyboard focus. The recorder is replaced afterwards so the click's
    // own gesture is not counted, and the up key then moves alpha by 0.01 in a single gesture.
    xinput->click (dialCentre());
    ASSERT_TRUE (pumpUntil ([&] { return knob->hasKeyboardFocus (false); }));
    recorder = std::make_unique<knob_test::GestureRecorder> (*alpha);
    xinput->tapKey (0xff52); // up
    EXPECT_TRUE (alphaIs (0.51f)) << alpha->getValue();
    EXPECT_EQ (recorder->begins, 1);
    EXPECT_TRUE (recorder->balanced()) << (recorder->faults.empty() ? "open" : recorder->faults.front());
}

TEST (Knob, ConstructionFixesSizeStyleAndRange)
{
    // Each kind fixes the width, the height and the dial's reference diameter.
    const struct
    {
        int kind;
        int w, h;
        float reference;
    } kinds[] = { { 0, 44, 104, 44.0f }, { 1, 104, 100, 48.0f }, { 2, 104, 108, 56.0f }, { 3, 96, 132, 80.0f }, { 7, 104, 100, 48.0f } };

    for (const auto& k : kinds)
    {
        Knob knob (k.kind, false, false);
        EXPECT_EQ (knob.getWidth(), k.w) << k.kind;
        EXPECT_EQ (knob.getHeight(), k.h) << k.kind;
        EXPECT_EQ (knob.getScaledGeometry().referenceDiameter, k.reference) << k.kind;
    }

    // A default knob is continuous over 0..1 with rotary drag over 250 pixels. Its sweep runs from
    // 1.25π to 2.75π, which is 1.5π or 270 degrees, and it stops at the ends.
    Knob knob;
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (knob.getMinimum(), 0.0);
    EXPECT_EQ (knob.getMaximum(), 1.0);
    EXPECT_EQ (knob.getInterval(), 0.0);
    EXPECT_TRUE (knob.getWantsKeyboardFocus());
    EXPECT_EQ (knob.getMouseDragSensitivity(), 250);
    EXPECT_FLOAT_EQ (knob.getRotaryParameters().startAngleRadians, 1.25f * juce::MathConstants<float>::pi);
    EXPECT_FLOAT_EQ (knob.getRotaryParameters().endAngleRadians, 2.75f * juce::MathConstants<float>::pi);
    EXPECT_TRUE (knob.getRotaryParameters().stopAtEnd);

    // A narrow knob draws a dial as wide as it is, every measure scaled with it.
    knob.setSize (30, 200);
    // The scale factor is 30 / 48, so the ring becomes 27.5 px and the hit tolerance about 3.44
    // px. The dial centre sits half the width in from the left and the top.
    const auto g = knob.getScaledGeometry();
    EXPECT_FLOAT_EQ (g.referenceDiameter, 30.0f);
    EXPECT_FLOAT_EQ (g.ringDiameter, 44.0f * 30.0f / 48.0f);
    EXPECT_FLOAT_EQ (g.ringHitTolerance, 5.5f * 30.0f / 48.0f);
    EXPECT_EQ (knob.getDialCentre(), juce::Point<float> (15.0f, 15.0f));
}

TEST (Knob, UnknownParameterLeavesTheKnobUnbound)
{
    widgets_test::TestProcessor processor;
    Knob knob;
    knob.attachToParameter (processor.getState(), "gain");
    // Bound to gain, the knob takes gain's real range, whose minimum is -24.
    EXPECT_EQ (knob.getMinimum(), -24.0);
    // An unknown id leaves the knob unbound, so the later setValue no longer reaches gain, which
    // stays at normalised 0.5.
    knob.attachToParameter (processor.getState(), "nope");
    knob.setValue (0.3, juce::sendNotificationSync); // changes nothing in the tree
    EXPECT_FLOAT_EQ (processor.getState().getParameter ("gain")->getValue(), 0.5f);
}
