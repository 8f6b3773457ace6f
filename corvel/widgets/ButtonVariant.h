#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvel::widgets
{
/** The emphasis of a command or chip button. Primary currently paints exactly like secondary; the
    distinction is kept so that callers can state their intent and a later look can honour it. */
enum ButtonVariant : int
{
    secondary = 0,
    primary = 1,
    destructive = 2
};

/** The text (or icon) colour shared by command, chip and icon buttons: disabled text when
    disabled; a destructive button that is not held down reads in the error colour unless it is
    selected; everything else in the primary text colour. */
juce::Colour buttonTextColour (bool enabled, int variant, bool pressed, bool selected);
} // namespace corvel::widgets
