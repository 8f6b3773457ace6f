#pragma once

#include "ui/pages/sound/SmallSourceCard.h"

namespace vantrel::ui::widgets
{
/** The noise source's card: its colour, LEVEL, the high-pass cutoff, and power. */
class NoiseCard : public SmallSourceCard
{
public:
    /** The settings call-out opens on the overlay parent (the card's window without one). */
    explicit NoiseCard (VantrelAudioProcessor& processor, juce::Component* overlayParent = nullptr);
    ~NoiseCard() override;

    /** "999 Hz", "1 kHz", "1.23457 kHz": kilohertz with up to six significant digits. */
    static juce::String formatCutoff (double hz);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoiseCard)
};
} // namespace vantrel::ui::widgets
