#pragma once

#include "corvel/widgets/BypassToggleChip.h"
#include "corvel/widgets/SectionFrame.h"
#include "corvel/widgets/SectionTitle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace corvel::widgets
{
/** A section frame with a title row and an optional bypass chip: while the chip's switch parameter
    is off the panel is bypassed, fills in the inactive control fill and shows the bypass text at
    the right of its title. Subclasses lay out their controls below the header and hear bypassing
    through activeStateChanged. */
class BypassablePanel : public SectionFrame
{
public:
    explicit BypassablePanel (const juce::String& title);
    ~BypassablePanel() override;

    /** Creates the bypass chip for a switch parameter, hands it to the holder (the subclass owns
        it), shows it in the header and makes the panel follow it; the panel starts bypassed when
        the parameter is off. */
    void installEnableControl (std::unique_ptr<BypassToggleChip>& holder, juce::AudioProcessorValueTreeState& state,
                               const juce::String& parameterId, const juce::String& chipTitle,
                               const juce::String& chipDescription, int chipWidth = 24);

    /** The header width the title must leave free at the right: the chip's width plus 12 with a
        chip, 48 without. */
    int getHeaderReservedWidth() const;

    SectionTitle& getTitle() noexcept { return title; }

    /** The text shown while bypassed ("BYPASS"); takes effect at the next change of state. */
    void setBypassText (const juce::String& text);

    void setActive (bool shouldBeActive) override;

    /** The chip, while it exists. */
    BypassToggleChip* getBypassChip() const noexcept { return chip.getComponent(); }

    void resized() override;

protected:
    /** Runs once for every real change of the active state. */
    virtual void activeStateChanged (bool isActive);

private:
    SectionTitle title;
    bool active = true;
    juce::Component::SafePointer<BypassToggleChip> chip;
    int chipWidth = 24;
    juce::String bypassText { "BYPASS" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BypassablePanel)
};
} // namespace corvel::widgets
