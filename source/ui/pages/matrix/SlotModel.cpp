/*
 * Gathers the slot logic the matrix UI shares. Some functions read and classify a slot from its
 * source, mode and curve and each target's destination and depth. Others write a signed depth as a
 * mode plus a magnitude, and one lays out the route table's columns. Every index or depth read
 * goes through indexOf or rawDepth, and every depth or mode write through writePlainIfChanged,
 * which skips values already in place. DepthDrag pairs begin, set and end, so one drag holds
 * gestures on the slot fixed at begin.
 */
#include "ui/pages/matrix/SlotModel.h"

#include "processor/ModulationRouting.h"

#include <cmath>

namespace vantrel::ui::matrix
{
namespace
{
// Depth magnitudes at or below this count as none: they neither complete a route nor give a slot
// content.
constexpr float audibleDepth = 0.0001f;
// Mode choice indices used to store a depth's sign: 0 for up, 1 for down.
constexpr int modeUp = 0;
constexpr int modeDown = 1;

int clampSlot (int slot) { return juce::jlimit (1, numSlots, slot); }
int clampTarget (int target) { return juce::jlimit (1, numTargets, target); }

int indexOf (const juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    // A negative index becomes 0, the first choice, which every caller treats as none.
    return juce::jmax (0, choiceParameterIndex (state, id));
}

float rawDepth (const juce::AudioProcessorValueTreeState& state, int slot, int target)
{
    return getParameterPlainValue (state, modTargetDepthParameterId (slot, target));
}

/** Sets a plain value when it differs from the current one; the gesture is the caller's unless
    asked for. */
void writePlainIfChanged (juce::RangedAudioParameter* parameter, float plain, bool withGesture)
{
    if (parameter == nullptr)
        return;
    // Compares in normalised space within 1e-6, so repeating a drag step at the same value writes
    // nothing and opens no gesture.
    const auto normalised = juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 (plain));
    if (std::abs (parameter->getValue() - normalised) < 1.0e-6f)
        return;
    if (withGesture)
        parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    if (withGesture)
        parameter->endChangeGesture();
}
} // namespace

juce::String slotStateText (SlotState state)
{
    switch (state)
    {
        case SlotState::active: return "ACTIVE";
        case SlotState::needsRoute: return "NEEDS ROUTE";
        case SlotState::empty: break;
    }
    return "EMPTY";
}

juce::String slotSourceId (int slot) { return "mod" + juce::String (slot) + "Source"; }
juce::String slotModeId (int slot) { return "matrix" + juce::String (slot) + "Mode"; }
juce::String slotCurveId (int slot) { return "matrix" + juce::String (slot) + "Curve"; }

juce::StringArray slotParameterIds (int slot)
{
    juce::StringArray ids { slotSourceId (slot), slotModeId (slot), slotCurveId (slot) };
    for (int t = 1; t <= numTargets; ++t)
    {
        ids.add (modTargetDestParameterId (slot, t));
        ids.add (modTargetDepthParameterId (slot, t));
    }
    return ids;
}

SlotState slotState (const juce::AudioProcessorValueTreeState& state, int slot)
{
    slot = clampSlot (slot);
    bool anyDestination = false, anyDepth = false, anyRoute = false;
    for (int t = 1; t <= numTargets; ++t)
    {
        const bool destination = indexOf (state, modTargetDestParameterId (slot, t)) > 0;
        // A slot is empty only with no source, no destination and no audible depth on any target;
        // mode and curve play no part. For example, no source with target 3 on destination 5 gives
        // needsRoute.
        const bool depth = std::abs (rawDepth (state, slot, t)) > audibleDepth;
        anyDestination = anyDestination || destination;
        anyDepth = anyDepth || depth;
        anyRoute = anyRoute || (destination && depth);
    }
    if (indexOf (state, slotSourceId (slot)) == 0)
        return anyDestination || anyDepth ? SlotState::needsRoute : SlotState::empty;
    // With a source, one target needs both a destination and an audible depth. Source 2 with
    // target 1 on destination 4 at 0.5 is active. A destination on one target and depth on another
    // still needs a route.
    return anyRoute ? SlotState::active : SlotState::needsRoute;
}

bool slotHasSourceAndDestination (const juce::AudioProcessorValueTreeState& state, int slot, int target)
{
    slot = clampSlot (slot);
    return indexOf (state, slotSourceId (slot)) > 0
           && indexOf (state, modTargetDestParameterId (slot, clampTarget (target))) > 0;
}

bool targetHasDestination (const juce::AudioProcessorValueTreeState& state, int slot, int target)
{
    return indexOf (state, modTargetDestParameterId (clampSlot (slot), clampTarget (target))) > 0;
}

juce::String moreTargetsText (const juce::AudioProcessorValueTreeState& state, int slot)
{
    int more = 0;
    // Target 1 is not counted, so targets 2 and 5 routed gives "+2 TARGETS".
    for (int t = 2; t <= numTargets; ++t)
        more += targetHasDestination (state, slot, t) ? 1 : 0;
    if (more == 0)
        return {};
    return "+" + juce::String (more) + (more == 1 ? " TARGET" : " TARGETS");
}

bool slotHasContent (const juce::AudioProcessorValueTreeState& state, int slot)
{
    slot = clampSlot (slot);
    // Unlike slotState, a mode or curve away from its first choice counts, so a slot with only its
    // curve changed can still be cleared.
    if (indexOf (state, slotSourceId (slot)) > 0 || indexOf (state, slotModeId (slot)) > 0
        || indexOf (state, slotCurveId (slot)) > 0)
        return true;
    for (int t = 1; t <= numTargets; ++t)
        if (indexOf (state, modTargetDestParameterId (slot, t)) > 0 || std::abs (rawDepth (state, slot, t)) > audibleDepth)
            return true;
    return false;
}

bool routeHasDepth (const juce::AudioProcessorValueTreeState& state, int slot, int target)
{
    return std::abs (rawDepth (state, clampSlot (slot), clampTarget (target))) > audibleDepth;
}

float displayRouteDepth (const juce::AudioProcessorValueTreeState& state, int slot, int target)
{
    slot = clampSlot (slot);
    const auto magnitude = std::abs (rawDepth (state, slot, clampTarget (target)));
    // Only mode index 1 negates, so a magnitude of 0.4 under mode 2 or 3 stays 0.4.
    return indexOf (state, slotModeId (slot)) == modeDown ? -magnitude : magnitude;
}

void setRouteDepth (juce::AudioProcessorValueTreeState& state, int slot, float value, bool withGesture, int target)
{
    slot = clampSlot (slot);
    target = clampTarget (target);
    // NaN or infinity writes nothing at all.
    if (! std::isfinite (value))
        return;
    const auto v = juce::jlimit (-1.0f, 1.0f, value);
    auto* depth = state.getParameter (modTargetDepthParameterId (slot, target));
    // A value at or below the threshold zeroes the depth but keeps the mode, so a drag through
    // zero keeps the last sign.
    if (std::abs (v) <= audibleDepth)
    {
        writePlainIfChanged (depth, 0.0f, withGesture);
        return;
    }
    // The mode is written before the depth: -0.5 sets mode 1, then depth 0.5.
    writePlainIfChanged (state.getParameter (slotModeId (slot)), (float) (v < 0.0f ? modeDown : modeUp), withGesture);
    writePlainIfChanged (depth, std::abs (v), withGesture);
}

void giveChosenRouteDefaultDepth (juce::AudioProcessorValueTreeState& state, int slot, int target)
{
    // Acts only when a source and the target's destination are both set and the depth is
    // inaudible, so choosing again on a route that already has depth keeps it.
    if (slotHasSourceAndDestination (state, slot, target) && ! routeHasDepth (state, slot, target))
        writePlainIfChanged (state.getParameter (modTargetDepthParameterId (clampSlot (slot), clampTarget (target))),
                             defaultRouteDepth, true);
}

void clearMatrixSlot (juce::AudioProcessorValueTreeState& state, int slot)
{
    for (const auto& id : slotParameterIds (clampSlot (slot)))
        setParameterPlainValue (state, id, 0.0f);
}

// At 704 wide from x 0, content spans 8..696. The left pass gives SLOT 8..48, SOURCE 56..160,
// DESTINATION 168..296 and DEPTH 304..416, leaving left at 424. The right pass gives CLEAR
// 648..696, CURVE 576..640 and MODE 464..568, so 424..464 stays spare.
std::array<juce::Rectangle<int>, numRouteColumns> routeTableColumns (juce::Rectangle<int> area)
{
    std::array<juce::Rectangle<int>, numRouteColumns> cells;
    const int c = juce::jmax (0, area.getWidth() - 16);
    const int y = area.getY(), h = area.getHeight();
    int left = area.getX() + 8;
    int right = left + c;

    // From the left: SLOT, SOURCE, DESTINATION, DEPTH, each followed by a gap.
    const int leftWidths[] = { 40, 104, 128, 112 };
    const RouteColumn leftColumns[] = { slotColumn, sourceColumn, destinationColumn, depthColumn };
    for (int i = 0; i < 4; ++i)
    {
        // Each width and gap is capped by the room left, so right never passes left and a narrow
        // area yields zero-width cells rather than overlap.
        const int w = juce::jmin (right - left, leftWidths[i]);
        cells[(size_t) leftColumns[i]] = { left, y, w, h };
        left += w;
        left += juce::jmin (right - left, 8);
    }

    // From the right: CLEAR, CURVE, MODE, with gaps between them, never crossing DEPTH's gap.
    const int rightWidths[] = { 48, 64, 104 };
    const RouteColumn rightColumns[] = { clearColumn, curveColumn, modeColumn };
    for (int i = 0; i < 3; ++i)
    {
        const int w = juce::jmin (right - left, rightWidths[i]);
        right -= w;
        cells[(size_t) rightColumns[i]] = { right, y, w, h };
        // No gap follows MODE; DEPTH's trailing gap already separates the two passes.
        if (i < 2)
            right -= juce::jmin (right - left, 8);
    }
    return cells;
}

//==============================================================================
DepthDrag::~DepthDrag() { end(); }

void DepthDrag::begin (int slot, int target)
{
    // Closing any earlier drag first means a begin without a matching end never leaves gestures
    // open on the old slot.
    end();
    dragSlot = clampSlot (slot);
    dragTarget = clampTarget (target);
    auto* depth = state.getParameter (modTargetDepthParameterId (dragSlot, dragTarget));
    // With no depth parameter no gesture opens and isDragging stays false, so set falls back to
    // writes with their own gestures.
    if (depth == nullptr)
        return;
    depthGesture.begin (depth);
    modeGesture.begin (state.getParameter (slotModeId (dragSlot)));
}

void DepthDrag::set (int slot, float value, int target)
{
    if (! isDragging())
    {
        setRouteDepth (state, slot, value, true, target);
        return;
    }
    // Inside a drag, the slot and target fixed at begin override the arguments, and writes carry
    // no gestures of their own because the held ones cover them.
    setRouteDepth (state, dragSlot, value, false, dragTarget);
}

void DepthDrag::end()
{
    // Called unconditionally by begin and the destructor, as well as at the end of a drag.
    modeGesture.end();
    depthGesture.end();
}
} // namespace vantrel::ui::matrix
