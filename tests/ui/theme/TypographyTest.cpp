/*
 * Tests the typography table that maps each text role to a typeface role, height, tracking and
 * upper-case flag, and the fonts built from it. A font for a role holds the embedded typeface
 * object itself, and its extra kerning factor is the role's tracking divided by its height. Roles
 * or typeface roles outside their tables fall back to body or yield no typeface. Rendering checks
 * paint into a small black image and compare pixels: the role-aware drawText against plain
 * Graphics text, and the bounds of what is drawn when text is cut short.
 */
#include "widgets/harness/Render.h"
#include "ui/theme/Typography.h"

#include <gtest/gtest.h>

namespace typo = vantrel::ui::typography;
using typo::TextRole;
using typo::TypefaceRole;

namespace
{
// The expected spec of one text role; tracking is in the same units as height.
struct RoleRow
{
    TextRole role;
    TypefaceRole face;
    float height;
    float tracking;
    bool upperCase;
};

// Seventeen roles in all; eyebrow is the only upper-case one.
const RoleRow roleRows[] = {
    { TextRole::wordmark, TypefaceRole::semibold, 22, 0.55f, false },
    { TextRole::title, TypefaceRole::semibold, 18, 0, false },
    { TextRole::eyebrow, TypefaceRole::semibold, 11, 0.88f, true },
    { TextRole::heading, TypefaceRole::semiboldSecond, 13, 0, false },
    { TextRole::body, TypefaceRole::regular, 14, 0, false },
    { TextRole::bodySmall, TypefaceRole::regular, 12, 0, false },
    { TextRole::control, TypefaceRole::semibold, 13, 0, false },
    { TextRole::bodyStrong, TypefaceRole::semibold, 14, 0, false },
    { TextRole::small, TypefaceRole::regular, 11, 0, false },
    { TextRole::labelStrong, TypefaceRole::semiboldSecond, 12, 0, false },
    { TextRole::mono, TypefaceRole::mono, 12, 0, false },
    { TextRole::fine, TypefaceRole::regular, 11, 0, false },
    { TextRole::hint, TypefaceRole::italic, 12, 0, false },
    { TextRole::label, TypefaceRole::regular, 12, 0, false },
    { TextRole::caption, TypefaceRole::regular, 11, 0, false },
    { TextRole::captionStrong, TypefaceRole::semiboldSecond, 11, 0, false },
    { TextRole::display, TypefaceRole::regular, 30, 0, false },
};

juce::Image renderText (const std::function<void (juce::Graphics&)>& paint)
{
    // A 160 by 24 image on black, so paintedBounds and pixel counts treat black as empty.
    return widgets_test::renderPainting (160, 24, paint, juce::Colours::black);
}
} // namespace

TEST (Typography, EveryRoleDrawsInItsEmbeddedFace)
{
    for (const auto& row : roleRows)
    {
        SCOPED_TRACE (static_cast<int> (row.role));
        const auto& s = typo::spec (row.role);
        EXPECT_EQ (s.typeface, row.face);
        EXPECT_FLOAT_EQ (s.height, row.height);
        EXPECT_FLOAT_EQ (s.tracking, row.tracking);
        EXPECT_EQ (s.upperCase, row.upperCase);

        // The font holds the embedded typeface object itself, not a system font of that name.
        const auto face = typo::typeface (row.face);
        // Stops this row before the null typeface would be dereferenced below.
        ASSERT_NE (face, nullptr);
        const auto f = typo::font (row.role);
        EXPECT_EQ (f.getTypefacePtr(), face);
        EXPECT_FLOAT_EQ (f.getHeight(), row.height);
        // Tracking is stored as a fraction of the height: wordmark gives 0.55 / 22 = 0.025 and
        // eyebrow 0.88 / 11 = 0.08.
        EXPECT_NEAR (f.getExtraKerningFactor(), row.tracking / row.height, 1e-6);

        // The fallback names are the face's own.
        EXPECT_EQ (face->getName(), juce::String (s.family));
        EXPECT_EQ (face->getStyle(), juce::String (s.style));
    }

    EXPECT_NEAR (typo::font (TextRole::eyebrow).getExtraKerningFactor(), 0.08f, 1e-6);
    // labelFont matches the label row: the regular face at 12.
    EXPECT_EQ (typo::labelFont().getTypefacePtr(), typo::typeface (TypefaceRole::regular));
    EXPECT_FLOAT_EQ (typo::labelFont().getHeight(), 12.0f);
}

TEST (Typography, RolesOutsideTheTableAreBody)
{
    for (const int value : { -1, 17, 1000 })
    {
        const auto role = static_cast<TextRole> (value);
        // Comparing addresses shows an out-of-range role returns body's own table entry rather
        // than a copy.
        EXPECT_EQ (&typo::spec (role), &typo::spec (TextRole::body)) << value;
        const auto f = typo::font (role);
        EXPECT_FLOAT_EQ (f.getHeight(), 14.0f) << value;
        EXPECT_EQ (f.getTypefacePtr(), typo::typeface (TypefaceRole::regular)) << value;
        EXPECT_FLOAT_EQ (f.getExtraKerningFactor(), 0.0f) << value;
    }
}

TEST (Typography, TypefaceRoles)
{
    // Only the values 0 to 7 name a typeface role; 8 and -1 yield null.
    EXPECT_EQ (typo::typeface (static_cast<TypefaceRole> (8)), nullptr);
    EXPECT_EQ (typo::typeface (static_cast<TypefaceRole> (-1)), nullptr);

    for (int i = 0; i <= 7; ++i)
    {
        const auto face = typo::typeface (static_cast<TypefaceRole> (i));
        ASSERT_NE (face, nullptr) << i;
        // A second call returns the same pointer, so each face is created once and then reused.
        EXPECT_EQ (typo::typeface (static_cast<TypefaceRole> (i)), face) << i; // made once
    }

    // The second semibold is its own object, made from the same face data.
    const auto semibold = typo::typeface (TypefaceRole::semibold);
    const auto second = typo::typeface (TypefaceRole::semiboldSecond);
    // Distinct objects that share name, style and string widths, so layouts measured with either
    // face match.
    EXPECT_NE (semibold, second);
    EXPECT_EQ (semibold->getName(), second->getName());
    EXPECT_EQ (semibold->getStyle(), second->getStyle());
    EXPECT_FLOAT_EQ (semibold->getStringWidth ("Quartz 0123"), second->getStringWidth ("Quartz 0123"));

    // Italic and extra-bold are faces of their own, not the regular one restyled.
    EXPECT_EQ (typo::typeface (TypefaceRole::italic)->getStyle(), "Italic");
    EXPECT_EQ (typo::typeface (TypefaceRole::extraBold)->getStyle(), "Extra Bold");
}

TEST (Typography, MakeFontWithoutTypefaceUsesTheNames)
{
    const auto& heading = typo::spec (TextRole::heading);
    // With a null typeface, makeFont falls back to the spec's family and style names at the spec's
    // height.
    const auto fallback = typo::makeFont ({ heading, nullptr });
    EXPECT_EQ (fallback.getTypefaceName(), "Inter");
    EXPECT_EQ (fallback.getTypefaceStyle(), "Semi Bold");
    EXPECT_FLOAT_EQ (fallback.getHeight(), 13.0f);

    const auto mono = typo::makeFont ({ typo::spec (TextRole::mono), nullptr });
    EXPECT_EQ (mono.getTypefaceName(), "JetBrains Mono");
    EXPECT_EQ (mono.getTypefaceStyle(), "Regular");

    // With a typeface, that face at the spec's height (another size than any role's).
    const typo::TextRoleSpec chip { TypefaceRole::semibold, "Inter", "Semi Bold", 15.5f, 0.0f, false };
    const auto face = typo::typeface (TypefaceRole::semibold);
    const auto f = typo::makeFont ({ chip, face });
    EXPECT_EQ (f.getTypefacePtr(), face);
    EXPECT_FLOAT_EQ (f.getHeight(), 15.5f);
}

TEST (Typography, EyebrowDrawsInCapitals)
{
    const auto colour = juce::Colours::white;
    const juce::Rectangle<float> area (4, 2, 150, 20);
    const auto byRole = renderText ([&] (juce::Graphics& g)
                                    { typo::drawText (g, TextRole::eyebrow, "Filter", area, colour, juce::Justification::centredLeft); });

    const auto direct = [&] (const juce::String& text)
    {
        return renderText ([&] (juce::Graphics& g)
                           {
                               g.setColour (colour);
                               g.setFont (typo::font (TextRole::eyebrow));
                               g.drawText (text, area, juce::Justification::centredLeft, true);
                           });
    };

    // Checks that something was drawn, since two empty images would also compare equal.
    EXPECT_FALSE (widgets_test::paintedBounds (byRole, juce::Colours::black).isEmpty());
    // The eyebrow draws exactly what the same font draws for the upper-cased string.
    EXPECT_TRUE (0 == widgets_test::countDifferentPixels (byRole, direct ("FILTER")));
    // The mixed-case string renders differently, so the match above proves a case change and not
    // identical glyphs.
    EXPECT_FALSE (0 == widgets_test::countDifferentPixels (byRole, direct ("Filter")));

    // Other roles keep the text as given.
    const auto body = renderText ([&] (juce::Graphics& g)
                                  { typo::drawText (g, TextRole::body, "Filter", area, colour, juce::Justification::centredLeft); });
    const auto bodyDirect = renderText ([&] (juce::Graphics& g)
                                        {
                                            g.setColour (colour);
                                            g.setFont (typo::font (TextRole::body));
                                            g.drawText ("Filter", area, juce::Justification::centredLeft, true);
                                        });
    // Body passes the text through unchanged, so both paths draw identical pixels.
    EXPECT_TRUE (0 == widgets_test::countDifferentPixels (body, bodyDirect));
}

TEST (Typography, TextThatDoesNotFitEndsInAnEllipsis)
{
    // Capitals fill the height of the line up to their last column; the dots of an ellipsis only
    // its bottom. The text stays inside its area.
    const juce::Rectangle<float> area (10, 2, 80, 20);
    const auto image = renderText ([&] (juce::Graphics& g)
                                   {
                                       // Twenty capitals at body height are the test's overflowing
                                       // text for an 80-wide area.
                                       typo::drawText (g, TextRole::body, "HHHHHHHHHHHHHHHHHHHH", area,
                                                       juce::Colours::white, juce::Justification::centredLeft);
                                   });
    const auto drawn = widgets_test::paintedBounds (image, juce::Colours::black);
    ASSERT_FALSE (drawn.isEmpty());
    // The area is rounded outward to whole pixels before checking that nothing was drawn outside
    // it.
    EXPECT_TRUE (area.toNearestIntEdges().contains (drawn)) << drawn.toString();

    const auto capHeightMiddle = drawn.getCentreY();
    // Clips to the last three drawn columns; the bounds found there are relative to that clipped
    // image, whose top is drawn.getY().
    const auto endOfText = widgets_test::paintedBounds (image.getClippedImage (drawn.withLeft (drawn.getRight() - 3)), juce::Colours::black);
    // Subtracting drawn.getY() puts the line's middle in the clipped image's coordinates; a top
    // below it means only low dots, not full-height capitals, end the text.
    EXPECT_GT (endOfText.getY(), capHeightMiddle - drawn.getY()) << "the last columns reach up to row "
                                                                  << endOfText.getY() + drawn.getY();
}
