// The product look and feel drawing the framework's buttons, combo boxes and labels.

#include "ui/theme/ThemeFixture.h"

#include "ui/theme/LookAndFeel.h"
#include "widgets/harness/Render.h"

namespace vantrel::test
{
namespace
{
using widgets_test::near;
using widgets_test::renderComponent;
using widgets_test::renderPainting;

// Counts the pixels that near accepts as the given colour at the given tolerance, so a test can
// ask whether a token's colour shows up anywhere in a render, or nowhere.
int countPixels (const juce::Image& image, juce::Colour colour, int tolerance = 0)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += near (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;
    return count;
}
} // namespace

// Members are built in declaration order, so lookAndFeel is constructed with the probe theme and
// light already in place and destroyed before either is undone.
class LookAndFeelTest : public ThemeFixture
{
protected:
    widgets_test::ScopedTheme probeTheme { widgets_test::makeProbeTheme() };
    widgets_test::ScopedLight noLight;
    ui::LookAndFeel lookAndFeel;
};

TEST_F (LookAndFeelTest, ButtonTextSizeCapitalsAndColour)
{
    juce::TextButton button ("Go");
    // Each pair is a button height and the font height it must give: 16 gives 8, 18 gives 10, 24
    // gives 12.
    for (const auto& [height, fontHeight] : { std::pair { 16, 8.0f }, { 18, 10.0f }, { 24, 12.0f } })
        EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, height).getHeight(), fontHeight) << height;

    // Distinct colours so that each pixel names the token that painted it.
    ui::tokens().textDisabled = juce::Colour (0xffff00ff);
    ui::tokens().controlText = juce::Colour (0xff00ff00);
    ui::tokens().textSecondary = juce::Colour (0xff0000ff);
    button.setSize (80, 24);
    // The button is toggled on, yet its enabled text is still expected in controlText.
    button.setToggleState (true, juce::dontSendNotification);
    const auto draw = [&] { return renderPainting (80, 24, [&] (juce::Graphics& g) { lookAndFeel.drawButtonText (g, button, false, false); }); };

    auto image = draw();
    EXPECT_GT (countPixels (image, ui::tokens().controlText), 0);
    button.setEnabled (false);
    image = draw();
    EXPECT_GT (countPixels (image, ui::tokens().textDisabled), 0);
    // At tolerance 60 not even a near match of controlText may appear, so disabled text is drawn
    // purely from textDisabled and does not blend in the enabled colour.
    EXPECT_EQ (countPixels (image, ui::tokens().controlText, 60), 0);
    // Drawing the caption must leave the button's own text untouched.
    EXPECT_EQ (button.getButtonText(), "Go");
}

TEST_F (LookAndFeelTest, ComboBoxTextPlaceAndArrowZoneByStyle)
{
    ui::tokens().controlDropdownBorder = juce::Colour (0xffff0000);
    ui::tokens().controlDropdownBgActive = juce::Colour (0xff0000ff);
    struct Row
    {
        const char* property;
        juce::Rectangle<int> text;
        int zone;
    };
    // Each row gives the property set on a 120 by 24 box, the label bounds expected and the width
    // of the arrow zone at the right. A plain box starts its text at x 8, 86 wide, beside a 30 px
    // zone. Both compactChoice prefixes must give the same layout.
    const Row rows[] = {
        { nullptr, { 8, 1, 120 - 34, 22 }, 30 },
        { "corvel.compactChoice", { 5, 1, 120 - 24, 22 }, 20 },
        { "vantrel.compactChoice", { 5, 1, 120 - 24, 22 }, 20 },
        { "corvel.headerChoice", { 4, 1, 120 - 20, 22 }, 18 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.property != nullptr ? row.property : "plain");
        juce::ComboBox box;
        box.setSize (120, 24);
        if (row.property != nullptr)
            box.getProperties().set (row.property, true);
        juce::Label label;
        lookAndFeel.positionComboBoxText (box, label);
        EXPECT_EQ (label.getBounds(), row.text);

        const auto image = renderPainting (120, 24, [&] (juce::Graphics& g) { lookAndFeel.drawComboBox (g, 120, 24, false, 0, 0, 0, 0, box); });
        // The separator is sampled one pixel inside the zone's left edge, at x 91 for the plain 30
        // px zone, and must carry the red border token. Three pixels in, the zone must show the
        // blue fill. Two pixels left of the zone, that blue must be absent.
        const auto separator = image.getPixelAt (120 - row.zone + 1, 12);
        EXPECT_GT (separator.getRed(), 180) << widgets_test::describe (separator);
        const auto inside = image.getPixelAt (120 - row.zone + 3, 6);
        EXPECT_GT (inside.getBlue(), inside.getRed() + 60) << widgets_test::describe (inside); // the zone's fill
        const auto outside = image.getPixelAt (120 - row.zone - 2, 6);
        EXPECT_LT (outside.getBlue(), 200) << widgets_test::describe (outside);
    }
}

TEST_F (LookAndFeelTest, LabelsShowCapitalsButKeepTheirText)
{
    const auto render = [this] (const char* text)
    {
        juce::Label label ({}, text);
        label.setLookAndFeel (&lookAndFeel);
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setSize (100, 20);
        auto image = renderComponent (label);
        EXPECT_EQ (label.getText(), text);
        label.setLookAndFeel (nullptr);
        return image;
    };
    const auto mixed = render ("Cutoff");
    // No differing pixels means mixed-case text is drawn as capitals, while each render also
    // checks that the label's text stays as given.
    EXPECT_EQ (widgets_test::countDifferentPixels (mixed, render ("CUTOFF")), 0);
}

TEST_F (LookAndFeelTest, SurfaceVariantNamesAreExact)
{
    using V = corvel::paint::SurfaceVariant;
    const auto variantOf = [] (const char* text)
    {
        juce::Component c;
        c.getProperties().set ("vantrel.surfaceVariant", text);
        // command is the fallback passed in, so any name that does not match exactly, including a
        // change of case, yields it.
        return ui::LookAndFeel::surfaceVariantOf (c, V::command);
    };
    EXPECT_EQ (variantOf ("choiceField"), V::choice);
    EXPECT_EQ (variantOf ("valueField"), V::valueInput);
    EXPECT_EQ (variantOf ("plotPanel"), V::plot);
    EXPECT_EQ (variantOf ("Choice"), V::command);

    // So a button named "Choice" paints exactly as a plain command button.
    const auto draw = [this] (const char* variant)
    {
        juce::TextButton button;
        button.setSize (60, 24);
        if (variant != nullptr)
            button.getProperties().set ("vantrel.surfaceVariant", variant);
        return renderPainting (60, 24, [&] (juce::Graphics& g) { lookAndFeel.drawButtonBackground (g, button, {}, false, false); });
    };
    const auto command = draw (nullptr);
    EXPECT_EQ (widgets_test::countDifferentPixels (draw ("Choice"), command), 0);
    // A known variant must paint differently, so the match above is not simply because variants
    // never change the drawing.
    EXPECT_GT (widgets_test::countDifferentPixels (draw ("toggle"), command), 0);
}
} // namespace vantrel::test
