#pragma once

#include "ui/theme/ThemePalette.h"

namespace vantrel::ui::theme
{
constexpr int numBuiltInThemes = 6;

/** One of the themes that ship with the product: a dark and a light palette of 0x00RRGGBB words. */
struct BuiltInTheme
{
    const char* id;
    const char* displayName;
    PaletteWords darkPalette;
    PaletteWords lightPalette;
};

/** The row whose id is exactly `id` ("untitled" names the first row); null for any other id. */
const BuiltInTheme* builtInTheme (const char* id) noexcept;

/** The rows in their fixed order, 0 to numBuiltInThemes - 1. */
const BuiltInTheme& builtInThemeAt (int row) noexcept;

/** Applies the row's dark or light palette; false, changing nothing, for an unknown id. */
bool selectBuiltInTheme (const char* id, bool dark);
} // namespace vantrel::ui::theme
