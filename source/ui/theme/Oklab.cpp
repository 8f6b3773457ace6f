/*
 * Converts between 8-bit sRGB colours and OKLab or its polar form OKLCH in double precision, and
 * measures colours by WCAG contrast and by OKLab distance. A colour goes to OKLab by linearising
 * its channels, applying the first matrix, taking cube roots and applying the second matrix. The
 * way back cubes the intermediate values and gamma-encodes without clamping, so callers can test
 * the gamut before bytes are made. colourFromOklch builds on that: when the raw channels fall
 * outside sRGB, it bisects the chroma down at fixed lightness and hue before converting.
 */
#include "ui/theme/Oklab.h"

#include "corvel/widgets/ThemeJson.h"

#include <array>
#include <cmath>

namespace vantrel::ui::theme
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// Gamma-encodes one linear channel with the sRGB transfer curve; values above 1 are not clamped,
// so an out-of-gamut colour stays visible to inGamut.
double srgbFromLinear (double x)
{
    return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow (std::max (x, 0.0), 1.0 / 2.4) - 0.055;
}

double channel (juce::uint8 value) { return corvel::linearFromSrgb (value); }

// Clamps to 0..1 before scaling, then rounds to nearest: 0.5 gives 127.5, which rounds to 128.
juce::uint8 byteFrom (double c) { return static_cast<juce::uint8> (juce::roundToInt (juce::jlimit (0.0, 1.0, c) * 255.0)); }

// Allows a millionth beyond each end, so a colour on the gamut edge that is off only by rounding
// error still counts as inside.
bool inGamut (const std::array<double, 3>& rgb)
{
    for (const auto c : rgb)
        if (c < -0.000001 || c > 1.000001)
            return false;
    return true;
}
} // namespace

Oklab oklabFromColour (juce::Colour colour)
{
    const auto r = channel (colour.getRed()), g = channel (colour.getGreen()), b = channel (colour.getBlue());
    const auto l = std::cbrt (0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const auto m = std::cbrt (0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const auto s = std::cbrt (0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return { 0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
             1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
             0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s };
}

Oklch oklchFromColour (juce::Colour colour)
{
    const auto lab = oklabFromColour (colour);
    // atan2 gives degrees in (-180, 180]; adding 360 and taking the remainder maps them into [0,
    // 360), so -90 becomes 270.
    const auto h = std::fmod (std::atan2 (lab.b, lab.a) * 180.0 / pi + 360.0, 360.0);
    return { lab.L, std::sqrt (lab.a * lab.a + lab.b * lab.b), h };
}

Oklab oklabFromOklch (Oklch colour)
{
    // Hues arrive as the accent's hue plus a signed offset and may lie outside 0..360; fmod keeps
    // the sign, so -30 stays -30 and the correction makes it 330.
    auto h = std::fmod (colour.h, 360.0);
    if (h < 0.0)
        h += 360.0;
    const auto radians = h * pi / 180.0;
    return { colour.L, colour.C * std::cos (radians), colour.C * std::sin (radians) };
}

std::array<double, 3> srgbFromOklab (Oklab colour)
{
    const auto l = std::pow (colour.L + 0.3963377774 * colour.a + 0.2158037573 * colour.b, 3.0);
    const auto m = std::pow (colour.L - 0.1055613458 * colour.a - 0.0638541728 * colour.b, 3.0);
    const auto s = std::pow (colour.L - 0.0894841775 * colour.a - 1.2914855480 * colour.b, 3.0);
    return { srgbFromLinear (4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
             srgbFromLinear (-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
             srgbFromLinear (-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s) };
}

juce::Colour colourFromOklab (Oklab colour)
{
    const auto rgb = srgbFromOklab (colour);
    return juce::Colour (byteFrom (rgb[0]), byteFrom (rgb[1]), byteFrom (rgb[2]));
}

juce::Colour colourFromOklch (Oklch colour)
{
    if (! inGamut (srgbFromOklab (oklabFromOklch (colour))))
    {
        // Bisection on chroma alone: lo ends as the largest tested chroma that was in gamut and hi
        // as the smallest that was not, and 32 halvings leave a gap of C divided by 2^32.
        double lo = 0.0, hi = colour.C;
        for (int step = 0; step < 32; ++step)
        {
            const auto mid = (lo + hi) / 2.0;
            if (inGamut (srgbFromOklab (oklabFromOklch ({ colour.L, mid, colour.h }))))
                lo = mid;
            else
                hi = mid;
        }
        colour.C = lo;
    }
    return colourFromOklab (oklabFromOklch (colour));
}

double relativeLuminance (juce::Colour colour)
{
    // The coefficients weight the linearised channels for luminance; alpha is never read.
    return 0.2126 * channel (colour.getRed()) + 0.7152 * channel (colour.getGreen()) + 0.0722 * channel (colour.getBlue());
}

double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto ya = relativeLuminance (a), yb = relativeLuminance (b);
    // Order of the arguments does not matter: luminances of 0.2 and 0.05 give 0.25 / 0.1 = 2.5
    // either way.
    return (std::max (ya, yb) + 0.05) / (std::min (ya, yb) + 0.05);
}

double oklabDistance (juce::Colour a, juce::Colour b)
{
    const auto p = oklabFromColour (a), q = oklabFromColour (b);
    return std::sqrt ((p.L - q.L) * (p.L - q.L) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}
} // namespace vantrel::ui::theme
