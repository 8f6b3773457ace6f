// Modulation routing operations over the matrix parameters: adding, finding and summarising routes,
// each write inside a host gesture, and a full matrix.

#include <gtest/gtest.h>

#include "PerformTestSupport.h"
#include "processor/ModulationRouting.h"

using namespace perform_test;

namespace
{
constexpr int velocity = 1;
constexpr int lfo = 5;
constexpr int cutoff = 1;
constexpr int drive = 2;
constexpr int amp = 3;

class Routing : public ::testing::Test
{
protected:
    void SetUp() override { h.processor.addListener (&host); }
    void TearDown() override { h.processor.removeListener (&host); }

    juce::String summary() { return vantrel::buildModulationSummary (h.processor); }
    void set (const juce::String& id, float plain) { h.setParameter (id, plain); }

    Harness h;
    HostRecorder host;
};
} // namespace

TEST_F (Routing, SummaryOfTheDefaults)
{
    EXPECT_EQ (summary(), "VEL>AMP+50%");
    set ("mod1Source", 0);
    EXPECT_EQ (summary(), "No modulations active");
}

TEST_F (Routing, AddingARouteFillsTheFirstFreeSlotAndWakesTheLfo)
{
    ASSERT_EQ (h.processor.getParameterPlainValue ("lfo1Depth"), 0.0f);
    EXPECT_TRUE (h.processor.addModulationRoute (lfo, cutoff));

    EXPECT_EQ (summary(), "VEL>AMP+50%  LFO 1>CUTOFF+35%");
    EXPECT_EQ (h.processor.findRouteSlot (lfo, cutoff), 2);
    EXPECT_EQ (h.processor.getParameterPlainValue ("lfo1Depth"), 1.0f);
    EXPECT_TRUE (host.everyChangeInsideGesture());
    EXPECT_EQ (host.count (HostRecorder::Entry::begin), 4); // LFO depth, source, destination, depth

    // Adding it again changes nothing; a depth set to 0 comes back to 0.35.
    host.entries.clear();
    EXPECT_TRUE (h.processor.addModulationRoute (lfo, cutoff));
    EXPECT_TRUE (host.entries.empty());
    set ("mod2Target1Depth", 0.0f);
    host.entries.clear();
    EXPECT_TRUE (h.processor.addModulationRoute (lfo, cutoff));
    EXPECT_NEAR (h.processor.getParameterPlainValue ("mod2Target1Depth"), 0.35f, 1.0e-6f);
    EXPECT_TRUE (host.everyChangeInsideGesture());
    EXPECT_EQ (host.count (HostRecorder::Entry::begin), 1);
}

TEST_F (Routing, ARouteFromAnExistingSourceTakesItsNextFreeTarget)
{
    EXPECT_TRUE (h.processor.addModulationRoute (velocity, drive));
    EXPECT_EQ (h.processor.findTargetForDestination (1, drive), 2);
    EXPECT_NEAR (h.processor.getParameterPlainValue ("mod1Target2Depth"), 0.35f, 1.0e-6f);
    EXPECT_EQ (h.processor.findFreeTargetSlot (1), 3);
    EXPECT_EQ (summary(), "VEL>AMP+50%  VEL>DRIVE+35%");
    EXPECT_TRUE (host.everyChangeInsideGesture());
}

TEST_F (Routing, TheEarlierSlotWithTheSameSourceIsSearchedFirst)
{
    // Slots 1 and 2 both hold velocity; the route to drive exists only in slot 2.
    set ("mod2Source", velocity);
    set ("mod2Target1Dest", drive);
    set ("mod2Target1Depth", 0.6f);
    EXPECT_TRUE (h.processor.addModulationRoute (velocity, drive));
    EXPECT_EQ (h.processor.findTargetForDestination (1, drive), 2);
    EXPECT_EQ (h.processor.findRouteSlot (velocity, drive), 1);
}

TEST_F (Routing, AFullMatrixRefusesAndChangesNothing)
{
    for (int n = 1; n <= 8; ++n)
        set ("mod" + juce::String (n) + "Source", velocity);
    host.entries.clear();

    // Every slot holds velocity, but each still has free targets: a velocity route fits.
    EXPECT_TRUE (h.processor.addModulationRoute (velocity, cutoff));

    // No slot holds the LFO and none is free.
    host.entries.clear();
    EXPECT_FALSE (h.processor.addModulationRoute (lfo, cutoff));
    EXPECT_TRUE (host.entries.empty());
    EXPECT_EQ (h.processor.getParameterPlainValue ("lfo1Depth"), 0.0f); // not woken either

    // All eight targets of all eight velocity slots in use: a ninth destination does not fit.
    for (int n = 1; n <= 8; ++n)
        for (int k = 1; k <= 8; ++k)
            set (vantrel::modTargetDestParameterId (n, k), static_cast<float> (k));
    host.entries.clear();
    EXPECT_FALSE (h.processor.addModulationRoute (velocity, 20));
    EXPECT_TRUE (host.entries.empty());
}

TEST_F (Routing, FindingRoutes)
{
    EXPECT_EQ (h.processor.findRouteSlot (velocity, amp), 1);
    EXPECT_EQ (h.processor.findModSlotForDestination (amp), 1);
    EXPECT_EQ (h.processor.findTargetForDestination (1, amp), 1);
    EXPECT_EQ (h.processor.findFreeTargetSlot (1), 2);
    EXPECT_EQ (h.processor.findModSlotForDestination (14), 0);
    EXPECT_EQ (h.processor.findRouteSlot (lfo, amp), 0);

    // A slot whose source is off feeds nothing, even with a destination set.
    set ("mod3Target1Dest", 14);
    EXPECT_EQ (h.processor.findModSlotForDestination (14), 0);
}

TEST_F (Routing, SummaryShowsAbsoluteDepthsAndShortNames)
{
    set ("mod1Target1Depth", -0.4f);
    EXPECT_EQ (summary(), "VEL>AMP+40%");

    struct Case
    {
        const char* name;
        const char* abbreviated;
    };
    for (const auto& c : { Case { "osc2 detune hz", "O2 HZ" }, Case { "filter env", "FENV" }, Case { "osc1 dcw atk", "O1 DCW ATK" },
                           Case { " noise level ", "NOISE" }, Case { "resonance", "RES" }, Case { "output", "OUT" } })
        EXPECT_EQ (vantrel::abbreviateDestination (c.name), c.abbreviated);

    const auto routes = vantrel::collectActiveRoutes (h.processor);
    ASSERT_EQ (routes.size(), 1u);
    EXPECT_EQ (routes[0].slot, 1);
    EXPECT_EQ (routes[0].source, velocity);
    EXPECT_EQ (routes[0].destination, amp);
    EXPECT_NEAR (routes[0].depth, 0.4f, 1.0e-6f);
    EXPECT_EQ (routes[0].destinationName, "amp");
}

TEST_F (Routing, SettersSendGesturesOnlyWhenTheyShould)
{
    auto& parameters = h.processor.apvts;
    const int current = vantrel::choiceParameterIndex (parameters, "mod1Source");
    vantrel::setChoiceParameterIndex (parameters, "mod1Source", current);
    vantrel::setChoiceParameterIndex (parameters, "noSuchParameter", 1);
    vantrel::setChoiceParameterIndex (parameters, "drive", 1); // not a choice
    EXPECT_TRUE (host.entries.empty());

    vantrel::setParameterPlainValue (parameters, "drive", h.processor.getParameterPlainValue ("drive"));
    EXPECT_EQ (host.count (HostRecorder::Entry::begin), 1); // sent even when unchanged
    EXPECT_TRUE (host.everyChangeInsideGesture());

    host.entries.clear();
    vantrel::setParameterPlainValue (parameters, "drive", 100.0f); // clamped to the range
    EXPECT_EQ (h.processor.getParameterPlainValue ("drive"), 24.0f);
    vantrel::setParameterPlainValue (parameters, "noSuchParameter", 1.0f);
    EXPECT_EQ (host.count (HostRecorder::Entry::begin), 1);
    EXPECT_EQ (h.processor.getParameterPlainValue ("noSuchParameter"), 0.0f);

    EXPECT_EQ (vantrel::modTargetDestParameterId (3, 7), "mod3Target7Dest");
    EXPECT_EQ (vantrel::modTargetDepthParameterId (8, 1), "mod8Target1Depth");
}
