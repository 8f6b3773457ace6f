#pragma once

// Rendering without a display: paint components or paint routines into software images and probe
// their pixels, under a probe theme whose every colour role is distinct and whose surfaces are flat.

#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace widgets_test
{
/** Installs a theme as the current one for the scope and puts the previous one back. */
class ScopedTheme
{
public:
    explicit ScopedTheme (corvel::Theme theme);
    ~ScopedTheme();

private:
    corvel::Theme saved;
};

/** Sets the process-wide light for the scope (off by default) and restores it. */
class ScopedLight
{
public:
    explicit ScopedLight (corvel::paint::LightSource light = {});
    ~ScopedLight();

private:
    corvel::paint::LightSource saved;
};

/** The probe theme's colour for a role: every role a different opaque colour, none of them black,
    white or grey, so a pixel names the role that painted it. */
juce::Colour probeColour (corvel::ColourRole role);

/** A dark theme with the probe colours, flat surfaces (no gradient, no highlight, none recessed) and
    the default shadows. */
corvel::Theme makeProbeTheme();

/** The background every render starts from (a grey no role uses). */
inline const juce::Colour renderBackground { 0xff808080 };

/** Paints a routine into a fresh image filled with the background first. */
juce::Image renderPainting (int width, int height, const std::function<void (juce::Graphics&)>& paint,
                            juce::Colour background = renderBackground);

/** Paints a component and its children into an image (no display needed). */
juce::Image renderComponent (juce::Component& component, juce::Colour background = renderBackground);

/** One glyph a component painted, with the font it was painted in, the area its outline covers
    and the clip it was painted under (both in the component's own coordinates). */
struct PaintedGlyph
{
    int glyph = 0;
    juce::Font font;
    juce::Rectangle<float> area;
    juce::Rectangle<int> clip;
};

/** The glyphs a component paints, in painting order; the painting goes to a software image. */
std::vector<PaintedGlyph> paintedGlyphs (juce::Component& component);

/** The glyphs a component paints itself (not its children) through a scale, as inside an editor
    drawn at that scale. */
std::vector<PaintedGlyph> glyphsPaintedBy (juce::Component& component, float scale);

/** The characters of painted glyphs: those of the embedded faces (which number their glyphs by
    character) as themselves, any other glyph as a replacement mark. */
juce::String charactersOf (const std::vector<PaintedGlyph>& glyphs);

/** The characters of the glyphs a component paints with the embedded faces (which number their
    glyphs by character), in painting order; glyphs of other faces are left out, and spaces draw
    no glyph. */
juce::String paintedText (juce::Component& component);

/** One text a component painted: glyphs drawn one after another in one colour and size on one line
    (what one text call draws), and how far its ink stands out from what lies behind it. */
struct InkedText
{
    juce::String text;            // the characters of its embedded-face glyphs
    juce::Rectangle<int> bounds;  // in the image's pixels
    juce::Colour colour;          // the colour it was drawn in, alpha included
    float height = 0.0f;          // its font height in the component's units
    float opacity = 1.0f;         // its colour's alpha times that of the layers it was drawn in
    float dimming = 1.0f;         // the alpha of the layers alone: below 1 in a dimmed panel
    double contrast = 1.0;        // see paintedTexts
    juce::Colour ink, under;      // the pixel that gave the contrast, as painted and without texts
    bool shows = false;           // false when it is clipped away or lies under what is painted later
};

/** Every text the component paints, painted at a zoom onto the background. Each is measured from
    pixels: the component is painted as it is, once without its texts and once with every text in a
    marking colour. The pixels the marks change are the text's ink; its contrast is the largest WCAG
    contrast ratio between such a pixel as painted and the same pixel painted without texts, so
    alpha, dimming and whatever lies under the text count, and anti-aliased edges do not lower it. */
std::vector<InkedText> paintedTexts (juce::Component& component, float zoom, juce::Colour background);

/** Source-over of a colour at an alpha onto an opaque colour, as the renderer does (to within
    rounding). */
juce::Colour blend (juce::Colour under, juce::Colour over, float alpha);

/** True when every channel differs by at most the tolerance. */
bool near (juce::Colour a, juce::Colour b, int tolerance = 2);

/** "#RRGGBBAA" for test messages. */
std::string describe (juce::Colour c);

/** The smallest rectangle holding every pixel that is not the background colour (empty when none
    is): the extent of what was drawn. */
juce::Rectangle<int> paintedBounds (const juce::Image& image, juce::Colour background = renderBackground);

/** Number of pixels that differ between two images of the same size. */
int countDifferentPixels (const juce::Image& a, const juce::Image& b, int tolerance = 0);

/** The smallest rectangle holding every pixel that differs between two images of the same size
    (empty when none does). */
juce::Rectangle<int> differingBounds (const juce::Image& a, const juce::Image& b);

/** Records the areas a component asks to repaint, without a display. Installed as the component's
    cached image (which the component owns), it hears every repaint request; the component is made
    visible, as a hidden one requests none, and paints nothing while the recorder is installed. */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    static RepaintRecorder& install (juce::Component& component);

    /** The areas asked for so far, in the component's coordinates, oldest first. */
    std::vector<juce::Rectangle<int>> areas;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override {}

private:
    explicit RepaintRecorder (juce::Component& c) : component (c) {}
    juce::Component& component;
};
} // namespace widgets_test

#define EXPECT_PIXEL(image, x, y, expected, tolerance)                                                      \
    EXPECT_TRUE (widgets_test::near ((image).getPixelAt ((x), (y)), (expected), (tolerance)))               \
        << "pixel (" << (x) << ", " << (y) << ") is " << widgets_test::describe ((image).getPixelAt ((x), (y))) \
        << ", expected " << widgets_test::describe (expected)
