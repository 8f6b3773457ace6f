#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vantrel::ui::primitives
{
/** A round 24 x 24 power button in a card's header; its toggle state is the card's on state, which
    the card keeps in step without notification. */
class PowerToggleButton : public juce::Button
{
public:
    PowerToggleButton();
    ~PowerToggleButton() override;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PowerToggleButton)
};

/** How a round power button looks: the alphas of its ring, fill and halo, the glyph's stroke while
    on and its colour while off, and whether an inner glow marks it on. */
struct PowerButtonLook
{
    float ringOn, ringOnHighlighted, ringOff, ringOffHighlighted;
    float fillOn, fillOnHighlighted, fillOnDown;
    float haloHighlighted, haloFocused;
    float strokeOn;
    bool innerGlow;
    juce::Colour glyphOff;
};

/** Paints a round power button in its bounds: fill, halo, ring, inner glow, the power glyph and
    the focus ring, from its toggle state, its focus and the flags. */
void paintPowerButton (juce::Graphics& g, const juce::Button& button, bool highlighted, bool down, const PowerButtonLook& look);

/** A toggling, focusable power button with its accessible title and help text; it keeps its
    alpha while its card dims the card's content. */
std::unique_ptr<PowerToggleButton> makePowerToggle (const char* title, const char* helpText);
} // namespace vantrel::ui::primitives
