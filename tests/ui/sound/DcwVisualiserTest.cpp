// The oscillator's wave preview on a real processor: the curve it draws, the parameter a real drag
// edits, and that an idle preview stays still.

#include "engine/oscillators/PdOscillator.h"
#include "engine/oscillators/PdWaveform.h"
#include "processor/ModulationRouting.h"
#include "processor/PluginProcessor.h"
#include "ui/TokenPalette.h"
#include "ui/pages/sound/DcwVisualiser.h"
#include "widgets/harness/GestureRecorder.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"
#include "widgets/harness/TestProcessor.h"

#include <gtest/gtest.h>

namespace vantrel::test
{
namespace
{
using ui::widgets::DcwVisualiser;

// Fixture with a real processor and a preview built on its parameter tree. Each test starts from
// wave 0, depth 0 and pulse width 0.5, and the preview is refreshed so its curves match those
// values before the test body runs.
class DcwPreview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hostWrite ("osc1Wave", 0.0f);
        hostWrite ("osc1DcwDepth", 0.0f);
        hostWrite ("osc1PulseWidth", 0.5f);
        preview.refreshPreview();
    }

    // Writes a plain value the way a host edit arrives: converted to 0..1 with the parameter's own
    // range and wrapped in one begin/end gesture. The id must exist in the tree, because the
    // pointer is used without a check.
    void hostWrite (const juce::String& id, float plain)
    {
        auto* p = processor.apvts.getParameter (id);
        p->beginChangeGesture();
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
        p->endChangeGesture();
    }

    // Reads the value back in plain units, after the parameter's own rounding, which is what the
    // voice reads as well.
    float plain (const juce::String& id) const { return getParameterPlainValue (processor.apvts, id); }

    VantrelAudioProcessor processor;
    // Every test below reads and writes the osc1 parameter IDs through this preview.
    DcwVisualiser preview { processor.apvts, 1 };
};
} // namespace

// At pulse width 0.5 the match must be exact (EXPECT_EQ, not a tolerance), so the preview has to
// compute the same sample as renderPdWaveform with its last argument at 16.
TEST (DcwVisualiserCurves, WarpedSamplesFollowTheEngineAndThePulseWidth)
{
    // At even duty every shape is the engine's own wave, at any depth.
    for (int shape = 0; shape < dsp::numPdWaves; ++shape)
        for (float depth : { 0.0f, 0.4f, 1.0f })
            for (float phase : { 0.0f, 0.13f, 0.5f, 0.77f })
                EXPECT_EQ (DcwVisualiser::warpedWaveSample (shape, phase, depth, 0.5f),
                           dsp::renderPdWaveform (shape, phase, depth, 16.0f))
                    << shape << " " << depth << " " << phase;

    struct Case
    {
        int shape;
        float phase, pulseWidth, expected;
    };
    // With pulse width 0.25 the warp maps phase 0..0.25 onto 0..0.5 and phase 0.25..1 onto 0.5..1.
    // So phase 0.25 reads the saw at 0.5, and phase 0.625 reads it at 0.5 + (0.375 / 0.75) * 0.5 =
    // 0.75.
    const float sawHalfway = dsp::renderPdWaveform (dsp::pdSaw, 0.5f, 0.3f, 16.0f);
    const float sawThreeQuarters = dsp::renderPdWaveform (dsp::pdSaw, 0.75f, 0.3f, 16.0f);
    // Pwm is +1 before its edge and -1 after it. At width 0 the edge still falls between phases
    // 0.04 and 0.06, and at width 1 it falls between 0.94 and 0.96, so the duty is held off both
    // ends.
    for (const auto& c : { Case { dsp::pdPwm, 0.29f, 0.3f, 1.0f }, Case { dsp::pdPwm, 0.31f, 0.3f, -1.0f },
                           Case { dsp::pdPwm, 0.04f, 0.0f, 1.0f }, Case { dsp::pdPwm, 0.06f, 0.0f, -1.0f },
                           Case { dsp::pdPwm, 0.94f, 1.0f, 1.0f }, Case { dsp::pdPwm, 0.96f, 1.0f, -1.0f },
                           Case { dsp::pdSaw, 0.25f, 0.25f, sawHalfway }, Case { dsp::pdSaw, 0.625f, 0.25f, sawThreeQuarters } })
        EXPECT_FLOAT_EQ (DcwVisualiser::warpedWaveSample (c.shape, c.phase, 0.3f, c.pulseWidth), c.expected)
            << c.shape << " " << c.phase << " " << c.pulseWidth;
}

TEST_F (DcwPreview, DrawsTheOscillatorsOwnShapeForEveryWaveWidthAndDepth)
{
    // The bold curve is what the oscillator plays before band-limiting: its shape function at gain
    // 1, with the pulse width squeezing only the waves the oscillator squeezes.
    const dsp::PdOscillator oscillator;
    // Loops over all shapes, three widths and three depths, so both squeezed and unsqueezed waves
    // are checked at each depth.
    for (int wave = 0; wave < dsp::numPdWaves; ++wave)
        for (float pulseWidth : { 0.2f, 0.5f, 0.8f })
            for (float depth : { 0.0f, 0.5f, 1.0f })
            {
                hostWrite ("osc1Wave", (float) wave);
                hostWrite ("osc1PulseWidth", pulseWidth);
                hostWrite ("osc1DcwDepth", depth);
                preview.refreshPreview();
                const auto& drawn = preview.getCurrentCurve();
                ASSERT_EQ (drawn.size(), 128u);
                // The values as the parameters hold them, which the voice reads too.
                const float width = plain ("osc1PulseWidth"), dcw = plain ("osc1DcwDepth");
                float worst = 0.0f;
                for (size_t i = 0; i < drawn.size(); ++i)
                {
                    // The 128 points run from phase 0 up to one step short of 1. For example,
                    // point 64 sits at phase 0.5.
                    const float phase = (float) i / (float) drawn.size();
                    // Gain 1 and the false flag give the raw shape, which the bold curve must
                    // reproduce to within 1e-6.
                    worst = std::max (worst, std::abs (drawn[i] - oscillator.renderShape (wave, phase, dcw, width, 1.0f, false)));
                }
                EXPECT_LT (worst, 1.0e-6f) << "wave " << wave << " pw " << pulseWidth << " dcw " << depth;
            }
}

TEST (DcwVisualiserCurves, CurvePathSpansTheAreaAndClampsToTheRange)
{
    // The values -5 and 5 clamp to the range -1..1. The first point therefore lands at the
    // bottom-left corner (10, 70) and the last at the top-right corner (110, 20), so the bounds
    // equal the area exactly.
    const juce::Rectangle<float> area (10, 20, 100, 50);
    const float values[] = { -5.0f, 0.0f, 5.0f };
    const auto path = DcwVisualiser::buildCurvePath (area, values, 3, -1.0f, 1.0f);
    EXPECT_EQ (path.getBounds(), area);
    EXPECT_LT (path.getPointAlongPath (0.0f).getDistanceFrom ({ 10.0f, 70.0f }), 1.0e-3f);
    EXPECT_LT (path.getPointAlongPath (path.getLength()).getDistanceFrom ({ 110.0f, 20.0f }), 1.0e-3f);

    // An empty path comes back for each of these: fewer than two points, a zero-height value
    // range, null data, or a zero-width area.
    EXPECT_TRUE (DcwVisualiser::buildCurvePath (area, values, 1, -1.0f, 1.0f).isEmpty());
    EXPECT_TRUE (DcwVisualiser::buildCurvePath (area, values, 3, 1.0f, 1.0f).isEmpty());
    EXPECT_TRUE (DcwVisualiser::buildCurvePath (area, nullptr, 3, -1.0f, 1.0f).isEmpty());
    EXPECT_TRUE (DcwVisualiser::buildCurvePath ({ 10, 20, 0, 50 }, values, 3, -1.0f, 1.0f).isEmpty());
}

TEST_F (DcwPreview, PwmMovesDragAndTooltipToThePulseWidthAndDrawsItsDuty)
{
    // The drag edits depth until the wave changes.
    EXPECT_EQ (preview.getDragParameter()->getParameterID(), "osc1DcwDepth");
    // Wave 8 is the pwm choice, as the tooltip below confirms.
    hostWrite ("osc1Wave", 8.0f);
    hostWrite ("osc1PulseWidth", 0.25f);
    preview.refreshPreview();
    EXPECT_EQ (preview.getDragParameter()->getParameterID(), "osc1PulseWidth");
    EXPECT_EQ (preview.getTooltip(), "PWM waveform preview. Drag up/down to adjust duty cycle.");

    const auto& current = preview.getCurrentCurve();
    const auto& reference = preview.getReferenceCurve();
    ASSERT_EQ (current.size(), 128u);
    // Width 0.25 of 128 points leaves 32 points at +1. The reference curve keeps the even duty,
    // with 64 points at +1.
    EXPECT_EQ (std::count (current.begin(), current.end(), 1.0f), 32);
    EXPECT_EQ (std::count (reference.begin(), reference.end(), 1.0f), 64);

    // Leaving pwm hands the drag and the tooltip back to the depth.
    hostWrite ("osc1Wave", 5.0f);
    preview.refreshPreview();
    EXPECT_EQ (preview.getDragParameter()->getParameterID(), "osc1DcwDepth");
    EXPECT_EQ (preview.getTooltip(), "Phase distortion waveform preview. Drag up/down to adjust shape.");
}

TEST_F (DcwPreview, BoldCurveOfThePlainSawTouchesItsLowestPointMidCycle)
{
    preview.setBounds (0, 0, 296, 176);
    const auto image = widgets_test::renderComponent (preview);
    // Plot (4, 4, 288, 168); the cosine's -1 at half the cycle lies at y 172 - 0.075 * 168.
    const auto pixel = image.getPixelAt (149, 159);
    EXPECT_TRUE (widgets_test::near (pixel, ui::tokens().sourceDcwA, 6)) << widgets_test::describe (pixel);
}

TEST_F (DcwPreview, RealDragOf150UnitsUpReachesTheTopInOneGestureAndAWaveChangeWaitsForTheRelease)
{
    REQUIRE_X_INPUT();
    widgets_test::TestWindow window (320, 240);
    window.addAndMakeVisible (preview);
    preview.setBounds (10, 40, 296, 176);
    // The window must be on screen before screenPointOf can turn preview points into real pointer
    // positions.
    ASSERT_TRUE (window.showAndWait());

    widgets_test::GestureRecorder recorder (processor);
    widgets_test::GestureCounter depthGestures (*processor.apvts.getParameter ("osc1DcwDepth"));
    widgets_test::GestureCounter widthGestures (*processor.apvts.getParameter ("osc1PulseWidth"));
    // The drag scale is 150 units for the full range: 75 up reaches depth 0.5, 150 up reaches 1,
    // and the extra 15 up must stay clamped at 1.
    const auto press = widgets_test::TestWindow::screenPointOf (preview, { 148, 170 });
    xinput->moveTo (press);
    xinput->pressButton();
    xinput->moveTo (press.translated (0, -75));
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return std::abs (plain ("osc1DcwDepth") - 0.5f) < 0.01f; }, 1000))
        << plain ("osc1DcwDepth");

    // The host picks pwm mid-drag; the refresh runs, and the drag still edits the depth.
    hostWrite ("osc1Wave", 8.0f);
    // Lets the host write's notifications reach the message thread before the refresh and the next
    // move.
    widgets_test::pumpMessages (50);
    preview.refreshPreview();
    xinput->moveTo (press.translated (0, -150));
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return plain ("osc1DcwDepth") == 1.0f; }, 1000)) << plain ("osc1DcwDepth");
    xinput->moveTo (press.translated (0, -165));
    widgets_test::pumpMessages (30);
    EXPECT_EQ (plain ("osc1DcwDepth"), 1.0f);
    xinput->releaseButton();
    // Waits for the single end of the depth gesture, which arrives only on release.
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return depthGestures.ends.load() == 1; }, 1000));

    // Exactly one depth gesture spans the whole drag. The pulse width saw no gesture and no
    // change, even though pwm was chosen mid-drag.
    EXPECT_EQ (depthGestures.begins.load(), 1);
    EXPECT_EQ (widthGestures.begins.load(), 0);
    EXPECT_EQ (widthGestures.changes.load(), 0);
    EXPECT_EQ (plain ("osc1PulseWidth"), 0.5f);
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    // Released, it binds to the wave the host chose.
    EXPECT_EQ (preview.getDragParameter()->getParameterID(), "osc1PulseWidth");
    // Parks the pointer at the screen origin, away from the preview's press point.
    xinput->moveTo ({ 0, 0 });
}

// Counts repaint requests, not paints: a loaded X server's late exposes paint a window again
// through no fault of the preview.
TEST_F (DcwPreview, RepaintsOnlyWhenAValueMovesPastItsStep)
{
    // Installs the recorder before layout so that the setBounds and refresh requests are captured,
    // then cleared.
    auto& requests = widgets_test::RepaintRecorder::install (preview);
    preview.setBounds (10, 10, 296, 176);
    preview.refreshPreview();
    widgets_test::pumpMessages (20);

    // Drops the requests made by the setup and the first layout so that only the steps below are
    // counted.
    requests.areas.clear();
    // A change of 0.004 is below the preview's step, so five refreshes must ask for no repaint.
    hostWrite ("osc1DcwDepth", 0.004f);
    for (int i = 0; i < 5; ++i)
        preview.refreshPreview();
    widgets_test::pumpMessages (50);
    EXPECT_TRUE (requests.areas.empty()) << requests.areas.size() << " repaints asked for";

    // A change of 0.02 is past the step, so one refresh must request a repaint. The step therefore
    // lies between those two changes.
    hostWrite ("osc1DcwDepth", 0.02f);
    preview.refreshPreview();
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return ! requests.areas.empty(); }, 1000));
}
} // namespace vantrel::test
