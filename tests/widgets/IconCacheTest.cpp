#include "corvel/widgets/SvgIcon.h"
#include "widgets/harness/Render.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace svg_icon = corvel::svg_icon;

namespace
{
// A 24-unit icon: a white square filling it, and a green dot that tinting must leave alone.
std::unique_ptr<juce::Drawable> makeIcon()
{
    return juce::Drawable::createFromSVG (*juce::XmlDocument::parse (
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">
             <rect x="0" y="0" width="24" height="24" fill="#ffffff"/>
             <rect x="10" y="10" width="4" height="4" fill="#00ff00"/>
           </svg>)"));
}
} // namespace

TEST (IconCache, OutOfRangeIndicesNeverCallTheLoader)
{
    int calls = 0;
    svg_icon::IconCache cache (3, [&calls] (int) { ++calls; return makeIcon(); });
    EXPECT_EQ (cache.get (-1), nullptr);
    EXPECT_EQ (cache.get (3), nullptr);
    EXPECT_EQ (calls, 0);
    EXPECT_FALSE (cache.painter (3, 16));

    svg_icon::IconCache noLoader (2, nullptr);
    EXPECT_EQ (noLoader.get (0), nullptr);
}

TEST (IconCache, EachIconIsBuiltOnceEvenWhenMissing)
{
    std::array<int, 3> calls {};
    svg_icon::IconCache cache (3, [&calls] (int i) -> std::unique_ptr<juce::Drawable>
                               {
                                   ++calls[(size_t) i];
                                   return i == 1 ? nullptr : makeIcon();
                               });
    const auto* first = cache.get (0);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (cache.get (0), first);
    EXPECT_EQ (cache.get (1), nullptr);
    EXPECT_EQ (cache.get (1), nullptr);
    EXPECT_FALSE (cache.painter (1, 16)); // a missing icon gives an empty painter
    EXPECT_EQ (calls[0], 1);
    EXPECT_EQ (calls[1], 1);
    EXPECT_EQ (calls[2], 0);
}

TEST (IconCache, ConcurrentFirstRequestsBuildOnce)
{
    // Painting asks from the message thread and the OpenGL render thread alike.
    constexpr int count = 8;
    std::atomic<int> calls { 0 };
    svg_icon::IconCache cache (count, [&calls] (int)
                               {
                                   ++calls;
                                   std::this_thread::sleep_for (std::chrono::milliseconds (2));
                                   return makeIcon();
                               });

    std::vector<std::thread> threads;
    std::vector<std::array<const juce::Drawable*, count>> seen (6);
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back ([&, t]
                              {
                                  // Each thread walks the slots from a different start.
                                  for (int i = 0; i < count; ++i)
                                  {
                                      const auto index = (i + (int) t) % count;
                                      seen[t][(size_t) index] = cache.get (index);
                                  }
                              });
    for (auto& t : threads)
        t.join();

    EXPECT_EQ (calls.load(), count);
    for (const auto& row : seen)
        for (int i = 0; i < count; ++i)
            EXPECT_EQ (row[(size_t) i], cache.get (i));
}

TEST (IconTint, ReplacesOnlyOpaqueWhite)
{
    const auto icon = makeIcon();
    const auto red = juce::Colour (0xffd02020);
    const auto img = widgets_test::renderPainting (24, 24, [&] (juce::Graphics& g)
                                                   { svg_icon::tintedCopy (*icon, red)->drawWithin (g, { 0, 0, 24, 24 }, juce::RectanglePlacement::centred, 1.0f); });
    EXPECT_PIXEL (img, 3, 3, red, 0);
    EXPECT_PIXEL (img, 12, 12, juce::Colour (0xff00ff00), 0);

    // The cache's own drawable stays white.
    const auto plain = widgets_test::renderPainting (24, 24, [&] (juce::Graphics& g)
                                                     { icon->drawWithin (g, { 0, 0, 24, 24 }, juce::RectanglePlacement::centred, 1.0f); });
    EXPECT_PIXEL (plain, 3, 3, juce::Colours::white, 0);
}

TEST (IconTint, DrawingPlacesTheIcon)
{
    svg_icon::IconCache cache (1, [] (int) { return makeIcon(); });
    const auto blue = juce::Colour (0xff2040e0);
    const auto bg = widgets_test::renderBackground;

    // A 16-pixel painter in a 24 x 24 area: the centred 16 x 16 square.
    const auto painter = cache.painter (0, 16);
    ASSERT_TRUE (painter);
    auto img = widgets_test::renderPainting (24, 24, [&] (juce::Graphics& g) { painter (g, { 0, 0, 24, 24 }, blue); });
    EXPECT_PIXEL (img, 3, 12, bg, 0);
    EXPECT_PIXEL (img, 4, 5, blue, 0);
    EXPECT_PIXEL (img, 19, 19, blue, 0);
    EXPECT_PIXEL (img, 20, 12, bg, 0);

    // In a 12 x 12 area it uses the whole area.
    img = widgets_test::renderPainting (12, 12, [&] (juce::Graphics& g) { painter (g, { 0, 0, 12, 12 }, blue); });
    EXPECT_PIXEL (img, 0, 0, blue, 2);
    EXPECT_PIXEL (img, 11, 11, blue, 2);

    // draw: the area reduced by the inset, proportions kept, centred.
    img = widgets_test::renderPainting (40, 24, [&] (juce::Graphics& g) { cache.draw (g, 0, { 0, 0, 40, 24 }, blue, 2.0f); });
    EXPECT_PIXEL (img, 20, 1, bg, 0);
    EXPECT_PIXEL (img, 20, 2, blue, 0);
    EXPECT_PIXEL (img, 10, 12, blue, 2); // 20 x 20, centred in the 36 x 20 area
    EXPECT_PIXEL (img, 9, 12, bg, 0);
    EXPECT_PIXEL (img, 29, 12, blue, 2);
    EXPECT_PIXEL (img, 30, 12, bg, 0);

    // Tinted copies are kept per colour: more colours than are kept, in turn and again, each
    // draw in their own colour.
    for (int round = 0; round < 2; ++round)
        for (const auto colour : { blue, juce::Colour (0xffd02020), juce::Colour (0xff20c040), juce::Colour (0xffe0c020),
                                   juce::Colour (0xffa040e0), juce::Colour (0xff40e0e0) })
        {
            EXPECT_PIXEL (widgets_test::renderPainting (24, 24, [&] (juce::Graphics& g) { painter (g, { 0, 0, 24, 24 }, colour); }),
                          4, 5, colour, 0);
            EXPECT_PIXEL (widgets_test::renderPainting (40, 24, [&] (juce::Graphics& g) { cache.draw (g, 0, { 0, 0, 40, 24 }, colour, 2.0f); }),
                          20, 2, colour, 0);
        }
}
