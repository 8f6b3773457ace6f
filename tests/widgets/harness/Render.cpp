/*
 * Test helpers for painting: scoped swaps of the current theme and light source, a probe theme
 * whose colour roles get distinct colours, off-screen software renders and pixel comparisons.
 * GlyphRenderer, a software renderer subclass, records every glyph drawn with its box in image
 * pixels and its fill, and can leave glyphs out or draw them in a marking colour. paintedTexts
 * combines three passes of one component (as painted, without text, with marked text) to find
 * which runs of glyphs show and the strongest contrast of their ink. RepaintRecorder collects
 * repaint areas instead of repainting.
 */
#include "widgets/harness/Render.h"

#include "corvel/widgets/ThemeJson.h"

#include <tuple>

namespace widgets_test
{
// Saves the current theme before replacing it, and the destructor puts it back; nested scopes
// restore correctly when they end in reverse order, as local objects do.
ScopedTheme::ScopedTheme (corvel::Theme theme) : saved (corvel::Theme::current())
{
    corvel::Theme::current().replace (std::move (theme));
}

ScopedTheme::~ScopedTheme()
{
    corvel::Theme::current().replace (std::move (saved));
}

// The light source is saved and restored the same way.
ScopedLight::ScopedLight (corvel::paint::LightSource light) : saved (corvel::paint::lightSource())
{
    corvel::paint::lightSource() = light;
}

ScopedLight::~ScopedLight()
{
    corvel::paint::lightSource() = saved;
}

juce::Colour probeColour (corvel::ColourRole role)
{
    // Hues 15 degrees apart, alternating brightness: neighbours differ strongly in every case.
    const auto i = static_cast<int> (role);
    // Hue is the role's index over the role count, and brightness alternates with parity, so role
    // 3 gets brightness 0.9 and role 4 gets 0.55.
    return juce::Colour::fromHSV (static_cast<float> (i) / static_cast<float> (corvel::numColourRoles), 0.85f,
                                  (i % 2) == 0 ? 0.55f : 0.9f, 1.0f);
}

corvel::Theme makeProbeTheme()
{
    auto theme = corvel::Theme::createDefault();
    theme.id = "probe";
    theme.displayName = "Probe";

    for (int i = 0; i < corvel::numColourRoles; ++i)
        theme.colours[static_cast<corvel::ColourRole> (i)] = probeColour (static_cast<corvel::ColourRole> (i));

    // For every surface kind, lift, shade and highlight are zeroed, the mid point is centred and
    // recessing is turned off.
    for (auto& [kind, style] : theme.surfaces)
    {
        style.topLift = 0.0f;
        style.bottomShade = 0.0f;
        style.midPoint = 0.5f;
        style.highlightAlpha = 0.0f;
        style.recessed = false;
    }
    return theme;
}

juce::Image renderPainting (int width, int height, const std::function<void (juce::Graphics&)>& paint,
                            juce::Colour background)
{
    // A cleared software ARGB image, so pixels can be read back with getPixelAt; the background is
    // filled before the painter runs.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    paint (g);
    return image;
}

juce::Image renderComponent (juce::Component& component, juce::Colour background)
{
    // paintEntireComponent includes the children; true ignores the component's own alpha.
    return renderPainting (component.getWidth(), component.getHeight(),
                           [&component] (juce::Graphics& g) { component.paintEntireComponent (g, true); },
                           background);
}

namespace
{
// Glyph numbers are read as code points, so 1 up to 0x10FFFF counts as a character.
bool namesCharacter (int glyph) { return glyph > 0 && glyph < 0x110000; }

// One glyph as the renderer drew it: what a caller sees of it, and where and how its ink landed.
struct DrawnGlyph
{
    PaintedGlyph painted;          // in the painting component's coordinates
    juce::Rectangle<int> inImage;  // the pixels its outline covers, a pixel's margin around
    bool hasOutline = false;       // false for a glyph that draws nothing (a space)
    juce::Colour colour;           // its fill colour, transparent when the fill is not a colour
    float opacity = 1.0f;          // the fill's alpha times that of the layers it was drawn in
    float layerOpacity = 1.0f;     // the alpha of the layers alone
};

// Paints as the software renderer does and notes every glyph drawn; its passes can leave the
// glyphs out or draw them in a marking colour.
class GlyphRenderer final : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    // asPainted draws as usual, leftOut records without drawing, and marked draws in markColour
    // with the fill's alpha kept.
    enum class Texts
    {
        asPainted,
        leftOut,
        marked
    };

    GlyphRenderer (const juce::Image& image, Texts textMode, std::vector<DrawnGlyph>* record)
        : juce::LowLevelGraphicsSoftwareRenderer (image), mode (textMode), glyphs (record)
    {
    }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        // Recorded in every mode when a list is given, before the mode decides what is drawn.
        if (glyphs != nullptr)
            glyphs->push_back (noted (glyphNumber, transform));
        if (mode == Texts::leftOut)
            return;
        if (mode == Texts::asPainted)
        {
            juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
            return;
        }
        // The fill is swapped for this one glyph only and restored afterwards, so later drawing
        // keeps its own fill; a gradient or image fill passes its opacity on to the mark.
        const auto fill = stack->fillType;
        const auto alpha = fill.isColour() ? fill.colour.getFloatAlpha() : fill.getOpacity();
        stack->setFillType (juce::FillType (markColour.withAlpha (alpha)));
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
        stack->setFillType (fill);
    }

    // A layer is painted into an image of its own at the clip's place, later composited.
    void beginTransparencyLayer (float opacity) override
    {
        // The outer opacity and offset are pushed so endTransparencyLayer can restore them.
        layers.push_back ({ layerOpacity, layerOffset });
        // The base call moves the transform so the layer image starts at the clip, and the change
        // in translation is added back so glyph boxes stay in the final image's pixels. With the
        // clip at (40, 20) the translation goes from (0, 0) to (-40, -20) and the offset grows by
        // (40, 20). Opacities multiply: 0.5 inside 0.5 gives 0.25.
        const auto before = stack->transform.getTransformWith ({});
        juce::LowLevelGraphicsSoftwareRenderer::beginTransparencyLayer (opacity);
        const auto after = stack->transform.getTransformWith ({});
        layerOpacity *= opacity;
        layerOffset += juce::Point<float> (before.getTranslationX() - after.getTranslationX(),
                                           before.getTranslationY() - after.getTranslationY());
    }

    void endTransparencyLayer() override
    {
        // An end with no matching begin leaves the opacity and offset as they are.
        if (! layers.empty())
        {
            std::tie (layerOpacity, layerOffset) = layers.back();
            layers.pop_back();
        }
        juce::LowLevelGraphicsSoftwareRenderer::endTransparencyLayer();
    }

    static inline const juce::Colour markColour { 0xffff00ff };

private:
    DrawnGlyph noted (int glyphNumber, const juce::AffineTransform& transform)
    {
        const auto font = getFont();
        juce::Path outline;
        // A font with no typeface leaves the outline empty, so the glyph counts as drawing
        // nothing.
        if (auto face = font.getTypefacePtr())
            face->getOutlineForGlyph (glyphNumber, outline);
        // As the renderer places it: the outline at the font's size, then where the text put it.
        const auto placed = juce::AffineTransform::scale (font.getHeight() * font.getHorizontalScale(), font.getHeight())
                                .followedBy (transform);
        const auto& fill = stack->fillType;
        DrawnGlyph drawn;
        // The painted box uses only the font and the text transform; inImage also applies the
        // graphics state's transform and the layer offset, rounded outward and grown by one pixel.
        drawn.painted = { glyphNumber, font, outline.getBoundsTransformed (placed), getClipBounds() };
        drawn.inImage = (outline.getBoundsTransformed (stack->transform.getTransformWith (placed)) + layerOffset)
                            .getSmallestIntegerContainer()
                            .expanded (1);
        drawn.hasOutline = ! outline.isEmpty();
        drawn.colour = fill.isColour() ? fill.colour : juce::Colours::transparentBlack;
        // Opacity combines the fill's alpha (or a non-colour fill's opacity) with the product of
        // the layers.
        drawn.opacity = layerOpacity * (fill.isColour() ? fill.colour.getFloatAlpha() : fill.getOpacity());
        drawn.layerOpacity = layerOpacity;
        return drawn;
    }

    Texts mode;
    std::vector<DrawnGlyph>* glyphs;
    float layerOpacity = 1.0f;
    juce::Point<float> layerOffset;
    std::vector<std::pair<float, juce::Point<float>>> layers;
};

// An image of the component's size through the scale, painted by the routine with glyphs noted.
juce::Image paintGlyphs (juce::Component& component, float scale, GlyphRenderer::Texts mode, std::vector<DrawnGlyph>* record,
                         const std::function<void (juce::Graphics&)>& paint)
{
    // Each side is the component's size times the scale, rounded and at least 1: a width of 101 at
    // scale 1.5 gives 152, and a zero width still yields a valid 1-pixel image.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) component.getWidth() * scale)),
                       juce::jmax (1, juce::roundToInt ((float) component.getHeight() * scale)), true,
                       juce::SoftwareImageType());
    GlyphRenderer renderer (image, mode, record);
    juce::Graphics g (renderer);
    paint (g);
    return image;
}

std::vector<PaintedGlyph> glyphsOf (const std::vector<DrawnGlyph>& drawn)
{
    std::vector<PaintedGlyph> glyphs;
    glyphs.reserve (drawn.size());
    for (const auto& glyph : drawn)
        glyphs.push_back (glyph.painted);
    return glyphs;
}
} // namespace

std::vector<PaintedGlyph> paintedGlyphs (juce::Component& component)
{
    std::vector<DrawnGlyph> drawn;
    // The whole component with its children at scale 1; the image is discarded and only the record
    // is kept.
    paintGlyphs (component, 1.0f, GlyphRenderer::Texts::asPainted, &drawn,
                 [&component] (juce::Graphics& g) { component.paintEntireComponent (g, true); });
    return glyphsOf (drawn);
}

std::vector<PaintedGlyph> glyphsPaintedBy (juce::Component& component, float scale)
{
    std::vector<DrawnGlyph> drawn;
    // Only the component's own paint and paintOverChildren, without children, scaled and clipped
    // to its bounds.
    paintGlyphs (component, scale, GlyphRenderer::Texts::asPainted, &drawn, [&component, scale] (juce::Graphics& g) {
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (component.getLocalBounds());
        component.paint (g);
        component.paintOverChildren (g);
    });
    return glyphsOf (drawn);
}

namespace
{
juce::Image paintPass (juce::Component& component, float zoom, juce::Colour background, GlyphRenderer::Texts mode,
                       std::vector<DrawnGlyph>* record)
{
    // The background is filled before the zoom so it covers the whole image; false keeps the
    // component's alpha in effect.
    return paintGlyphs (component, zoom, mode, record, [&component, zoom, background] (juce::Graphics& g) {
        g.fillAll (background);
        g.addTransform (juce::AffineTransform::scale (zoom));
        component.paintEntireComponent (g, false);
    });
}

// Glyphs drawn one after another go on one text while colour and size stay and each follows on the
// same line.
std::vector<InkedText> textsOf (const std::vector<DrawnGlyph>& drawn)
{
    std::vector<InkedText> texts;
    for (const auto& glyph : drawn)
    {
        if (! glyph.hasOutline)
            continue; // a space: it neither draws nor ends the text
        // A glyph number that is not a code point shows as "?".
        const auto character = namesCharacter (glyph.painted.glyph) ? juce::String::charToString ((juce::juce_wchar) glyph.painted.glyph)
                                                                    : juce::String ("?");
        const auto& box = glyph.inImage;
        const auto h = glyph.painted.font.getHeight();
        if (! texts.empty())
        {
            auto& last = texts.back();
            const auto gap = box.getX() - last.bounds.getRight();
            const auto lineHeight = (float) last.bounds.getHeight();
            // A glyph joins the run when colour and font height match, the vertical centres are
            // less than half the run's height apart, and the gap is within one run height either
            // way. With a run 12 pixels high ending at x 30, a glyph starting at x 32 joins (gap
            // 2), while one at x 45 starts a new run.
            if (last.colour == glyph.colour && juce::approximatelyEqual (last.height, h)
                && std::abs (box.getCentreY() - last.bounds.getCentreY()) < lineHeight / 2.0f
                && gap < juce::roundToInt (lineHeight) && gap > -juce::roundToInt (lineHeight))
            {
                last.text << character;
                last.bounds = last.bounds.getUnion (box);
                continue;
            }
        }
        // A new run takes its opacity and dimming from its first glyph only.
        InkedText text;
        text.text = character;
        text.bounds = box;
        text.colour = glyph.colour;
        text.height = h;
        text.opacity = glyph.opacity;
        text.dimming = glyph.layerOpacity;
        texts.push_back (text);
    }
    return texts;
}

bool differs (juce::Colour a, juce::Colour b)
{
    // Any channel, alpha included, more than 4 apart counts as a difference.
    return ! near (a, b, 4);
}

// How much of the marking colour a pixel shows over what lies under it, 0 to 1.
float markShown (juce::Colour marked, juce::Colour under)
{
    const auto mark = GlyphRenderer::markColour;
    const auto channel = [] (juce::Colour c, int i) { return i == 0 ? c.getRed() : i == 1 ? c.getGreen() : c.getBlue(); };
    int best = 0;
    // Picks the red, green or blue channel where the mark and the background differ most, so the
    // fraction is best resolved; ties keep the earlier channel.
    for (int i = 1; i < 3; ++i)
        if (std::abs (channel (mark, i) - channel (under, i)) > std::abs (channel (mark, best) - channel (under, best)))
            best = i;
    const auto span = channel (mark, best) - channel (under, best);
    // If that channel is 255 in the mark and 100 beneath, a marked pixel of 177 gives (177 - 100)
    // / 155, about 0.5; equal channels give 0, and the result is clamped to 0..1.
    return span == 0 ? 0.0f : juce::jlimit (0.0f, 1.0f, (float) (channel (marked, best) - channel (under, best)) / (float) span);
}
} // namespace

std::vector<InkedText> paintedTexts (juce::Component& component, float zoom, juce::Colour background)
{
    std::vector<DrawnGlyph> drawn;
    // Only the first pass records glyphs; the bare pass has no text, and the marked pass shows
    // where text ink lands.
    const auto painted = paintPass (component, zoom, background, GlyphRenderer::Texts::asPainted, &drawn);
    const auto bare = paintPass (component, zoom, background, GlyphRenderer::Texts::leftOut, nullptr);
    const auto marked = paintPass (component, zoom, background, GlyphRenderer::Texts::marked, nullptr);
    auto texts = textsOf (drawn);

    for (auto& text : texts)
    {
        // Boxes can reach past the image edge, so the scan is limited to the image.
        const auto area = text.bounds.getIntersection (painted.getBounds());
        text.contrast = 1.0;
        float shown = 0.0f;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                shown = std::max (shown, markShown (marked.getPixelAt (x, y), bare.getPixelAt (x, y)));
        // A text that shows less than half of its own opacity lies under something painted later.
        if (shown < 0.5f * text.opacity || shown <= 0.0f)
            continue;
        // Reached only when the mark shows enough: a text of opacity 0.8 needs at least 0.4
        // somewhere in its box, and one that falls short keeps contrast 1.
        text.shows = true;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto under = bare.getPixelAt (x, y), ink = painted.getPixelAt (x, y);
                // Only pixels where the marked or the painted pass differs from the bare one count
                // as ink.
                if (! differs (marked.getPixelAt (x, y), under) && ! differs (ink, under))
                    continue;
                // The highest contrast ratio wins, and while the ink is still transparent the
                // first candidate is taken whatever its ratio.
                if (const auto ratio = corvel::contrastRatio (ink, under); ratio > text.contrast || text.ink.isTransparent())
                {
                    text.contrast = ratio;
                    text.ink = ink;
                    text.under = under;
                }
            }
    }
    return texts;
}

juce::String charactersOf (const std::vector<PaintedGlyph>& glyphs)
{
    juce::String text;
    for (const auto& painted : glyphs)
        text << juce::String::charToString (namesCharacter (painted.glyph) ? (juce::juce_wchar) painted.glyph
                                                                           : (juce::juce_wchar) 0xfffd);
    return text;
}

juce::String paintedText (juce::Component& component)
{
    juce::String text;
    for (const auto& painted : paintedGlyphs (component))
        if (namesCharacter (painted.glyph))
            text << juce::String::charToString ((juce::juce_wchar) painted.glyph);
    return text;
}

juce::Colour blend (juce::Colour under, juce::Colour over, float alpha)
{
    // over is taken at full alpha, so alpha 0 gives under and alpha 1 gives over made opaque.
    return under.interpolatedWith (over.withAlpha (1.0f), alpha);
}

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    // Inclusive per channel, alpha included: tolerance 0 demands equality.
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

std::string describe (juce::Colour c)
{
    // The hex form includes alpha.
    return ("#" + c.toDisplayString (true)).toStdString();
}

juce::Rectangle<int> paintedBounds (const juce::Image& image, juce::Colour background)
{
    juce::Rectangle<int> extent;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != background)
                extent = extent.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : extent.getUnion ({ x, y, 1, 1 });
    return extent;
}

int countDifferentPixels (const juce::Image& a, const juce::Image& b, int tolerance)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return std::max (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight());

    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! near (a.getPixelAt (x, y), b.getPixelAt (x, y), tolerance))
                ++count;
    return count;
}

juce::Rectangle<int> differingBounds (const juce::Image& a, const juce::Image& b)
{
    // Sizes must match, and the comparison is exact, unlike countDifferentPixels.
    jassert (a.getBounds() == b.getBounds());
    juce::Rectangle<int> bounds;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                bounds = bounds.getUnion ({ x, y, 1, 1 });
    return bounds;
}

RepaintRecorder& RepaintRecorder::install (juce::Component& component)
{
    auto* recorder = new RepaintRecorder (component);
    // The component takes ownership of the recorder and deletes it, so the returned reference
    // lasts only as long as the component keeps it.
    component.setCachedComponentImage (recorder);
    // An invisible component ignores repaint requests, so it is made visible for them to arrive.
    component.setVisible (true);
    return *recorder;
}

bool RepaintRecorder::invalidateAll()
{
    areas.push_back (component.getLocalBounds());
    // Returning false tells the component the request is dealt with, so it goes no further to the
    // peer and nothing is painted.
    return false;
}

bool RepaintRecorder::invalidate (const juce::Rectangle<int>& area)
{
    areas.push_back (area);
    return false;
}
} // namespace widgets_test
