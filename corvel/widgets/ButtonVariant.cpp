#include "corvel/widgets/ButtonVariant.h"

#include "corvel/widgets/Theme.h"

namespace corvel::widgets
{
juce::Colour buttonTextColour (bool enabled, int variant, bool pressed, bool selected)
{
    const auto& theme = Theme::current();
    if (! enabled)
        return theme.colour (ColourRole::textDisabled);
    if (variant == destructive && ! pressed)
        return theme.colour (selected ? ColourRole::textPrimary : ColourRole::semanticError);
    return theme.colour (ColourRole::textPrimary);
}
} // namespace corvel::widgets
