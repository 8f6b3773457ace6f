// Macros: values reaching the audio side, gesture-safe writes, randomising and reset, targets,
// names, change messages and the restore helpers used by state and preset loading.

#include <gtest/gtest.h>

#include "PerformTestSupport.h"
#include "tests/common/MessagePump.h"

using namespace perform_test;

namespace
{
// Counts broadcasts from the processor's macroChanges. They arrive on the message thread, so the
// tests pump the message loop until the count reaches 1.
class ChangeCounter final : public juce::ChangeListener
{
public:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// Each test gets a fresh Harness with a HostRecorder listening. TearDown unhooks the recorder
// before the members are destroyed, so the processor is never left holding a pointer to it.
class Macros : public ::testing::Test
{
protected:
    void SetUp() override { h.processor.addListener (&host); }
    void TearDown() override { h.processor.removeListener (&host); }

    // Macros are numbered from 0 here, but their parameter IDs from 1, so macro 2 maps to
    // "macro3Value".
    int macroParameterIndex (int macro) { return h.processor.parameterIndexOf ("macro" + juce::String (macro + 1) + "Value"); }

    Harness h;
    HostRecorder host;
};
} // namespace

TEST_F (Macros, ValuesFollowTheirParametersOnTheAudioThread)
{
    h.setParameter ("macro2Value", 0.4f);
    // The audio-side value is copied from the parameter only when a block runs, so right after the
    // write it still reads 0.
    EXPECT_EQ (h.processor.getMacroValue (1), 0.0f); // taken at the next block
    h.block (512);
    EXPECT_NEAR (h.processor.getMacroValue (1), 0.4f, 1.0e-6f);

    // Each macro reaches eight targets, each with its own destination and depth.
    const auto targets = h.processor.getMacroTargets (1);
    // Target t reports slot t + 1, and its depth is the raw value of the matching
    // macro2TargetNDepth parameter.
    for (int t = 0; t < 8; ++t)
    {
        EXPECT_EQ (targets[static_cast<size_t> (t)].slot, t + 1);
        EXPECT_EQ (targets[static_cast<size_t> (t)].depth, h.raw ("macro2Target" + juce::String (t + 1) + "Depth"));
    }

    // Index 4 lies past the four macros and -1 before them; both read as 0 rather than failing.
    EXPECT_EQ (h.processor.getMacroValue (4), 0.0f);
    EXPECT_EQ (h.processor.getMacroValue (-1), 0.0f);
}

TEST_F (Macros, SetValueClampsAndWritesInsideTheRequestedGesture)
{
    // The third argument picks the gesture phase: 1 only sets, 0 opens a gesture and 2 closes it.
    // The value 1.7 is clamped to 1.0 in both the audio-side value and the parameter.
    h.processor.setMacroValue (0, 1.7f, 1);
    EXPECT_EQ (h.processor.getMacroValue (0), 1.0f);
    EXPECT_EQ (h.parameter ("macro1Value").getValue(), 1.0f);
    EXPECT_EQ (host.count (HostRecorder::Entry::begin), 0); // phase 1 sets only
    EXPECT_EQ (host.count (HostRecorder::Entry::change), 1);

    host.entries.clear();
    // Phases 0, 1 and 2 in turn give one begin, three changes and an end, with every change inside
    // the gesture.
    h.processor.setMacroValue (2, 0.3f, 0);
    h.processor.setMacroValue (2, 0.5f, 1);
    h.processor.setMacroValue (2, 0.6f, 2);
    EXPECT_TRUE (host.everyChangeInsideGesture());
    EXPECT_EQ (host.count (HostRecorder::Entry::change), 3);
    EXPECT_NEAR (h.parameter ("macro3Value").getValue(), 0.6f, 1.0e-6f);

    host.entries.clear();
    // Macro 7 does not exist, so the host is told nothing at all.
    h.processor.setMacroValue (7, 0.5f, 0); // no such macro
    EXPECT_TRUE (host.entries.empty());
}

TEST_F (Macros, RandomiseStaysWithinTheAmountAndIsOneHostGesture)
{
    for (int round = 0; round < 20; ++round)
    {
        // Phase 1 sets the value without opening a gesture, so only randomizeMacro's own entries
        // remain after the clear.
        h.processor.setMacroValue (2, 0.0f, 1);
        host.entries.clear();
        // The result stays within the amount of the current value, clipped to 0..1. From 0 with
        // 0.25 it lands in 0..0.25; from 0.9 it lands in 0.65..1.
        h.processor.randomizeMacro (2, 0.25f);
        const auto fromZero = h.processor.getMacroValue (2);
        EXPECT_GE (fromZero, 0.0f);
        EXPECT_LE (fromZero, 0.25f);
        EXPECT_TRUE (host.everyChangeInsideGesture());
        EXPECT_EQ (host.count (HostRecorder::Entry::begin), 1);
        EXPECT_EQ (host.entries.front().index, macroParameterIndex (2));

        h.processor.setMacroValue (2, 0.9f, 1);
        h.processor.randomizeMacro (2, 0.25f);
        const auto fromHigh = h.processor.getMacroValue (2);
        EXPECT_GE (fromHigh, 0.65f - 1.0e-6f);
        EXPECT_LE (fromHigh, 1.0f);
        EXPECT_NEAR (h.parameter ("macro3Value").getValue(), fromHigh, 1.0e-6f);
    }
}

TEST_F (Macros, RandomiseAllAndResetWriteInsideGesturesAndTellTheEditor)
{
    ChangeCounter changes;
    h.processor.macroChanges.addChangeListener (&changes);

    // Each of the four macros gets its own gesture, hence four begins.
    h.processor.randomizeAllMacros (1.0f);
    EXPECT_TRUE (host.everyChangeInsideGesture());
    EXPECT_EQ (host.count (HostRecorder::Entry::begin), 4);
    // The editor is told through an asynchronous broadcast, so the message loop has to run before
    // the count rises.
    EXPECT_TRUE (vantrel::test::pumpUntil ([&] { return changes.count >= 1; }));

    for (int m = 0; m < 4; ++m)
        h.processor.setMacroValue (m, 0.5f, 1);
    host.entries.clear();
    changes.count = 0;
    h.processor.resetMacros();
    EXPECT_TRUE (host.everyChangeInsideGesture());
    EXPECT_EQ (host.count (HostRecorder::Entry::begin), 4);
    for (int m = 0; m < 4; ++m)
    {
        EXPECT_EQ (h.processor.getMacroValue (m), 0.0f);
        EXPECT_EQ (h.parameter ("macro" + juce::String (m + 1) + "Value").getValue(), 0.0f);
    }
    EXPECT_TRUE (vantrel::test::pumpUntil ([&] { return changes.count >= 1; }));

    h.processor.macroChanges.removeChangeListener (&changes);
}

TEST_F (Macros, TargetsDescribeTheirDestinationParameters)
{
    // Layout defaults: macro 1 target 1 is "drive" at 0.35; targets 5 to 8 start off.
    const auto first = h.processor.getMacroTarget (0, 0);
    EXPECT_EQ (first.slot, 1);
    // Destination index 2 stands for "drive", while index 0 means unassigned and reads as
    // "UNASSIGNED".
    EXPECT_EQ (first.destinationIndex, 2);
    EXPECT_EQ (first.destinationId, "drive");
    EXPECT_NEAR (first.depth, 0.35f, 1.0e-6f);
    EXPECT_TRUE (first.assigned);

    const auto fifth = h.processor.getMacroTarget (0, 4);
    EXPECT_EQ (fifth.slot, 5);
    EXPECT_EQ (fifth.destinationIndex, 0);
    EXPECT_EQ (fifth.destinationId, "UNASSIGNED");
    EXPECT_FALSE (fifth.assigned);

    // An out-of-range macro returns an empty target: slot 0 and no id.
    const auto outside = h.processor.getMacroTarget (4, 0);
    EXPECT_EQ (outside.slot, 0);
    EXPECT_TRUE (outside.destinationId.isEmpty());
    EXPECT_FALSE (h.processor.macroHasTargets (4));

    EXPECT_TRUE (h.processor.macroHasTargets (3));
    // Setting all eight destinations to 0 unassigns every target, so macro 4 has none left.
    for (int t = 1; t <= 8; ++t)
        h.setParameter ("macro4Target" + juce::String (t) + "Dest", 0);
    EXPECT_FALSE (h.processor.macroHasTargets (3));
}

TEST_F (Macros, NamesAreKeptAndRenamingMarksTheStateChanged)
{
    EXPECT_EQ (h.processor.getMacroName (0), "GROW");
    EXPECT_EQ (h.processor.getMacroName (3), "AIR");
    EXPECT_TRUE (h.processor.getMacroName (9).isEmpty());

    // The flag is cleared first so that only the rename can set it.
    h.processor.stateDirty = false;
    h.processor.setMacroName (1, "WOBBLE");
    EXPECT_EQ (h.processor.getMacroName (1), "WOBBLE");
    EXPECT_TRUE (static_cast<bool> (h.processor.stateDirty));
}

TEST_F (Macros, RestoreHelpersForStatesAndPresets)
{
    // After a state restore the values come from the parameters and reach the next block.
    h.parameter ("macro1Value").setValue (0.7f);
    h.processor.macros.restoreValuesFromParameters();
    EXPECT_NEAR (h.processor.getMacroValue (0), 0.7f, 1.0e-6f);

    // After a preset load every macro is 0, in the audio values, the parameters and the saved tree.
    h.setParameter ("macro2Value", 0.9f);
    // This block lets 0.9 reach the audio side first, so the clear is seen to override a value
    // already taken.
    h.block (512);
    h.processor.macros.clearValuesForPresetLoad();
    h.block (512);
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ (h.processor.getMacroValue (m), 0.0f);
    EXPECT_EQ (h.raw ("macro2Value"), 0.0f);
    // The saved tree is checked too, so a state saved after the load also holds 0.
    const auto saved = h.processor.apvts.copyState().getChildWithProperty ("id", "macro2Value");
    EXPECT_EQ (static_cast<float> (saved.getProperty ("value")), 0.0f);

    // 2.0 is clamped to 1.0, as with setMacroValue.
    h.processor.macros.setCachedValue (3, 2.0f, false);
    EXPECT_EQ (h.processor.getMacroValue (3), 1.0f);

    auto slots = vantrel::MacroBank::defaultSlots();
    slots[2].name = "DEEP";
    slots[2].depth = 5.0f;
    // setSlots keeps the new name but clamps the depth of 5.0 to 1.0.
    h.processor.macros.setSlots (slots);
    EXPECT_EQ (h.processor.macros.getSlots()[2].name, "DEEP");
    EXPECT_EQ (h.processor.macros.getSlots()[2].depth, 1.0f);
}
