// The standalone application's notice that no audio output is open, judged by the blocks the
// processor renders.

#include "processor/PluginProcessor.h"
#include "ui/NoAudioOutputNotice.h"

#include <gtest/gtest.h>

namespace vantrel::test
{
namespace
{
using Notice = ui::NoAudioOutputNotice;

TEST (NoAudioOutputNotice, TheStandaloneSaysOnceWhereToChooseAnOutputAndAPlugInSaysNothing)
{
    using Wrapper = juce::AudioProcessor::WrapperType;
    // For each case: which wrapper the processor is made as, whether it renders blocks, and
    // whether the notice must speak.
    struct Case { Wrapper wrapper; bool blocks; bool told; };
    for (const auto& c : { Case { juce::AudioProcessor::wrapperType_Standalone, false, true },
                           Case { juce::AudioProcessor::wrapperType_Standalone, true, false },
                           Case { juce::AudioProcessor::wrapperType_VST3, false, false } })
    {
        SCOPED_TRACE (juce::String (juce::AudioProcessor::getWrapperTypeDescription (c.wrapper)) + (c.blocks ? " with blocks" : " without blocks"));
        // This sets the wrapper type for the next processor constructed, and it is reset to
        // undefined just after so that later processors are not made as this type.
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.wrapper);
        VantrelAudioProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        double nowMs = 0.0;
        // Time comes from this clock, which moves 50 ms per tick, so no real waiting happens.
        processor.getBlockFlow().setClock ([&nowMs] { return nowMs; });
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        juce::StringArray told;
        Notice notice (processor, [&told] (const juce::String& text) { told.add (text); });
        // The loop runs to three times the notice delay, so a repeated notice would show in the
        // count.
        for (int t = 1; t <= 3 * Notice::ticksBeforeNotice; ++t)
        {
            if (c.blocks)
                processor.processBlock (buffer, midi);
            nowMs += 50.0;
            notice.tick();
            // One tick before the threshold nothing may have been said yet.
            if (t == Notice::ticksBeforeNotice - 1)
                EXPECT_TRUE (told.isEmpty()) << "an output may still be opening";
        }
        // The standalone without blocks speaks exactly once; rendering blocks or running as a
        // plug-in keeps it silent.
        EXPECT_EQ (told.size(), c.told ? 1 : 0);
        EXPECT_EQ (notice.hasTold(), c.told);
        if (c.told)
            EXPECT_EQ (told[0], "No audio output: choose one in Options > Audio/MIDI Settings");
    }
}
} // namespace
} // namespace vantrel::test
