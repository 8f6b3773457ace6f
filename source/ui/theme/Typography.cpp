/*
 * Gives each text role of the editor a font and draws text with it. Each role has one fixed row of
 * the constexpr roleSpecs table, built by row(): a typeface role, a height, a tracking and an
 * upper-case flag. typeface() turns a typeface role into either a face the widget library already
 * holds or an embedded face loaded once on first use. font() combines a row with its face and
 * turns the tracking into a kerning factor. drawText and wrappedLayout paint with those fonts.
 */
#include "ui/theme/Typography.h"

#include "corvel/widgets/Typography.h"

#include <CorvelFonts.h>
#include <VantrelAssets.h>

#include <iterator>

namespace vantrel::ui::typography
{
namespace
{
// The family and style names of a face, used by makeFont only when it has no typeface object.
struct FaceName
{
    const char* family;
    const char* style;
};

// The names each embedded face gives itself, by typeface role. No expanded face is embedded: the
// expanded roles, which no text role uses, are served by the regular and extra-bold faces.
constexpr FaceName faceNames[] = {
    { "Inter", "Regular" },   { "Inter", "Italic" },    { "Inter", "Semi Bold" },          { "Inter", "Extra Bold" },
    { "Inter", "Semi Bold" }, { "JetBrains Mono", "Regular" }, { "Inter", "Regular" }, { "Inter", "Extra Bold" },
};

// Looks up faceNames by the enum's integer value, so faceNames must list its entries in
// TypefaceRole's declaration order.
constexpr TextRoleSpec row (TypefaceRole face, float height, float tracking = 0.0f, bool upperCase = false)
{
    const auto& name = faceNames[static_cast<int> (face)];
    return { face, name.family, name.style, height, tracking, upperCase };
}

using T = TypefaceRole;

// Indexed by static_cast<int> (TextRole), so the rows must follow TextRole's enumerators in order,
// as the trailing comments name them.
constexpr TextRoleSpec roleSpecs[] = {
    row (T::semibold, 22.0f, 0.55f),       // wordmark
    row (T::semibold, 18.0f),              // title
    row (T::semibold, 11.0f, 0.88f, true), // eyebrow
    row (T::semiboldSecond, 13.0f),        // heading
    row (T::regular, 14.0f),               // body
    row (T::regular, 12.0f),               // bodySmall
    row (T::semibold, 13.0f),              // control
    row (T::semibold, 14.0f),              // bodyStrong
    row (T::regular, 11.0f),               // small
    row (T::semiboldSecond, 12.0f),        // labelStrong
    row (T::mono, 12.0f),                  // mono
    row (T::regular, 11.0f),               // fine
    row (T::italic, 12.0f),                // hint
    row (T::regular, 12.0f),               // label
    row (T::regular, 11.0f),               // caption
    row (T::semiboldSecond, 11.0f),        // captionStrong
    row (T::regular, 30.0f),               // display
};
} // namespace

// The widget library's regular, semibold and monospaced faces are this editor's too; the faces only
// the editor uses are made here, each a function-local static so that two threads asking at once
// still make it once.
juce::Typeface::Ptr typeface (TypefaceRole role)
{
    namespace corvelType = corvel::typography;
    // Every case returns. Control only falls through to nullptr for a value outside the
    // enumerators.
    switch (role)
    {
        case TypefaceRole::regular:
        case TypefaceRole::expanded:
            return corvelType::regularTypeface();
        case TypefaceRole::italic:
        {
            static const auto face = corvelType::loadTypeface (VantrelAssets::InterItalic_otf,
                                                               VantrelAssets::InterItalic_otfSize, "italic");
            return face;
        }
        case TypefaceRole::semibold:
            return corvelType::semiboldTypeface();
        case TypefaceRole::extraBold:
        case TypefaceRole::expandedExtraBold:
        {
            static const auto face = corvelType::loadTypeface (VantrelAssets::InterExtraBold_otf,
                                                               VantrelAssets::InterExtraBold_otfSize, "extra-bold");
            return face;
        }
        case TypefaceRole::semiboldSecond:
        {
            static const auto face = corvelType::loadTypeface (CorvelFonts::InterSemiBold_otf,
                                                               CorvelFonts::InterSemiBold_otfSize, "second semibold");
            return face;
        }
        case TypefaceRole::mono:
            return corvelType::monoTypeface();
    }
    return nullptr;
}

const TextRoleSpec& spec (TextRole role)
{
    const auto index = static_cast<int> (role);
    // A role outside the table gets the body row instead of a read past its end.
    if (index < 0 || index >= static_cast<int> (std::size (roleSpecs)))
        return roleSpecs[static_cast<int> (TextRole::body)];
    return roleSpecs[index];
}

juce::Font makeFont (const FontSpec& fontSpec)
{
    const auto& s = fontSpec.spec;
    // A supplied typeface wins, and only the spec's height is applied to it; the family and style
    // names are ignored.
    if (fontSpec.typeface != nullptr)
        return juce::Font (fontSpec.typeface).withHeight (s.height);

    // Without a typeface the font is found by name. "Regular" is left as the plain default rather
    // than set as a style.
    juce::Font f (juce::String (s.family), s.height, juce::Font::plain);
    if (s.style != nullptr && juce::String (s.style) != "Regular")
        f.setTypefaceStyle (s.style);
    return f;
}

juce::Font font (TextRole role)
{
    const auto& s = spec (role);
    const auto f = makeFont ({ s, typeface (s.typeface) });
    // Tracking is divided by the height to give JUCE's kerning factor, a proportion of the font
    // height. For the wordmark, 0.55 / 22 gives 0.025. The height check avoids dividing by zero.
    if (s.tracking != 0.0f && s.height > 0.0f)
        return f.withExtraKerningFactor (s.tracking / s.height);
    return f;
}

juce::Font labelFont()
{
    return font (TextRole::label);
}

void drawText (juce::Graphics& g, TextRole role, const juce::String& text, juce::Rectangle<float> area,
               juce::Colour colour, juce::Justification justification)
{
    g.setFont (font (role));
    g.setColour (colour);
    // Upper-casing happens only when drawing, so callers keep their text's case. The final true
    // lets JUCE end text that does not fit with an ellipsis.
    g.drawText (spec (role).upperCase ? text.toUpperCase() : text, area, justification, true);
}

juce::TextLayout wrappedLayout (const juce::String& text, float width, const juce::Font& font, juce::Colour colour,
                                float lineSpacing)
{
    juce::AttributedString attributed (text);
    attributed.setFont (font);
    attributed.setColour (colour);
    attributed.setJustification (juce::Justification::topLeft);
    // Wraps at word boundaries within the given width, starting top-left, with lineSpacing added
    // between lines.
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.setLineSpacing (lineSpacing);
    juce::TextLayout layout;
    layout.createLayout (attributed, width);
    return layout;
}
} // namespace vantrel::ui::typography
