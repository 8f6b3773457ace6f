#pragma once

#include "ui/MacroRing.h"

#include "processor/MacroBank.h"
#include "corvel/widgets/HeldGesture.h"
#include "corvel/widgets/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VantrelAudioProcessor;

namespace vantrel::ui::widgets
{
/** One macro's card on the Perform page: an editable name, a dice button, a value disc dragged up
    and down, and up to four target rows whose depth bars are dragged sideways. Every drag is one
    host gesture on the parameter it moves. */
class MacroPerformanceCard : public juce::Component
{
public:
    MacroPerformanceCard (VantrelAudioProcessor& processor, int macroIndex);
    ~MacroPerformanceCard() override;

    /** How far the dice moves the value (0..1). */
    void setVariationAmount (float amount);
    float getVariationAmount() const noexcept { return variationAmount; }
    /** Re-reads the name, value and targets, and repaints when something changed. */
    void refresh();

    /** Where the parts go: the disc square and the shown target rows' tracks. */
    struct Geometry
    {
        juce::Rectangle<int> disc, targetArea;
        std::vector<int> rowTargets; // index in the eight targets of each shown row
        std::vector<juce::Rectangle<int>> rows, tracks, valueTexts, labels;
    };
    Geometry computeGeometry() const;

    juce::Label& getNameLabel() noexcept { return nameLabel; }
    corvel::widgets::IconButton& getDiceButton() noexcept { return diceButton; }
    float getValue() const noexcept { return value; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    juce::MouseCursor getMouseCursor() override;

private:
    int targetAt (juce::Point<int> position, const Geometry& geometry) const;
    bool isOverDisc (juce::Point<int> position, const Geometry& geometry) const;
    juce::RangedAudioParameter* depthParameter (int target) const;
    float readValue() const;

    VantrelAudioProcessor& processor;
    const int macroIndex;
    juce::Label nameLabel;
    corvel::widgets::IconButton diceButton;
    juce::String cachedName;
    float value = 0.0f;
    float variationAmount = 0.3f;
    MacroTargetArray targets {};
    float dragStartValue = 0.0f;
    int draggedTarget = -1;
    corvel::widgets::HeldGesture depthGesture;
    float dragStartDepth = 0.0f;
    int dragStartX = 0;
    int dragStartY = 0;
    bool draggingValue = false;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroPerformanceCard)
};
} // namespace vantrel::ui::widgets
