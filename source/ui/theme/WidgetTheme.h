#pragma once

#include "ui/theme/ThemePalette.h"

#include "corvel/widgets/Theme.h"

#include <vector>

/*  The hand-over between the product palette and the widget library's current theme, which the
    library's own controls paint with. */
namespace vantrel::ui::theme
{
/** Installs, as the library's current theme, its default theme with every colour role taken from
    the current palette (surface.lifted, which no token names, is the palette's hovered command
    fill). */
void syncWidgetTheme();

/** The palette a library theme stands for: the current palette with every token the theme's
    roles can give replaced (bg.surface3, indicator.modulation, the envelope and macro sources keep
    their current colours). */
ThemePalette paletteFromWidgetTheme (const corvel::Theme& widgetTheme);

/** The library theme with the roles of the accent family (border.focus, accent.display,
    accent.brand, accent.selection) that its file leaves out grown from its accent.primary, as
    growUnnamedAccentFamily grows the tokens they give, and surface.lifted, when it is left out,
    the hovered command fill of the theme's own palette; `named` holds the roles the file gives. */
corvel::Theme withUnnamedAccentRolesGrown (corvel::Theme widgetTheme, const std::vector<corvel::ColourRole>& named);

/** Writes the palette of a library theme to the tokens and installs the theme itself as the
    library's current theme. */
void installWidgetTheme (corvel::Theme widgetTheme);
} // namespace vantrel::ui::theme
