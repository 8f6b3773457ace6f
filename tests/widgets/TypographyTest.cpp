/*
 * Checks the typography module under the test harness. The four faces (regular, semibold, mono and
 * italic) are fetched from shared accessors that must hand back the same objects on every call and
 * from any thread. Each face must draw its own outline for the special characters, rather than the
 * framework's fallback face. Every numbered text style must map to its face, height and tracking.
 * drawText must capitalise eyebrow text and keep long text inside its area. The file also covers
 * grid-snapped chip widths from measured text and the look that styleTextEditor gives a text
 * editor under the probe theme.
 */
#include "corvel/widgets/Theme.h"
#include "corvel/widgets/Typography.h"
#include "widgets/harness/Render.h"

#include <gtest/gtest.h>

#include <thread>

using corvel::TextStyle;
namespace typography = corvel::typography;

namespace
{
// Asks the face for the outline of one character and returns the outline's bounding box. An empty
// box means the face drew nothing for that character. Comparing boxes is a cheap way to tell two
// faces' glyphs apart without comparing whole paths.
juce::Rectangle<float> outlineBounds (juce::Typeface& face, juce::juce_wchar c)
{
    juce::Path p;
    // The character code itself is passed as the glyph number.
    face.getOutlineForGlyph (static_cast<int> (c), p);
    return p.getBounds();
}
} // namespace

TEST (Typography, ThreeFacesLoadFromMemoryOnce)
{
    const auto regular = typography::regularTypeface();
    const auto semibold = typography::semiboldTypeface();
    const auto mono = typography::monoTypeface();
    ASSERT_NE (regular, nullptr);
    ASSERT_NE (semibold, nullptr);
    ASSERT_NE (mono, nullptr);
    // The accessors return reference-counted pointers, so equality here means the same typeface
    // object. The three faces must be three distinct objects.
    EXPECT_TRUE (regular != semibold && semibold != mono && regular != mono);
    EXPECT_EQ (typography::regularTypeface(), regular); // kept, not rebuilt
    EXPECT_EQ (typography::monoTypeface(), mono);

    // Real outlines from each face; the semibold strokes are heavier than the regular ones.
    for (auto* face : { regular.get(), semibold.get(), mono.get() })
        EXPECT_FALSE (outlineBounds (*face, 'A').isEmpty()) << face->getName();

    // The monospaced face is what it claims: every character has the same advance.
    EXPECT_FLOAT_EQ (mono->getStringWidth ("iiii"), mono->getStringWidth ("WWWW"));
    // The regular face is proportional, so four narrow letters come out narrower than four wide
    // ones. This is the opposite of the mono check above.
    EXPECT_LT (regular->getStringWidth ("iiii"), regular->getStringWidth ("WWWW"));
    // Same text at the same default height: the semibold face's advances add up to more than the
    // regular face's.
    EXPECT_GT (semibold->getStringWidth ("Oscillator"), regular->getStringWidth ("Oscillator"));
}

// Six threads call the semibold accessor at the same time and each stores the address it got.
// Every stored address must match the one the test thread gets afterwards, so the face created on
// first use is shared and not duplicated.
TEST (Typography, FacesAreSharedAcrossThreads)
{
    // The vector is sized before any thread starts, so each thread writes only its own slot and
    // nothing reallocates underneath them. Only the raw address is kept, for comparison.
    std::vector<juce::Typeface*> seen (6);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&seen, i] { seen[i] = typography::semiboldTypeface().get(); });
    // Joining every thread before reading the slots makes their writes visible to this thread.
    for (auto& t : threads)
        t.join();
    for (auto* s : seen)
        EXPECT_EQ (s, typography::semiboldTypeface().get());
}

TEST (Typography, FacesCarryEveryCharacterTheProgramDraws)
{
    // A character a face lacks comes from the framework's fallback face instead: the outline would
    // then be the fallback's.
    auto fallback = juce::Font (juce::Font::getFallbackFontName(), juce::Font::getFallbackFontStyle(), 10.0f).getTypefacePtr();
    ASSERT_NE (fallback, nullptr);
    const juce::String characters = juce::CharPointer_UTF8 ("\xe2\x80\x94\xe2\x80\xba\xc2\xb7\xe2\x80\xa2\xe2\x88\x92\xc2\xb0\xc2\xb1");
    // Checks that the UTF-8 bytes decode to exactly seven characters, so that a mistyped byte
    // cannot silently shrink the loop below.
    ASSERT_EQ (characters.length(), 7); // — › · • − ° ±

    for (auto face : { typography::regularTypeface(), typography::semiboldTypeface(), typography::monoTypeface() })
    {
        for (auto c : characters)
        {
            const auto own = outlineBounds (*face, c);
            EXPECT_FALSE (own.isEmpty()) << face->getName() << " U+" << juce::String::toHexString ((int) c);
            // Equal bounding boxes would mean the outline is the fallback's. Each failure message
            // names the face and prints the character's code in hexadecimal.
            EXPECT_NE (own, outlineBounds (*fallback, c)) << face->getName() << " U+" << juce::String::toHexString ((int) c);
        }
    }
}

// Each row gives a style number, the face it must use, its height and its tracking in pixels. The
// font's kerning factor is checked as tracking divided by height: style 0 gives 0.375 / 15 =
// 0.025, and style 2 gives 0.88 / 11 = 0.08.
TEST (Typography, TextStylesHaveTheirFaceSizeAndTracking)
{
    struct Row
    {
        int style;
        juce::Typeface* face;
        float height, tracking;
    };
    auto* R = typography::regularTypeface().get();
    auto* S = typography::semiboldTypeface().get();
    auto* M = typography::monoTypeface().get();
    auto* I = typography::italicTypeface().get();
    // Style -1 lies outside the numbered styles and expects the regular face at 14 with no
    // tracking, the same as styles 4 and 16.
    const Row rows[] = {
        { 0, S, 15, 0.375f }, { 1, S, 18, 0 }, { 2, S, 11, 0.88f }, { 3, S, 13, 0 }, { 4, R, 14, 0 },
        { 5, R, 12, 0 },      { 6, S, 13, 0 }, { 7, S, 14, 0 },     { 8, R, 11, 0 }, { 9, S, 12, 0 },
        { 10, M, 12, 0 },     { 11, R, 11, 0 }, { 12, I, 12, 0 },   { 13, R, 12, 0 }, { 14, R, 11, 0 },
        { 15, R, 30, 0 },     { 16, R, 14, 0 }, { -1, R, 14, 0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.style);
        // The style is built straight from the int, so -1 reaches typography::font unchanged.
        const auto f = typography::font (TextStyle (row.style));
        EXPECT_EQ (f.getTypefacePtr().get(), row.face);
        EXPECT_FLOAT_EQ (f.getHeight(), row.height);
        EXPECT_NEAR (f.getExtraKerningFactor(), row.tracking / row.height, 1.0e-6);
        // Only style 12 is italic, and it is also the only row that uses the italic face.
        EXPECT_EQ (f.isItalic(), row.style == 12);
    }
}

TEST (Typography, ItalicKeepsTheEmbeddedFace)
{
    auto italic = typography::font (TextStyle::italic);
    ASSERT_TRUE (italic.isItalic());
    EXPECT_EQ (italic.getTypefaceName(), typography::regularTypeface()->getName());

    // Copies and size changes keep it too.
    auto bigger = italic.withHeight (20.0f);
    EXPECT_EQ (bigger.getTypefacePtr(), typography::italicTypeface());
    EXPECT_TRUE (bigger.isItalic());

    // The glyphs are the regular face's, slanted: same advance, leaning outline.
    auto upright = typography::makeFont (typography::regularTypeface(), 12.0f);
    EXPECT_FLOAT_EQ (italic.getStringWidthFloat ("Slant"), upright.getStringWidthFloat ("Slant"));
    const auto lean = outlineBounds (*typography::italicTypeface(), 'l');
    const auto straight = outlineBounds (*typography::regularTypeface(), 'l');
    // A slant shears the glyph sideways. The upright 'l' is a thin stroke, while the slanted one's
    // box is more than 1.5 times as wide and exactly as tall.
    EXPECT_GT (lean.getWidth(), straight.getWidth() * 1.5f);
    EXPECT_FLOAT_EQ (lean.getHeight(), straight.getHeight());

    // And it renders differently from the upright text.
    const auto draw = [] (TextStyle style)
    {
        return widgets_test::renderPainting (80, 20, [style] (juce::Graphics& g)
                                             { typography::drawText (g, style, "Italic", { 0, 0, 80, 20 }, juce::Colours::white, juce::Justification::centredLeft); });
    };
    // More than 20 pixels must differ by more than 8 between the two renders of the same word.
    EXPECT_GT (widgets_test::countDifferentPixels (draw (TextStyle::italic), draw (TextStyle::label), 8), 20);
}

TEST (Typography, FontHelpers)
{
    // A null typeface still yields a usable font at the requested height.
    const auto plain = typography::makeFont (nullptr, 10.0f);
    EXPECT_FLOAT_EQ (plain.getHeight(), 10.0f);

    const auto f = typography::makeFont (typography::regularTypeface(), 11.0f);
    EXPECT_FLOAT_EQ (typography::withTracking (f, 0.0f).getExtraKerningFactor(), 0.0f);
    // withTracking takes pixels and divides by the font height: 1.1 / 11 = 0.1, and 0 gives 0.
    EXPECT_FLOAT_EQ (typography::withTracking (f, 1.1f).getExtraKerningFactor(), 0.1f);
    EXPECT_EQ (typography::withTracking (f, 1.1f).getTypefacePtr(), typography::regularTypeface());
}

TEST (Typography, EyebrowTextIsDrawnInCapitals)
{
    const auto draw = [] (TextStyle style, const char* text)
    {
        return widgets_test::renderPainting (120, 20, [=] (juce::Graphics& g)
                                             { typography::drawText (g, style, text, { 2, 0, 116, 20 }, juce::Colours::white, juce::Justification::centredLeft); });
    };
    // The two renders are pixel for pixel the same, so the eyebrow style capitalises its text
    // before drawing it.
    EXPECT_EQ (widgets_test::countDifferentPixels (draw (TextStyle::eyebrow, "Osc"), draw (TextStyle::eyebrow, "OSC")), 0);
    // The label style draws the text as given, so the two spellings differ.
    EXPECT_GT (widgets_test::countDifferentPixels (draw (TextStyle::label, "Osc"), draw (TextStyle::label, "OSC")), 0);
    EXPECT_GT (widgets_test::countDifferentPixels (draw (TextStyle::label, "Osc"), widgets_test::renderPainting (120, 20, [] (juce::Graphics&) {})), 10);
}

TEST (Typography, LongTextIsFittedOnOneLineWithinItsArea)
{
    const auto img = widgets_test::renderPainting (100, 40, [] (juce::Graphics& g)
                                                   {
                                                       typography::drawText (g, TextStyle::label, "A very long label that cannot possibly fit here",
                                                                             { 10, 10, 60, 20 }, juce::Colours::white, juce::Justification::centredLeft);
                                                   });
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
        {
            // Only pixels outside the 60 by 20 area at (10, 10) are checked. Each must still be
            // the harness background, so the text neither wraps below nor spills sideways. ASSERT
            // stops at the first stray pixel instead of reporting thousands.
            if (x < 10 || x >= 70 || y < 10 || y >= 30)
            {
                ASSERT_EQ (img.getPixelAt (x, y), widgets_test::renderBackground) << x << ", " << y;
            }
        }
}

TEST (ChipWidth, LinesUpOnTheGrid)
{
    struct Case
    {
        float width;
        bool icon;
        int expected;
    };
    // The results step by 56: 48, 104, 160, 216. Without an icon the text may be up to 16 narrower
    // than the chip: 32 fits 48 and 144 fits 160, while 33 or even 32.2 moves up to 104. An icon
    // moves 20 up to 104 and 100 up to 160. A width of 0 still gets the smallest chip, 48.
    for (const auto& c : { Case { 20, false, 48 }, Case { 20, true, 104 }, Case { 32, false, 48 }, Case { 33, false, 104 },
                           Case { 32.2f, false, 104 }, Case { 100, true, 160 }, Case { 0, false, 48 }, Case { 144, false, 160 },
                           Case { 145, false, 216 } })
        EXPECT_EQ (corvel::widgets::chipWidthForTextWidth (c.width, c.icon), c.expected) << c.width << (c.icon ? " icon" : "");

    // Measured widths: glyph bounds on one line, white space included.
    const auto font = typography::font (TextStyle::label);
    const auto measured = corvel::widgets::measureTextWidth (font, "Filter Env");
    EXPECT_GT (measured, 30.0f);
    // The doubled space measures wider, so the measurement includes white space and does not
    // merely span the glyph ink.
    EXPECT_GT (corvel::widgets::measureTextWidth (font, "Filter  Env"), measured);
    // chipWidthForText is the measurement followed by the grid snap, with nothing else added.
    EXPECT_EQ (corvel::widgets::chipWidthForText (font, "Filter Env", true), corvel::widgets::chipWidthForTextWidth (measured, true));

    // Up to 8 characters measure in the compact style, longer labels in the label style.
    const auto eight = juce::String ("Wwwwwwww");
    const auto nine = juce::String ("Wwwwwwwww");
    // Eight characters, with no icon, are measured in the compact label style.
    EXPECT_EQ (corvel::widgets::chipWidthForLabel (eight, false),
               corvel::widgets::chipWidthForTextWidth (corvel::widgets::measureTextWidth (typography::font (TextStyle::labelCompact), eight), false));
    // Nine characters, this time with an icon, are measured in the full label style.
    EXPECT_EQ (corvel::widgets::chipWidthForLabel (nine, true),
               corvel::widgets::chipWidthForTextWidth (corvel::widgets::measureTextWidth (typography::font (TextStyle::label), nine), true));
}

TEST (StyleTextEditor, VariantsAndThemeColours)
{
    // The probe theme stays installed until the end of the test. P turns a role into the probe
    // theme's colour for that role.
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    using corvel::ColourRole;
    const auto P = widgets_test::probeColour;

    juce::TextEditor right;
    corvel::widgets::styleTextEditor (right, 2);
    EXPECT_FALSE (right.isMultiLine());
    EXPECT_EQ (right.getJustificationType(), juce::Justification::centredRight);
    EXPECT_EQ (right.getFont().getTypefacePtr(), typography::semiboldTypeface());
    EXPECT_FLOAT_EQ (right.getFont().getHeight(), 13.0f);
    // One pixel above and below and eight at each side. The left indent of 8 matches the side
    // border.
    EXPECT_EQ (right.getBorder(), juce::BorderSize<int> (1, 8, 1, 8));
    EXPECT_EQ (right.getLeftIndent(), 8);
    EXPECT_EQ (right.getTopIndent(), 0);
    EXPECT_EQ (right.findColour (juce::TextEditor::backgroundColourId), P (ColourRole::surfaceOverlay)); // control.value fill
    EXPECT_EQ (right.findColour (juce::TextEditor::textColourId), P (ColourRole::textPrimary));
    EXPECT_EQ (right.findColour (juce::TextEditor::highlightedTextColourId), P (ColourRole::textPrimary));
    EXPECT_EQ (right.findColour (juce::TextEditor::outlineColourId), P (ColourRole::borderSubtle));
    EXPECT_EQ (right.findColour (juce::TextEditor::focusedOutlineColourId), P (ColourRole::borderFocus));
    // The selection colour is the accent at 35% opacity, while the caret takes the accent
    // unchanged.
    EXPECT_EQ (right.findColour (juce::TextEditor::highlightColourId), P (ColourRole::accentPrimary).withAlpha (0.35f));
    EXPECT_EQ (right.findColour (juce::CaretComponent::caretColourId), P (ColourRole::accentPrimary));

    // Variants 0, 1 and 3 share one look: left-aligned, regular face, height 14.
    for (const int variant : { 0, 1, 3 })
    {
        juce::TextEditor left;
        corvel::widgets::styleTextEditor (left, variant);
        EXPECT_EQ (left.getJustificationType(), juce::Justification::centredLeft);
        EXPECT_EQ (left.getFont().getTypefacePtr(), typography::regularTypeface());
        EXPECT_FLOAT_EQ (left.getFont().getHeight(), 14.0f);
    }

    juce::TextEditor other;
    const juce::Font before (21.0f);
    other.setFont (before);
    other.setJustification (juce::Justification::centredTop);
    // Variant 7 is none of the variants checked above. It keeps the editor's own justification and
    // 21-pixel font, yet still receives the theme's text colour.
    corvel::widgets::styleTextEditor (other, 7);
    EXPECT_EQ (other.getJustificationType(), juce::Justification::centredTop);
    EXPECT_FLOAT_EQ (other.getFont().getHeight(), 21.0f);
    EXPECT_EQ (other.findColour (juce::TextEditor::textColourId), P (ColourRole::textPrimary));
}
