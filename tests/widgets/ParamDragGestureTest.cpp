#include "corvel/widgets/HeldGesture.h"
#include "corvel/widgets/ParamDragGesture.h"
#include "widgets/harness/TestProcessor.h"

#include <gtest/gtest.h>

using corvel::widgets::ParamDragGesture;

TEST (ParamDragGesture, MovesTheParameterInsideOneGesture)
{
    struct Case
    {
        const char* name;
        bool horizontal;
        double pixelsPerUnit;
        juce::Point<int> to;
        float expected;
    };
    const Case cases[] = {
        { "120 px right of 240", true, 240.0, { 220, 50 }, 1.0f },
        { "60 px right of 240", true, 240.0, { 160, 50 }, 0.75f },
        { "360 px left clamps", true, 240.0, { -260, 50 }, 0.0f },
        { "vertical ignores x", false, 200.0, { 900, 50 }, 0.5f },
        { "50 px down of 200", false, 200.0, { 100, 100 }, 0.25f },
        { "50 px up of 200", false, 200.0, { 100, 0 }, 0.75f },
        { "zero pixels per unit: one pixel spans all", true, 0.0, { 101, 50 }, 1.0f },
        { "negative pixels per unit likewise", false, -5.0, { 100, 51 }, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        widgets_test::TestProcessor processor;
        auto* alpha = processor.getState().getParameter ("alpha");
        widgets_test::GestureCounter gestures (*alpha);

        ParamDragGesture drag;
        drag.parameter = alpha;
        drag.horizontal = c.horizontal;
        drag.setPixelsPerUnit (c.pixelsPerUnit);
        drag.begin ({ 100, 50 });
        EXPECT_TRUE (drag.active);
        EXPECT_DOUBLE_EQ (drag.startValue, 0.5);
        drag.drag (c.to);
        EXPECT_NEAR (alpha->getValue(), c.expected, 1.0e-6f);
        drag.end();
        EXPECT_FALSE (drag.active);
        EXPECT_EQ (gestures.begins.load(), 1);
        EXPECT_EQ (gestures.ends.load(), 1);
    }
}

TEST (ParamDragGesture, CallsOutsideAGestureDoNothing)
{
    widgets_test::TestProcessor processor;
    auto* alpha = processor.getState().getParameter ("alpha");
    widgets_test::GestureCounter gestures (*alpha);

    ParamDragGesture drag;
    drag.parameter = alpha;
    drag.drag ({ 500, 0 }); // no press first
    drag.end();
    EXPECT_FLOAT_EQ (alpha->getValue(), 0.5f);
    EXPECT_EQ (gestures.begins.load() + gestures.ends.load() + gestures.changes.load(), 0);

    drag.begin ({ 0, 0 });
    drag.end();
    drag.end(); // the second end ends no second gesture
    EXPECT_EQ (gestures.begins.load(), 1);
    EXPECT_EQ (gestures.ends.load(), 1);

    // A second press without a release restarts inside the same host gesture.
    drag.setPixelsPerUnit (100.0);
    drag.begin ({ 0, 0 });
    drag.drag ({ 10, 0 });
    drag.begin ({ 50, 0 });
    drag.drag ({ 60, 0 });
    EXPECT_NEAR (alpha->getValue(), 0.7f, 1.0e-6f);
    drag.end();
    EXPECT_EQ (gestures.begins.load(), 2);
    EXPECT_EQ (gestures.ends.load(), 2);

    ParamDragGesture none; // no parameter: every call is ignored
    none.begin ({ 0, 0 });
    none.drag ({ 100, 0 });
    none.end();
    EXPECT_FALSE (none.active);
}

// A gesture held across events is closed once whichever way it ends: by its release, by a press on
// another parameter, or by its holder going in the middle of it (a control deleted mid-drag).
TEST (HeldGesture, EveryGestureItOpensIsClosedOnce)
{
    widgets_test::TestProcessor processor;
    auto* alpha = processor.getState().getParameter ("alpha");
    auto* beta = processor.getState().getParameter ("beta");
    widgets_test::GestureCounter onAlpha (*alpha), onBeta (*beta);

    {
        corvel::widgets::HeldGesture held;
        held.begin (alpha);
        held.begin (alpha); // the same parameter: the open gesture stays
        EXPECT_EQ (onAlpha.begins.load(), 1);
        EXPECT_EQ (held.parameter(), alpha);

        held.begin (beta); // another parameter: the first gesture closes before the second opens
        EXPECT_EQ (onAlpha.ends.load(), 1);
        EXPECT_EQ (onBeta.begins.load(), 1);

        held.begin (nullptr); // only closes
        EXPECT_EQ (onBeta.ends.load(), 1);
        EXPECT_FALSE (held.isOpen());
        held.end();

        held.begin (alpha);
    } // goes with the gesture open
    EXPECT_EQ (onAlpha.begins.load(), 2);
    EXPECT_EQ (onAlpha.ends.load(), 2);
    EXPECT_EQ (onBeta.begins.load(), 1);
    EXPECT_EQ (onBeta.ends.load(), 1);

    // A visualiser's drag deleted in the middle of it ends its host gesture too.
    {
        ParamDragGesture drag;
        drag.parameter = beta;
        drag.begin ({ 0, 0 });
        drag.drag ({ 0, -20 });
    }
    EXPECT_EQ (onBeta.begins.load(), 2);
    EXPECT_EQ (onBeta.ends.load(), 2);
}
