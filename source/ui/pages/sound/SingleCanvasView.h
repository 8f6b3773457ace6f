#pragma once

#include "corvel/widgets/SectionFrame.h"
#include "ui/pages/PageServices.h"

#include <array>
#include <memory>

class VantrelAudioProcessor;

namespace vantrel::ui::views
{
/** The Sound page's framed canvas: ten cards on a fixed twelve-column grid of 112-unit pitch in
    design units (1336 x 776 from the origin, whatever the canvas size). Until each card exists it
    is a titled placeholder. */
class SingleCanvasView : public corvel::widgets::SectionFrame
{
public:
    /** The cards in the order they are made (and laid out by the grid). */
    enum Card : int
    {
        oscillatorA = 0,
        oscillatorB,
        centre,
        sub,
        noise,
        voiceFilter,
        drive,
        envelopes,
        lfo,
        macroStrip,
        numCards
    };

    explicit SingleCanvasView (VantrelAudioProcessor& processor, const PageServices& services = {});
    ~SingleCanvasView() override;

    /** The grid cell of a card, relative to the canvas origin. */
    static juce::Rectangle<int> gridBounds (Card card);

    juce::Component* getCard (Card card) const noexcept { return cards[(size_t) card].get(); }

    /** The filter cutoff control in this canvas's coordinates (the guided tutorial points at it);
        empty while there is no filter panel with such a control. */
    juce::Rectangle<int> cutoffTargetBounds() const;

    void resized() override;

private:
    std::array<std::unique_ptr<juce::Component>, numCards> cards;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleCanvasView)
};
} // namespace vantrel::ui::views
