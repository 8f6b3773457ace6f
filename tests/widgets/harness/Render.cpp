#include "widgets/harness/Render.h"

namespace widgets_test
{
ScopedTheme::ScopedTheme (corvel::Theme theme) : saved (corvel::Theme::current())
{
    corvel::Theme::current().replace (std::move (theme));
}

ScopedTheme::~ScopedTheme()
{
    corvel::Theme::current().replace (std::move (saved));
}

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
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    paint (g);
    return image;
}

juce::Image renderComponent (juce::Component& component, juce::Colour background)
{
    return renderPainting (component.getWidth(), component.getHeight(),
                           [&component] (juce::Graphics& g) { component.paintEntireComponent (g, true); },
                           background);
}

namespace
{
class GlyphRecorder final : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    GlyphRecorder (const juce::Image& image, std::vector<PaintedGlyph>& out)
        : juce::LowLevelGraphicsSoftwareRenderer (image), glyphs (out)
    {
    }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        const auto font = getFont();
        juce::Path outline;
        if (auto face = font.getTypefacePtr())
            face->getOutlineForGlyph (glyphNumber, outline);
        // As the renderer places it: the outline at the font's size, then where the text put it.
        const auto area = outline.getBoundsTransformed (
            juce::AffineTransform::scale (font.getHeight() * font.getHorizontalScale(), font.getHeight()).followedBy (transform));
        glyphs.push_back ({ glyphNumber, font, area, getClipBounds() });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }

private:
    std::vector<PaintedGlyph>& glyphs;
};
} // namespace

std::vector<PaintedGlyph> paintedGlyphs (juce::Component& component)
{
    std::vector<PaintedGlyph> glyphs;
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true,
                       juce::SoftwareImageType());
    GlyphRecorder recorder (image, glyphs);
    juce::Graphics g (recorder);
    component.paintEntireComponent (g, true);
    return glyphs;
}

std::vector<PaintedGlyph> glyphsPaintedBy (juce::Component& component, float scale)
{
    std::vector<PaintedGlyph> glyphs;
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) component.getWidth() * scale)),
                       juce::jmax (1, juce::roundToInt ((float) component.getHeight() * scale)), true,
                       juce::SoftwareImageType());
    GlyphRecorder recorder (image, glyphs);
    juce::Graphics g (recorder);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.reduceClipRegion (component.getLocalBounds());
    component.paint (g);
    component.paintOverChildren (g);
    return glyphs;
}

juce::String paintedText (juce::Component& component)
{
    juce::String text;
    for (const auto& painted : paintedGlyphs (component))
        if (painted.glyph > 0 && painted.glyph < 0x110000)
            text << juce::String::charToString ((juce::juce_wchar) painted.glyph);
    return text;
}

juce::Colour blend (juce::Colour under, juce::Colour over, float alpha)
{
    return under.interpolatedWith (over.withAlpha (1.0f), alpha);
}

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

std::string describe (juce::Colour c)
{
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
    component.setCachedComponentImage (recorder);
    component.setVisible (true);
    return *recorder;
}

bool RepaintRecorder::invalidateAll()
{
    areas.push_back (component.getLocalBounds());
    return false;
}

bool RepaintRecorder::invalidate (const juce::Rectangle<int>& area)
{
    areas.push_back (area);
    return false;
}
} // namespace widgets_test
