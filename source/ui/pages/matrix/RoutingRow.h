#pragma once

#include "ui/pages/cards/SourceChip.h"
#include "ui/pages/matrix/RouteChoiceDropdown.h"
#include "ui/pages/matrix/SlotModel.h"

#include "corvel/widgets/BipolarBar.h"
#include "corvel/widgets/IconButton.h"
#include "corvel/widgets/SegmentedControl.h"

#include <functional>
#include <memory>

namespace vantrel::ui::widgets
{
/** One modulation slot as a row of the route table: its source (chip and menu), the destination,
    signed depth, mode and curve of its first target (with how many more targets it routes to
    under the destination), and a button that clears the slot. It paints
    the slot's state, tells its page when it is pointed at or clicked (slot selection, destination
    highlight), and gives a route the user completes in it the default depth.

    The row reads its parameters when its page says they changed (`refreshFromParameters`), so
    that a burst of changes costs one refresh of the whole page. */
class RoutingRow : public juce::Component
{
public:
    RoutingRow (juce::AudioProcessorValueTreeState& state, int slot);
    ~RoutingRow() override;

    /** Called with the target-1 destination index while the pointer is over the row. */
    std::function<void (int destination)> onDestinationHover;
    /** Makes this slot the selected one. */
    std::function<void()> onSelect;

    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }
    bool isHovered() const noexcept { return hovered; }
    int getSlot() const noexcept { return slot; }
    matrix::SlotState getState() const noexcept { return state; }
    /** Shown under the destination while the slot routes to more targets than the first. */
    const juce::String& getMoreTargetsText() const noexcept { return moreTargets; }

    /** Reads the slot's parameters again and shows them. */
    void refreshFromParameters();

    /** The source menu the chip opens (the slot is selected first). */
    juce::PopupMenu buildSourceMenu();

    SourceChip& getSourceChip() noexcept { return sourceChip; }
    matrix::RouteChoiceDropdown& getDestinationDropdown() noexcept { return destination; }
    corvel::widgets::BipolarBar& getDepthBar() noexcept { return depthBar; }
    corvel::widgets::SegmentedControl* getModeControl() noexcept { return modeControl.get(); }
    corvel::widgets::SegmentedControl* getCurveControl() noexcept { return curveControl.get(); }
    corvel::widgets::IconButton& getClearButton() noexcept { return clearButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    class HoverRelay;
    class FocusRelay;

    void refreshState();
    void refreshClearButton();
    void showSourceMenu();
    void pointerOver();
    void pointerLeft();
    void pressed();
    int destinationIndex() const;

    juce::AudioProcessorValueTreeState& parameters;
    const int slot;
    SourceChip sourceChip { "off", "OFF" };
    matrix::RouteChoiceDropdown destination;
    corvel::widgets::BipolarBar depthBar;
    std::unique_ptr<corvel::widgets::SegmentedControl> modeControl;
    std::unique_ptr<corvel::widgets::SegmentedControl> curveControl;
    corvel::widgets::IconButton clearButton;
    matrix::DepthDrag depthDrag;

    juce::Colour accent;
    juce::String moreTargets;
    matrix::SlotState state = matrix::SlotState::empty;
    bool active = false, hasContent = false, hovered = false, selected = false;

    std::unique_ptr<HoverRelay> hoverRelay;
    std::unique_ptr<FocusRelay> focusRelay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingRow)
};

/** Makes and shows in the parent the segmented controls of a slot's mode ("+", "-", "±", "ABS")
    and curve ("LIN", "EXP"); a missing parameter leaves its control null. */
void addModeAndCurveControls (juce::Component& parent, juce::AudioProcessorValueTreeState& state, int slot,
                              std::unique_ptr<corvel::widgets::SegmentedControl>& mode,
                              std::unique_ptr<corvel::widgets::SegmentedControl>& curve);
} // namespace vantrel::ui::widgets
