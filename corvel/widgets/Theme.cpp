/*
 * Holds theme data and its look-ups: colours by role, shadow specs by level and surface styles by
 * kind, kept in maps that the default theme fills for every role and kind. Theme::current hands
 * out one process-wide theme, which replace overwrites in place. A colour or surface look-up that
 * misses in a map falls back to a separate default theme built once, so replacing the current
 * theme never changes those fallbacks. Two static tables map roles and surface kinds to and from
 * their string keys.
 */
#include "corvel/widgets/Theme.h"

namespace corvel
{
namespace
{
struct RoleRow
{
    ColourRole role;
    const char* key;
};

// Every look-up of a role by key or of a key by role walks this one table.
constexpr RoleRow roleTable[numColourRoles] = {
    { ColourRole::surfaceBase, "surface.base" },
    { ColourRole::surfaceRaised, "surface.raised" },
    { ColourRole::surfacePanel, "surface.panel" },
    { ColourRole::surfaceOverlay, "surface.overlay" },
    { ColourRole::surfaceLifted, "surface.lifted" },
    { ColourRole::borderSubtle, "border.subtle" },
    { ColourRole::borderFocus, "border.focus" },
    { ColourRole::textPrimary, "text.primary" },
    { ColourRole::textMuted, "text.muted" },
    { ColourRole::textDisabled, "text.disabled" },
    { ColourRole::textInactive, "text.inactive" },
    { ColourRole::controlFillInactive, "control.fillInactive" },
    { ColourRole::accentPrimary, "accent.primary" },
    { ColourRole::accentDisplay, "accent.display" },
    { ColourRole::accentPrimaryText, "accent.primaryText" },
    { ColourRole::accentBrand, "accent.brand" },
    { ColourRole::accentSecondary, "accent.secondary" },
    { ColourRole::accentSelection, "accent.selection" },
    { ColourRole::accentModRing, "accent.modRing" },
    { ColourRole::indicatorModulation, "indicator.modulation" },
    { ColourRole::accentEmber, "accent.ember" },
    { ColourRole::accentLive, "accent.live" },
    { ColourRole::semanticWarn, "semantic.warn" },
    { ColourRole::semanticError, "semantic.error" },
};

struct KindRow
{
    SurfaceKind kind;
    const char* key;
};

// Walked linearly by surfaceKindName and surfaceKindFromName, as roleTable is for roles.
constexpr KindRow kindTable[numSurfaceKinds] = {
    { SurfaceKind::appCanvas, "app.canvas" },
    { SurfaceKind::railHeader, "rail.header" },
    { SurfaceKind::railFooter, "rail.footer" },
    { SurfaceKind::surfaceCard, "surface.card" },
    { SurfaceKind::surfaceCardRaised, "surface.cardRaised" },
    { SurfaceKind::surfaceControl, "surface.control" },
    { SurfaceKind::surfaceControlActive, "surface.controlActive" },
    { SurfaceKind::surfaceControlInactive, "surface.controlInactive" },
    { SurfaceKind::controlValue, "control.value" },
    { SurfaceKind::controlToggle, "control.toggle" },
    { SurfaceKind::controlChoice, "control.choice" },
    { SurfaceKind::controlCommand, "control.command" },
    { SurfaceKind::surfaceDisplayWell, "surface.displayWell" },
    { SurfaceKind::surfacePopup, "surface.popup" },
    { SurfaceKind::surfaceOverlay, "surface.overlay" },
};

// Entry i becomes the default colour of the role whose enum value is i, through the cast in
// createDefault, not through roleTable.
constexpr juce::uint32 defaultColours[numColourRoles] = {
    0xff1e2b27, 0xff1a2f32, 0xff0f1611, 0xff223e44, 0xff214149, 0xff598996,
    0xffd7ff38, 0xfff7f5dd, 0xffbbd7db, 0xffa8bbc1, 0xffb6c6ca, 0xff1d2a2d,
    0xffc8f500, 0xff9abb29, 0xff1e2b27, 0xffc8f500, 0xff55b9ff, 0xff1a2700,
    0xff55b9ff, 0xffebfcfc, 0xffff7a19, 0xffff3c76, 0xffffb23e, 0xffff5e6b,
};

// Arguments follow the field order; border defaults to border.subtle, and among the default styles
// only surfaceControlActive passes border.focus instead.
SurfaceStyle makeStyle (ColourRole fill, ShadowLevel shadow, float radius, float stroke,
                        float topLift, float bottomShade, float midPoint, float highlightAlpha,
                        bool recessed, ColourRole border = ColourRole::borderSubtle)
{
    SurfaceStyle s;
    s.fill = fill;
    s.border = border;
    s.shadow = shadow;
    s.radius = radius;
    s.stroke = stroke;
    s.topLift = topLift;
    s.bottomShade = bottomShade;
    s.midPoint = midPoint;
    s.highlightAlpha = highlightAlpha;
    s.recessed = recessed;
    return s;
}

// The look-ups of a theme that lacks an entry fall back to one shared default theme.
const Theme& defaultTheme()
{
    // Its own static, separate from current(), so it still holds every default after the current
    // theme is replaced.
    static const Theme theme = Theme::createDefault();
    return theme;
}

bool isKnownRole (ColourRole role)
{
    const auto i = static_cast<int> (role);
    // Bounds check against the enum count, so a value cast from an unchecked int never reaches
    // at() on the default theme's map, which throws std::out_of_range for a missing key.
    return i >= 0 && i < numColourRoles;
}

bool isKnownKind (SurfaceKind kind)
{
    const auto i = static_cast<int> (kind);
    return i >= 0 && i < numSurfaceKinds;
}
} // namespace

Theme::Theme() : id ("corvel.dark"), displayName ("Corvel Dark"), dark (true) {}

Theme::Theme (Theme&& other) noexcept
    : id (std::move (other.id)),
      displayName (std::move (other.displayName)),
      dark (other.dark),
      colours (std::move (other.colours)),
      shadows (std::move (other.shadows)),
      surfaces (std::move (other.surfaces))
{
    // The moved-from theme is left with an empty id, name and maps, so all its look-ups fall back
    // to the default theme.
    other.id.clear();
    other.displayName.clear();
    other.colours.clear();
    other.shadows.clear();
    other.surfaces.clear();
}

Theme& Theme::operator= (Theme&& other) noexcept
{
    // Guards against self-move: without it the clears below would empty this theme's own data.
    if (this != &other)
    {
        id = std::move (other.id);
        displayName = std::move (other.displayName);
        dark = other.dark;
        colours = std::move (other.colours);
        shadows = std::move (other.shadows);
        surfaces = std::move (other.surfaces);
        other.id.clear();
        other.displayName.clear();
        other.colours.clear();
        other.shadows.clear();
        other.surfaces.clear();
    }
    return *this;
}

Theme Theme::createDefault()
{
    Theme t;

    // Every role below numColourRoles gets a colour here, which is what lets colour() call at() on
    // the default theme.
    for (int i = 0; i < numColourRoles; ++i)
        t.colours[static_cast<ColourRole> (i)] = juce::Colour (defaultColours[i]);

    t.shadows[ShadowLevel::none] = ShadowSpec {};
    t.shadows[ShadowLevel::sm] = ShadowSpec { juce::Colours::black, 8, { 0, 2 }, 0.18f };
    t.shadows[ShadowLevel::md] = ShadowSpec { juce::Colours::black, 16, { 0, 6 }, 0.22f };
    t.shadows[ShadowLevel::lg] = ShadowSpec { juce::Colours::black, 28, { 0, 12 }, 0.28f };

    using R = ColourRole;
    using S = ShadowLevel;
    using K = SurfaceKind;
    auto& s = t.surfaces;
    // Example: appCanvas fills with surface.base, no shadow, radius and stroke 0, top lift 0.012,
    // bottom shade 0.02, mid point 0.58, no highlight and not recessed; surfaceDisplayWell below
    // is the only recessed default.
    s[K::appCanvas] = makeStyle (R::surfaceBase, S::none, 0, 0, 0.012f, 0.02f, 0.58f, 0, false);
    s[K::railHeader] = makeStyle (R::surfaceRaised, S::none, 0, 0, 0.03f, 0.026f, 0.56f, 0, false);
    s[K::railFooter] = makeStyle (R::surfaceRaised, S::none, 0, 0, 0.018f, 0.032f, 0.42f, 0, false);
    s[K::surfaceCard] = makeStyle (R::surfaceRaised, S::none, 8, 0, 0.045f, 0.095f, 0.5f, 0.18f, false);
    s[K::surfaceCardRaised] = makeStyle (R::surfaceRaised, S::sm, 8, 1, 0.06f, 0.082f, 0.48f, 0.22f, false);
    s[K::surfaceControl] = makeStyle (R::surfaceOverlay, S::none, 4, 1, 0.04f, 0.075f, 0.48f, 0.1f, false);
    s[K::surfaceControlActive] = makeStyle (R::accentSelection, S::none, 4, 1, 0.03f, 0.045f, 0.48f, 0.2f,
                                            false, R::borderFocus);
    s[K::surfaceControlInactive] = makeStyle (R::controlFillInactive, S::none, 4, 1, 0.02f, 0.06f, 0.48f, 0.06f, false);
    s[K::controlValue] = makeStyle (R::surfaceOverlay, S::none, 2, 1, 0.026f, 0.09f, 0.42f, 0.06f, false);
    s[K::controlToggle] = makeStyle (R::surfaceRaised, S::none, 4, 1, 0.05f, 0.055f, 0.52f, 0.14f, false);
    s[K::controlChoice] = makeStyle (R::surfaceOverlay, S::none, 2, 1, 0.018f, 0.068f, 0.46f, 0.08f, false);
    s[K::controlCommand] = makeStyle (R::surfaceOverlay, S::none, 4, 1, 0.06f, 0.07f, 0.5f, 0.16f, false);
    s[K::surfaceDisplayWell] = makeStyle (R::surfacePanel, S::none, 4, 1, 0, 0, 0.5f, 0, true);
    s[K::surfacePopup] = makeStyle (R::surfaceRaised, S::lg, 8, 1, 0.07f, 0.07f, 0.46f, 0.24f, false);
    s[K::surfaceOverlay] = makeStyle (R::surfaceOverlay, S::md, 8, 1, 0.05f, 0.065f, 0.5f, 0.18f, false);
    return t;
}

Theme& Theme::current()
{
    // A function-local static is initialised exactly once even when two threads arrive together.
    static Theme theme = createDefault();
    return theme;
}

juce::Colour Theme::colour (ColourRole role) const
{
    // A role missing from this theme falls back to the default theme's colour; a value outside the
    // enum gives transparent black rather than throwing.
    if (const auto it = colours.find (role); it != colours.end())
        return it->second;

    if (! isKnownRole (role))
        return juce::Colours::transparentBlack;

    return defaultTheme().colours.at (role);
}

ShadowSpec Theme::shadow (ShadowLevel level) const
{
    // No fallback here: a level the theme lacks gives a default-constructed ShadowSpec, not the
    // default theme's.
    if (const auto it = shadows.find (level); it != shadows.end())
        return it->second;

    return {};
}

SurfaceStyle Theme::surface (SurfaceKind kind) const
{
    if (const auto it = surfaces.find (kind); it != surfaces.end())
        return it->second;

    // A value outside the enum gets the default app.canvas style, so callers always receive some
    // style.
    if (! isKnownKind (kind))
        return defaultTheme().surfaces.at (SurfaceKind::appCanvas);

    return defaultTheme().surfaces.at (kind);
}

// Overwrites everything in place, so the reference returned by current() stays valid and later
// paints read the new theme.
void Theme::replace (Theme newTheme)
{
    *this = std::move (newTheme);
}

juce::String colourRoleName (ColourRole role)
{
    // Linear scan of the table; an unknown role gives an empty string.
    for (const auto& row : roleTable)
        if (row.role == role)
            return row.key;

    return {};
}

std::optional<ColourRole> colourRoleFromName (const juce::String& key)
{
    // Exact, case-sensitive match against each key; no match gives nullopt.
    for (const auto& row : roleTable)
        if (key == row.key)
            return row.role;

    return std::nullopt;
}

juce::String surfaceKindName (SurfaceKind kind)
{
    // Same scan over kindTable; an unknown kind gives an empty string.
    for (const auto& row : kindTable)
        if (row.kind == kind)
            return row.key;

    return {};
}

std::optional<SurfaceKind> surfaceKindFromName (const juce::String& key)
{
    // Case-sensitive, as in colourRoleFromName; nullopt when no key matches.
    for (const auto& row : kindTable)
        if (key == row.key)
            return row.kind;

    return std::nullopt;
}
} // namespace corvel
