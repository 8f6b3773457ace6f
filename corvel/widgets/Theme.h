#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <optional>

namespace corvel
{
/** The named colours every library paint routine asks the theme for. The ids are stable: theme
    files, contrast messages and the editor's palette all refer to them. */
enum class ColourRole : int
{
    surfaceBase = 0,
    surfaceRaised = 1,
    surfacePanel = 2,
    surfaceOverlay = 3,
    surfaceLifted = 4,
    borderSubtle = 5,
    borderFocus = 6,
    textPrimary = 7,
    textMuted = 8,
    textDisabled = 9,
    textInactive = 10,
    controlFillInactive = 11,
    accentPrimary = 12,
    accentDisplay = 13,
    accentPrimaryText = 14,
    accentBrand = 15,
    accentSecondary = 16,
    accentSelection = 17,
    accentModRing = 18,
    indicatorModulation = 19,
    accentEmber = 20,
    accentLive = 21,
    semanticWarn = 22,
    semanticError = 23
};

constexpr int numColourRoles = 24;

/** Drop-shadow strengths; theme files write them "none", "sm", "md", "lg". */
enum class ShadowLevel : int
{
    none = 0,
    sm = 1,
    md = 2,
    lg = 3
};

/** One drop shadow. The painted shape is the surface grown by radius / 4 on every side. */
struct ShadowSpec
{
    juce::Colour colour { juce::Colours::transparentBlack };
    int radius = 0;
    juce::Point<int> offset;
    float opacity = 0.0f;
};

/** The named kinds of surface a theme styles. (The key "surface.overlay" names both a colour role
    and a surface kind; the two are separate name spaces.) */
enum class SurfaceKind : int
{
    appCanvas = 0,
    railHeader = 1,
    railFooter = 2,
    surfaceCard = 3,
    surfaceCardRaised = 4,
    surfaceControl = 5,
    surfaceControlActive = 6,
    surfaceControlInactive = 7,
    controlValue = 8,
    controlToggle = 9,
    controlChoice = 10,
    controlCommand = 11,
    surfaceDisplayWell = 12,
    surfacePopup = 13,
    surfaceOverlay = 14
};

constexpr int numSurfaceKinds = 15;

/** How one kind of surface is painted: body colour, outline, shadow, corner radius and the shape
    of its vertical shading. */
struct SurfaceStyle
{
    ColourRole fill = ColourRole::surfaceRaised;
    ColourRole border = ColourRole::borderSubtle;
    ShadowLevel shadow = ShadowLevel::none;
    float radius = 4.0f;         // 0..32
    float stroke = 0.0f;         // 0..4, 0 draws no outline
    float topLift = 0.0f;        // 0..0.2
    float bottomShade = 0.0f;    // 0..0.4
    float midPoint = 0.5f;       // 0.05..0.95
    float highlightAlpha = 0.0f; // 0..0.6
    bool recessed = false;
};

class Theme;

/** The outcome of reading a theme file: the theme, and an empty message when it was read and
    passed the contrast rules, otherwise the first problem found. */
struct ThemeParseResult;

/** A complete look: colours by role, shadows by level and surface styles by kind. One theme is
    current for the whole process; library widgets ask it for everything they paint. */
class Theme
{
public:
    /** An empty theme ("corvel.dark" / "Corvel Dark", dark) whose look-ups fall back to the
        default theme's values. */
    Theme();

    Theme (const Theme&) = default;
    Theme& operator= (const Theme&) = default;
    Theme (Theme&& other) noexcept;
    Theme& operator= (Theme&& other) noexcept;

    /** The complete built-in dark theme. */
    static Theme createDefault();

    /** The process-wide current theme, created as a copy of the default on first use (safely,
        even when the message thread and the OpenGL render thread ask at the same time). It is
        read under the message-thread lock and changed only through replace(). */
    static Theme& current();

    juce::Colour colour (ColourRole role) const;
    ShadowSpec shadow (ShadowLevel level) const;
    SurfaceStyle surface (SurfaceKind kind) const;

    /** Takes over every member of the given theme. Callers repaint afterwards. */
    void replace (Theme newTheme);

    /** Reads a theme file of the library's schemas (see ThemeJson.h). Always gives a result. */
    static std::optional<ThemeParseResult> fromJson (const juce::String& jsonText);

    /** One contrast rule between two roles of this theme. On failure writes a message naming both
        roles and the ratio, and returns false; on success leaves the message alone. */
    bool checkContrast (ColourRole foreground, ColourRole background, float minimumRatio,
                        juce::String& message) const;

    /** Every contrast rule in order; stops at the first failure and leaves its message. */
    bool validateContrast (juce::String& message) const;

    juce::String id;
    juce::String displayName;
    bool dark = true;
    std::map<ColourRole, juce::Colour> colours;
    std::map<ShadowLevel, ShadowSpec> shadows;
    std::map<SurfaceKind, SurfaceStyle> surfaces;
};

struct ThemeParseResult
{
    Theme theme;
    juce::String message;
};

/** The role's key ("surface.base" ... "semantic.error"), or an empty string for an unknown id. */
juce::String colourRoleName (ColourRole role);

/** The role whose key is exactly the given text, if any. */
std::optional<ColourRole> colourRoleFromName (const juce::String& key);

/** The surface kind's key ("app.canvas" ... "surface.overlay"), or an empty string. */
juce::String surfaceKindName (SurfaceKind kind);

/** The surface kind whose key is exactly the given text, if any. */
std::optional<SurfaceKind> surfaceKindFromName (const juce::String& key);
} // namespace corvel
