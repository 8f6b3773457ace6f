/*
 * Declares the Perform page: a section frame that also runs a private timer to poll macro values.
 * It owns its perform controls, scope, cards and inspector through unique pointers to types only
 * forward-declared here, which is why the destructor is declared here and defined out of line. The
 * page keeps two pieces of state, the target-edit flag and the variation amount. The accessors
 * only read them, and setShowsTargets is the one public way to change the view mode.
 */
#pragma once

#include "ui/pages/cards/PageHeader.h"
#include "corvel/widgets/AsyncChangeListener.h"
#include "corvel/widgets/CommandButton.h"
#include "corvel/widgets/IconButton.h"
#include "corvel/widgets/SectionFrame.h"

#include <array>
#include <memory>

class VantrelAudioProcessor;

namespace vantrel::ui::widgets
{
class MacroAssignmentInspector;
class MacroPerformanceCard;
class PerformControls;
class VoiceScopeFrame;

/** The Perform page: the playing settings, the voice scope, the four macro cards with variation
    and reset, and, in target-edit mode, the macro assignment inspector in place of the settings
    and the scope. */
class MacrosSlideOut : public corvel::widgets::SectionFrame, private juce::Timer
{
public:
    explicit MacrosSlideOut (VantrelAudioProcessor& processor);
    ~MacrosSlideOut() override;

    /** Switches target-edit mode. */
    void setShowsTargets (bool shouldShow);
    bool showsTargets() const noexcept { return showTargets; }
    float getVariationAmount() const noexcept { return variationAmount; }

    primitives::PageHeader& getHeader() noexcept { return header; }
    PerformControls& getPerformControls() noexcept { return *performControls; }
    VoiceScopeFrame& getScopeFrame() noexcept { return *scopeFrame; }
    MacroPerformanceCard& getCard (int macro) noexcept { return *cards[(size_t) macro]; }
    MacroAssignmentInspector& getInspector() noexcept { return *inspector; }
    juce::Label& getTargetsCaption() noexcept { return targetsCaption; }
    corvel::widgets::CommandButton& getEditTargetsButton() noexcept { return editTargetsButton; }
    corvel::widgets::CommandButton& getResetButton() noexcept { return resetButton; }
    corvel::widgets::IconButton& getVariateButton() noexcept { return variateButton; }
    corvel::widgets::CommandButton& getAmountButton() noexcept { return amountButton; }

    void resized() override;
    void timerCallback() override;

private:
    void cycleVariationAmount();
    void refreshVariationText();
    void applyTargetView();

    VantrelAudioProcessor& processor;
    primitives::PageHeader header;
    juce::Label macrosCaption, targetsCaption;
    // Starting text only; applyTargetView rewrites it for the current mode.
    corvel::widgets::CommandButton editTargetsButton { "EDIT TARGETS" };
    corvel::widgets::IconButton variateButton;
    // Matches the initial variationAmount of 0.3; refreshVariationText rewrites it on each change.
    corvel::widgets::CommandButton amountButton { "30%" };
    corvel::widgets::CommandButton resetButton { "RESET" };
    std::unique_ptr<PerformControls> performControls;
    std::unique_ptr<VoiceScopeFrame> scopeFrame;
    // Cards for macros 1-4, at indices 0-3, as getCard indexes them.
    std::array<std::unique_ptr<MacroPerformanceCard>, 4> cards;
    std::unique_ptr<MacroAssignmentInspector> inspector;
    std::unique_ptr<corvel::widgets::AsyncChangeListener> macroListener;
    bool showTargets = false;
    // Starts at 0.3 and is always 0.15, 0.3 or 0.6 after a cycle.
    float variationAmount = 0.3f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacrosSlideOut)
};
} // namespace vantrel::ui::widgets
