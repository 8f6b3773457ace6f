/*
 * Holds the table that links each of the 65 palette variables to its token name, kind and
 * theme-colour slot, builds the start-up values, and owns the one palette the process shares. The
 * start-up builder writes every theme and fixed variable and then calls deriveControlColours,
 * which fills the sixteen control variables from a few base colours. Any code that changes those
 * base colours must call deriveControlColours again, or the control variables keep their old
 * values. tokens() builds its palette once from the start-up values and returns the same instance
 * from then on, while startUp() returns an independent copy.
 */
#include "ui/TokenPalette.h"

namespace vantrel::ui
{
namespace
{
using K = TokenPalette::Kind;
using P = TokenPalette;

// Each row pairs a token name with a member pointer, so theme code can reach a variable by name
// through rows(). Theme rows carry their slot in a theme's 44 colours. The 24 background, border,
// text, accent, indicator and semantic rows take 0..23, the 13 source rows take 24..36 and the 7
// control base rows take 37..43. With 5 fixed and 16 control rows that makes 65. Slots follow
// table order except for accent.ember and accent.live (20 and 21), which are listed before
// indicator.modulation (19).
constexpr TokenPalette::Row paletteRows[TokenPalette::numRows] = {
    { "bg.ground", &P::bgGround, K::theme, 0 },
    { "bg.surface", &P::bgSurface, K::theme, 1 },
    { "bg.surface2", &P::bgSurface2, K::theme, 2 },
    { "bg.surface3", &P::bgSurface3, K::theme, 3 },
    { "bg.panel", &P::bgPanel, K::theme, 4 },
    { "border.hair", &P::borderHair, K::theme, 5 },
    { "border.focus", &P::borderFocus, K::theme, 6 },
    { "text.primary", &P::textPrimary, K::theme, 7 },
    { "text.secondary", &P::textSecondary, K::theme, 8 },
    { "text.tertiary", &P::textTertiary, K::theme, 9 },
    { "text.disabled", &P::textDisabled, K::theme, 10 },
    { "text.inactive", &P::textInactive, K::theme, 11 },
    { "accent.primary", &P::accentPrimary, K::theme, 12 },
    { "accent.display", &P::accentDisplay, K::theme, 13 },
    { "accent.primaryText", &P::accentPrimaryText, K::theme, 14 },
    { "accent.brand", &P::accentBrand, K::theme, 15 },
    { "accent.hero", &P::accentHero, K::theme, 16 },
    { "accent.selection", &P::accentSelection, K::theme, 17 },
    { "accent.modRing", &P::accentModRing, K::theme, 18 },
    { "accent.ember", &P::accentEmber, K::theme, 20 },
    { "accent.live", &P::accentLive, K::theme, 21 },
    { "indicator.modulation", &P::indicatorModulation, K::theme, 19 },
    { "semantic.warn", &P::semanticWarn, K::theme, 22 },
    { "semantic.error", &P::semanticError, K::theme, 23 },
    { "debugGridLine", &P::debugGridLine, K::fixed, -1 },
    { "debugGridSubLine", &P::debugGridSubLine, K::fixed, -1 },
    { "debugGridFill", &P::debugGridFill, K::fixed, -1 },
    { "debugGridLabel", &P::debugGridLabel, K::fixed, -1 },
    { "source.velocity", &P::sourceVelocity, K::theme, 24 },
    { "source.keyTrack", &P::sourceKeyTrack, K::theme, 25 },
    { "source.modWheel", &P::sourceModWheel, K::theme, 26 },
    { "source.aftertouch", &P::sourceAftertouch, K::theme, 27 },
    { "source.lfo", &P::sourceLfo, K::theme, 28 },
    { "source.dcwA", &P::sourceDcwA, K::theme, 29 },
    { "source.dcwB", &P::sourceDcwB, K::theme, 30 },
    { "source.filterEnv", &P::sourceFilterEnv, K::theme, 31 },
    { "source.ampEnv", &P::sourceAmpEnv, K::theme, 32 },
    { "source.macro1", &P::sourceMacro1, K::theme, 33 },
    { "source.macro2", &P::sourceMacro2, K::theme, 34 },
    { "source.macro3", &P::sourceMacro3, K::theme, 35 },
    { "source.macro4", &P::sourceMacro4, K::theme, 36 },
    { "control.fill", &P::controlFill, K::theme, 37 },
    { "control.fillInactive", &P::controlFillInactive, K::theme, 38 },
    { "control.fillActive", &P::controlFillActive, K::theme, 39 },
    { "control.border", &P::controlBorder, K::theme, 40 },
    { "control.borderHover", &P::controlBorderHover, K::theme, 41 },
    { "control.text", &P::controlText, K::theme, 42 },
    { "control.value", &P::controlValue, K::theme, 43 },
    { "transparentFill", &P::transparentFill, K::fixed, -1 },
    { "control.valueBg", &P::controlValueBg, K::control, -1 },
    { "control.valueBgActive", &P::controlValueBgActive, K::control, -1 },
    { "control.valueBorder", &P::controlValueBorder, K::control, -1 },
    { "control.valueMark", &P::controlValueMark, K::control, -1 },
    { "control.toggleBg", &P::controlToggleBg, K::control, -1 },
    { "control.toggleBgActive", &P::controlToggleBgActive, K::control, -1 },
    { "control.toggleBorder", &P::controlToggleBorder, K::control, -1 },
    { "control.toggleMark", &P::controlToggleMark, K::control, -1 },
    { "control.dropdownBg", &P::controlDropdownBg, K::control, -1 },
    { "control.dropdownBgActive", &P::controlDropdownBgActive, K::control, -1 },
    { "control.dropdownBorder", &P::controlDropdownBorder, K::control, -1 },
    { "control.dropdownMark", &P::controlDropdownMark, K::control, -1 },
    { "control.buttonBg", &P::controlButtonBg, K::control, -1 },
    { "control.buttonBgActive", &P::controlButtonBgActive, K::control, -1 },
    { "control.buttonBorder", &P::controlButtonBorder, K::control, -1 },
    { "control.buttonMark", &P::controlButtonMark, K::control, -1 },
};

// Builds an opaque colour from components in 0..255. The casts keep only the low eight bits of
// each argument.
juce::Colour rgb (int r, int g, int b)
{
    return juce::Colour (static_cast<juce::uint8> (r), static_cast<juce::uint8> (g), static_cast<juce::uint8> (b));
}

// Gives every theme and fixed variable a literal value. The sixteen control variables are left to
// deriveControlColours.
TokenPalette makeStartUpPalette()
{
    TokenPalette p;
    p.bgGround = rgb (30, 43, 39);
    p.bgSurface = rgb (26, 47, 50);
    p.bgSurface2 = rgb (34, 62, 68);
    p.bgSurface3 = rgb (33, 65, 73);
    p.bgPanel = rgb (15, 22, 17);
    p.borderHair = rgb (89, 137, 150);
    p.borderFocus = rgb (215, 255, 56);
    p.textPrimary = rgb (247, 245, 221);
    p.textSecondary = rgb (198, 221, 215);
    p.textTertiary = rgb (187, 215, 219);
    p.textDisabled = rgb (168, 187, 193);
    p.textInactive = rgb (182, 198, 202);
    p.accentPrimary = rgb (200, 245, 0);
    p.accentDisplay = rgb (154, 187, 41);
    p.accentPrimaryText = rgb (236, 255, 122);
    p.accentBrand = rgb (200, 245, 0);
    p.accentHero = rgb (215, 255, 56);
    p.accentSelection = rgb (26, 39, 0);
    p.accentModRing = rgb (85, 185, 255);
    p.accentEmber = rgb (255, 122, 25);
    p.accentLive = rgb (255, 60, 118);
    p.indicatorModulation = rgb (235, 252, 252);
    p.semanticWarn = rgb (255, 178, 62);
    p.semanticError = rgb (255, 94, 107);
    p.debugGridLine = rgb (124, 216, 255);
    p.debugGridSubLine = rgb (245, 82, 181);
    p.debugGridFill = rgb (255, 213, 177);
    p.debugGridLabel = rgb (242, 244, 232);
    p.sourceVelocity = rgb (247, 245, 221);
    p.sourceKeyTrack = rgb (152, 187, 197);
    p.sourceModWheel = rgb (57, 212, 254);
    p.sourceAftertouch = rgb (255, 106, 193);
    p.sourceLfo = rgb (154, 187, 41);
    p.sourceDcwA = rgb (123, 184, 255);
    p.sourceDcwB = rgb (185, 140, 255);
    p.sourceFilterEnv = rgb (98, 224, 205);
    p.sourceAmpEnv = rgb (167, 226, 182);
    p.sourceMacro1 = rgb (237, 166, 248);
    p.sourceMacro2 = rgb (255, 160, 194);
    p.sourceMacro3 = rgb (255, 182, 166);
    p.sourceMacro4 = rgb (255, 175, 83);
    p.controlFill = rgb (13, 42, 47);
    p.controlFillInactive = rgb (29, 42, 45);
    p.controlFillActive = rgb (6, 60, 63);
    p.controlBorder = rgb (91, 143, 158);
    p.controlBorderHover = rgb (121, 163, 178);
    p.controlText = rgb (247, 245, 221);
    p.controlValue = rgb (154, 187, 41);
    p.transparentFill = juce::Colour (0x00000000u);
    // Must run last, because the control variables are computed from controlFill,
    // controlFillActive, controlBorder, controlValue, controlText and accentPrimary, all set
    // above.
    p.deriveControlColours();
    return p;
}
} // namespace

// Fills four families (value, toggle, dropdown, button) in the same pattern. The background is
// controlFill at a per-family opacity, the active background is controlFillActive, the border is
// controlBorder, and the mark is a family colour. Only these sixteen variables are written, so
// after a theme rewrites the base colours, this call is what carries the change into them.
void TokenPalette::deriveControlColours() noexcept
{
    // withAlpha replaces controlFill's alpha rather than scaling it, so 0.72 gives roughly 184 of
    // 255 whatever opacity controlFill had.
    controlValueBg = controlFill.withAlpha (0.72f);
    controlValueBgActive = controlFillActive;
    controlValueBorder = controlBorder;
    controlValueMark = controlValue;

    controlToggleBg = controlFill.withAlpha (0.76f);
    controlToggleBgActive = controlFillActive;
    controlToggleBorder = controlBorder;
    controlToggleMark = accentPrimary;

    controlDropdownBg = controlFill.withAlpha (0.78f);
    controlDropdownBgActive = controlFillActive;
    controlDropdownBorder = controlBorder;
    controlDropdownMark = controlText;

    // Buttons take controlFill unchanged, with its own alpha, unlike the three families above.
    controlButtonBg = controlFill;
    controlButtonBgActive = controlFillActive;
    controlButtonBorder = controlBorder;
    controlButtonMark = accentPrimary;
}

// Returns a fresh copy on each call. Changing it leaves the palette returned by tokens()
// untouched.
TokenPalette TokenPalette::startUp() { return makeStartUpPalette(); }

// Points at the constexpr table above, which lives for the whole program, so callers may keep the
// pointer and index it from 0 to numRows - 1.
const TokenPalette::Row* TokenPalette::rows() noexcept { return paletteRows; }

TokenPalette& tokens() noexcept
{
    // A function-local static, built from the start-up values on the first call only. Theme
    // application later mutates this same instance, which every caller shares.
    static TokenPalette palette = makeStartUpPalette();
    return palette;
}
} // namespace vantrel::ui
