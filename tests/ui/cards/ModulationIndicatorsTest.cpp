// The wired knobs' modulation flag and live marker, from the display voice's slot outputs, the
// matrix routes and the macro targets.

#include "ui/cards/MatrixHelpers.h"
#include "ui/pages/cards/KnobRegistry.h"
#include "ui/pages/cards/MatrixParameters.h"
#include "ui/pages/cards/ModulationIndicators.h"
#include "ui/pages/cards/ModulationWiring.h"
#include "ui/rig/EditorRig.h"

namespace vantrel::test
{
namespace
{
using corvel::widgets::Knob;
// The destination indices of cutoff, drive and pulse width and the LFO's source index, as the
// matrix choice parameters number them.
constexpr int cutoff = 1, drive = 2, pulseWidth = 21, lfo = 5;
} // namespace

TEST (ModulationIndicators, SlotOutputsAndMacroTargetsMoveTheMarker)
{
    VantrelAudioProcessor p;
    clearMatrix (p);
    ui::KnobRegistry registry (p);
    const ui::matrix::MatrixParameters matrix (p);
    Knob routed, macroOnly, quietMacro, outside, plain;
    ui::matrix::wireKnob (routed, p, "filterCutoff", cutoff);
    ui::matrix::wireKnob (macroOnly, p, "drive", drive);
    ui::matrix::wireKnob (quietMacro, p, "osc1PulseWidth", pulseWidth);
    // 70 matches no route in this test, so this knob must stay unmarked even with slot outputs
    // playing.
    ui::matrix::wireKnob (outside, p, "none", 70);
    ui::matrix::wireKnob (plain, p, "osc1DcwDepth", 4);

    route (p, 3, lfo, 2, cutoff, 0.5f);
    route (p, 3, lfo, 6, cutoff, 0.5f); // the slot's output counts once per target
    setChoiceParameterIndex (p.apvts, "macro2Target4Dest", drive);
    setParameterPlainValue (p.apvts, "macro2Target4Depth", 0.5f);
    setChoiceParameterIndex (p.apvts, "macro1Target1Dest", pulseWidth);
    setParameterPlainValue (p.apvts, "macro1Target1Depth", 1.0f);
    // Index 1 lines up with the macro2 targets set above, so macro 1, which drives pulse width,
    // stays at rest.
    p.setMacroValue (1, 0.6f, 0);
    p.setMacroValue (1, 0.6f, 1);
    p.setMacroValue (1, 0.6f, 2);

    // A default snapshot carries no slot output, so only the macro can push a marker.
    dsp::ModSnapshot silent;
    ui::matrix::refreshModulationIndicators (registry, matrix, silent);
    EXPECT_TRUE (routed.isModulated());
    // With silent slots the routed knob is flagged but its marker stays at the knob's own value,
    // 0.5.
    EXPECT_DOUBLE_EQ (routed.getModulatedValue(), 0.5);
    EXPECT_TRUE (macroOnly.isModulated());
    EXPECT_NEAR (macroOnly.getModulatedValue(), 0.65, 1.0e-6);
    EXPECT_TRUE (quietMacro.isModulated()); // macro 1 rests at 0: marked, but no push
    EXPECT_DOUBLE_EQ (quietMacro.getModulatedValue(), 0.5);
    EXPECT_FALSE (plain.isModulated());
    EXPECT_DOUBLE_EQ (plain.getModulatedValue(), 0.5);

    dsp::ModSnapshot playing;
    // Index 2 is slot 3; its output 0.4 at depth 0.5 counts once for each of the slot's two cutoff
    // targets: 0.5 + 0.2 + 0.2 = 0.9.
    playing.slotOutputs[2] = 0.4f;
    ui::matrix::refreshModulationIndicators (registry, matrix, playing);
    EXPECT_NEAR (routed.getModulatedValue(), 0.9, 1.0e-6);
    EXPECT_DOUBLE_EQ (outside.getModulatedValue(), 0.5);
    EXPECT_FALSE (outside.isModulated());
}

TEST_F (EditorRig, TheTimerClearsTheFlagOnceTheLastRouteIsGone)
{
    auto& p = processor();
    clearMatrix (p);
    auto editor = openEditor();
    Knob knob;
    ui::matrix::wireKnob (knob, p, "filterCutoff", cutoff);
    route (p, 3, lfo, 1, cutoff, 0.5f);
    // The editor's timer is what refreshes indicators here; calling it directly avoids waiting for
    // a tick.
    editor->timerCallback();
    EXPECT_TRUE (knob.isModulated());

    // Clearing the only cutoff target removes the last route, so the next tick must drop the flag
    // and the marker must return to the knob's value.
    setChoiceParameterIndex (p.apvts, modTargetDestParameterId (3, 1), 0);
    editor->timerCallback();
    EXPECT_FALSE (knob.isModulated());
    EXPECT_DOUBLE_EQ (knob.getModulatedValue(), 0.5);
}
} // namespace vantrel::test
