// Command, chip, icon and tab buttons, the toggle, segment cells and the bypass chip.

#include "corvel/widgets/BypassToggleChip.h"
#include "corvel/widgets/ThemeJson.h"
#include "corvel/widgets/ChipButton.h"
#include "corvel/widgets/CommandButton.h"
#include "corvel/widgets/IconButton.h"
#include "corvel/widgets/SegmentCell.h"
#include "corvel/widgets/Tab.h"
#include "corvel/widgets/Toggle.h"
#include "corvel/widgets/Typography.h"
#include "widgets/controls/ControlsSupport.h"
#include "widgets/harness/TestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using corvel::ColourRole;
using namespace corvel::widgets;
using controls_test::countPixelsNear;
using widgets_test::probeColour;
using widgets_test::pumpMessages;
using widgets_test::pumpUntil;

namespace
{
IconPainter squareIcon()
{
    // Fills the whole rectangle it is given in the colour it is given. Icon pixels then carry
    // exactly the colour the button passed in and are easy to count.
    return [] (juce::Graphics& g, const juce::Rectangle<float>& r, juce::Colour c)
    {
        g.setColour (c);
        g.fillRect (r);
    };
}

int textPixels (juce::Component& c, ColourRole role)
{
    // Renders the component and counts pixels within 8 of the probe theme's colour for the role.
    // In these tests that count stands for the number of label or icon pixels in that colour.
    return countPixelsNear (widgets_test::renderComponent (c), probeColour (role), 8);
}
} // namespace

TEST (CommandButtonLayout, IconAndTextShareTheContentArea)
{
    struct Case
    {
        int buttonWidth, textWidth, iconSize;
        juce::Rectangle<int> icon, text;
    };
    // In the first case the content area is 84 wide and starts 8 in. The icon sits at 8 + 11 = 19,
    // and the text at 19 + 16 + 6 = 41. The icon's y of 14 is (44 - 16) / 2. With the icon hidden,
    // the 40-wide text centres at 8 + (84 - 40) / 2 = 30. When the text is too wide, it gets 84 -
    // 16 - 6 = 62.
    const Case cases[] = {
        // Content 84 wide: a group of 16 + 6 + 40 = 62 starts 11 pixels in.
        { 100, 40, 16, { 19, 14, 16, 16 }, { 41, 0, 40, 44 } },
        // Content 14 wide: no room for text, the icon alone (14 square) centred.
        { 30, 40, 16, { 8, 15, 14, 14 }, {} },
        // No text: the icon alone, centred.
        { 100, 0, 16, { 42, 14, 16, 16 }, {} },
        // A negative icon size hides the icon; the text keeps the whole group.
        { 100, 40, -1, { 30, 22, 0, 0 }, { 30, 0, 40, 44 } },
        // A text wider than the content is cut to what is left after the icon.
        { 100, 200, 16, { 8, 14, 16, 16 }, { 30, 0, 62, 44 } },
    };

    for (const auto& c : cases)
    {
        CommandButton button ("Go");
        button.setSize (c.buttonWidth, 44);
        const auto layout = CommandButton::layoutContent (button.getContentArea(), c.textWidth, c.iconSize);
        EXPECT_EQ (layout.icon, c.icon) << c.buttonWidth << " / " << c.textWidth << " / " << c.iconSize;
        EXPECT_EQ (layout.text, c.text) << c.buttonWidth << " / " << c.textWidth << " / " << c.iconSize;
    }
}

TEST (Buttons, ConstructionSetsSizeCursorFocusToggleAndTexts)
{
    CommandButton command ("Cancel", ButtonVariant::destructive);
    ChipButton chip ("Bass");
    IconButton icon ("Settings", squareIcon());
    Tab tab ("Sound");
    Toggle toggle ("Latch");
    SegmentCell cell ("1/4");

    const auto pointing = juce::MouseCursor (juce::MouseCursor::PointingHandCursor);
    // Every button but the toggle shows the pointing hand.
    for (juce::Button* b : std::initializer_list<juce::Button*> { &command, &chip, &icon, &tab, &cell })
        EXPECT_EQ (b->getMouseCursor(), pointing) << b->getName();
    EXPECT_EQ (toggle.getMouseCursor(), juce::MouseCursor()) << "the toggle keeps the default cursor";

    for (juce::Button* b : std::initializer_list<juce::Button*> { &command, &chip, &icon, &tab, &toggle, &cell })
        EXPECT_TRUE (b->getWantsKeyboardFocus()) << b->getName();

    // Only the tab, the toggle and the segment cell flip their state on a click. The command, chip
    // and icon buttons stay stateless.
    EXPECT_FALSE (command.getClickingTogglesState());
    EXPECT_FALSE (chip.getClickingTogglesState());
    EXPECT_FALSE (icon.getClickingTogglesState());
    EXPECT_TRUE (tab.getClickingTogglesState());
    EXPECT_TRUE (toggle.getClickingTogglesState());
    EXPECT_TRUE (cell.getClickingTogglesState());

    EXPECT_EQ (command.getTitle(), "Cancel");
    EXPECT_EQ (command.getTooltip(), "Cancel");
    EXPECT_EQ (chip.getTooltip(), "Bass");
    EXPECT_EQ (icon.getTitle(), "Settings");
    EXPECT_EQ (icon.getTooltip(), "Settings");
    EXPECT_EQ (tab.getTitle(), "Sound");
    // The tab and the segment cell have no tooltip. The command, chip, icon and toggle use their
    // name as the tooltip.
    EXPECT_TRUE (tab.getTooltip().isEmpty());
    EXPECT_EQ (toggle.getTooltip(), "Latch");
    EXPECT_TRUE (cell.getTooltip().isEmpty());

    // A new tab is 96 by 44.
    EXPECT_EQ (tab.getBounds(), juce::Rectangle<int> (0, 0, 96, 44));
    EXPECT_EQ (command.getVariant(), ButtonVariant::destructive);
}

TEST (SegmentCell, ALoneSignIsDrawnLargeEnoughToReadAtEveryScale)
{
    // The matrix's mode cells: 26 wide. The ink is the cell's text colour, off and on.
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    struct Case
    {
        const char* text;
        bool vertical; // a plus has a vertical stroke as tall as it is wide
        int bars;      // horizontal strokes, read down the centre column
    };
    // The third case is given as UTF-8 bytes and expects a vertical stroke and two horizontal
    // bars.
    const Case cases[] = { { "+", true, 1 }, { "-", false, 1 }, { "\xc2\xb1", true, 2 } };
    for (const auto& c : cases)
        for (const bool on : { false, true })
            for (const float scale : { 0.75f, 1.5f })
            {
                const auto text = juce::String (juce::CharPointer_UTF8 (c.text));
                SCOPED_TRACE (text + (on ? " on" : " off") + " at " + juce::String (scale));
                SegmentCell cell (text);
                cell.setSize (26, 48);
                cell.setToggleState (on, juce::dontSendNotification);
                // Paints the 26 by 48 cell through a scale transform into an image of the scaled
                // size. This is how the sign is checked at 75% and 150%.
                const auto image = widgets_test::renderPainting (juce::roundToInt (26 * scale), juce::roundToInt (48 * scale), [&] (juce::Graphics& g)
                {
                    g.addTransform (juce::AffineTransform::scale (scale));
                    cell.paintEntireComponent (g, true);
                });
                // A pixel counts as ink when the stroke covers most of it: nearer the text colour
                // than the cell's fill.
                const auto ink = probeColour (on ? ColourRole::textPrimary : ColourRole::textMuted);
                // A point 4 pixels down at the horizontal centre is above the sign. It gives the
                // cell's fill colour in this render.
                const auto fill = image.getPixelAt (image.getWidth() / 2, 4);
                // Sums the absolute differences of the three channels. A pixel counts as ink when
                // this distance to the text colour is smaller than the distance to the fill.
                const auto distance = [] (juce::Colour a, juce::Colour b)
                { return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()); };
                const auto isInk = [&] (int x, int y) { return distance (image.getPixelAt (x, y), ink) < distance (image.getPixelAt (x, y), fill); };
                // Inside the cell's outline (an on cell draws it in the text colour).
                const auto margin = juce::roundToInt (3 * scale);
                // Grows to the bounding box of every ink pixel found.
                juce::Rectangle<int> inked;
                for (int y = margin; y < image.getHeight() - margin; ++y)
                    for (int x = margin; x < image.getWidth() - margin; ++x)
                        if (isInk (x, y))
                            inked = inked.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : inked.getUnion ({ x, y, 1, 1 });
                // At least a third of the cell's width, whatever the scale: a caption-sized sign is
                // a 2-4 pixel dot.
                EXPECT_GE (inked.getWidth(), 26 * scale / 3.0f) << inked.toString();
                EXPECT_NEAR (inked.getCentreX(), image.getWidth() / 2.0f, 1.5f) << inked.toString();
                if (c.vertical)
                    EXPECT_GE (inked.getHeight(), inked.getWidth() * 0.9f) << inked.toString();
                else
                    EXPECT_LT (inked.getHeight(), inked.getWidth() / 2) << inked.toString();
                int bars = 0;
                bool inBar = false;
                // A column one pixel inside the ink's left edge crosses every horizontal stroke
                // but misses a centred vertical stem. Each entry from fill into ink counts as one
                // bar.
                const auto x = inked.getX() + 1;
                for (int y = inked.getY(); y < inked.getBottom(); ++y)
                {
                    const bool now = isInk (x, y);
                    bars += now && ! inBar ? 1 : 0;
                    inBar = now;
                }
                EXPECT_EQ (bars, c.bars);
            }
}

TEST (SegmentCell, IdealWidthFollowsTheCapitalisedLabel)
{
    SegmentCell shortCell ("1/4");
    EXPECT_EQ (shortCell.getWidth(), 44);
    EXPECT_EQ (shortCell.getHeight(), 44);

    const juce::String label ("Retrigger every bar");
    SegmentCell longCell (label);
    const auto font = corvel::typography::font (corvel::TextStyle::eyebrow);
    // Measured in the eyebrow style on the capitalised label, rounded up, plus 24. The short label
    // stays at the 44-pixel minimum.
    const auto expected = static_cast<int> (std::ceil (measureTextWidth (font, label.toUpperCase()))) + 24;
    EXPECT_GT (expected, 44);
    EXPECT_EQ (longCell.getWidth(), expected);
    // idealWidthFor capitalises the label before measuring it, so lower-case input gives the same
    // width.
    EXPECT_EQ (SegmentCell::idealWidthFor ("retrigger every bar"), expected) << "measured in capitals";
}

TEST (ButtonPainting, TextColoursFollowVariantStateAndTheme)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());

    CommandButton destructive ("Delete", ButtonVariant::destructive);
    destructive.setSize (120, 44);
    // The error colour, moved as far as its label needs to stand 4.5:1 on the command's fill and
    // on its hovered fill, whichever is the harder.
    const auto& theme = corvel::Theme::current();
    const auto error = probeColour (ColourRole::semanticError);
    const auto fill = theme.colour (theme.surface (corvel::SurfaceKind::controlCommand).fill);
    const auto hovered = theme.colour (ColourRole::surfaceLifted);
    const auto errorLabel = corvel::readableTextOn (
        error, corvel::contrastRatio (error, fill) < corvel::contrastRatio (error, hovered) ? fill : hovered, 4.5);
    EXPECT_GT (countPixelsNear (widgets_test::renderComponent (destructive), errorLabel, 8), 5);
    EXPECT_EQ (textPixels (destructive, ColourRole::textPrimary), 0);

    destructive.setState (juce::Button::buttonDown);
    // While the button is held, no pixel is in the error colour and more than five are in the
    // primary text colour.
    EXPECT_EQ (textPixels (destructive, ColourRole::semanticError), 0) << "held down it reads as primary text";
    EXPECT_GT (textPixels (destructive, ColourRole::textPrimary), 5);
    destructive.setState (juce::Button::buttonNormal);

    destructive.setEnabled (false);
    EXPECT_GT (textPixels (destructive, ColourRole::textDisabled), 5);
    // Disabled, the label takes the disabled text colour and loses the error colour.
    EXPECT_EQ (textPixels (destructive, ColourRole::semanticError), 0);

    ChipButton selectedDestructive ("Delete", ButtonVariant::destructive);
    selectedDestructive.setSize (120, 44);
    selectedDestructive.setSelected (true);
    // A selected destructive chip shows no error colour at all.
    EXPECT_EQ (textPixels (selectedDestructive, ColourRole::semanticError), 0);

    // Primary paints exactly like secondary.
    ChipButton primary ("Bass", ButtonVariant::primary);
    ChipButton secondary ("Bass", ButtonVariant::secondary);
    primary.setSize (104, 32);
    secondary.setSize (104, 32);
    EXPECT_EQ (widgets_test::countDifferentPixels (widgets_test::renderComponent (primary),
                                                   widgets_test::renderComponent (secondary)),
               0);

    // Icons take the text colour.
    IconButton icon ("Stop", squareIcon());
    icon.setSize (32, 32);
    auto image = widgets_test::renderComponent (icon);
    EXPECT_PIXEL (image, 16, 16, probeColour (ColourRole::textPrimary), 2);
    EXPECT_PIXEL (image, 5, 5, probeColour (ColourRole::textPrimary), 2) << "icon fills the bounds less 4";
    // At x 2 the pixel is inside the 4-pixel inset, so it is not the icon colour.
    EXPECT_FALSE (widgets_test::near (image.getPixelAt (2, 16), probeColour (ColourRole::textPrimary), 8));

    // A theme change shows at the next paint.
    auto other = widgets_test::makeProbeTheme();
    // A second theme, nested inside the first, replaces the primary text colour with a distinct
    // one. The unchanged icon picks it up at its next render, so the colour is looked up when it
    // paints and not when it is built.
    other.colours[ColourRole::textPrimary] = juce::Colour (0xff10e0c0);
    widgets_test::ScopedTheme changed (other);
    image = widgets_test::renderComponent (icon);
    EXPECT_PIXEL (image, 16, 16, juce::Colour (0xff10e0c0), 2);
}

TEST (ButtonPainting, DestructiveTabReadsAsADestructiveCommandWhileHoveredOrHeld)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    Tab tab ("Clear");
    tab.setVariant (1);
    // The exact label colour a destructive command uses, to compare against the tab's hovered
    // label.
    const auto errorLabel = corvel::widgets::buttonTextColour (true, corvel::widgets::ButtonVariant::destructive, false, false);

    EXPECT_EQ (countPixelsNear (widgets_test::renderComponent (tab), errorLabel, 8), 0);
    // At rest the destructive tab looks like any tab, in muted text, with no error colour.
    EXPECT_GT (textPixels (tab, ColourRole::textMuted), 5);

    // Hovered, in the error colour as a destructive command's label reads; held down, under the
    // press's shade, in the primary text colour as a held destructive command.
    tab.setState (juce::Button::buttonOver);
    EXPECT_GT (countPixelsNear (widgets_test::renderComponent (tab), errorLabel, 8), 5);
    tab.setState (juce::Button::buttonDown);
    EXPECT_GT (textPixels (tab, ColourRole::textPrimary), 5);

    tab.setState (juce::Button::buttonNormal);
    tab.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (textPixels (tab, ColourRole::semanticError), 0);
    // Once the tab is selected, its label is primary text, with the error colour gone.
    EXPECT_GT (textPixels (tab, ColourRole::textPrimary), 5);

    tab.setVariant (0);
    tab.setState (juce::Button::buttonOver);
    // The error colour on hover belongs to variant 1 only: variant 0 shows none.
    EXPECT_EQ (textPixels (tab, ColourRole::semanticError), 0);
}

TEST (ButtonPainting, ToggleIndicatorAndDisabledLayer)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    Toggle toggle ("Latch");
    toggle.setSize (120, 32);

    // The indicator is the 12-pixel circle at (6, 10).
    auto image = widgets_test::renderComponent (toggle);
    // Off, the circle's centre at (12, 16) shows the background. Its ring is drawn in the subtle
    // border colour at 85% opacity, found within 40 inside the box around the circle.
    EXPECT_PIXEL (image, 12, 16, widgets_test::renderBackground, 0) << "off: hollow";
    EXPECT_GT (countPixelsNear (image, probeColour (ColourRole::borderSubtle).withMultipliedAlpha (0.85f), 40,
                                { 5, 9, 14, 14 }),
               0);

    toggle.setToggleState (true, juce::dontSendNotification);
    image = widgets_test::renderComponent (toggle);
    EXPECT_PIXEL (image, 12, 16, probeColour (ColourRole::textPrimary), 2);

    toggle.setState (juce::Button::buttonDown);
    image = widgets_test::renderComponent (toggle);
    // Held, the filled circle is the primary text colour darkened 18% toward black.
    EXPECT_PIXEL (image, 12, 16, widgets_test::blend (probeColour (ColourRole::textPrimary), juce::Colours::black, 0.18f),
                  3);
    toggle.setState (juce::Button::buttonNormal);

    toggle.setEnabled (false);
    image = widgets_test::renderComponent (toggle);
    // Disabled, the filled circle reads as the primary text colour at 35% over the background.
    EXPECT_PIXEL (image, 12, 16,
                  widgets_test::blend (widgets_test::renderBackground, probeColour (ColourRole::textPrimary), 0.35f), 3);
}

TEST (ButtonPainting, ToggleWithStateTextsSaysItsStateAndKeepsItsName)
{
    Toggle toggle ("Latch");
    toggle.setSize (120, 32);
    const auto named = widgets_test::paintedText (toggle);
    EXPECT_TRUE (named.containsIgnoreCase ("Latch")) << named;

    toggle.setStateTexts ("On", "Off");
    // Once state texts are set, the painted label names the state. The check is made in capitals,
    // so the painted letter case does not matter.
    EXPECT_EQ (widgets_test::paintedText (toggle).toUpperCase(), "OFF");
    toggle.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (widgets_test::paintedText (toggle).toUpperCase(), "ON");
    // The button text stays the name; only the painted label changes.
    EXPECT_EQ (toggle.getButtonText(), "Latch");

    toggle.setStateTexts ({}, {}); // without them, the name again
    EXPECT_EQ (widgets_test::paintedText (toggle), named);
}

TEST (ButtonPainting, SegmentCellStates)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    SegmentCell cell ("Sync");
    const juce::Point<int> inside (cell.getWidth() / 2, 4);

    auto image = widgets_test::renderComponent (cell);
    // Off, the cell's fill is the raised surface at 65% over the background. Hovered, it is the
    // full raised surface. On, it is the overlay surface with primary-text label.
    EXPECT_PIXEL (image, inside.x, inside.y,
                  widgets_test::blend (widgets_test::renderBackground, probeColour (ColourRole::surfaceRaised), 0.65f), 3);

    cell.setState (juce::Button::buttonOver);
    image = widgets_test::renderComponent (cell);
    EXPECT_PIXEL (image, inside.x, inside.y, probeColour (ColourRole::surfaceRaised), 2);

    cell.setState (juce::Button::buttonNormal);
    cell.setToggleState (true, juce::dontSendNotification);
    image = widgets_test::renderComponent (cell);
    EXPECT_PIXEL (image, inside.x, inside.y, probeColour (ColourRole::surfaceOverlay), 2);
    EXPECT_GT (countPixelsNear (image, probeColour (ColourRole::textPrimary), 8), 5) << "label in primary text";

    cell.setEnabled (false);
    image = widgets_test::renderComponent (cell);
    // Disabled while on, the fill is the inactive control fill, replacing the on state's overlay.
    EXPECT_PIXEL (image, inside.x, inside.y, probeColour (ColourRole::controlFillInactive), 2);
}

// ---------------------------------------------------------------------------------------------

class BypassChip : public ::testing::Test
{
protected:
    void SetUp() override { pumpMessages (10); }

    widgets_test::TestProcessor processor;
    // A reference to the processor state's parameter named "enabled", used by every test below.
    juce::RangedAudioParameter& enabled = *processor.getState().getParameter ("enabled");
};

TEST_F (BypassChip, FollowsTheParameterAndReportsOnlyPostedChanges)
{
    enabled.setValueNotifyingHost (0.0f);
    // Sets the parameter to off and pumps, so that its queued notifications are delivered before
    // any chip exists to hear them.
    pumpMessages (20);

    BypassToggleChip chip (processor.getState(), "enabled", "Filter on", "Switches the filter.");
    EXPECT_EQ (chip.getBounds(), juce::Rectangle<int> (0, 0, 24, 24));
    EXPECT_EQ (chip.getTitle(), "Filter on");
    EXPECT_EQ (chip.getHelpText(), "Switches the filter.");
    EXPECT_TRUE (chip.getTooltip().isEmpty());
    EXPECT_FALSE (chip.getToggleState()) << "starts from the parameter";

    juce::Array<bool> reported;
    chip.onToggle = [&] (bool on) { reported.add (on); };
    // Counts the gesture begins, changes and ends written to the parameter. The counters are read
    // with load().
    widgets_test::GestureCounter gestures (enabled);

    // A click: the framework flips the state and the chip writes it in one gesture...
    chip.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (enabled.getValue(), 1.0f);
    EXPECT_EQ (gestures.begins.load(), 1);
    EXPECT_EQ (gestures.ends.load(), 1);
    EXPECT_TRUE (reported.isEmpty()) << "not from the click";

    // ... and reports it once the change comes back through the message thread.
    ASSERT_TRUE (pumpUntil ([&] { return reported.size() == 1; }));
    EXPECT_TRUE (reported[0]);

    // A host change on another thread moves the chip.
    std::thread host ([this] { enabled.setValueNotifyingHost (0.0f); });
    host.join();
    ASSERT_TRUE (pumpUntil ([&] { return reported.size() == 2; }));
    EXPECT_FALSE (reported[1]);
    EXPECT_FALSE (chip.getToggleState());
}

TEST_F (BypassChip, MissingParameterStartsOnAndWritesNothing)
{
    // The id names no parameter: the chip starts on, and flipping it writes no gesture and fires
    // no report. The gesture counter watches "enabled" to show that nothing was written there
    // either.
    BypassToggleChip chip (processor.getState(), "nope", "Missing", "");
    EXPECT_TRUE (chip.getToggleState());

    int reports = 0;
    chip.onToggle = [&] (bool) { ++reports; };
    widgets_test::GestureCounter gestures (enabled);
    chip.setToggleState (false, juce::sendNotificationSync);
    pumpMessages (30);
    EXPECT_FALSE (chip.getToggleState()) << "its painted state still flips";
    EXPECT_EQ (gestures.begins.load(), 0);
    EXPECT_EQ (gestures.changes.load(), 0);
    EXPECT_EQ (reports, 0);
}

TEST_F (BypassChip, AChangeQueuedForADestroyedChipDoesNothing)
{
    bool reported = false;
    {
        BypassToggleChip chip (processor.getState(), "enabled", "On", "");
        chip.onToggle = [&] (bool) { reported = true; };
        // The change is posted while the chip exists, and the chip is destroyed before any
        // pumping. Delivering the queued change afterwards must not reach the destroyed chip's
        // callback.
        enabled.setValueNotifyingHost (0.0f); // posted, not yet delivered
    }
    pumpMessages (30);
    EXPECT_FALSE (reported);
}

TEST_F (BypassChip, PaintsOnAndOffStates)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    const auto accent = probeColour (ColourRole::accentPrimary);

    BypassToggleChip chip (processor.getState(), "enabled", "On", "");
    chip.setSize (48, 48);
    auto image = widgets_test::renderComponent (chip);
    // The stem of the power glyph runs down the middle from the top inset.
    EXPECT_PIXEL (image, 24, 12, accent, 40);
    EXPECT_GT (countPixelsNear (image, accent, 40), 20);

    chip.setToggleState (false, juce::dontSendNotification);
    image = widgets_test::renderComponent (chip);
    EXPECT_EQ (countPixelsNear (image, accent, 40), 0);
    // Off, the glyph has no accent pixels and is drawn in the muted text colour.
    EXPECT_GT (countPixelsNear (image, probeColour (ColourRole::textMuted), 40), 10) << "muted glyph";
}

TEST_F (BypassChip, RealClicksAndKeysWriteBalancedGestures)
{
    REQUIRE_X_INPUT();
    widgets_test::TestWindow window (200, 100);
    BypassToggleChip chip (processor.getState(), "enabled", "On", "");
    Toggle toggle ("Enabled");
    window.addAndMakeVisible (chip);
    window.addAndMakeVisible (toggle);
    chip.setTopLeftPosition (20, 20);
    toggle.setBounds (60, 20, 120, 32);
    ASSERT_TRUE (window.showAndWait());

    int reports = 0;
    chip.onToggle = [&] (bool) { ++reports; };
    widgets_test::GestureCounter gestures (enabled);

    // The parameter is on from the earlier tests' setup, so the click writes 0 as one begin and
    // one end, and the report follows on the message thread.
    xinput->click (controls_test::screenCentre (chip));
    ASSERT_TRUE (pumpUntil ([&] { return reports == 1; }));
    EXPECT_EQ (enabled.getValue(), 0.0f);
    EXPECT_EQ (gestures.begins.load(), 1);
    EXPECT_EQ (gestures.ends.load(), 1);

    // The chip has the focus now: Return switches it back on.
    ASSERT_TRUE (chip.hasKeyboardFocus (false));
    // Return toggles the focused chip in a second balanced gesture, writing 1 again.
    xinput->tapKey (widgets_test::XInput::returnKey);
    ASSERT_TRUE (pumpUntil ([&] { return reports == 2; }));
    EXPECT_EQ (enabled.getValue(), 1.0f);
    EXPECT_EQ (gestures.begins.load(), 2);
    EXPECT_EQ (gestures.ends.load(), 2);

    // A toggle bound to the same parameter follows it, and its click writes it.
    toggle.attachToParameter (processor.getState(), "enabled");
    // Attaching takes the parameter's current value, on, as the toggle's state.
    EXPECT_TRUE (toggle.getToggleState());
    xinput->click (controls_test::screenCentre (toggle));
    ASSERT_TRUE (pumpUntil ([&] { return enabled.getValue() == 0.0f; }));
    EXPECT_EQ (gestures.begins.load(), 3);
    EXPECT_EQ (gestures.ends.load(), 3);
    // The toggle's write reaches the chip through the parameter, and the chip switches off.
    ASSERT_TRUE (pumpUntil ([&] { return ! chip.getToggleState(); })) << "the chip follows";

    // Attaching again replaces the binding (one write per click, not two).
    toggle.attachToParameter (processor.getState(), "enabled");
    xinput->click (controls_test::screenCentre (toggle));
    ASSERT_TRUE (pumpUntil ([&] { return enabled.getValue() == 1.0f; }));
    // The extra pumping gives a duplicate write time to arrive. The counts must then stand at 4,
    // not 5.
    pumpMessages (30);
    EXPECT_EQ (gestures.begins.load(), 4);
    EXPECT_EQ (gestures.ends.load(), 4);
}
