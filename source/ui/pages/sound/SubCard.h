#pragma once

#include "ui/pages/sound/SmallSourceCard.h"

namespace corvel::widgets
{
class AsyncParamListener;
}

namespace vantrel::ui::widgets
{
/** The sub oscillator's card: a shape box choosing a sine or one of the phase-distortion waves
    (two parameters behind it), LEVEL, the DIRT send into the drive stage, and power. */
class SubCard : public SmallSourceCard
{
public:
    /** The settings call-out opens on the overlay parent (the card's window without one). */
    explicit SubCard (VantrelAudioProcessor& processor, juce::Component* overlayParent = nullptr);
    ~SubCard() override;

    /** Mirrors the two shape parameters in the box, writing nothing back. */
    void refreshShape();
    /** The box's choice: id 1 the sine, id k >= 2 phase-distortion wave k - 2. */
    void onShapeChosen();

private:
    bool updating = false;
    std::unique_ptr<corvel::widgets::AsyncParamListener> shapeListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubCard)
};
} // namespace vantrel::ui::widgets
