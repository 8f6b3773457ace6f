#include "ui/theme/WidgetTheme.h"

#include "ui/theme/PaletteGenerator.h"

#include "corvel/widgets/ThemeJson.h"

#include <algorithm>

namespace vantrel::ui::theme
{
namespace
{
using R = corvel::ColourRole;

struct RoleToken
{
    R role;
    const char* token;
};

// Which token each colour role of the library's theme shows.
constexpr RoleToken roleTokens[] = {
    { R::surfaceBase, "bg.ground" },
    { R::surfaceRaised, "bg.surface" },
    { R::surfacePanel, "bg.panel" },
    { R::surfaceOverlay, "bg.surface2" },
    { R::borderSubtle, "border.hair" },
    { R::borderFocus, "border.focus" },
    { R::textPrimary, "text.primary" },
    { R::textMuted, "text.tertiary" },
    { R::textDisabled, "text.disabled" },
    { R::textInactive, "text.inactive" },
    { R::controlFillInactive, "control.fillInactive" },
    { R::accentPrimary, "accent.primary" },
    { R::accentDisplay, "accent.display" },
    { R::accentPrimaryText, "bg.ground" },
    { R::accentBrand, "accent.brand" },
    { R::accentSecondary, "accent.modRing" },
    { R::accentSelection, "accent.selection" },
    { R::accentModRing, "accent.modRing" },
    // Modulated values and marks are drawn in it: the default theme's near-white would vanish on
    // a light palette's surfaces.
    { R::indicatorModulation, "indicator.modulation" },
    { R::accentEmber, "accent.ember" },
    { R::accentLive, "accent.live" },
    { R::semanticWarn, "semantic.warn" },
    { R::semanticError, "semantic.error" },
};
} // namespace

void syncWidgetTheme()
{
    auto widgetTheme = corvel::Theme::createDefault();
    const auto palette = currentPalette();
    for (const auto& [role, tokenName] : roleTokens)
        widgetTheme.colours[role] = palette[tokenName];
    // No token names it: a hovered command's fill is a shade of the palette's own, so every role
    // the library paints with comes from the palette.
    widgetTheme.colours[R::surfaceLifted] = hoveredCommandFill (palette);
    corvel::Theme::current().replace (std::move (widgetTheme));
}

ThemePalette paletteFromWidgetTheme (const corvel::Theme& widgetTheme)
{
    auto p = currentPalette();
    const auto role = [&widgetTheme] (R r) { return widgetTheme.colour (r); };

    p["bg.ground"] = role (R::surfaceBase);
    p["bg.surface"] = role (R::surfaceRaised);
    p["bg.surface2"] = role (R::surfaceOverlay);
    p["bg.panel"] = role (R::surfacePanel);
    p["border.hair"] = role (R::borderSubtle);
    p["border.focus"] = role (R::borderFocus);
    p["text.primary"] = role (R::textPrimary);
    p["text.secondary"] = role (R::textMuted);
    p["text.tertiary"] = role (R::textMuted);
    p["text.disabled"] = role (R::textDisabled);
    p["text.inactive"] = role (R::textInactive);
    p["accent.primary"] = role (R::accentPrimary);
    p["accent.display"] = role (R::accentDisplay);
    p["accent.primaryText"] = p["text.primary"];
    p["accent.brand"] = role (R::accentBrand);
    p["accent.hero"] = role (R::borderFocus);
    p["accent.selection"] = role (R::accentSelection);
    p["accent.modRing"] = role (R::accentModRing);
    p["indicator.modulation"] = role (R::indicatorModulation);
    p["accent.ember"] = role (R::accentEmber);
    p["accent.live"] = role (R::accentLive);
    p["semantic.warn"] = role (R::semanticWarn);
    p["semantic.error"] = role (R::semanticError);
    p["source.velocity"] = p["text.primary"];
    p["source.keyTrack"] = p["text.secondary"];
    p["source.modWheel"] = role (R::accentSecondary);
    p["source.dcwB"] = role (R::accentSecondary);
    p["source.aftertouch"] = p["accent.live"];
    p["source.lfo"] = p["accent.display"];
    p["source.dcwA"] = p["accent.modRing"];
    p["control.fill"] = p["bg.surface2"];
    p["control.fillInactive"] = role (R::controlFillInactive);
    p["control.fillActive"] = p["bg.surface2"].brighter (0.18f);
    p["control.border"] = p["border.hair"];
    p["control.borderHover"] = p["border.hair"].interpolatedWith (p["accent.display"], 0.36f);
    p["control.text"] = p["text.primary"];
    p["control.value"] = p["accent.display"];
    return p;
}

corvel::Theme withUnnamedAccentRolesGrown (corvel::Theme widgetTheme, const std::vector<corvel::ColourRole>& named)
{
    // Which role gives each token of the accent family (accent.primaryText shows text.primary).
    struct FamilyToken
    {
        const char* token;
        R role;
        bool written; // the token's grown colour goes back to the role
    };
    constexpr FamilyToken family[] = {
        { "border.focus", R::borderFocus, true },        { "accent.hero", R::borderFocus, false },
        { "accent.primary", R::accentPrimary, false },   { "accent.display", R::accentDisplay, true },
        { "source.lfo", R::accentDisplay, false },       { "control.value", R::accentDisplay, false },
        { "accent.brand", R::accentBrand, true },        { "accent.selection", R::accentSelection, true },
        { "accent.primaryText", R::textPrimary, false },
    };
    const auto isNamed = [&named] (R role) { return std::find (named.begin(), named.end(), role) != named.end(); };

    auto palette = paletteFromWidgetTheme (widgetTheme);
    // A hovered command is filled with surface.lifted: a file that leaves it out gets the shade the
    // built-in palettes draw from their own surfaces and texts, not the library's default.
    const auto liftedGrown = ! isNamed (R::surfaceLifted);
    if (liftedGrown)
        widgetTheme.colours[R::surfaceLifted] = hoveredCommandFill (palette);
    NamedEntries namedTokens;
    namedTokens.fill (true);
    for (const auto& [token, role, written] : family)
        namedTokens[static_cast<size_t> (paletteEntryOf (token))] = isNamed (role);
    growUnnamedAccentFamily (palette, namedTokens);
    // The library checks its marks on one more surface than the palette has (surface.lifted).
    constexpr R surfaces[] = { R::surfaceBase, R::surfaceRaised, R::surfacePanel, R::surfaceOverlay, R::surfaceLifted };
    for (const auto& [token, role, written] : family)
        if (written && ! isNamed (role))
        {
            auto colour = palette[token];
            if (role != R::accentSelection)
                for (const auto surface : surfaces)
                    colour = corvel::readableOn (colour, widgetTheme.colour (surface), 3.0);
            widgetTheme.colours[role] = colour;
        }
    // Modulated values are texts drawn in indicator.modulation: left out, the library's near-white
    // would vanish on a light file's surfaces.
    if (! isNamed (R::indicatorModulation))
        for (const auto surface : surfaces)
            widgetTheme.colours[R::indicatorModulation] =
                corvel::readableTextOn (widgetTheme.colour (R::indicatorModulation), widgetTheme.colour (surface), 4.5);
    // The shade goes only as far from surface.overlay as the colours the file gives keep their
    // ratios on it: the file's own marks are never moved.
    if (juce::String problem; liftedGrown && ! widgetTheme.validateContrast (problem))
    {
        const auto overlay = widgetTheme.colour (R::surfaceOverlay), shade = widgetTheme.colour (R::surfaceLifted);
        for (int step = 9; step >= 0; --step)
        {
            widgetTheme.colours[R::surfaceLifted] = overlay.interpolatedWith (shade, static_cast<float> (step) / 10.0f);
            if (widgetTheme.validateContrast (problem))
                break;
        }
    }
    return widgetTheme;
}

void installWidgetTheme (corvel::Theme widgetTheme)
{
    writeTokens (paletteFromWidgetTheme (widgetTheme));
    corvel::Theme::current().replace (std::move (widgetTheme));
}
} // namespace vantrel::ui::theme
