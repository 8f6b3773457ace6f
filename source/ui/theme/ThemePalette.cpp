#include "ui/theme/ThemePalette.h"

#include "ui/TokenPalette.h"
#include "ui/theme/LookAndFeel.h"
#include "ui/theme/Oklab.h"

#include "corvel/widgets/ThemeJson.h"

#include <array>
#include <cmath>
#include <cstring>
#include <tuple>

namespace vantrel::ui::theme
{
namespace
{
using Member = juce::Colour TokenPalette::*;

const char* const paletteNames[numPaletteColours] = {
    "bg.ground", "bg.surface", "bg.surface2", "bg.surface3", "bg.panel", "border.hair", "border.focus",
    "text.primary", "text.secondary", "text.tertiary", "text.disabled", "text.inactive", "accent.primary",
    "accent.display", "accent.primaryText", "accent.brand", "accent.hero", "accent.selection", "accent.modRing",
    "indicator.modulation", "accent.ember", "accent.live", "semantic.warn", "semantic.error", "source.velocity",
    "source.keyTrack", "source.modWheel", "source.aftertouch", "source.lfo", "source.dcwA", "source.dcwB",
    "source.filterEnv", "source.ampEnv", "source.macro1", "source.macro2", "source.macro3", "source.macro4",
    "control.fill", "control.fillInactive", "control.fillActive", "control.border", "control.borderHover",
    "control.text", "control.value",
};

// The tokens a component may keep by name, in the order a colour is matched to a name.
const char* const boundNames[] = {
    "text.primary", "text.secondary", "text.tertiary", "text.disabled", "bg.ground", "bg.surface", "bg.surface2",
    "bg.panel", "border.hair", "border.focus", "accent.primary", "accent.display", "accent.primaryText",
    "accent.brand", "accent.hero", "accent.selection", "accent.modRing", "accent.ember", "accent.live",
    "semantic.warn", "semantic.error", "control.fill", "control.fillActive", "control.border",
    "control.borderHover", "control.text", "control.value", "control.valueBg", "control.valueBgActive",
    "control.valueBorder", "control.valueMark", "control.toggleBg", "control.toggleBgActive",
    "control.toggleBorder", "control.toggleMark", "control.dropdownBg", "control.dropdownBgActive",
    "control.dropdownBorder", "control.dropdownMark", "control.buttonBg", "control.buttonBgActive",
    "control.buttonBorder", "control.buttonMark",
};

constexpr int numBoundNames = static_cast<int> (std::size (boundNames));
static_assert (numBoundNames == 43);

Member memberNamed (const char* name)
{
    for (int i = 0; i < TokenPalette::numRows; ++i)
        if (std::strcmp (TokenPalette::rows()[i].name, name) == 0)
            return TokenPalette::rows()[i].colour;
    jassertfalse;
    return nullptr;
}

template <size_t N>
std::array<Member, N> membersNamed (const char* const (&names)[N])
{
    std::array<Member, N> members {};
    for (size_t i = 0; i < N; ++i)
        members[i] = memberNamed (names[i]);
    return members;
}

const std::array<Member, numPaletteColours>& paletteMembers()
{
    static const auto members = membersNamed (paletteNames);
    return members;
}

const std::array<Member, numBoundNames>& boundMembers()
{
    static const auto members = membersNamed (boundNames);
    return members;
}

int knownEntry (const char* tokenName) noexcept
{
    const auto entry = paletteEntryOf (tokenName);
    jassert (entry >= 0); // callers name palette tokens only
    return juce::jmax (0, entry);
}

juce::Colour& token (int entry) { return tokens().*(paletteMembers()[static_cast<size_t> (entry)]); }
juce::Colour& token (const char* name) { return token (knownEntry (name)); }

// Moves a colour's OKLab lightness by the brightness.
juce::Colour shifted (juce::Colour colour, double brightness)
{
    if (std::abs (brightness) < 0.00001)
        return colour;
    auto lab = oklabFromColour (colour);
    lab.L = juce::jlimit (0.0, 1.0, lab.L + brightness);
    return colourFromOklab (lab);
}

// Spreads a colour's OKLab lightness away from (factor above 1) or towards the anchor's.
juce::Colour scaled (juce::Colour colour, double anchorL, double factor)
{
    if (std::abs (factor - 1.0) < 0.00001)
        return colour;
    auto lab = oklabFromColour (colour);
    lab.L = juce::jlimit (0.0, 1.0, (lab.L - anchorL) * factor + anchorL);
    return colourFromOklab (lab);
}
} // namespace

juce::Colour& ThemePalette::operator[] (const char* tokenName) noexcept { return (*this)[knownEntry (tokenName)]; }

const juce::Colour& ThemePalette::operator[] (const char* tokenName) const noexcept
{
    return (*this)[knownEntry (tokenName)];
}

const char* paletteTokenName (int entry) noexcept
{
    return entry >= 0 && entry < numPaletteColours ? paletteNames[entry] : "";
}

int paletteEntryOf (const juce::String& tokenName) noexcept
{
    for (int i = 0; i < numPaletteColours; ++i)
        if (tokenName == paletteNames[i])
            return i;
    return -1;
}

ThemePalette currentPalette()
{
    ThemePalette palette;
    for (int i = 0; i < numPaletteColours; ++i)
        palette[i] = token (i);
    return palette;
}

void writeTokens (const ThemePalette& palette)
{
    for (int i = 0; i < numPaletteColours; ++i)
        token (i) = palette[i];
    tokens().deriveControlColours();
    LookAndFeel::applyThemeColoursToAll();
}

void applyPalette (const PaletteWords& words)
{
    ThemePalette palette;
    for (int i = 0; i < numPaletteColours; ++i)
        palette[i] = juce::Colour (words[static_cast<size_t> (i)] | 0xff000000u);
    writeTokens (palette);
}

juce::Colour colourFor (const juce::String& tokenName, juce::Colour fallback)
{
    if (tokenName == "transparent")
        return juce::Colours::transparentBlack;
    for (int i = 0; i < numBoundNames; ++i)
        if (tokenName == boundNames[i])
            return tokens().*(boundMembers()[static_cast<size_t> (i)]);
    return fallback;
}

juce::String tokenNameFor (juce::Colour colour)
{
    for (int i = 0; i < numBoundNames; ++i)
        if (tokens().*(boundMembers()[static_cast<size_t> (i)]) == colour)
            return boundNames[i];
    if (colour == juce::Colours::transparentBlack)
        return "transparent";
    return {};
}

void adjustPalette (float brightness, float contrast)
{
    if (brightness > -0.0001f && brightness < 0.0001f && contrast > 0.9999f && contrast < 1.0001f)
        return;

    const auto b = static_cast<double> (brightness);
    const auto surface = shifted (token ("bg.surface"), b);
    const auto surfaceL = oklabFromColour (surface).L;

    auto factor = static_cast<double> (contrast);
    if (contrast > 1.0f)
    {
        double lo = 1.0, hi = factor;
        for (int step = 0; step < 8; ++step)
        {
            const auto mid = (lo + hi) / 2.0;
            if (contrastRatio (scaled (token ("text.primary"), surfaceL, mid), surface) >= 4.5)
                lo = mid;
            else
                hi = mid;
        }
        factor = lo;
    }

    for (const auto* name : { "bg.ground", "bg.surface2", "bg.surface3", "bg.panel", "control.fill",
                              "control.fillActive", "control.border", "control.borderHover", "border.hair" })
        token (name) = shifted (token (name), b);
    token ("bg.surface") = surface;
    for (const auto* name : { "text.primary", "text.secondary", "text.tertiary", "text.disabled" })
        token (name) = scaled (token (name), surfaceL, factor);

    // The marks follow accent.primary, control.value and control.text, which stay as they are.
    tokens().deriveControlColours();
    LookAndFeel::applyThemeColoursToAll();
}

namespace
{
// A text's contrast as the thin strokes of small texts show it at the smallest scale, where they
// never reach their full colour; a large text (the wordmark) shows its colour.
double textContrast (juce::Colour text, juce::Colour surface, bool large)
{
    return large ? contrastRatio (text, surface) : corvel::strokeContrast (text, surface);
}

double worstContrast (juce::Colour text, std::initializer_list<juce::Colour> surfaces, bool large = false)
{
    auto worst = 21.0;
    for (const auto surface : surfaces)
        worst = std::min (worst, textContrast (text, surface, large));
    return worst;
}

juce::Colour atLightness (juce::Colour colour, double lightness)
{
    auto lab = oklabFromColour (colour);
    lab.L = juce::jlimit (0.0, 1.0, lightness);
    return colourFromOklab (lab).withAlpha (colour.getAlpha());
}
} // namespace

std::pair<juce::Colour, juce::Colour> groundShades (juce::Colour ground)
{
    const bool dark = ground.getPerceivedBrightness() < 0.5f;
    return { ground.brighter (dark ? 0.06f : 0.015f), ground.darker (dark ? 0.08f : 0.04f) };
}

std::pair<juce::Colour, juce::Colour> controlShades (juce::Colour surface2)
{
    return { surface2.interpolatedWith (juce::Colours::white, 0.1f), surface2.interpolatedWith (juce::Colours::black, 0.1f) };
}

juce::Colour hoveredCommandFill (const ThemePalette& palette)
{
    const auto surface2 = palette["bg.surface2"];
    const auto [lifted, shaded] = controlShades (surface2);
    return relativeLuminance (palette["text.primary"]) > relativeLuminance (surface2) ? lifted : shaded;
}

void keepTextsReadable()
{
    bool changed = false;

    // Value controls shade bg.surface2 a little lighter at the top and darker at the bottom; a
    // hovered command takes one of these shades as its fill.
    const auto surface = token ("bg.surface"), surface2 = token ("bg.surface2");
    const auto [lifted, shaded] = controlShades (surface2);
    // Selected rows are filled with accent.selection, shaded as the value controls are.
    const auto active = token ("accent.selection");
    const std::initializer_list<juce::Colour> grounds { surface,
                                                        surface2,
                                                        lifted,
                                                        shaded,
                                                        active,
                                                        active.interpolatedWith (juce::Colours::white, 0.1f),
                                                        active.interpolatedWith (juce::Colours::black, 0.1f) };
    // The wordmark is drawn in accent.brand on bg.ground, which the brightness setting moves.
    const auto [groundLifted, groundShaded] = groundShades (token ("bg.ground"));
    const std::initializer_list<juce::Colour> wordmarkGround { groundLifted, groundShaded };
    const std::tuple<const char*, double, std::initializer_list<juce::Colour>, bool> rules[] = {
        { "text.primary", 4.5, grounds, false },  { "text.secondary", 4.5, grounds, false },
        { "indicator.modulation", 4.5, grounds, false }, { "text.tertiary", 3.0, grounds, false },
        { "text.disabled", 3.0, grounds, false }, { "accent.brand", 4.5, wordmarkGround, true }
    };
    for (const auto& [name, minimum, on, large] : rules)
    {
        auto& colour = token (name);
        if (worstContrast (colour, on, large) >= minimum)
            continue;

        // The side the text is on, unless the other one stands out more at its end: where neither
        // end reaches the ratio, the text goes as far as it can on the better side, never across
        // to a worse one.
        const auto L = oklabFromColour (colour).L;
        const auto surfaceL = (oklabFromColour (surface).L + oklabFromColour (surface2).L) / 2.0;
        auto target = L >= surfaceL ? 1.0 : 0.0;
        if (const auto here = worstContrast (atLightness (colour, target), on, large);
            here < minimum && worstContrast (atLightness (colour, 1.0 - target), on, large) > here)
            target = 1.0 - target;

        // The least move from L towards the target that reaches the ratio.
        double near = L, far = target;
        for (int step = 0; step < 24; ++step)
        {
            const auto mid = (near + far) / 2.0;
            if (worstContrast (atLightness (colour, mid), on, large) >= minimum)
                far = mid;
            else
                near = mid;
        }
        colour = atLightness (colour, far);
        changed = true;
    }

    // A text at the end of its lightness can still fall short on a mid-tone ground (a dimmed or
    // low-contrast setting): then the ground moves away from the texts until they read on it and on
    // the shades drawn from it. Off and inactive panels and controls are filled flat with
    // control.fillInactive and keep the usual texts too.
    {
        const std::pair<const char*, double> carried[] = {
            { "text.primary", 4.5 }, { "text.secondary", 4.5 }, { "text.tertiary", 3.0 }, { "text.disabled", 3.0 }
        };
        const auto carries = [&carried] (std::initializer_list<juce::Colour> shown)
        {
            for (const auto& [name, minimum] : carried)
                if (worstContrast (token (name), shown) < minimum)
                    return false;
            return true;
        };
        const auto withShades = [] (juce::Colour ground)
        {
            const auto [lighter, darker] = controlShades (ground);
            return std::array<juce::Colour, 3> { ground, lighter, darker };
        };
        const auto carriesShaded = [&] (juce::Colour ground)
        {
            const auto shown = withShades (ground);
            return carries ({ shown[0], shown[1], shown[2] });
        };
        const auto carriesFlat = [&] (juce::Colour ground) { return carries ({ ground }); };

        const auto textL = oklabFromColour (token ("text.primary")).L;
        const auto target = textL >= 0.5 ? 0.0 : 1.0;
        const auto moveUntilCarried = [&] (const char* name, auto carriesOn)
        {
            auto& fill = token (name);
            if (carriesOn (fill) || ! carriesOn (atLightness (fill, target)))
                return;
            double near = oklabFromColour (fill).L, far = target;
            for (int step = 0; step < 24; ++step)
            {
                const auto mid = (near + far) / 2.0;
                (carriesOn (atLightness (fill, mid)) ? far : near) = mid;
            }
            fill = atLightness (fill, far);
            changed = true;
        };
        // The grounds texts are drawn on, with the shades value controls and hovered commands draw
        // from them.
        for (const auto* name : { "bg.surface", "bg.surface2", "bg.surface3", "bg.panel", "control.fill" })
            moveUntilCarried (name, carriesShaded);
        moveUntilCarried ("control.fillInactive", carriesFlat);
    }

    if (changed)
    {
        tokens().deriveControlColours();
        LookAndFeel::applyThemeColoursToAll();
    }
}
} // namespace vantrel::ui::theme
