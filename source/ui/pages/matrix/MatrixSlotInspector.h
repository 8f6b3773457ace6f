#pragma once

#include "ui/pages/matrix/RouteChoiceDropdown.h"
#include "ui/pages/matrix/SlotModel.h"

#include "corvel/widgets/BipolarBar.h"
#include "corvel/widgets/ChoiceDropdown.h"
#include "corvel/widgets/CommandButton.h"
#include "corvel/widgets/SegmentedControl.h"

#include <memory>

namespace vantrel::ui::widgets
{
/** The selected slot in detail: its state and route as text, a large signed depth bar with
    "+25%" / "+50%" shortcuts and "Clear Route", choosers for source, destination, mode, curve and
    which of the slot's eight targets is edited, and a route snapshot. */
class MatrixSlotInspector : public juce::Component
{
public:
    explicit MatrixSlotInspector (juce::AudioProcessorValueTreeState& state);
    ~MatrixSlotInspector() override;

    /** Inspects another slot (clamped to 1..8), starting at its first target. */
    void setSlot (int slot);
    int getSlot() const noexcept { return slot; }
    /** Edits another of the slot's targets (clamped to 1..8). */
    void setTarget (int target);
    int getTarget() const noexcept { return target; }

    /** Shows the parameters' current values. */
    void updateFromParameters();

    /** "SELECTED ROUTE 03  ACTIVE". */
    juce::String getTitleText() const;
    /** The summary line as shown ("VELOCITY › AMP", "NO ROUTE SELECTED", ...). */
    juce::String getSummaryText() const;
    /** The snapshot's three values: depth ("+50%"), mode ("UP"), curve ("LIN"). */
    juce::StringArray getSnapshotValues() const;
    /** The snapshot area, empty when there is no room for it. */
    juce::Rectangle<int> getSnapshotBounds() const;

    corvel::widgets::BipolarBar& getDepthBar() noexcept { return depthBar; }
    corvel::widgets::CommandButton& getPlus25Button() noexcept { return plus25; }
    corvel::widgets::CommandButton& getPlus50Button() noexcept { return plus50; }
    corvel::widgets::CommandButton& getClearButton() noexcept { return clearButton; }
    matrix::RouteChoiceDropdown& getSourceChooser() noexcept { return *sourceChooser; }
    matrix::RouteChoiceDropdown& getDestinationChooser() noexcept { return *destinationChooser; }
    corvel::widgets::SegmentedControl* getModeControl() noexcept { return modeControl.get(); }
    corvel::widgets::SegmentedControl* getCurveControl() noexcept { return curveControl.get(); }
    corvel::widgets::ChoiceDropdown& getTargetChooser() noexcept { return targetChooser; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    struct Texts
    {
        matrix::SlotState state;
        bool routed;
        juce::String statusWord, route;
        juce::Colour dot;
    };
    Texts texts() const;
    juce::Rectangle<int> contentBounds() const;
    void rebindControls();
    void rebindDestination();

    juce::AudioProcessorValueTreeState& parameters;
    int slot = 1;
    int target = 1;
    corvel::widgets::BipolarBar depthBar;
    corvel::widgets::CommandButton plus25 { "+25%", corvel::widgets::ButtonVariant::secondary };
    corvel::widgets::CommandButton plus50 { "+50%", corvel::widgets::ButtonVariant::secondary };
    corvel::widgets::CommandButton clearButton { "Clear Route", corvel::widgets::ButtonVariant::destructive };
    corvel::widgets::ChoiceDropdown targetChooser { "Selected route target" };
    std::unique_ptr<matrix::RouteChoiceDropdown> sourceChooser;
    std::unique_ptr<matrix::RouteChoiceDropdown> destinationChooser;
    std::unique_ptr<corvel::widgets::SegmentedControl> modeControl;
    std::unique_ptr<corvel::widgets::SegmentedControl> curveControl;
    matrix::DepthDrag depthDrag;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixSlotInspector)
};
} // namespace vantrel::ui::widgets
