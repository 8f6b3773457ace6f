// The voice scope over a real processor: the oscillator model while nothing is held, the live
// output while a note is, and the tabs that pick the model's part.

#include "processor/PerformTestSupport.h"
#include "ui/pages/VoiceScopeFrame.h"
#include "widgets/harness/Input.h"

#include <gtest/gtest.h>

namespace vantrel::test
{
namespace
{
using perform_test::Harness;
using ui::widgets::VoiceScope;
using ui::widgets::VoiceScopeFrame;

float peakOf (const std::array<float, VoiceScope::size>& samples)
{
    float peak = 0.0f;
    for (auto s : samples)
        peak = juce::jmax (peak, std::abs (s));
    return peak;
}
} // namespace

TEST (VoiceScope, ShowsTheModelUntilANoteIsHeld)
{
    REQUIRE_X_INPUT();
    Harness h;
    h.setParameter ("osc2Level", -60.0f);
    EXPECT_GT (peakOf (VoiceScope (h.processor).getSamples()), 0.1f); // the model from the first paint
    VoiceScopeFrame frame (h.processor, true);
    frame.setBounds (0, 0, 600, 260);
    widgets_test::TestWindow window (620, 280);
    window.addAndMakeVisible (frame);
    ASSERT_TRUE (window.showAndWait());
    auto& scope = frame.getScope();
    EXPECT_EQ (scope.getBounds(), juce::Rectangle<int> (8, 40, 584, 212));

    // A click in the right third of the tabs picks MIX, the left third OSC 1.
    const auto strip = frame.getTabStripBounds();
    xinput->click (widgets_test::TestWindow::screenPointOf (frame, { strip.getRight() - 4, strip.getCentreY() }));
    widgets_test::pumpUntil ([&] { return scope.getDisplayMode() == 2; });
    EXPECT_EQ (scope.getDisplayMode(), 2);
    xinput->click (widgets_test::TestWindow::screenPointOf (frame, { strip.getX() + 4, strip.getCentreY() }));
    ASSERT_TRUE (widgets_test::pumpUntil ([&] { return scope.getDisplayMode() == 0; }));
    const auto osc1 = scope.getSamples();
    EXPECT_GT (peakOf (osc1), 0.1f);

    scope.setDisplayMode (1); // OSC 2 at -60 dB: silent
    EXPECT_TRUE (scope.isShowingModel());
    EXPECT_EQ (peakOf (scope.getSamples()), 0.0f);
    scope.setDisplayMode (2); // the mean of the two
    for (size_t i = 0; i < osc1.size(); i += 37)
        EXPECT_NEAR (scope.getSamples()[i], osc1[i] * 0.5f, 1.0e-6f);

    // The model is drawn from its first rising crossing.
    scope.timerCallback();
    const auto offset = scope.getTriggerOffset();
    ASSERT_GT (offset, 0);
    EXPECT_LT (scope.getSamples()[(size_t) offset - 1], 0.0f);
    EXPECT_GE (scope.getSamples()[(size_t) offset], 0.0f);

    // A held note goes live at the next tick; three quiet ticks bring the model back.
    h.block (512, perform_test::noteOnAt (0, 40));
    h.run (4096);
    scope.timerCallback();
    EXPECT_FALSE (scope.isShowingModel());
    h.block (512, perform_test::noteOffAt (0, 40));
    for (int tick = 1; tick <= 3; ++tick)
    {
        EXPECT_FALSE (scope.isShowingModel()) << tick;
        scope.timerCallback();
    }
    EXPECT_TRUE (scope.isShowingModel());
}
} // namespace vantrel::test
