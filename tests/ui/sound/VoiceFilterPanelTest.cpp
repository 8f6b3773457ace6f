// The voice filter card and its response preview on a real processor: layout, value texts and
// typed depths, the renamed all-pass model, the preview's curves, and the tutorial's target on
// the Sound page canvas.

#include "corvel/widgets/BypassToggleChip.h"
#include "corvel/widgets/ChoiceDropdown.h"
#include "corvel/widgets/IconButton.h"
#include "corvel/widgets/Knob.h"
#include "corvel/widgets/ScrubField.h"
#include "corvel/widgets/SectionTitle.h"
#include "processor/ModulationRouting.h"
#include "processor/PluginProcessor.h"
#include "ui/pages/cards/KnobRegistry.h"
#include "ui/pages/sound/FilterResponseStrip.h"
#include "ui/pages/sound/SingleCanvasView.h"
#include "ui/pages/sound/VoiceFilterPanel.h"
#include "ui/theme/HierarchyTier.h"
#include "ui/sound/HostWrite.h"
#include "widgets/harness/GestureRecorder.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"
#include "ui/TokenPalette.h"

#include <gtest/gtest.h>

namespace vantrel::test
{
namespace
{
using ui::widgets::FilterResponseStrip;
using ui::widgets::VoiceFilterPanel;
using R = juce::Rectangle<int>;

float plain (VantrelAudioProcessor& p, const juce::String& id) { return getParameterPlainValue (p.apvts, id); }

// Each test gets a fresh processor and panel; members are built in declaration order, so the
// processor exists before the registry and the panel take it. The panel starts at 328 by 216, the
// size whose exact bounds the layout test checks.
class Filter : public ::testing::Test
{
protected:
    Filter() { panel.setBounds (0, 0, 328, 216); }

    VantrelAudioProcessor processor;
    ui::KnobRegistry registry { processor };
    VoiceFilterPanel panel { processor.apvts, processor };
};

float levelDb (float f, float cutoff, float reso, int model, float mix = 0.5f, float notch = 1.0f)
{
    return 20.0f * std::log10 (ui::widgets::filterPreviewGain (f, cutoff, reso, model, mix, notch));
}
} // namespace

// Exact pixel rectangles at the design size, then a narrow width that must leave the body's
// earlier bounds alone. Last, the canvas's tutorial target must be the cutoff knob mapped into
// canvas space.
TEST_F (Filter, LayoutAtDesignSizeAndTheTutorialTargetOnTheCanvas)
{
    EXPECT_EQ (panel.getResponseStrip().getBounds(), R (16, 48, 168, 120));
    EXPECT_EQ (panel.getResponseStrip().getPlot(), R (8, 16, 128, 80)); // the level labels beside it, the caption above
    EXPECT_EQ (panel.getEnvelopeField().getBounds(), R (16, 176, 168, 24));
    EXPECT_EQ (panel.getCutoffKnob().getBounds(), R (204, 54, 104, 108));
    EXPECT_EQ (panel.cutoffKnobBounds(), R (204, 54, 104, 108));
    EXPECT_EQ (panel.getResonanceField().getBounds(), R (200, 176, 112, 24));
    // The header runs title, settings button, model box from left to right without overlap.
    EXPECT_TRUE (panel.getTitle().getBounds().getRight() <= panel.getSettingsButton().getX());
    EXPECT_TRUE (panel.getSettingsButton().getRight() <= panel.getModelBox().getX());

    // Too small for a body: only the header.
    panel.setBounds (0, 0, 32, 216);
    // At 32 wide the body is not laid out again, so the strip keeps the bounds set at 328 wide.
    EXPECT_TRUE (panel.getResponseStrip().getBounds() == R (16, 48, 168, 120)); // untouched

    ui::views::SingleCanvasView canvas (processor);
    canvas.setBounds (0, 0, 1336, 776);
    // The knob's panel rectangle (204, 54) maps to (204, 390), so in canvas coordinates the card's
    // origin lies 336 down at the same x.
    EXPECT_EQ (canvas.cutoffTargetBounds(), R (204, 390, 104, 108));
    auto* filter = dynamic_cast<VoiceFilterPanel*> (canvas.getCard (ui::views::SingleCanvasView::voiceFilter));
    // Stops the test before the dereference if the voiceFilter slot holds some other kind of card.
    ASSERT_NE (filter, nullptr);
    EXPECT_EQ (canvas.getLocalArea (filter, filter->getCutoffKnob().getBounds()), canvas.cutoffTargetBounds());
}

TEST_F (Filter, FreshTextsModelRenameAndBypass)
{
    // A fresh processor shows the cutoff at 20 kHz with no resonance and no envelope depth, and
    // with zero depth no envelope curve is drawn.
    EXPECT_EQ (panel.getCutoffKnob().formatValue (panel.getCutoffKnob().getValue()), "20.0 kHz");
    EXPECT_EQ (panel.getResonanceField().valueText(), "0%");
    EXPECT_EQ (panel.getEnvelopeField().valueText(), "0%");
    EXPECT_TRUE (panel.isActive());
    EXPECT_FALSE (panel.getResponseStrip().drawsEnvelopeCurve());

    auto& box = panel.getModelBox().getComboBox();
    EXPECT_EQ (box.getText(), "LADDER");
    ASSERT_EQ (box.getNumItems(), 4);
    EXPECT_EQ (box.getItemText (3), "ALL-PASS");
    // A synchronous notification writes the choice parameter before this call returns, so the
    // index reads 3 without pumping messages.
    box.setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("filterModel"))->getIndex(), 3);

    const struct
    {
        double value;
        const char* text;
    } depths[] = { { 48.0, "+100%" }, { -12.0, "-25%" }, { 0.0, "0%" }, { 24.0, "+50%" } };
    for (const auto& d : depths)
        EXPECT_EQ (ui::widgets::formatEnvelopeDepth (d.value), d.text) << d.value;
    // Text that is not a number gives no value, and -100 maps back through the same full swing to
    // -48.
    EXPECT_FALSE (ui::widgets::parseEnvelopeDepth ("abc").has_value());
    EXPECT_DOUBLE_EQ (*ui::widgets::parseEnvelopeDepth ("-100"), -48.0);

    hostWrite (processor, "filterEnabled", 0.0f);
    // Messages are pumped so the panel can react to the host write before its state is read.
    widgets_test::pumpMessages (30);
    EXPECT_FALSE (panel.isActive());
    EXPECT_EQ (panel.getTitle().getStatusText(), "OFF");
    // Dimmed as the tier asks, as far as the palette's texts stay readable through it.
    const auto dim = ui::readableDimming (ui::hierarchyTierStyle (ui::HierarchyTier::primary).inactiveChildAlpha);
    EXPECT_NEAR (panel.getCutoffKnob().getAlpha(), dim, 0.005f);
    EXPECT_NEAR (panel.getResponseStrip().getAlpha(), dim, 0.005f);
    EXPECT_FLOAT_EQ (panel.getBypassChip()->getAlpha(), 1.0f);
    hostWrite (processor, "filterEnabled", 1.0f);
    widgets_test::pumpMessages (30);
    EXPECT_TRUE (panel.isActive());
    // Turning the filter back on restores full opacity.
    EXPECT_FLOAT_EQ (panel.getCutoffKnob().getAlpha(), 1.0f);
}

TEST_F (Filter, TypedEnvelopeDepthsAreWrittenAsPercentOfFullSwing)
{
    REQUIRE_X_INPUT();
    widgets_test::TestWindow window (340, 220);
    window.addAndMakeVisible (panel);
    // The panel has to be on screen in a shown window, because the inline editor is opened by real
    // double-clicks.
    ASSERT_TRUE (window.showAndWait());
    auto& field = panel.getEnvelopeField();
    const struct
    {
        const char* typed;
        float expected;
        const char* shown;
    } cases[] = { { "50", 24.0f, "+50%" }, { "-100", -48.0f, "-100%" }, { "abc", -48.0f, "-100%" } };
    for (const auto& c : cases)
    {
        // The point is computed again on each pass, from the centre of the value text in screen
        // coordinates.
        const auto at = widgets_test::TestWindow::screenPointOf (field, field.getValueTextBounds().getCentre());
        xinput->doubleClick (at);
        ASSERT_TRUE (widgets_test::pumpUntil ([&] { return field.getInlineEditor() != nullptr; }));
        // Typing waits until the editor exists and holds focus, otherwise the keystrokes would go
        // elsewhere. Then selectAll makes the typed text replace the previous value.
        ASSERT_TRUE (widgets_test::pumpUntil ([&] { return field.getInlineEditor()->hasKeyboardFocus (false); }));
        field.getInlineEditor()->selectAll();
        xinput->typeText (c.typed);
        xinput->tapKey (widgets_test::XInput::returnKey);
        // Return commits the edit. The parameter and the text are read only after editing ends and
        // messages have been pumped.
        EXPECT_TRUE (widgets_test::pumpUntil ([&] { return ! field.isEditing(); }));
        widgets_test::pumpMessages (30);
        EXPECT_FLOAT_EQ (plain (processor, "filterEnvAmount"), c.expected) << c.typed;
        EXPECT_EQ (field.valueText(), c.shown) << c.typed;
    }
    // Parks the pointer at the screen corner once the cases are done.
    xinput->moveTo ({ 0, 0 });
}

TEST (FilterResponse, PreviewCurvesFollowTheirModels)
{
    // The all-pass model without mix or notch is flat at 0 dB.
    for (float f : { 20.0f, 500.0f, 1000.0f, 2000.0f, 20000.0f })
    {
        // Either the mix or the notch at zero alone leaves the all-pass at unity gain at every
        // probed frequency.
        EXPECT_FLOAT_EQ (levelDb (f, 1000.0f, 1.0f, 3, 0.0f, 1.0f), 0.0f) << f;
        EXPECT_FLOAT_EQ (levelDb (f, 1000.0f, 1.0f, 3, 1.0f, 0.0f), 0.0f) << f;
    }
    // With both the mix and the notch at 1, the level at the 1 kHz cutoff falls below -12 dB.
    EXPECT_LT (levelDb (1000.0f, 1000.0f, 1.0f, 3, 1.0f, 1.0f), -12.0f); // the notch at the cutoff

    // Without resonance the low-pass models coincide; with it the diode peaks highest, the state
    // variable lowest.
    for (float f : { 100.0f, 1000.0f, 4000.0f })
    {
        // With no resonance, models 0, 1 and 2 give identical levels at 100 Hz, 1 kHz and 4 kHz.
        EXPECT_FLOAT_EQ (levelDb (f, 1000.0f, 0.0f, 0), levelDb (f, 1000.0f, 0.0f, 1)) << f;
        EXPECT_FLOAT_EQ (levelDb (f, 1000.0f, 0.0f, 0), levelDb (f, 1000.0f, 0.0f, 2)) << f;
    }
    // At full resonance the level at the cutoff orders model 1 above model 0, and model 0 above
    // model 2.
    EXPECT_GT (levelDb (1000.0f, 1000.0f, 1.0f, 1), levelDb (1000.0f, 1000.0f, 1.0f, 0));
    EXPECT_GT (levelDb (1000.0f, 1000.0f, 1.0f, 0), levelDb (1000.0f, 1000.0f, 1.0f, 2));
    // One octave above a 1 kHz cutoff, with no resonance, model 0 reads -24.1 dB within 0.1.
    EXPECT_NEAR (levelDb (2000.0f, 1000.0f, 0.0f, 0), -24.1f, 0.1f); // 24 dB per octave above the cutoff
}

TEST (FilterResponse, EnvelopeCurveReachesTheEndsOfTheCutoffRange)
{
    VantrelAudioProcessor processor;
    FilterResponseStrip strip (processor.apvts);
    strip.setBounds (0, 0, 168, 120);
    // The cutoff halfway along its range: half the envelope's swing reaches either end.
    auto* cutoff = processor.apvts.getParameter ("filterCutoff");
    cutoff->setValueNotifyingHost (0.5f);
    // The expected middle is taken from the parameter's own mapping, so the test holds whatever
    // skew the cutoff range uses.
    const float middleHz = cutoff->convertFrom0to1 (0.5f);
    const struct
    {
        float amount, hz;
        bool drawn;
    } cases[] = { { 48.0f, 20000.0f, true }, { 24.0f, 20000.0f, true },   { -24.0f, 20.0f, true },
                  { -48.0f, 20.0f, true },   { 0.005f, middleHz, false } };
    for (const auto& c : cases)
    {
        hostWrite (processor, "filterEnvAmount", c.amount);
        EXPECT_NEAR (strip.envelopeCutoffHz(), c.hz, c.hz * 0.01f) << c.amount;
        EXPECT_EQ (strip.drawsEnvelopeCurve(), c.drawn) << c.amount;
    }

    // The path spans the plot; levels beyond the scale sit on its edges.
    strip.refreshResponse();
    const auto bounds = strip.getResponsePath().getBounds();
    // The plot spans x 8 to 136 (8 + 128), and its bottom edge is at 96 (16 + 80).
    EXPECT_FLOAT_EQ (bounds.getX(), 8.0f);
    EXPECT_FLOAT_EQ (bounds.getRight(), 136.0f);
    EXPECT_FLOAT_EQ (bounds.getBottom(), 96.0f); // far above the cutoff: below -36 dB
    strip.setBounds (0, 0, 168, 64);
    EXPECT_EQ (strip.getPlot(), R (8, 16, 128, 40));
    // A resize clears the path, and only refreshResponse builds it again for the new 40-high plot.
    EXPECT_TRUE (strip.getResponsePath().isEmpty()); // a resize rebuilds at the next refresh
    strip.refreshResponse();
    EXPECT_FALSE (strip.getResponsePath().isEmpty());
}

// Two settings are checked: cutoff 20 kHz with no resonance, and 8 kHz at full resonance. Label
// ink is found by colour right of the plot's middle, then must sit right of the plot and within
// its height, with no curve-coloured pixel within one pixel of it.
TEST (FilterResponse, LevelLabelsStandClearOfTheCurveAndInsideThePlotsHeight)
{
    VantrelAudioProcessor processor;
    FilterResponseStrip strip (processor.apvts);
    strip.setBounds (0, 0, 168, 120);
    const auto& t = ui::tokens();
    // Wide open (the curve along 0 dB to the end) and a resonant peak above 0 dB near the top.
    for (const auto& [cutoff, reso] : { std::pair { 20000.0f, 0.0f }, { 8000.0f, 1.0f } })
    {
        hostWrite (processor, "filterCutoff", cutoff);
        hostWrite (processor, "filterReso", reso);
        strip.refreshResponse();
        const auto image = widgets_test::renderComponent (strip);
        const auto plot = strip.getPlot();

        // The labels' ink right of the middle of the plot, where the badge is not.
        juce::Rectangle<int> ink;
        // A tolerance of 40 per channel lets anti-aliased label edges count as ink.
        for (int y = 0; y < plot.getBottom(); ++y)
            for (int x = plot.getCentreX(); x < strip.getWidth(); ++x)
                if (widgets_test::near (image.getPixelAt (x, y), t.textTertiary, 40))
                    ink = ink.isEmpty() ? R (x, y, 1, 1) : ink.getUnion (R (x, y, 1, 1));
        ASSERT_FALSE (ink.isEmpty()) << cutoff;
        EXPECT_GT (ink.getX(), plot.getRight()) << cutoff << ": " << ink.toString();
        EXPECT_GE (ink.getY(), plot.getY()) << cutoff << ": " << ink.toString();
        EXPECT_LE (ink.getBottom(), plot.getBottom()) << cutoff << ": " << ink.toString();
        int curve = 0;
        const auto around = ink.expanded (1);
        for (int y = around.getY(); y < around.getBottom(); ++y)
            for (int x = around.getX(); x < around.getRight(); ++x)
                curve += widgets_test::near (image.getPixelAt (x, y), t.sourceFilterEnv, 40) ? 1 : 0;
        // Counts pixels near the sourceFilterEnv colour inside the ink box grown by one pixel, and
        // requires none.
        EXPECT_EQ (curve, 0) << cutoff;
    }
}
// Sweeps 108 settings (3 models × 6 cutoffs × 3 resonances × 2 depths) on a 420-wide strip with
// the envelope curve forced on. At each setting the caption must lie inside the strip, and neither
// stroked curve may come within a unit of it.
TEST (FilterResponse, TheCaptionStaysClearOfTheCurveAtEveryCutoffAndResonance)
{
    VantrelAudioProcessor processor;
    FilterResponseStrip strip (processor.apvts);
    strip.setShowEnvelopeCurve (true);
    strip.setBounds (0, 0, 420, 120);
    for (const int model : { 0, 1, 3 })
        for (const float cutoff : { 20.0f, 45.0f, 120.0f, 400.0f, 2000.0f, 20000.0f })
            for (const float reso : { 0.0f, 0.5f, 1.0f })
                for (const float envelope : { 0.0f, 48.0f })
                {
                    SCOPED_TRACE (juce::String (model) + " " + juce::String (cutoff) + " Hz, resonance " + juce::String (reso)
                                  + ", envelope " + juce::String (envelope));
                    hostWrite (processor, "filterModel", (float) model);
                    hostWrite (processor, "filterCutoff", cutoff);
                    hostWrite (processor, "filterReso", reso);
                    hostWrite (processor, "filterEnvAmount", envelope);
                    strip.refreshResponse();

                    // The caption's letters (the other labels are figures).
                    juce::Rectangle<float> caption;
                    // Only glyphs whose character is one of the caption's letters and that have a
                    // non-empty area are joined into the caption box.
                    for (const auto& glyph : widgets_test::glyphsPaintedBy (strip, 1.0f))
                        if (juce::String ("PREVIEW").containsChar ((juce::juce_wchar) glyph.glyph) && ! glyph.area.isEmpty())
                            caption = caption.isEmpty() ? glyph.area : caption.getUnion (glyph.area);
                    ASSERT_FALSE (caption.isEmpty());
                    EXPECT_TRUE (strip.getLocalBounds().toFloat().contains (caption)) << caption.toString();

                    // No point of either curve's stroke (1.5 wide) within a unit of the caption.
                    for (const auto* path : { &strip.getResponsePath(), &strip.getEnvelopePath() })
                    {
                        juce::Path stroke;
                        juce::PathStrokeType (1.5f).createStrokedPath (stroke, *path);
                        const auto around = caption.expanded (1.0f);
                        bool touches = false;
                        for (float y = around.getY(); y <= around.getBottom() && ! touches; y += 0.5f)
                            for (float x = around.getX(); x <= around.getRight() && ! touches; x += 0.5f)
                                touches = stroke.contains (x, y);
                        EXPECT_FALSE (touches) << "caption " << caption.toString() << ", curve " << stroke.getBounds().toString();
                    }
                }
}
} // namespace vantrel::test
