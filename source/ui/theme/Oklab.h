#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/*  Colour spaces for even lightness steps: OKLab and its polar form OKLCH, with the original
    published matrices, worked in double precision (single precision or the later revision of the
    matrices moves some generated channels by one step of 8-bit colour). */
namespace vantrel::ui::theme
{
struct Oklab
{
    double L = 0.0, a = 0.0, b = 0.0;
};

struct Oklch
{
    double L = 0.0, C = 0.0, h = 0.0; // h in degrees, 0 to 360
};

Oklab oklabFromColour (juce::Colour colour);
Oklch oklchFromColour (juce::Colour colour);
Oklab oklabFromOklch (Oklch colour);

/** Gamma-encoded sRGB channels 0..1, not clamped (out of gamut colours fall outside). */
std::array<double, 3> srgbFromOklab (Oklab colour);

/** An opaque colour with the channels clamped to the sRGB range. */
juce::Colour colourFromOklab (Oklab colour);

/** An opaque colour; one outside the sRGB gamut loses chroma (never lightness or hue) until it fits. */
juce::Colour colourFromOklch (Oklch colour);

/** WCAG 2 relative luminance of the red, green and blue (alpha ignored). */
double relativeLuminance (juce::Colour colour);

/** (lighter + 0.05) / (darker + 0.05) of the two luminances. */
double contrastRatio (juce::Colour a, juce::Colour b);

/** Euclidean distance of the two colours' OKLab coordinates. */
double oklabDistance (juce::Colour a, juce::Colour b);
} // namespace vantrel::ui::theme
