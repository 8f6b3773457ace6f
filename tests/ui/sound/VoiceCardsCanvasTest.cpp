// The Sound page canvas with the filter, envelope and macro cards: opening it writes nothing,
// every parameter of these cards is bound to a control, and the macro strip's knobs.

#include "corvel/widgets/Knob.h"
#include "processor/PluginProcessor.h"
#include "ui/pages/cards/KnobRegistry.h"
#include "ui/pages/sound/MacroDiscKnob.h"
#include "ui/pages/sound/MacroInlineStrip.h"
#include "ui/pages/sound/SingleCanvasView.h"
#include "ui/pages/sound/VoiceFilterPanel.h"
#include "widgets/harness/GestureRecorder.h"
#include "widgets/harness/Input.h"

#include <gtest/gtest.h>

namespace vantrel::test
{
namespace
{
using ui::views::SingleCanvasView;
using R = juce::Rectangle<int>;

/** What every control under a component shows: slider values, selected items, toggle states. */
std::vector<double> readings (juce::Component& root)
{
    std::vector<double> out;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (&c))
            out.push_back (slider->getValue());
        else if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
            out.push_back (box->getSelectedId());
        else if (auto* button = dynamic_cast<juce::Button*> (&c))
            out.push_back (button->getToggleState() ? 1.0 : 0.0);
        for (auto* child : c.getChildren())
            walk (*child);
    };
    walk (root);
    return out;
}

/** True when some control under the root follows the parameter both ways: a host write moves it,
    and writing the old value back moves it again. */
bool isBoundToAControl (juce::Component& root, juce::RangedAudioParameter& parameter)
{
    const float original = parameter.getValue();
    const float other = original > 0.5f ? 0.0f : 1.0f;
    widgets_test::pumpMessages (5);
    const auto before = readings (root);
    parameter.setValueNotifyingHost (other);
    widgets_test::pumpMessages (20);
    const auto moved = readings (root);
    parameter.setValueNotifyingHost (original);
    widgets_test::pumpMessages (20);
    const auto back = readings (root);
    if (before.size() != moved.size() || moved.size() != back.size())
        return false;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != moved[i] && moved[i] != back[i])
            return true;
    return false;
}

class Canvas : public ::testing::Test
{
protected:
    VantrelAudioProcessor processor;
    ui::KnobRegistry registry { processor };
};
} // namespace

TEST_F (Canvas, OpeningTheCanvasWritesNothing)
{
    widgets_test::GestureRecorder recorder (processor);
    widgets_test::TestWindow window (1340, 780);
    SingleCanvasView canvas (processor);
    window.addAndMakeVisible (canvas);
    canvas.setBounds (0, 0, 1336, 776);
    ASSERT_TRUE (window.showAndWait());
    widgets_test::pumpMessages (500);
    EXPECT_EQ (recorder.changes, 0);
    EXPECT_EQ (recorder.begins, 0);
}

TEST_F (Canvas, EveryFilterEnvelopeAndAllPassParameterIsBoundToAControl)
{
    widgets_test::TestWindow window (1340, 780);
    SingleCanvasView canvas (processor);
    window.addAndMakeVisible (canvas);
    canvas.setBounds (0, 0, 1336, 776);
    ASSERT_TRUE (window.showAndWait());
    auto* filter = dynamic_cast<ui::widgets::VoiceFilterPanel*> (canvas.getCard (SingleCanvasView::voiceFilter));
    ASSERT_NE (filter, nullptr);
    filter->openSettingsCallOut();
    ASSERT_TRUE (widgets_test::pumpUntil ([&] { return filter->getSettingsContent() != nullptr; }));

    int checked = 0;
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        const auto id = ranged != nullptr ? ranged->getParameterID() : juce::String();
        const bool ours = id.startsWith ("filter") || id.startsWith ("amp") || id == "velToAmpEnv"
                          || id == "velToFilterEnv" || id.startsWith ("phaseMix") || id.startsWith ("phaseNotch")
                          || id.startsWith ("phaseStereo") || (id.contains ("Dcw") && ! id.endsWith ("Depth"))
                          || (id.startsWith ("macro") && id.endsWith ("Value"));
        if (! ours)
            continue;
        ++checked;
        EXPECT_TRUE (isBoundToAControl (window, *ranged)) << id;
    }
    EXPECT_GE (checked, 30);
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    widgets_test::pumpMessages (20);
}

TEST_F (Canvas, MacroStripPlacesFourDiscsNamedAfterTheirMacros)
{
    ui::widgets::MacroInlineStrip strip (processor);
    strip.setBounds (0, 0, 216, 216);
    const R expected[] = { { 8, 8, 96, 96 }, { 112, 8, 96, 96 }, { 8, 112, 96, 96 }, { 112, 112, 96, 96 } };
    for (int i = 0; i < 4; ++i)
    {
        auto& knob = strip.getKnob (i);
        EXPECT_EQ (knob.getBounds(), expected[i]) << i;
        EXPECT_EQ (knob.getMacroIndex(), i);
        EXPECT_EQ (knob.getLabel(), juce::StringArray ({ "GROW", "MOTION", "WEIGHT", "AIR" })[i]);
        EXPECT_EQ (knob.formatValue (0.5), "0.50");
    }
    EXPECT_EQ (ui::widgets::macroAccentColour (7), ui::widgets::macroAccentColour (3));

    // A renamed macro relabels its knob; a cleared name shows its number.
    processor.setMacroName (1, "WOBBLE");
    widgets_test::pumpMessages (30);
    EXPECT_EQ (strip.getKnob (1).getLabel(), "WOBBLE");
    processor.setMacroName (1, "");
    widgets_test::pumpMessages (30);
    EXPECT_EQ (strip.getKnob (1).getLabel(), "M2");
}
} // namespace vantrel::test
