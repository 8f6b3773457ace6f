#include "ui/theme/IconSet.h"
#include "widgets/harness/Render.h"

#include <gtest/gtest.h>

using vantrel::ui::IconId;
using vantrel::ui::IconSet;

namespace
{
IconId iconAt (int i)
{
    return static_cast<IconId> (i);
}

juce::Image drawn (IconId id, int size, juce::Colour colour, float inset = 0.0f)
{
    return widgets_test::renderPainting (
        size, size, [&] (juce::Graphics& g) { vantrel::ui::drawIcon (g, id, { 0.0f, 0.0f, (float) size, (float) size }, colour, inset); },
        juce::Colours::black);
}
} // namespace

TEST (IconSet, EveryIconLoadsAndTakesTheColourEverywhere)
{
    const auto red = juce::Colour (0xffff0000);
    for (int i = 0; i < IconSet::numIcons; ++i)
    {
        SCOPED_TRACE (i);
        ASSERT_NE (IconSet::cache().get (i), nullptr);

        // On black, a red icon leaves nothing but shades of red: no stroke or fill kept its own
        // colour.
        const auto image = drawn (iconAt (i), 48, red);
        EXPECT_FALSE (widgets_test::paintedBounds (image, juce::Colours::black).isEmpty());
        int untinted = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                untinted += (image.getPixelAt (x, y).getGreen() != 0 || image.getPixelAt (x, y).getBlue() != 0) ? 1 : 0;
        EXPECT_EQ (untinted, 0);
    }
}

TEST (IconSet, UnknownIdsDrawNothing)
{
    for (const int id : { -1, 23 })
    {
        EXPECT_EQ (IconSet::iconSvg (id), nullptr) << id;
        EXPECT_EQ (IconSet::cache().get (id), nullptr) << id;
        EXPECT_TRUE (widgets_test::paintedBounds (drawn (iconAt (id), 24, juce::Colours::white), juce::Colours::black).isEmpty()) << id;
        EXPECT_FALSE (vantrel::ui::makeIconPainter (iconAt (id), 16)) << id;
    }
}

TEST (IconSet, InsetKeepsTheIconInTheCentre)
{
    const juce::Rectangle<int> centre (4, 4, 16, 16);
    for (int i = 0; i < IconSet::numIcons; ++i)
    {
        const auto extent = widgets_test::paintedBounds (drawn (iconAt (i), 24, juce::Colours::white, 4.0f), juce::Colours::black);
        EXPECT_FALSE (extent.isEmpty()) << i;
        EXPECT_TRUE (centre.contains (extent)) << i << ": " << extent.toString();
    }
}

TEST (IconSet, IconsKeepTheirPlaceOnTheGrid)
{
    // Drawn at 24 px, grid units are pixels: the cross spans 6..18 plus its round caps, the down
    // chevron 9..15, rather than being stretched over the whole area.
    auto extent = widgets_test::paintedBounds (drawn (IconId::close, 24, juce::Colours::white), juce::Colours::black);
    EXPECT_NEAR (extent.getX(), 5, 1);
    EXPECT_NEAR (extent.getRight(), 19, 1);
    EXPECT_NEAR (extent.getY(), 5, 1);
    EXPECT_NEAR (extent.getBottom(), 19, 1);

    extent = widgets_test::paintedBounds (drawn (IconId::chevronDown, 24, juce::Colours::white), juce::Colours::black);
    EXPECT_NEAR (extent.getY(), 8, 1);
    EXPECT_NEAR (extent.getBottom(), 16, 1);

    // A 12 px painter in a 24 px area: the cross at half scale in the centre.
    const auto painter = vantrel::ui::makeIconPainter (IconId::close, 12);
    ASSERT_TRUE (painter);
    extent = widgets_test::paintedBounds (widgets_test::renderPainting (24, 24, [&] (juce::Graphics& g) { painter (g, { 0, 0, 24, 24 }, juce::Colours::white); }, juce::Colours::black), juce::Colours::black);
    EXPECT_NEAR (extent.getX(), 8, 1);
    EXPECT_NEAR (extent.getRight(), 16, 1);
}

TEST (IconSet, MarkTakesTheAccentColour)
{
    // 1024 units drawn at 128 px: eight units a pixel.
    const auto accent = juce::Colour (0xffc8f500);
    const auto image = drawn (IconId::brandMark, 128, accent);
    const auto at = [&] (int x, int y) { return image.getPixelAt (x / 8, y / 8); };

    EXPECT_EQ (at (512, 872), accent);         // base bar
    EXPECT_EQ (at (512, 776), accent);         // short bar
    EXPECT_EQ (at (240, 464), accent);         // horizontal bar
    EXPECT_EQ (at (512, 172), accent);         // top of the outer arch
    EXPECT_EQ (at (512, 292), accent);         // top of the inner arch
    EXPECT_EQ (at (512, 640), juce::Colours::black); // inside the inner arch
    EXPECT_EQ (at (512, 824), juce::Colours::black); // between the short bar and the base

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getBlue(), 0) << x << ", " << y; // DBED56 has blue, the accent none
}
