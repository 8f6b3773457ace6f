#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/PluginProcessor.h"
#include "Vst3Support.h"

// The whole plug-in state (every parameter, the macros with their names and values, the pattern,
// the MIDI-learn map and the editor's state) through two instances of the built Vantrel.vst3,
// loaded by the framework's VST3 hosting as a host would.
namespace
{
using vst3test::loadVst3;
using vst3test::ourStateIn;
using vst3test::stateOf;

/** A host's saved state around our state block: the framework's VST3 host keeps the plug-in
    component's stream base64-encoded in a "VST3PluginState" element. */
juce::MemoryBlock hostStateAround (const juce::MemoryBlock& ours)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (ours.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}
} // namespace

TEST (Vst3State, RoundTripsExactlyBetweenTwoHostedInstances)
{
    // Everything the state carries, away from a fresh instance's values.
    VantrelAudioProcessor reference;
    juce::Random random (2024);
    for (auto* parameter : reference.parameterList)
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (random.nextFloat());
        parameter->endChangeGesture();
    }
    reference.setMacroSlotRecords ({ { { "BITE", "drive", 0.5f }, { "SWELL", "filterCutoff", -0.75f },
                                       { "", "", 0.0f }, { "AIR+", "noiseLevel", 1.0f } } });
    vantrel::state::PatternRecord pattern;
    pattern.stepCount = 48;
    pattern.steps[0] = { 36, 0, 0.72f };
    pattern.steps[17] = { 48, 3, 0.4f };
    pattern.steps[127] = { 127, 1, 1.0f };
    reference.setPatternRecord (pattern);
    vantrel::state::MidiLearnRecord learn;
    learn.ccToParameter[74] = reference.parameterIndexOf ("filterCutoff");
    learn.ccToParameter[1] = reference.parameterIndexOf ("macro1Value");
    reference.setMidiLearnRecord (learn);
    reference.setPresetIdentity ("Growl", "factory:init_clean.xml");
    reference.activeView.store (2);
    reference.canvasDisclosure = 1;

    const auto ours = stateOf (reference);

    auto first = loadVst3();
    auto second = loadVst3();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    first->setStateInformation (hostStateAround (ours).getData(), static_cast<int> (hostStateAround (ours).getSize()));
    const auto fromFirst = stateOf (*first);
    EXPECT_EQ (ourStateIn (fromFirst), ours);

    second->setStateInformation (fromFirst.getData(), static_cast<int> (fromFirst.getSize()));
    const auto fromSecond = stateOf (*second);
    EXPECT_EQ (ourStateIn (fromSecond), ours);
    EXPECT_EQ (fromSecond, fromFirst);

    // The host sees every parameter as the reference has it, macro values included.
    const auto& hosted = second->getParameters();
    for (size_t i = 0; i < reference.parameterList.size(); ++i)
    {
        auto* o = reference.parameterList[i];
        EXPECT_EQ (hosted[(int) i]->getCurrentValueAsText(), o->getCurrentValueAsText()) << o->getParameterID();
        if (! o->isDiscrete())
        {
            EXPECT_NEAR (hosted[(int) i]->getValue(), o->getValue(), 1.0e-6f) << o->getParameterID();
        }
    }

    // And what came back out of the hosted instances restores everything in another instance.
    VantrelAudioProcessor restored;
    ASSERT_TRUE (restored.restoreStateInformation (ourStateIn (fromSecond).getData(),
                                                   static_cast<int> (ourStateIn (fromSecond).getSize())));
    // Stored values are snapped so that they survive the parameters' own conversions unchanged.
    for (size_t i = 0; i < reference.parameterList.size(); ++i)
        EXPECT_EQ (vantrel::state::snapParameterValue (restored.rawValues[i]->load(), *reference.parameterList[i]),
                   vantrel::state::snapParameterValue (reference.rawValues[i]->load(), *reference.parameterList[i]))
            << reference.parameterList[i]->getParameterID();
    EXPECT_EQ (restored.getMacroSlotRecords(), reference.getMacroSlotRecords());
    EXPECT_EQ (restored.getPatternRecord(), pattern);
    EXPECT_EQ (restored.getMidiLearnRecord(), learn);
    EXPECT_EQ (restored.getPresetName(), "Growl");
    EXPECT_EQ (restored.getPresetSource(), "factory:init_clean.xml");
    EXPECT_EQ (restored.activeView.load(), 2);
    EXPECT_EQ (restored.canvasDisclosure, 1);
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ (restored.getMacroValue (m), reference.apvts.getParameter ("macro" + juce::String (m + 1) + "Value")->getValue());
    EXPECT_FALSE (restored.stateDirty.load());
}
