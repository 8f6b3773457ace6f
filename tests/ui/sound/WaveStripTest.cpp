// The oscillator's wave strip on a real processor: its layout, what real clicks, keys and the wheel
// send to the host, and how a cell paints its state.

#include "processor/ModulationRouting.h"
#include "processor/PluginProcessor.h"
#include "ui/TokenPalette.h"
#include "ui/pages/sound/WaveStrip.h"
#include "widgets/harness/GestureRecorder.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"
#include "widgets/harness/TestProcessor.h"

#include <gtest/gtest.h>

namespace vantrel::test
{
namespace
{
using ui::widgets::WaveCell;
using ui::widgets::WaveStrip;

// X11 keysyms for the left and right arrow keys, as the X input driver takes them.
constexpr unsigned long leftKey = 0xff51, rightKey = 0xff53;

class WaveStripFixture : public ::testing::Test
{
protected:
    // The current wave as the parameter's choice index.
    int wave() const { return choiceParameterIndex (processor.apvts, "osc1Wave"); }

    /** A host automation write, inside its own gesture. */
    void hostWrite (int index)
    {
        // The index is mapped to 0..1 through the parameter itself. The begin and end around the
        // write keep any gesture the recorder sees balanced.
        auto* p = processor.apvts.getParameter ("osc1Wave");
        p->beginChangeGesture();
        p->setValueNotifyingHost (p->convertTo0to1 ((float) index));
        p->endChangeGesture();
    }

    // Gives the lit cell's index, -1 when none is lit and 99 when more than one is. A check for
    // one expected index therefore also fails when two cells are lit.
    int litCell()
    {
        int lit = -1;
        for (int i = 0; i < 10; ++i)
            if (strip.getCell (i).getToggleState())
                lit = lit < 0 ? i : 99; // more than one lit shows as 99
        return lit;
    }

    VantrelAudioProcessor processor;
    WaveStrip strip { processor.apvts, 1 };
};
} // namespace

// At 296 by 64 the cells are 52 by 28 in two rows, and the second row starts 36 down (28 + an 8
// gap). The last cell of each row ends at x 295.
TEST_F (WaveStripFixture, TenCellsInTwoRowsOfFive)
{
    strip.setBounds (0, 0, 296, 64);
    EXPECT_EQ (strip.getCell (0).getBounds(), juce::Rectangle<int> (0, 0, 52, 28));
    EXPECT_EQ (strip.getCell (5).getBounds(), juce::Rectangle<int> (0, 36, 52, 28));
    EXPECT_EQ (strip.getCell (4).getX(), 243);
    EXPECT_EQ (strip.getCell (9).getBounds().getBottomRight(), strip.getCell (4).getBounds().getBottomRight().translated (0, 36));
    EXPECT_EQ (strip.getCell (8).getTooltip(), "Pulse-width modulation");
    EXPECT_EQ (strip.getTitle(), "Oscillator 1 wave selector");
}

TEST_F (WaveStripFixture, RealClicksKeysAndWheelSelectInOneGestureEachAndWrap)
{
    REQUIRE_X_INPUT();
    hostWrite (0);
    widgets_test::TestWindow window (320, 100);
    window.addAndMakeVisible (strip);
    strip.setBounds (10, 10, 296, 64);
    ASSERT_TRUE (window.showAndWait());
    // Waits until the host write before the window opened has lit cell 0.
    ASSERT_TRUE (widgets_test::pumpUntil ([&] { return litCell() == 0; }, 1000));

    widgets_test::GestureRecorder recorder (processor);
    auto centreOf = [] (juce::Component& c) { return widgets_test::TestWindow::screenPointOf (c, c.getLocalBounds().getCentre()); };

    // The lit cell sends nothing.
    xinput->click (centreOf (strip.getCell (0)));
    widgets_test::pumpMessages (50);
    EXPECT_EQ (recorder.begins, 0);
    EXPECT_EQ (recorder.changes, 0);

    // Pressed on one cell, released on another: nothing.
    xinput->moveTo (centreOf (strip.getCell (3)));
    xinput->pressButton();
    xinput->moveTo (centreOf (strip.getCell (7)));
    xinput->releaseButton();
    widgets_test::pumpMessages (50);
    EXPECT_EQ (wave(), 0);
    EXPECT_EQ (recorder.begins, 0);

    xinput->click (centreOf (strip.getCell (3)));
    // A full click on cell 3 selects wave 3 with exactly one gesture.
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return wave() == 3 && litCell() == 3; }, 1000)) << wave() << " " << litCell();
    EXPECT_EQ (recorder.begins, 1);

    // A host write relights without a click.
    hostWrite (0);
    // A host write relights cell 0 while keyboard focus stays on cell 3, the last cell clicked.
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return litCell() == 0; }, 1000)) << litCell();

    // The focused cell shows it: the focus ring along its top edge, which no other cell draws.
    ASSERT_TRUE (strip.getCell (3).hasKeyboardFocus (false));
    const auto ring = corvel::Theme::current().colour (corvel::ColourRole::borderFocus);
    // The pixel (26, 1) is the middle of the 52-wide cell's top edge, compared within 3 per
    // channel.
    EXPECT_PIXEL (widgets_test::renderComponent (strip.getCell (3)), 26, 1, ring, 3);
    EXPECT_FALSE (widgets_test::near (widgets_test::renderComponent (strip.getCell (4)).getPixelAt (26, 1), ring, 3));

    // Keys reach the strip from the focused cell; both directions wrap.
    xinput->tapKey (leftKey);
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return wave() == 9; }, 1000)) << wave();
    xinput->tapKey (rightKey);
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return wave() == 0; }, 1000)) << wave();
    xinput->wheel (true);
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return wave() == 9; }, 1000)) << wave();
    xinput->wheel (false);
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return wave() == 0 && litCell() == 0; }, 1000)) << wave();

    // Every gesture recorded across clicks, keys and wheel has both a begin and an end.
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    xinput->moveTo ({ 0, 0 });
}

// On a state without the wave parameter, stepping, selecting and releasing a cell change nothing,
// and every cell stays unlit. keyPressed still reports the arrow key as handled.
TEST (WaveStrip, WithoutTheWaveParameterShowsTenUnlitCellsAndIgnoresInput)
{
    widgets_test::TestProcessor other;
    WaveStrip strip (other.getState(), 1);
    strip.setBounds (0, 0, 296, 64);
    strip.stepWave (1);
    strip.selectWave (3);
    strip.getCell (3).onRelease (true);
    EXPECT_TRUE (strip.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE (strip.getCell (i).getToggleState()) << i;
}

TEST (WaveCell, GlyphAndOverlayFollowTheState)
{
    // At four times the size the 1.5-unit stroke covers whole pixels along the saw's diagonal.
    auto render = [] (bool on, bool enabled)
    {
        WaveCell cell (0);
        cell.setClickingTogglesState (false);
        cell.setBounds (0, 0, 52, 28);
        cell.setToggleState (on, juce::dontSendNotification);
        cell.setEnabled (enabled);
        // Painting at scale 4 into 208 by 112 (52 × 4 by 28 × 4) reads the 52 by 28 cell at four
        // times its size.
        return widgets_test::renderPainting (208, 112, [&] (juce::Graphics& g)
                                             {
                                                 g.addTransform (juce::AffineTransform::scale (4.0f));
                                                 cell.paintEntireComponent (g, false);
                                             });
    };
    const auto& t = ui::tokens();
    // glyphCentre is the middle of the cell, (26, 14), and interior is (6, 3), a point off the
    // glyph. Both are scaled by 4.
    const juce::Point<int> glyphCentre (26 * 4, 14 * 4), interior (6 * 4, 3 * 4);

    const auto unlit = render (false, true), lit = render (true, true), disabled = render (false, false);
    EXPECT_TRUE (widgets_test::near (unlit.getPixelAt (glyphCentre.x, glyphCentre.y), t.textPrimary, 4))
        << widgets_test::describe (unlit.getPixelAt (glyphCentre.x, glyphCentre.y));
    EXPECT_TRUE (widgets_test::near (lit.getPixelAt (glyphCentre.x, glyphCentre.y), t.accentPrimary, 4));
    EXPECT_TRUE (widgets_test::near (disabled.getPixelAt (glyphCentre.x, glyphCentre.y), t.textDisabled, 4));

    // Unlit, the interior is bgSurface2 brightened by 0.09. Disabled and lit cells must both
    // differ from that.
    EXPECT_TRUE (widgets_test::near (unlit.getPixelAt (interior.x, interior.y), t.bgSurface2.brighter (0.09f), 3))
        << widgets_test::describe (unlit.getPixelAt (interior.x, interior.y));
    EXPECT_FALSE (widgets_test::near (disabled.getPixelAt (interior.x, interior.y), t.bgSurface2.brighter (0.09f), 3));
    EXPECT_FALSE (widgets_test::near (lit.getPixelAt (interior.x, interior.y), unlit.getPixelAt (interior.x, interior.y), 3));

    // Indices outside the table draw the saw.
    EXPECT_EQ (&WaveCell::waveGlyph (12), &WaveCell::waveGlyph (0));
    EXPECT_NE (&WaveCell::waveGlyph (5), &WaveCell::waveGlyph (0));
}
} // namespace vantrel::test
