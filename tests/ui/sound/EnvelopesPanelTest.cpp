// The envelopes panel and its cards on a real processor: layout, value texts, the graph's handles,
// drags under real input with one gesture per parameter, and redraws that follow the host.

#include "corvel/widgets/ChipButton.h"
#include "corvel/widgets/ChoiceDropdown.h"
#include "corvel/widgets/ScrubField.h"
#include "corvel/widgets/SectionTitle.h"
#include "processor/ModulationRouting.h"
#include "processor/PluginProcessor.h"
#include "ui/pages/cards/KnobRegistry.h"
#include "ui/pages/sound/EnvelopeCard.h"
#include "ui/pages/sound/EnvelopesPanel.h"
#include "ui/sound/HostWrite.h"
#include "widgets/harness/GestureRecorder.h"
#include "widgets/harness/Input.h"

#include <gtest/gtest.h>

namespace vantrel::test
{
namespace
{
using ui::widgets::AdsrRow;
using ui::widgets::EnvelopesPanel;
using R = juce::Rectangle<int>;

class Envelopes : public ::testing::Test
{
protected:
    Envelopes() { panel.setBounds (0, 0, 1336, 216); }

    VantrelAudioProcessor processor;
    ui::KnobRegistry registry { processor };
    EnvelopesPanel panel { processor.apvts, processor };
};
} // namespace

TEST_F (Envelopes, ColumnsTitleRowsAndSeparatorsAtDesignSize)
{
    EXPECT_EQ (panel.getAmpCard().getBounds(), R (24, 40, 407, 168));
    EXPECT_EQ (panel.getFilterCard().getBounds(), R (464, 40, 407, 168));
    EXPECT_EQ (panel.getDcwCard (1).getBounds(), R (904, 40, 407, 168));
    EXPECT_EQ (panel.getDcwCard (2).getBounds(), R (904, 40, 407, 168));
    EXPECT_EQ (panel.getSeparators()[0], R (447, 16, 1, 184));
    EXPECT_EQ (panel.getSeparators()[1], R (887, 16, 1, 184));

    // Title rows: AMP gives room to CURVE and VEL, FILTER to its own VEL, DCW to the two chips.
    EXPECT_EQ (panel.getAmpVelocityField().getBounds(), R (327, 8, 104, 24));
    EXPECT_EQ (panel.getCurveBox().getBounds(), R (251, 8, 72, 24));
    EXPECT_EQ (panel.getColumnTitle (EnvelopesPanel::ampColumn).getBounds(), R (24, 8, 223, 24));
    EXPECT_EQ (panel.getFilterVelocityField().getBounds(), R (767, 8, 104, 24));
    EXPECT_EQ (panel.getDcwChip (2).getBounds(), R (1255, 8, 56, 24));
    EXPECT_EQ (panel.getDcwChip (1).getBounds(), R (1195, 8, 56, 24));

    // The card: graph, then four fields in a row.
    auto& card = panel.getAmpCard();
    EXPECT_EQ (card.getRow().getBounds(), R (0, 0, 407, 52));
    EXPECT_EQ (card.getField (0).getBounds(), R (0, 60, 99, 108));
    EXPECT_EQ (card.getField (3).getBounds(), R (308, 60, 99, 108));

    // A width whose columns do not divide evenly centres them by half the remainder.
    panel.setBounds (0, 0, 1337, 216);
    EXPECT_EQ (panel.getAmpCard().getX(), 25);
    EXPECT_EQ (panel.getDcwCard (1).getX(), 905);
}

TEST_F (Envelopes, FreshValuesChipsAndTimeTexts)
{
    const char* ampTexts[] = { "5ms", "100ms", "100%", "200ms" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (panel.getAmpCard().getField (i).valueText(), ampTexts[i]) << i;
    EXPECT_EQ (panel.getAmpVelocityField().valueText(), "0%");
    EXPECT_EQ (panel.getCurveBox().getComboBox().getText(), "LIN");
    EXPECT_EQ (panel.getAmpCard().getField (1).getTooltip(), "Amplifier envelope decay time");
    EXPECT_EQ (panel.getFilterCard().getField (2).getTooltip(), "Filter envelope sustain level");
    EXPECT_EQ (panel.getAmpCard().getRow().getPreviewRole(), AdsrRow::amp);
    EXPECT_EQ (panel.getDcwCard (2).getRow().getPreviewRole(), AdsrRow::dcw);

    EXPECT_TRUE (panel.getDcwCard (1).isVisible());
    EXPECT_FALSE (panel.getDcwCard (2).isVisible());
    panel.getDcwChip (2).triggerClick();
    widgets_test::pumpMessages (20);
    EXPECT_FALSE (panel.getDcwCard (1).isVisible());
    EXPECT_TRUE (panel.getDcwCard (2).isVisible());
    EXPECT_TRUE (panel.getDcwChip (2).isSelected());
    EXPECT_FALSE (panel.getDcwChip (1).isSelected());

    const struct
    {
        double seconds;
        const char* text;
    } times[] = { { 0.005, "5ms" }, { 0.25, "250ms" }, { 0.9994, "999ms" }, { 0.9996, "1000ms" },
                  { 1.0, "1.0s" },   { 1.5, "1.5s" },   { 8.0, "8.0s" } };
    for (const auto& t : times)
        EXPECT_EQ (ui::widgets::formatEnvelopeTime (t.seconds), t.text) << t.seconds;

    // The two velocity fields and the curve box write their own parameters.
    hostWrite (processor, "velToFilterEnv", 0.4f);
    hostWrite (processor, "ampEnvCurve", 2.0f);
    widgets_test::pumpMessages (30);
    EXPECT_EQ (panel.getFilterVelocityField().valueText(), "40%");
    EXPECT_EQ (panel.getCurveBox().getComboBox().getText(), "EXP");
}

TEST_F (Envelopes, HandleAtPicksPointsBeforeSegmentsWithinTheirReach)
{
    AdsrRow row (processor.apvts, "ampAttack", "ampDecay", "ampSustain", "ampRelease");
    // Plot (8, 8, 140, 100); until it reads the parameters the row draws 0.1, 0.1, 0.7, 0.2 (total
    // width 1.4 units: 100 px per unit).
    row.setBounds (0, 0, 156, 116);
    const juce::Point<float> expected[] = { { 18.0f, 8.0f }, { 28.0f, 38.0f }, { 128.0f, 38.0f }, { 148.0f, 108.0f } };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_LT (row.handlePoints()[i].getDistanceFrom (expected[i]), 0.001f) << i;

    const struct
    {
        juce::Point<float> at;
        int code;
    } cases[] = {
        { { 1.0f, 8.0f }, 1 },      // 17 left of the attack peak
        { { 118.0f, 44.0f }, 3 },   // near the sustain segment, but within 18 of its end point
        { { 78.0f, 47.5f }, 7 },    // 9.5 below the sustain segment
        { { 78.0f, 49.0f }, 0 },    // 11 below: nothing
        { { 18.0f, 58.0f }, 5 },    // 5 beside the attack segment
        { { 138.0f, 73.0f }, 8 },   // on the release segment
        { { 165.0f, 125.0f }, 0 },  // inside the reach, near nothing
        { { 167.0f, 108.0f }, 0 },  // beyond the reach at the right
    };
    for (const auto& c : cases)
        EXPECT_EQ (row.handleAt (c.at), c.code) << c.at.toString();

    // All four at 0: the stages collapse left, the sustain stage fills the width at the bottom.
    for (const char* id : { "ampAttack", "ampDecay", "ampSustain", "ampRelease" })
        processor.apvts.getParameter (id)->setValueNotifyingHost (0.0f);
    widgets_test::TestWindow window (240, 140);
    window.addAndMakeVisible (row);
    ASSERT_TRUE (window.showAndWait());
    row.timerCallback();
    EXPECT_EQ (row.handlePoints()[0], juce::Point<float> (8.0f, 8.0f));
    EXPECT_EQ (row.handlePoints()[1], juce::Point<float> (8.0f, 108.0f));
    EXPECT_EQ (row.handlePoints()[2], juce::Point<float> (148.0f, 108.0f));
}

TEST_F (Envelopes, SustainPointDragIsOneGestureEachOnSustainAndRelease)
{
    REQUIRE_X_INPUT();
    widgets_test::TestWindow window (1340, 220);
    window.addAndMakeVisible (panel);
    ASSERT_TRUE (window.showAndWait());
    widgets_test::pumpMessages (80); // the graph reads the parameters
    auto& row = panel.getAmpCard().getRow();
    const auto start = row.handlePoints()[2];
    const float sustain = processor.apvts.getParameter ("ampSustain")->getValue();
    const float release = processor.apvts.getParameter ("ampRelease")->getValue();

    widgets_test::GestureRecorder recorder (processor);
    const auto press = widgets_test::TestWindow::screenPointOf (row, start.toInt());
    xinput->moveTo (press);
    xinput->pressButton();
    xinput->moveTo (press.translated (20, 10));
    widgets_test::pumpMessages (30);
    xinput->moveTo (press.translated (40, 18));
    widgets_test::pumpMessages (30);
    xinput->releaseButton();
    widgets_test::pumpMessages (30);

    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    EXPECT_EQ (recorder.begins, 2);
    const float w = row.plotArea().getWidth(), h = row.plotArea().getHeight();
    EXPECT_NEAR (processor.apvts.getParameter ("ampSustain")->getValue(), sustain - 18.0f / h, 0.02f);
    EXPECT_NEAR (processor.apvts.getParameter ("ampRelease")->getValue(), release - 40.0f / w, 0.02f);
    EXPECT_EQ (row.getDragHandle(), 0);

    // A press on empty graph space starts nothing.
    recorder.clear();
    const auto empty = widgets_test::TestWindow::screenPointOf (row, { row.getWidth() - 4, 4 });
    ASSERT_EQ (row.handleAt (empty.toFloat() - row.getScreenPosition().toFloat()), 0);
    xinput->moveTo (empty);
    xinput->pressButton();
    xinput->moveTo (empty.translated (-30, 20));
    widgets_test::pumpMessages (20);
    xinput->releaseButton();
    widgets_test::pumpMessages (20);
    EXPECT_EQ (recorder.begins, 0);
    EXPECT_EQ (recorder.changes, 0);

    // Far beyond the plot every value stops at its end.
    const auto decayEnd = widgets_test::TestWindow::screenPointOf (row, row.handlePoints()[1].toInt());
    xinput->moveTo (decayEnd);
    xinput->pressButton();
    xinput->moveTo (decayEnd.translated (900, -200));
    widgets_test::pumpMessages (30);
    xinput->releaseButton();
    widgets_test::pumpMessages (30);
    EXPECT_EQ (processor.apvts.getParameter ("ampDecay")->getValue(), 1.0f);
    EXPECT_EQ (processor.apvts.getParameter ("ampSustain")->getValue(), 1.0f);
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    xinput->moveTo ({ 0, 0 });
}

TEST_F (Envelopes, HostDecayChangeRedrawsWithinOneTick)
{
    widgets_test::TestWindow window (1340, 220);
    window.addAndMakeVisible (panel);
    ASSERT_TRUE (window.showAndWait());
    auto& row = panel.getAmpCard().getRow();
    row.timerCallback();
    const auto before = row.handlePoints()[1];
    hostWrite (processor, "ampDecay", 4.0f);
    row.timerCallback(); // one tick, no mouse
    EXPECT_GT (row.handlePoints()[1].x, before.x + 10.0f);

    // The hidden DCW B card keeps following and shows the change when it is picked.
    hostWrite (processor, "osc2DcwSustain", 0.0f);
    panel.showDcwCard (2);
    auto& dcwB = panel.getDcwCard (2).getRow();
    dcwB.timerCallback();
    EXPECT_EQ (dcwB.handlePoints()[1].y, dcwB.plotArea().getBottom());
}
} // namespace vantrel::test
