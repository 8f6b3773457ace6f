#pragma once

#include "corvel/widgets/HeldGesture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// What the Matrix page, its routing rows and its slot inspector read from and write to one
// modulation slot: free functions over the parameter tree. Slots and targets are numbered 1..8
// and clamped; a missing parameter reads as index 0 or depth 0. A negative depth is stored as a
// positive magnitude with the slot's mode "down". Message thread only.
namespace vantrel::ui::matrix
{
constexpr int numSlots = 8;
constexpr int numTargets = 8;
/** The depth a route gets when the user completes it in the matrix and it has none yet. */
constexpr float defaultRouteDepth = 0.35f;

enum class SlotState
{
    empty = 0,
    needsRoute = 1,
    active = 2
};

/** "EMPTY", "NEEDS ROUTE", "ACTIVE". */
juce::String slotStateText (SlotState state);

juce::String slotSourceId (int slot);
juce::String slotModeId (int slot);
juce::String slotCurveId (int slot);
/** The slot's 19 identifiers: source, mode, curve, then destination and depth of targets 1..8. */
juce::StringArray slotParameterIds (int slot);

SlotState slotState (const juce::AudioProcessorValueTreeState& state, int slot);
bool slotHasSourceAndDestination (const juce::AudioProcessorValueTreeState& state, int slot, int target = 1);
/** Whether the slot's target has a destination. */
bool targetHasDestination (const juce::AudioProcessorValueTreeState& state, int slot, int target);
/** How many of the slot's targets after the first have a destination: "+1 TARGET", "+2 TARGETS",
    empty for none. */
juce::String moreTargetsText (const juce::AudioProcessorValueTreeState& state, int slot);
/** False only for a slot entirely at its cleared values. */
bool slotHasContent (const juce::AudioProcessorValueTreeState& state, int slot);
bool routeHasDepth (const juce::AudioProcessorValueTreeState& state, int slot, int target = 1);
/** The target's depth, negated when the slot's mode is down. */
float displayRouteDepth (const juce::AudioProcessorValueTreeState& state, int slot, int target = 1);

/** Writes a signed depth: below the smallest audible depth only the depth goes to 0 (the mode
    stays); otherwise the mode becomes down or up and the depth the magnitude. Each changed value is
    one write, inside a gesture of its own when withGesture is true (the caller holds the gestures
    otherwise). */
void setRouteDepth (juce::AudioProcessorValueTreeState& state, int slot, float value, bool withGesture, int target = 1);

/** After the user has chosen a source or destination in the matrix: a route that is now complete
    and has no depth gets the default depth, written alone (the mode stays as it is). */
void giveChosenRouteDefaultDepth (juce::AudioProcessorValueTreeState& state, int slot, int target = 1);

/** Every one of the slot's 19 parameters to 0, each in a gesture of its own. */
void clearMatrixSlot (juce::AudioProcessorValueTreeState& state, int slot);

enum RouteColumn
{
    slotColumn,
    sourceColumn,
    destinationColumn,
    depthColumn,
    modeColumn,
    curveColumn,
    clearColumn,
    numRouteColumns
};

/** The route table's cells over an area, all of its height: SLOT, SOURCE, DESTINATION and DEPTH
    from the left, MODE, CURVE and CLEAR from the right; extra width lies between DEPTH and MODE. */
std::array<juce::Rectangle<int>, numRouteColumns> routeTableColumns (juce::Rectangle<int> area);

/** One drag of a depth bar: the slot and target are taken at its start, gestures open on their
    depth and on the slot's mode, each step writes only what changed, and the end closes both on
    that same slot, whatever the selection does meanwhile. A step outside a drag is a drag of its
    own. */
class DepthDrag
{
public:
    explicit DepthDrag (juce::AudioProcessorValueTreeState& tree) : state (tree) {}
    ~DepthDrag();

    void begin (int slot, int target = 1);
    void set (int slot, float value, int target = 1);
    void end();
    bool isDragging() const noexcept { return depthGesture.isOpen(); }

private:
    juce::AudioProcessorValueTreeState& state;
    corvel::widgets::HeldGesture depthGesture, modeGesture;
    int dragSlot = 0, dragTarget = 0;

    JUCE_DECLARE_NON_COPYABLE (DepthDrag)
};
} // namespace vantrel::ui::matrix
