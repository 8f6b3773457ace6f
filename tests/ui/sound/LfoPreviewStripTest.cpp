// The LFO preview's animation step repaints only the rows its wave crosses: everything a step
// changes lies there, and a wave drawn at another depth is cleared by the next step.

#include "ui/sound/HostWrite.h"

#include "processor/PluginProcessor.h"
#include "ui/pages/sound/LfoPreviewStrip.h"
#include "widgets/harness/Render.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantrel::test
{
namespace
{
using ui::widgets::LfoPreviewStrip;

class LfoPreviewSteps : public ::testing::Test
{
protected:
    LfoPreviewSteps() { strip.setBounds (0, 0, 408, 120); }

    VantrelAudioProcessor processor;
    LfoPreviewStrip strip { processor.apvts };
};
} // namespace

TEST_F (LfoPreviewSteps, EverythingAStepChangesLiesInTheWaveBand)
{
    for (int shape = 0; shape < 4; ++shape)
        for (float depth : { 0.0f, 0.5f, 1.0f })
        {
            hostWrite (processor, "lfo1Shape", (float) shape);
            hostWrite (processor, "lfo1Depth", depth);
            for (int step = 0; step < 3; ++step)
            {
                const auto before = widgets_test::renderComponent (strip);
                strip.tick();
                const auto changed = widgets_test::differingBounds (before, widgets_test::renderComponent (strip));
                EXPECT_FALSE (changed.isEmpty()) << shape << " " << depth;
                EXPECT_TRUE (strip.waveBand().contains (changed))
                    << shape << " " << depth << ": " << changed.toString() << " outside " << strip.waveBand().toString();
            }
        }

    // The dim wave of a silenced LFO crosses a narrow band of the 104-unit plot.
    hostWrite (processor, "lfo1Depth", 0.0f);
    EXPECT_LT (strip.waveBand().getHeight(), 35);
    EXPECT_EQ (strip.waveBand().getWidth(), 392 + 12);
}

TEST_F (LfoPreviewSteps, AStepRepaintsTheBandsOfTheLastStepAndThisOne)
{
    auto& repaints = widgets_test::RepaintRecorder::install (strip);
    const auto step = [&]
    {
        repaints.areas.clear();
        strip.tick();
        return repaints.areas.size() == 1 ? repaints.areas.front() : juce::Rectangle<int>();
    };

    hostWrite (processor, "lfo1Depth", 0.0f);
    const auto dim = strip.waveBand();
    EXPECT_EQ (step(), dim);
    hostWrite (processor, "lfo1Depth", 1.0f);
    const auto full = strip.waveBand();
    EXPECT_EQ (step(), dim.getUnion (full));
    EXPECT_EQ (step(), full);
    hostWrite (processor, "lfo1Depth", 0.0f);
    EXPECT_EQ (step(), full); // clears the wave drawn at full depth
    EXPECT_EQ (step(), dim);
}

TEST_F (LfoPreviewSteps, ASlowWaveRepaintsOnlyOnceItHasMovedByAPixel)
{
    hostWrite (processor, "lfo1Depth", 1.0f);
    hostWrite (processor, "lfo1Rate", 0.05f); // the slowest free rate
    auto& repaints = widgets_test::RepaintRecorder::install (strip);
    strip.tick();
    repaints.areas.clear();

    // Two cycles span the 392-pixel plot.
    const float pixelsPerTick = strip.cyclesPerSecond() / (float) LfoPreviewStrip::ticksPerSecond * 196.0f;
    ASSERT_LT (pixelsPerTick, 0.5f);
    constexpr int ticks = 60;
    for (int i = 0; i < ticks; ++i)
        strip.tick();
    EXPECT_GE ((int) repaints.areas.size(), 1);
    EXPECT_LE ((int) repaints.areas.size(), (int) std::ceil (pixelsPerTick * ticks) + 1);

    // A change of look shows at the next step even where the wave has not moved.
    repaints.areas.clear();
    hostWrite (processor, "lfo1Shape", 2.0f);
    strip.tick();
    EXPECT_FALSE (repaints.areas.empty());
}
} // namespace vantrel::test
