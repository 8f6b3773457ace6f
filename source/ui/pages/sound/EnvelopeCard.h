#pragma once

#include "ui/pages/sound/AdsrRow.h"

#include <array>
#include <memory>

class VantrelAudioProcessor;

namespace corvel::widgets
{
class ScrubField;
}

namespace vantrel::ui::widgets
{
/** One envelope: the draggable ADSR graph above four tall fields for attack, decay, sustain and
    release, which are modulation destinations like every field of the page. */
class EnvelopeCard : public juce::Component
{
public:
    EnvelopeCard (VantrelAudioProcessor& processor, const juce::String& attackId, const juce::String& decayId,
                  const juce::String& sustainId, const juce::String& releaseId, AdsrRow::PreviewRole role,
                  const juce::String& name);
    ~EnvelopeCard() override;

    AdsrRow& getRow() noexcept { return *row; }
    /** 0 attack, 1 decay, 2 sustain, 3 release. */
    corvel::widgets::ScrubField& getField (int stage) noexcept { return *fields[(size_t) stage]; }

    void resized() override;

private:
    std::unique_ptr<AdsrRow> row;
    std::array<std::unique_ptr<corvel::widgets::ScrubField>, 4> fields;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeCard)
};

/** An envelope time in seconds: whole milliseconds below a second ("5ms", "1000ms"), else
    seconds with one decimal ("1.0s"). */
juce::String formatEnvelopeTime (double seconds);
} // namespace vantrel::ui::widgets
