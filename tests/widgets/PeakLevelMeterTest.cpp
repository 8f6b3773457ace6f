#include "corvel/widgets/PeakLevelMeter.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"

#include <gtest/gtest.h>

#include <cmath>

using corvel::ColourRole;
using corvel::widgets::PeakLevelMeter;

TEST (PeakLevelMeter, StoresLevelsWithinTheScale)
{
    PeakLevelMeter meter;
    EXPECT_FLOAT_EQ (meter.getInputDb(), -120.0f);
    meter.setLevelDb (-200.0f);
    EXPECT_FLOAT_EQ (meter.getInputDb(), -120.0f);
    meter.setLevelDb (12.0f);
    EXPECT_FLOAT_EQ (meter.getInputDb(), 6.0f);
    meter.setLevelDb (-12.5f);
    EXPECT_FLOAT_EQ (meter.getInputDb(), -12.5f);
    meter.setLevelDb (std::nanf (""));
    EXPECT_FLOAT_EQ (meter.getInputDb(), -120.0f);
    EXPECT_FLOAT_EQ (meter.getDisplayDb(), -120.0f); // nothing moves until a tick
    bool clicks = true, childClicks = true;
    meter.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
}

TEST (PeakLevelMeter, BarRisesAtOnceFallsPerTickAndThePeakHolds)
{
    PeakLevelMeter meter;
    meter.setLevelDb (0.0f);
    meter.timerCallback();
    EXPECT_FLOAT_EQ (meter.getDisplayDb(), 0.0f);
    EXPECT_FLOAT_EQ (meter.getPeakDb(), 0.0f);
    EXPECT_EQ (meter.getPeakHoldTicks(), 60);

    meter.setLevelDb (-60.0f);
    for (int tick = 1; tick <= 60; ++tick)
    {
        meter.timerCallback();
        EXPECT_NEAR (meter.getDisplayDb(), -0.6f * (float) tick, 1.0e-3f) << tick;
        EXPECT_FLOAT_EQ (meter.getPeakDb(), 0.0f) << tick; // held for a second
    }
    EXPECT_EQ (meter.getPeakHoldTicks(), 0);

    // Then the line falls about 14 dB a second until it meets the bar.
    meter.timerCallback();
    EXPECT_NEAR (meter.getPeakDb(), -0.23333333f, 1.0e-5f);
    EXPECT_NEAR (meter.getDisplayDb(), -36.6f, 1.0e-3f);
    for (int tick = 0; tick < 300; ++tick)
        meter.timerCallback();
    EXPECT_FLOAT_EQ (meter.getDisplayDb(), -60.0f);
    EXPECT_FLOAT_EQ (meter.getPeakDb(), -60.0f);

    // A new peak during the fall catches the line and restarts the hold.
    meter.setLevelDb (-20.0f);
    meter.timerCallback();
    EXPECT_FLOAT_EQ (meter.getPeakDb(), -20.0f);
    EXPECT_EQ (meter.getPeakHoldTicks(), 60);
}

TEST (PeakLevelMeter, ColoursFollowTheLevel)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    const auto P = widgets_test::probeColour;
    // From the clip level up the meter shows the error colour (0 dB included).
    EXPECT_EQ (PeakLevelMeter::colourForLevel (6.0f), P (ColourRole::semanticError));
    EXPECT_EQ (PeakLevelMeter::colourForLevel (0.0f), P (ColourRole::semanticError));
    EXPECT_EQ (PeakLevelMeter::colourForLevel (-0.5f), P (ColourRole::semanticError));
    EXPECT_EQ (PeakLevelMeter::colourForLevel (-0.6f), P (ColourRole::semanticWarn));
    EXPECT_EQ (PeakLevelMeter::colourForLevel (-6.0f), P (ColourRole::semanticWarn));
    EXPECT_EQ (PeakLevelMeter::colourForLevel (-6.1f), P (ColourRole::accentDisplay));
}

TEST (PeakLevelMeter, PaintsAWellWithMarksThenTheBarAndPeakLine)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    const auto P = widgets_test::probeColour;
    PeakLevelMeter meter;
    meter.setBounds (0, 0, 16, 72); // a 66-pixel track, one pixel per dB: 6 at y 3, -60 at y 69
    EXPECT_EQ (meter.getTrackBounds(), juce::Rectangle<float> (3.0f, 3.0f, 10.0f, 66.0f));

    // Silent: the value fields' well with its border, marked at 0 dB (y 9) and -6 dB (y 15).
    const auto rest = widgets_test::renderComponent (meter);
    EXPECT_PIXEL (rest, 0, 36, P (ColourRole::borderSubtle), 24);
    EXPECT_PIXEL (rest, 8, 36, P (ColourRole::surfaceOverlay), 24);
    EXPECT_PIXEL (rest, 8, 9, P (ColourRole::borderSubtle), 1);
    EXPECT_PIXEL (rest, 8, 15, P (ColourRole::borderSubtle), 1);
    const auto atRest = [&] (const juce::Image& img, int y) { EXPECT_PIXEL (img, 8, y, rest.getPixelAt (8, y), 1); };

    meter.setLevelDb (-60.0f);
    meter.timerCallback();
    auto img = widgets_test::renderComponent (meter);
    for (int y = 0; y < 68; ++y)
        atRest (img, y);

    // -20 dB: bar from y 29 down; peak line from 28.5, below the warning level so brightened.
    meter.setLevelDb (-20.0f);
    meter.timerCallback();
    img = widgets_test::renderComponent (meter);
    EXPECT_PIXEL (img, 8, 43, P (ColourRole::accentDisplay), 1);
    atRest (img, 23);
    EXPECT_PIXEL (img, 8, 29, P (ColourRole::accentDisplay).brighter (0.2f), 2);

    // -3 dB: warning colour, the line unbrightened.
    meter.setLevelDb (-3.0f);
    meter.timerCallback();
    img = widgets_test::renderComponent (meter);
    EXPECT_PIXEL (img, 8, 33, P (ColourRole::semanticWarn), 1);
    EXPECT_PIXEL (img, 8, 12, P (ColourRole::semanticWarn), 1);

    // 0 dB: the bar reaches 60/66 of the track and shows the clip colour.
    meter.setLevelDb (0.0f);
    meter.timerCallback();
    img = widgets_test::renderComponent (meter);
    EXPECT_PIXEL (img, 8, 33, P (ColourRole::semanticError), 1);
    atRest (img, 7);
}

TEST (PeakLevelMeter, AnimatesOnItsOwnTimer)
{
    PeakLevelMeter meter;
    meter.setLevelDb (-10.0f);
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return meter.getDisplayDb() == -10.0f; }, 2000));
    meter.setLevelDb (-40.0f);
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return meter.getDisplayDb() < -12.0f; }, 2000));
}

TEST (PeakLevelMeter, RepaintsOnlyWhileTheBarOrThePeakLineMoves)
{
    PeakLevelMeter meter;
    meter.setBounds (0, 0, 16, 32);
    auto& repaints = widgets_test::RepaintRecorder::install (meter);
    const auto repaintsOver = [&] (int ticks)
    {
        repaints.areas.clear();
        for (int tick = 0; tick < ticks; ++tick)
            meter.timerCallback();
        return (int) repaints.areas.size();
    };

    EXPECT_EQ (repaintsOver (120), 0); // silent from the start
    meter.setLevelDb (-20.0f);
    EXPECT_EQ (repaintsOver (1), 1);   // bar and line jump
    EXPECT_EQ (repaintsOver (120), 0); // a steady level

    // Silence: the bar falls every tick while the line holds, then the line alone falls.
    meter.setLevelDb (-120.0f);
    EXPECT_EQ (repaintsOver (200), 200);
    EXPECT_FLOAT_EQ (meter.getDisplayDb(), -120.0f);
    EXPECT_GT (meter.getPeakDb(), -60.0f);
    EXPECT_EQ (repaintsOver (10), 10);
    repaintsOver (1000);
    EXPECT_EQ (repaintsOver (120), 0); // at rest again
}
