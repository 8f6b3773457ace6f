/*
 * Tracks whether a level parameter is off and which level the power button restores. update()
 * follows every level change and toggle() performs the click. The switchedOffByClick flag set by
 * toggle() lets the next update() tell the button's own switch-off apart from any other route to
 * off.
 */
#include "ui/pages/cards/RememberedLevel.h"

#include <utility>

namespace vantrel::ui::primitives
{
RememberedLevel::RememberedLevel (float offLevel, float fullLevel) noexcept
    : offValue (offLevel), fullValue (fullLevel), remembered (fullLevel)
{
}

bool RememberedLevel::update (float value) noexcept
{
    const bool nowOff = value <= offValue;
    // Every update consumes the flag, so it only excuses the first update after a click.
    const bool clicked = std::exchange (switchedOffByClick, false);
    if (nowOff && ! off && ! clicked)
        remembered = fullValue;
    off = nowOff;
    return off;
}

void RememberedLevel::toggle (juce::RangedAudioParameter* parameter)
{
    if (parameter == nullptr)
        return;
    float target = offValue;
    // Switching on restores the remembered level only when it lies above off; otherwise the full
    // level is used.
    if (off)
        target = remembered > offValue ? remembered : fullValue;
    else
    {
        remembered = parameter->convertFrom0to1 (parameter->getValue());
        switchedOffByClick = true;
    }
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (target));
    parameter->endChangeGesture();
}
} // namespace vantrel::ui::primitives
