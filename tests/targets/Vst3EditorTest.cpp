#include <gtest/gtest.h>

#include "common/SkipOrFail.h"
#include "targets/ScratchSettings.h"
#include "targets/Vst3Support.h"
#include "widgets/harness/Input.h"

#include <cmath>
#include <cstdlib>

// The editor of the built Vantrel.vst3, opened and closed by a host (the framework's VST3 hosting)
// while a held note plays: each time it opens at the design size, and opening it changes neither
// the sound nor the plug-in's state.
namespace vantrel::test
{
namespace
{
double levelOf (const juce::AudioBuffer<float>& buffer)
{
    double sum = 0.0;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
    return std::sqrt (sum / buffer.getNumSamples());
}

void pump (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}
} // namespace

TEST (Vst3Editor, OpensTwentyTimesWhileANotePlaysWithoutTouchingTheSoundOrState)
{
    if (std::getenv ("DISPLAY") == nullptr)
        VANTREL_SKIP_OR_FAIL ("no X display");

    widgets_test::XInput::get(); // a bare X server lacks atoms the framework asks for: errors are not fatal
    const ScratchSettings settings;

    auto plugin = vst3test::loadVst3();
    ASSERT_NE (plugin, nullptr);
    plugin->enableAllBuses();
    plugin->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 0);
    plugin->processBlock (buffer, midi);
    midi.clear();
    for (int i = 0; i < 20; ++i)
        plugin->processBlock (buffer, midi);
    const auto heldLevel = levelOf (buffer);
    ASSERT_GT (heldLevel, 1.0e-3);
    const auto stateBefore = vst3test::stateOf (*plugin);

    for (int cycle = 0; cycle < 20; ++cycle)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1368) << "cycle " << cycle;
        EXPECT_EQ (editor->getHeight(), 904) << "cycle " << cycle;
        editor->addToDesktop (0);
        editor->setVisible (true);
        pump (cycle == 0 ? 200 : 20);
        plugin->processBlock (buffer, midi);
        EXPECT_GT (levelOf (buffer), heldLevel * 0.5) << "cycle " << cycle;
        editor.reset();
        plugin->processBlock (buffer, midi);
    }

    EXPECT_GT (levelOf (buffer), heldLevel * 0.5);
    EXPECT_EQ (vst3test::stateOf (*plugin), stateBefore);
    plugin->releaseResources();
    plugin.reset();
}
} // namespace vantrel::test
