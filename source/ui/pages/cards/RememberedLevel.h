#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vantrel::ui::primitives
{
/** What a card's power button switches back on to. The card reports every change of its level
    parameter through update(); the power button's click calls toggle().

    Only the button's own switch-off remembers the level it found: reaching off any other way (a
    drag, automation, a preset) forgets it, so switching on again gives the full level rather than
    the last value a drag passed on its way down. */
class RememberedLevel
{
public:
    /** Off is any value at or below offValue; fullValue is what switching on restores when nothing
        is remembered. */
    RememberedLevel (float offValue, float fullValue) noexcept;

    /** Follows the level (plain value); returns whether it is off. */
    bool update (float value) noexcept;

    /** The power click: switches off (remembering the level) or back on, as one host gesture with
        notification. Nothing without a parameter. */
    void toggle (juce::RangedAudioParameter* parameter);

    bool isOff() const noexcept { return off; }

private:
    const float offValue, fullValue;
    float remembered;
    bool off = false;
    bool switchedOffByClick = false; // the next drop to off is the button's own
};
} // namespace vantrel::ui::primitives
