#pragma once

#include "corvel/widgets/BipolarBar.h"
#include "corvel/widgets/CommandButton.h"
#include "corvel/widgets/HeldGesture.h"
#include "corvel/widgets/IconButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class VantrelAudioProcessor;

namespace vantrel::ui::widgets
{
/** The columns the inspector's heading and its rows share. */
struct MacroRowLayout
{
    juce::Rectangle<int> badge, swatch, name, clear;
    std::array<juce::Rectangle<int>, 4> targets;
};

MacroRowLayout computeMacroRowLayout (juce::Rectangle<int> area);

/** One macro in the assignment inspector: its badge and colour, an editable name, four of its
    eight targets (a destination menu over a signed depth bar each; the inspector pages between
    targets 1-4 and 5-8) and a button that clears all of its routing. Every write is a host
    gesture of its own. */
class MacroRow : public juce::Component
{
public:
    static constexpr int targetsPerPage = 4;

    MacroRow (VantrelAudioProcessor& processor, int macroIndex);
    ~MacroRow() override;

    /** Shows targets 1-4 (page 0) or 5-8 (page 1). */
    void setTargetPage (int page);
    void refresh();

    /** The destination menu of a shown target (0..3), as it would open. */
    juce::PopupMenu createDestinationMenu (int shownTarget);
    /** Unassigns all eight targets and zeroes their depths. */
    void clearRouting();

    juce::Label& getNameLabel() noexcept { return nameLabel; }
    corvel::widgets::CommandButton& getDestinationButton (int shownTarget) noexcept { return *destinationButtons[(size_t) shownTarget]; }
    corvel::widgets::BipolarBar& getDepthBar (int shownTarget) noexcept { return depthBars[(size_t) shownTarget]; }
    corvel::widgets::IconButton& getClearButton() noexcept { return clearButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void showDestinationMenu (int shownTarget);
    int targetNumber (int shownTarget) const noexcept { return firstTarget + shownTarget + 1; }
    juce::AudioParameterChoice* destinationParameter (int target) const;
    juce::RangedAudioParameter* depthParameter (int target) const;

    VantrelAudioProcessor& processor;
    const int macroIndex;
    int firstTarget = 0;
    juce::Label nameLabel;
    std::array<std::unique_ptr<corvel::widgets::CommandButton>, targetsPerPage> destinationButtons;
    std::array<corvel::widgets::BipolarBar, targetsPerPage> depthBars;
    std::array<corvel::widgets::HeldGesture, targetsPerPage> depthGestures;
    corvel::widgets::IconButton clearButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroRow)
};
} // namespace vantrel::ui::widgets
