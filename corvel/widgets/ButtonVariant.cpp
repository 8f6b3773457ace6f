#include "corvel/widgets/ButtonVariant.h"

#include "corvel/widgets/ThemeJson.h"
#include "corvel/widgets/Theme.h"

namespace corvel::widgets
{
juce::Colour buttonTextColour (bool enabled, int variant, bool pressed, bool selected)
{
    const auto& theme = Theme::current();
    if (! enabled)
        return theme.colour (ColourRole::textDisabled);
    if (variant == destructive && ! pressed)
    {
        if (selected)
            return theme.colour (ColourRole::textPrimary);
        // The error colour as a label keeps 4.5:1 on the command's fill and on its hovered fill.
        const auto error = theme.colour (ColourRole::semanticError);
        const auto fill = theme.colour (theme.surface (SurfaceKind::controlCommand).fill);
        const auto hovered = theme.colour (ColourRole::surfaceLifted);
        return readableTextOn (error, contrastRatio (error, fill) < contrastRatio (error, hovered) ? fill : hovered, 4.5);
    }
    return theme.colour (ColourRole::textPrimary);
}
} // namespace corvel::widgets
