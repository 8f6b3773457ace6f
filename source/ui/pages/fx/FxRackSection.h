#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace vantrel::ui::widgets
{
/** One titled rack of effect cards in signal order, with chevrons between neighbours. It arranges
    and decorates the cards it is given; it owns none of them. */
class FxRackSection : public juce::Component
{
public:
    explicit FxRackSection (const juce::String& title);
    ~FxRackSection() override;

    /** Replaces the list (null entries leave their slot empty), shows the cards, lays them out. */
    void setCards (std::vector<juce::Component*> newCards);
    const juce::Label& getTitleLabel() const noexcept { return title; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Label title;
    std::vector<juce::Component*> cards;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxRackSection)
};
} // namespace vantrel::ui::widgets
