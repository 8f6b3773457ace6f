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

/** A toggling, focusable power button with its accessible title and help text; it keeps its
    alpha while its card dims the card's content. */
std::unique_ptr<PowerToggleButton> makePowerToggle (const char* title, const char* helpText);
} // namespace vantrel::ui::primitives
