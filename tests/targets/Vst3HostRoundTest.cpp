/*
 * Runs a strict host's round trips against the built plug-in loaded through vst3test. A
 * VantrelAudioProcessor built in-process supplies each parameter's range, snapping and text
 * conversions. Hosted parameters are looked up at the same index as reference.parameterList, so
 * every test relies on the hosted list beginning in layout order. After setting values, each test
 * calls vst3test::stateOf before it reads state or compares results.
 */
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "Vst3Support.h"
#include "tests/common/TextRoundTripValues.h"

// A strict host's rounds through the built Vantrel.vst3: random raw values, save, random values
// again, restore; a host that remembers the last chosen program and sets it again; and every
// parameter's text read back into the same text.
namespace
{
// Switches and choices restore to an exact step, so the stress test compares them with EXPECT_EQ;
// all other parameters are compared within a tolerance.
bool isStepped (const juce::RangedAudioParameter& p)
{
    return dynamic_cast<const juce::AudioParameterBool*> (&p) != nullptr
           || dynamic_cast<const juce::AudioParameterChoice*> (&p) != nullptr;
}

// Linear search on the name truncated to 100 characters; returns nullptr when no parameter
// matches, which every caller asserts against.
juce::AudioProcessorParameter* hostedNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name)
            return p;
    return nullptr;
}

/** The value our state block stores for a parameter. */
float storedValue (const juce::MemoryBlock& hostState, const juce::String& id)
{
    // Returns NaN when the block does not parse as XML or no child carries the id, so any
    // EXPECT_NEAR on the result fails instead of passing on a default.
    const auto ours = vst3test::ourStateIn (hostState);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (ours.getData(), static_cast<int> (ours.getSize()));
    if (xml == nullptr)
        return std::numeric_limits<float>::quiet_NaN();
    const auto* entry = xml->getChildByAttribute ("id", id);
    return entry != nullptr ? static_cast<float> (entry->getDoubleAttribute ("value")) : std::numeric_limits<float>::quiet_NaN();
}
} // namespace

TEST (Vst3HostRound, StressHostStateRoundKeepsEveryParameter)
{
    auto plugin = vst3test::loadVst3();
    ASSERT_NE (plugin, nullptr);
    VantrelAudioProcessor reference; // the layout in-process, for each parameter's own conversions
    const auto& hosted = plugin->getParameters();
    // The hosted list is longer because the wrapper appends its own parameters after ours, so only
    // the first count entries are compared.
    const auto count = reference.parameterList.size();
    ASSERT_GE (static_cast<size_t> (hosted.size()), count);

    // Each seed starts its own juce::Random, so a failing seed reproduces the same values.
    for (int seed = 1; seed <= 10; ++seed)
    {
        juce::Random random (seed);
        for (size_t i = 0; i < count; ++i)
            hosted[(int) i]->setValue (random.nextFloat());
        const auto saved = vst3test::stateOf (*plugin);
        std::vector<float> first;
        for (size_t i = 0; i < count; ++i)
            first.push_back (hosted[(int) i]->getValue());

        for (size_t i = 0; i < count; ++i)
            hosted[(int) i]->setValue (random.nextFloat());
        vst3test::stateOf (*plugin); // the host's values reach the plug-in

        // Restoring the first snapshot must undo the second round of random values.
        plugin->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

        for (size_t i = 0; i < count; ++i)
        {
            auto* own = reference.parameterList[i];
            const auto restored = hosted[(int) i]->getValue();
            // What the stored value gives: the step the first value rounds to for a switch or a
            // choice, the first value itself (as snapped to its range) for the others.
            const auto expected = own->convertTo0to1 (vantrel::state::snapParameterValue (own->convertFrom0to1 (first[i]), *own));
            if (isStepped (*own))
            {
                EXPECT_EQ (restored, expected) << own->getParameterID() << " seed " << seed << " first " << first[i];
            }
            else
            {
                EXPECT_NEAR (restored, expected, 1.0e-5f) << own->getParameterID() << " seed " << seed;
                // A continuous range with no interval must also land within 0.1 of the raw first
                // value, not just its snapped form.
                if (own->getNormalisableRange().interval <= 0.0f)
                    EXPECT_NEAR (restored, first[i], 0.1f) << own->getParameterID() << " seed " << seed;
            }
        }
    }
}

TEST (Vst3HostRound, TheRememberedProgramSetAgainAfterARestoreKeepsTheEdits)
{
    VantrelAudioProcessor reference;
    const auto lastProgram = static_cast<float> (reference.getNumPrograms() - 1);
    // Program 5 must exist and must not be the last program.
    ASSERT_GT (lastProgram, 5.0f);

    auto chosen = vst3test::loadVst3();
    ASSERT_NE (chosen, nullptr);
    auto* program = hostedNamed (*chosen, "Program");
    ASSERT_NE (program, nullptr);
    // With 21 programs, lastProgram is 20, so 5 / 20 = 0.25 selects program 5.
    program->setValue (5.0f / lastProgram);
    vst3test::stateOf (*chosen);
    ASSERT_EQ (chosen->getCurrentProgram(), 5);

    const std::pair<const char*, float> edits[] = { { "filterCutoff", 1234.0f }, { "drive", 7.5f }, { "ampRelease", 2.25f } };
    for (const auto& [id, value] : edits)
    {
        auto* own = reference.apvts.getParameter (id);
        // Each edit is converted through the reference's range, then set at the index the
        // reference gives for that id.
        chosen->getParameters()[reference.parameterIndexOf (id)]->setValue (own->convertTo0to1 (value));
    }
    const auto session = vst3test::stateOf (*chosen);
    for (const auto& [id, value] : edits)
        ASSERT_NEAR (storedValue (session, id), value, 1.0e-3f * value) << id;

    auto reopened = vst3test::loadVst3();
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (session.getData(), static_cast<int> (session.getSize()));
    auto* reopenedProgram = hostedNamed (*reopened, "Program");
    ASSERT_NE (reopenedProgram, nullptr);
    EXPECT_NEAR (reopenedProgram->getValue(), 5.0f / lastProgram, 1.0e-6f);
    EXPECT_EQ (reopened->getCurrentProgram(), 5);

    // The host sets the program it remembers: nothing changes.
    reopenedProgram->setValue (5.0f / lastProgram);
    // Setting the same program again must not replace the edited values that the restored session
    // carries.
    const auto after = vst3test::stateOf (*reopened);
    for (const auto& [id, value] : edits)
        EXPECT_NEAR (storedValue (after, id), value, 1.0e-3f * value) << id;
}

TEST (Vst3HostRound, EveryTextReadsBackToTheSameText)
{
    auto plugin = vst3test::loadVst3();
    ASSERT_NE (plugin, nullptr);
    VantrelAudioProcessor reference;
    const auto& hosted = plugin->getParameters();

    // Every failure is counted, but only the first 20 are reported, which keeps the output short;
    // the final check still sees the full total.
    int failures = 0;
    for (size_t i = 0; i < reference.parameterList.size(); ++i)
    {
        auto* own = reference.parameterList[i];
        auto* host = hosted[(int) i];
        for (const auto value : vantrel::test::textRoundTripValues (*own, 200))
        {
            // Each value's text is parsed back and shown again; the pair must match and must not
            // show a negative zero.
            const auto text = host->getText (own->convertTo0to1 ((float) value), 1024);
            const auto again = host->getText (host->getValueForText (text), 1024);
            if ((text != again || vantrel::test::showsNegativeZero (text)) && ++failures <= 20)
                ADD_FAILURE() << own->getParameterID() << " at " << value << ": \"" << text << "\" shown again as \"" << again << "\"";
        }
    }
    EXPECT_EQ (failures, 0);
}
