// The processor's undo steps without an editor: a route made is one step even when the next one
// follows before the message loop turns, and a controller's moves do not each take a step.

#include <gtest/gtest.h>

#include "PerformTestSupport.h"
#include "processor/ModulationRouting.h"
#include "tests/common/MessagePump.h"

using namespace perform_test;

TEST (UndoSteps, RoutesMadeBackToBackAndControllerMovesAreOneStepEach)
{
    Harness h;
    auto& p = h.processor;
    constexpr int lfo = 5, key = 2, cutoff = 1, drive = 2;
    p.undoManager.clearUndoHistory();

    ASSERT_TRUE (p.addModulationRoute (lfo, cutoff));
    ASSERT_TRUE (p.addModulationRoute (key, drive));
    ASSERT_TRUE (p.setMidiLearnBinding (74, "filterCutoff"));
    const auto cutoffBefore = p.apvts.getParameter ("filterCutoff")->getValue();
    for (const int value : { 10, 60, 120 })
    {
        h.block (512, controllerAt (0, 74, value));
        p.publishLearnedParameters();
        vantrel::test::runPostedMessages(); // the message loop turns between moves
    }
    ASSERT_NE (p.apvts.getParameter ("filterCutoff")->getValue(), cutoffBefore);

    // Back: the controller's moves together, then each route alone.
    ASSERT_TRUE (p.undoSteps.undo());
    EXPECT_EQ (p.apvts.getParameter ("filterCutoff")->getValue(), cutoffBefore);
    EXPECT_GT (p.findRouteSlot (key, drive), 0);
    ASSERT_TRUE (p.undoSteps.undo());
    EXPECT_EQ (p.findRouteSlot (key, drive), 0);
    EXPECT_GT (p.findRouteSlot (lfo, cutoff), 0);
    ASSERT_TRUE (p.undoSteps.undo());
    EXPECT_EQ (p.findRouteSlot (lfo, cutoff), 0);

    // And forth.
    ASSERT_TRUE (p.undoSteps.redo());
    EXPECT_GT (p.findRouteSlot (lfo, cutoff), 0);
    EXPECT_EQ (p.findRouteSlot (key, drive), 0);
    ASSERT_TRUE (p.undoSteps.redo());
    EXPECT_GT (p.findRouteSlot (key, drive), 0);
}
