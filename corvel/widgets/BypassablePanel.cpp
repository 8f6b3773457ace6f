/*
 * Puts a SectionTitle in a header row and, once installEnableControl runs, a bypass chip at its
 * right whose onToggle drives setActive. setActive acts only on a real change, then updates the
 * title's status text, the frame's active state and the activeStateChanged hook, in that order.
 */
#include "corvel/widgets/BypassablePanel.h"

namespace corvel::widgets
{
BypassablePanel::BypassablePanel (const juce::String& titleText) : title (titleText)
{
    addAndMakeVisible (title);
    setTitle (titleText);
}

BypassablePanel::~BypassablePanel() = default;

void BypassablePanel::installEnableControl (std::unique_ptr<BypassToggleChip>& holder,
                                            juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                                            const juce::String& chipTitle, const juce::String& chipDescription,
                                            int width)
{
    holder = std::make_unique<BypassToggleChip> (state, parameterId, chipTitle, chipDescription);
    auto* newChip = holder.get();
    chip = newChip;
    addAndMakeVisible (newChip);
    // Widths below 2 become 1.
    chipWidth = width < 2 ? 1 : width;
    resized();

    juce::Component::SafePointer<BypassablePanel> safe (this);
    // The guard drops toggles that arrive after the panel is gone.
    newChip->onToggle = [safe] (bool on)
    {
        if (auto* panel = safe.getComponent())
            panel->setActive (on);
    };
    // onToggle never fires at construction, so the starting state is copied here.
    setActive (newChip->getToggleState());
}

int BypassablePanel::getHeaderReservedWidth() const
{
    // With the default 24-pixel chip, this is 36.
    return chip != nullptr ? chipWidth + 12 : 48;
}

void BypassablePanel::setBypassText (const juce::String& text)
{
    bypassText = text;
}

void BypassablePanel::setActive (bool shouldBeActive)
{
    if (shouldBeActive == active)
        return;

    active = shouldBeActive;
    // bypassText is read here, which is why setBypassText waits for the next change.
    title.setStatusText (active ? juce::String() : bypassText);
    SectionFrame::setActive (active);
    activeStateChanged (active);
}

void BypassablePanel::activeStateChanged (bool)
{
}

void BypassablePanel::resized()
{
    SectionFrame::resized();

    const auto b = getLocalBounds();
    const int topInset = juce::jmin (b.getHeight(), 8);
    // The row is inset 20 at each side and 8 from the top, and is at most 24 high: at width 300,
    // the chip spans 256..280 and the title takes 232, leaving a 4-pixel gap.
    const juce::Rectangle<int> row (b.getX() + 20, b.getY() + topInset, juce::jmax (0, b.getWidth() - 40),
                                    juce::jmin (24, b.getHeight() - topInset));

    if (auto* c = chip.getComponent())
    {
        const int used = juce::jmin (chipWidth, row.getWidth());
        c->setBounds (row.getRight() - used, row.getY() + 4, used, row.getHeight());
        const int rest = row.getWidth() - used;
        title.setBounds (row.withWidth (rest - juce::jmin (4, rest)));
    }
    else
    {
        title.setBounds (row.withWidth (row.getWidth() - juce::jmin (48, row.getWidth())));
    }
}
} // namespace corvel::widgets
