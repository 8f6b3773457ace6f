/*
 * Loads the embedded font faces once each and derives a slanted italic face from the regular one.
 * It maps each text style to a face, a height and a tracking through a table that font() reads,
 * and drawText lays text out on one line in that font. The widget helpers below measure text,
 * round chip widths up onto a grid, and give text editors the theme's colours and a style font.
 * Each face lives in a function-local static, so the first call to its accessor loads it.
 */
#include "corvel/widgets/Typography.h"

#include "corvel/widgets/GlyphFallback.h"
#include "corvel/widgets/Theme.h"

#include <CorvelFonts.h>

#include <cmath>

namespace corvel::typography
{
namespace
{
/** The regular face with every glyph outline slanted. Advances, kerning and metrics are the
    regular face's, so italic text measures like upright text of the same face. */
class ObliqueTypeface final : public juce::Typeface
{
public:
    // Takes the upright face's name with the style name "Italic"; base keeps the upright face
    // alive for the life of this one.
    explicit ObliqueTypeface (juce::Typeface::Ptr upright)
        : juce::Typeface (upright->getName(), "Italic"), base (std::move (upright))
    {
    }

    float getAscent() const override { return base->getAscent(); }
    float getDescent() const override { return base->getDescent(); }
    float getHeightToPointsFactor() const override { return base->getHeightToPointsFactor(); }
    float getStringWidth (const juce::String& text) override { return base->getStringWidth (text); }

    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
    {
        base->getGlyphPositions (text, glyphs, xOffsets);
    }

    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override
    {
        // A glyph with no outline in the upright face has none here either.
        if (! base->getOutlineForGlyph (glyphNumber, path))
            return false;

        // Outlines are in units of the font height with y pointing down, so shearing x by -y leans
        // the glyph to the right (about 11 degrees).
        path.applyTransform (juce::AffineTransform::shear (-slant, 0.0f));
        return true;
    }

    // Rendered like the embedded upright faces: straight from the outline, without the
    // framework's vertical hinting of small sizes.
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float) override
    {
        juce::Path path;
        if (! getOutlineForGlyph (glyphNumber, path) || path.isEmpty())
            return nullptr;

        // The bounds are widened by one pixel on each side horizontally so the sheared edges stay
        // inside the table. A glyph with no outline, or an empty one, yields no table.
        return new juce::EdgeTable (path.getBoundsTransformed (transform).getSmallestIntegerContainer().expanded (1, 0),
                                    path, transform);
    }

    bool isHinted() const override { return base->isHinted(); }

private:
    // A shear factor of 0.2 is a lean of atan (0.2), about 11.3 degrees.
    static constexpr float slant = 0.2f;
    juce::Typeface::Ptr base;
};

// One row of the style table: the face by the number faceFor takes, the height in pixels, and the
// tracking in pixels.
struct StyleSpec
{
    int face; // 0 regular, 1 semibold, 2 monospaced, 3 italic
    float height;
    float tracking;
};

// Indexed by the TextStyle number, so the rows must stay in enum order; for example, row 2
// (eyebrow) is semibold 11 with 0.88 tracking.
constexpr StyleSpec styleTable[16] = {
    { 1, 15.0f, 0.375f }, { 1, 18.0f, 0.0f }, { 1, 11.0f, 0.88f }, { 1, 13.0f, 0.0f },
    { 0, 14.0f, 0.0f },   { 0, 12.0f, 0.0f }, { 1, 13.0f, 0.0f },  { 1, 14.0f, 0.0f },
    { 0, 11.0f, 0.0f },   { 1, 12.0f, 0.0f }, { 2, 12.0f, 0.0f },  { 0, 11.0f, 0.0f },
    { 3, 12.0f, 0.0f },   { 0, 12.0f, 0.0f }, { 0, 11.0f, 0.0f },  { 0, 30.0f, 0.0f },
};

// Any number other than 1, 2 or 3 gives the regular face.
juce::Typeface::Ptr faceFor (int face)
{
    switch (face)
    {
        case 1: return semiboldTypeface();
        case 2: return monoTypeface();
        case 3: return italicTypeface();
        default: return regularTypeface();
    }
}
} // namespace

juce::Typeface::Ptr loadTypeface (const char* data, int size, const char* what)
{
    juce::Typeface::Ptr face;
    // Null data or a size of zero or less skips creation and goes straight to the failure path.
    if (data != nullptr && size > 0)
        face = juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));

    // A face the framework could not read comes back nameless; a font cannot be made from it.
    if (face == nullptr || face->getName().isEmpty())
    {
        juce::Logger::writeToLog (juce::String ("typography: failed to load embedded ") + what + " face");
        return nullptr;
    }
    return withSystemFallback (face, data, size);
}

// Each face is a function-local static: created once even when two threads ask together.
juce::Typeface::Ptr regularTypeface()
{
    static const juce::Typeface::Ptr face = loadTypeface (CorvelFonts::InterRegular_otf,
                                                          CorvelFonts::InterRegular_otfSize, "regular");
    return face;
}

juce::Typeface::Ptr semiboldTypeface()
{
    static const juce::Typeface::Ptr face = loadTypeface (CorvelFonts::InterSemiBold_otf,
                                                          CorvelFonts::InterSemiBold_otfSize, "semibold");
    return face;
}

juce::Typeface::Ptr monoTypeface()
{
    static const juce::Typeface::Ptr face = loadTypeface (CorvelFonts::JetBrainsMonoRegular_woff2,
                                                          CorvelFonts::JetBrainsMonoRegular_woff2Size,
                                                          "monospaced");
    return face;
}

juce::Typeface::Ptr italicTypeface()
{
    // Built once from the regular face; if the regular face failed to load, this stays null for
    // the life of the process.
    static const juce::Typeface::Ptr face = []() -> juce::Typeface::Ptr
    {
        if (auto upright = regularTypeface())
            return new ObliqueTypeface (upright);
        return nullptr;
    }();
    return face;
}

juce::Font makeFont (juce::Typeface::Ptr face, float height)
{
    if (face == nullptr)
        return juce::Font (height);

    juce::Font f (face);
    f.setHeight (height);
    return f;
}

juce::Font withTracking (juce::Font f, float tracking)
{
    const auto height = f.getHeight();
    // Zero tracking or zero height returns the font unchanged, which also avoids dividing by zero.
    if (tracking == 0.0f || height == 0.0f)
        return f;

    // The kerning factor is a fraction of the height: 0.88 pixels at height 11 is a factor of
    // 0.08.
    return f.withExtraKerningFactor (tracking / height);
}

juce::Font font (TextStyle style)
{
    const auto index = static_cast<int> (style);
    // Numbers outside the table get the regular face at 14, the same as body.
    if (index < 0 || index >= 16)
        return makeFont (regularTypeface(), 14.0f);

    const auto& spec = styleTable[index];
    auto f = makeFont (faceFor (spec.face), spec.height);
    // With no regular face the italic face is null too, so makeFont returned the default face, and
    // the framework's italic flag stands in for the slant.
    if (spec.face == 3 && regularTypeface() == nullptr)
        f.setItalic (true); // without the embedded face the framework's own italic will do
    return withTracking (f, spec.tracking);
}

void drawText (juce::Graphics& g, TextStyle style, const juce::String& text, juce::Rectangle<float> area,
               juce::Colour colour, juce::Justification justification)
{
    // Empty text, or an area with no width or height, draws nothing.
    if (text.isEmpty() || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    const auto f = font (style);
    g.setColour (colour);
    g.setFont (f);

    juce::GlyphArrangement glyphs;
    // Layout is limited to one line at the framework's default minimum horizontal scale, and
    // eyebrow text is upper-cased first.
    glyphs.addFittedText (f, style == TextStyle::eyebrow ? text.toUpperCase() : text, area.getX(), area.getY(),
                          area.getWidth(), area.getHeight(), justification, 1,
                          juce::Font::getDefaultMinimumHorizontalScaleFactor());
    glyphs.draw (g);
}
} // namespace corvel::typography

namespace corvel::widgets
{
float measureTextWidth (const juce::Font& font, const juce::String& text)
{
    if (text.isEmpty())
        return 0.0f;

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // The width of the glyphs' bounding box, with white space counted, on a line laid out at the
    // origin.
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

int chipWidthForTextWidth (float textWidth, bool withIcon)
{
    // The text width is rounded up, then padded by 36 pixels with an icon or 16 without.
    const auto w = static_cast<int> (std::ceil (textWidth)) + (withIcon ? 36 : 16);
    // Anything that fits in 48 gets the smallest chip.
    if (w <= 48)
        return 48;

    int k = 2;
    // Rounds up to the next width of the form 56k - 8. For text 70.2 wide with no icon, w = 87,
    // and k = 2 gives 104, which fits.
    while (56 * k - 8 < w)
        ++k;
    return 56 * k - 8;
}

int chipWidthForText (const juce::Font& font, const juce::String& text, bool withIcon)
{
    return chipWidthForTextWidth (measureTextWidth (font, text), withIcon);
}

int chipWidthForLabel (const juce::String& text, bool withIcon)
{
    // A label of 8 characters or fewer counts as short.
    const auto style = text.length() <= 8 ? TextStyle::labelCompact : TextStyle::label;
    return chipWidthForText (typography::font (style), text, withIcon);
}

void styleTextEditor (juce::TextEditor& editor, int variant)
{
    editor.setMultiLine (false);
    editor.setBorder (juce::BorderSize<int> (1, 8, 1, 8));
    editor.setIndents (8, 0);

    const auto& theme = Theme::current();
    const auto text = theme.colour (ColourRole::textPrimary);
    editor.setColour (juce::TextEditor::backgroundColourId,
                      theme.colour (theme.surface (SurfaceKind::controlValue).fill));
    editor.setColour (juce::TextEditor::textColourId, text);
    // Selected text keeps the primary colour over a highlight of the accent colour at 35% alpha.
    editor.setColour (juce::TextEditor::highlightedTextColourId, text);
    editor.setColour (juce::TextEditor::outlineColourId, theme.colour (ColourRole::borderSubtle));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, theme.colour (ColourRole::borderFocus));
    editor.setColour (juce::TextEditor::highlightColourId, theme.colour (ColourRole::accentPrimary).withAlpha (0.35f));
    editor.setColour (juce::CaretComponent::caretColourId, theme.colour (ColourRole::accentPrimary));
    // setColour affects text typed afterwards, so the colour is also applied to the text already
    // in the editor.
    editor.applyColourToAllText (text);

    // Any other variant keeps the editor's current justification and font.
    if (variant == 0 || variant == 1 || variant == 3)
    {
        editor.setJustification (juce::Justification::centredLeft);
        editor.applyFontToAllText (typography::font (TextStyle::body));
    }
    else if (variant == 2)
    {
        editor.setJustification (juce::Justification::centredRight);
        editor.applyFontToAllText (typography::font (TextStyle::value));
    }
}
} // namespace corvel::widgets
