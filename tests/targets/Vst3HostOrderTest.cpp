#include <gtest/gtest.h>

#include "common/SkipOrFail.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetIdentity.h"
#include "targets/ScratchSettings.h"
#include "targets/Vst3Support.h"
#include "widgets/harness/Input.h"

#include <cstdlib>
#include <map>

// A session reopened by a host that sets the remembered program and restores the saved state in
// either order, and sends back every edit the plug-in announced or reported meanwhile: what plays
// and what the host saves next is the saved state. A program the user picks with no restore
// sounds at once and the host reads its values. Each with the editor open (the plug-in announces
// edits) and without it (the processor reports changes).
namespace
{
using Values = std::map<juce::String, double>;

Values parametersIn (const juce::MemoryBlock& ours)
{
    Values values;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (ours.getData(), static_cast<int> (ours.getSize())))
        for (const auto* child : xml->getChildIterator())
            if (child->hasAttribute ("id") && child->hasAttribute ("value"))
                values[child->getStringAttribute ("id")] = child->getDoubleAttribute ("value");
    return values;
}

juce::MemoryBlock stateOf (VantrelAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

/** The plug-in plays and would save exactly this state, and the host sees its values. */
void expectHolds (vst3test::SdkHost& host, VantrelAudioProcessor& expected, const char* what)
{
    const auto fresh = vst3test::ourBlockIn (host.componentState());
    const auto want = stateOf (expected);
    const auto got = parametersIn (fresh);
    const auto wanted = parametersIn (want);
    ASSERT_FALSE (wanted.empty()) << what;
    for (const auto& [id, value] : wanted)
        EXPECT_EQ (got.count (id) == 1 ? got.at (id) : -1.0e9, value) << what << ": " << id;
    EXPECT_TRUE (fresh == want) << what << ": the whole state block";

    for (size_t i = 0; i < expected.parameterList.size(); ++i)
        EXPECT_NEAR (host.controllerValue ((int) i), expected.parameterList[i]->getValue(), 1.0e-6)
            << what << ": the host reads " << expected.parameterList[i]->getParameterID();
}

/** The three edits a user made on top of a sound. */
void edit (VantrelAudioProcessor& p)
{
    for (const auto& [id, value] : { std::pair { "drive", 14.4f }, { "filterSustain", 0.6f }, { "outputGain", -20.4f } })
    {
        auto* parameter = p.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

class Vst3HostOrder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            VANTREL_SKIP_OR_FAIL ("no X display");
        widgets_test::XInput::get(); // a bare X server lacks atoms the framework asks for: errors are not fatal
    }

    vantrel::test::ScratchSettings settings;
    static constexpr bool editorStates[] = { true, false };
};
} // namespace

TEST_F (Vst3HostOrder, TheSavedStateWinsOverTheRememberedProgramInEitherOrder)
{
    // The session: program 1 chosen, then three of its values edited.
    VantrelAudioProcessor session;
    session.setCurrentProgram (1);
    VantrelAudioProcessor preset;
    preset.setCurrentProgram (1);
    edit (session);
    const auto saved = stateOf (session);
    for (const auto* id : { "drive", "filterSustain", "outputGain" })
        ASSERT_NE (parametersIn (saved).at (id), parametersIn (stateOf (preset)).at (id)) << id;

    for (const auto editorOpen : editorStates)
    {
        SCOPED_TRACE (editorOpen ? "editor open" : "no editor");

        // Program first, as the host does while it reopens the session: the program's values go
        // out before the state comes.
        auto host = vst3test::SdkHost::load (editorOpen);
        ASSERT_NE (host, nullptr);
        host->setProgram (1);
        if (editorOpen)
            ASSERT_GT (host->announcedEdits(), 0);
        host->restore (saved);
        host->processBlock();
        expectHolds (*host, session, "program, then state");
        host->idle();
        host->processBlock();
        expectHolds (*host, session, "program, then state, a block later");

        // State first, then the same program.
        auto second = vst3test::SdkHost::load (editorOpen);
        ASSERT_NE (second, nullptr);
        second->restore (saved);
        second->setProgram (1);
        second->processBlock();
        second->processBlock();
        expectHolds (*second, session, "state, then program");
    }
}

TEST_F (Vst3HostOrder, AProgramChosenWithoutARestoreSoundsAtOnceAndTheHostReadsIt)
{
    VantrelAudioProcessor preset;
    preset.setCurrentProgram (2);
    VantrelAudioProcessor init;
    ASSERT_NE (parametersIn (stateOf (preset)), parametersIn (stateOf (init)));

    for (const auto editorOpen : editorStates)
    {
        SCOPED_TRACE (editorOpen ? "editor open" : "no editor");
        auto host = vst3test::SdkHost::load (editorOpen);
        ASSERT_NE (host, nullptr);
        host->processBlock();
        host->setProgram (2);
        host->idle();
        host->processBlock();
        expectHolds (*host, preset, "the user's program");
    }
}

TEST_F (Vst3HostOrder, AStateOfAUserPresetOrOfTheInitSoundWinsOverTheInitProgram)
{
    VantrelAudioProcessor fromUser;
    fromUser.setCurrentProgram (1);
    edit (fromUser);
    fromUser.setPresetIdentity ("my acid", vantrel::userPresetKey (juce::File ("/tmp/presets/my acid.xml")));

    VantrelAudioProcessor fromInit;
    edit (fromInit);

    for (auto* session : { &fromUser, &fromInit })
    {
        const auto saved = stateOf (*session);
        VantrelAudioProcessor probe; // the program the host remembers: the one our state names
        probe.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        const auto remembered = probe.getCurrentProgram();
        SCOPED_TRACE (session->getPresetSource() + ", program " + juce::String (remembered));

        for (const auto editorOpen : editorStates)
        {
            SCOPED_TRACE (editorOpen ? "editor open" : "no editor");
            auto reopened = vst3test::SdkHost::load (editorOpen);
            ASSERT_NE (reopened, nullptr);
            reopened->setProgram (remembered);
            reopened->restore (saved);
            reopened->processBlock();
            reopened->processBlock();
            expectHolds (*reopened, *session, "program, then state");
        }
    }
}
