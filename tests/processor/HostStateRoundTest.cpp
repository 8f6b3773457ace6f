#include <gtest/gtest.h>

#include "StateTestSupport.h"

#include "processor/PresetIdentity.h"
#include "processor/PresetManifest.h"

// What a host sees of a state round: parameters it left anywhere come back to what the state
// stored, and a host that sets the remembered program again after a restore keeps the edits.
namespace
{
using namespace statetest;

bool isStepped (const juce::RangedAudioParameter& p)
{
    return dynamic_cast<const juce::AudioParameterBool*> (&p) != nullptr
           || dynamic_cast<const juce::AudioParameterChoice*> (&p) != nullptr;
}

void hostSets (juce::RangedAudioParameter& p, float normalised)
{
    p.beginChangeGesture();
    p.setValueNotifyingHost (normalised);
    p.endChangeGesture();
}
} // namespace

TEST (HostStateRound, SwitchesAndChoicesComeBackToTheirStoredStepWhateverTheHostLeft)
{
    // Raw values just under and just over each step boundary: each rounds to its step, so the
    // state stores that step. Then the host disturbs the parameter three ways: to the far edge of
    // the same step (its raw value is the stored one, the case that went wrong), to the step's
    // centre, and into another step.
    VantrelAudioProcessor processor;
    std::vector<juce::RangedAudioParameter*> stepped;
    int mostBoundaries = 0;
    for (auto* p : processor.parameterList)
        if (isStepped (*p))
        {
            stepped.push_back (p);
            mostBoundaries = juce::jmax (mostBoundaries, p->getNumSteps() - 1);
        }
    ASSERT_GT (stepped.size(), 40u);

    // In fractions of a step.
    const float offsets[] = { -0.3f, 0.3f, -0.002f, 0.002f };
    for (int boundary = 0; boundary < mostBoundaries; ++boundary)
        for (const auto offset : offsets)
            for (int disturbance = 0; disturbance < 3; ++disturbance)
            {
                std::vector<float> expected;
                for (auto* p : stepped)
                {
                    const auto intervals = static_cast<float> (p->getNumSteps() - 1);
                    const auto b = boundary % (p->getNumSteps() - 1);
                    const auto first = (static_cast<float> (b) + 0.5f + offset) / intervals;
                    const auto step = static_cast<float> (offset < 0.0f ? b : b + 1);
                    hostSets (*p, first);
                    expected.push_back (step / intervals);
                }

                const auto saved = stateOf (processor);

                for (size_t i = 0; i < stepped.size(); ++i)
                {
                    auto* p = stepped[i];
                    const auto intervals = static_cast<float> (p->getNumSteps() - 1);
                    const auto halfStep = 0.5f / intervals;
                    const auto step = expected[i];
                    const auto disturbed = disturbance == 0 ? step + (step < 0.5f ? 0.98f : -0.98f) * halfStep
                                           : disturbance == 1 ? step
                                                              : (step < 0.5f ? 1.0f : 0.0f);
                    hostSets (*p, disturbed);
                }

                ASSERT_TRUE (restore (processor, saved));
                for (size_t i = 0; i < stepped.size(); ++i)
                    ASSERT_EQ (stepped[i]->getValue(), expected[i])
                        << stepped[i]->getParameterID() << " boundary " << boundary << " offset " << offset
                        << " disturbance " << disturbance;
            }
}

TEST (HostStateRound, EveryParameterTakesWhatItsStoredValueGives)
{
    // Random raw values everywhere, save, random values again, restore: every parameter holds the
    // normalised value of what the state stored, and a stepped one its exact step.
    for (int seed = 1; seed <= 10; ++seed)
    {
        VantrelAudioProcessor processor;
        juce::Random random (seed);
        for (auto* p : processor.parameterList)
            hostSets (*p, random.nextFloat());

        const auto saved = stateOf (processor);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
        ASSERT_NE (xml, nullptr);

        for (auto* p : processor.parameterList)
            hostSets (*p, random.nextFloat());
        ASSERT_TRUE (restore (processor, saved));

        for (auto* p : processor.parameterList)
        {
            const auto* entry = xml->getChildByAttribute ("id", p->getParameterID());
            ASSERT_NE (entry, nullptr) << p->getParameterID();
            const auto stored = static_cast<float> (entry->getDoubleAttribute ("value"));
            const auto expected = p->convertTo0to1 (stored);
            if (isStepped (*p))
                EXPECT_EQ (p->getValue(), expected) << p->getParameterID() << " seed " << seed;
            else
                EXPECT_NEAR (p->getValue(), expected, 1.0e-6f) << p->getParameterID() << " seed " << seed;
        }
    }
}

TEST (HostStateRound, AHostSettingTheRememberedProgramAgainKeepsTheRestoredEdits)
{
    // The host's order after reopening a session: restore the state, then set the program it
    // remembers when that differs from ours. Factory, user and init identities.
    const std::pair<const char*, float> edits[] = { { "filterCutoff", 1234.0f }, { "drive", 7.5f }, { "ampRelease", 2.25f } };

    struct Case
    {
        const char* name;
        int chosenProgram;
        const char* userKey; // a user preset saved over the chosen program's sound, or none
    };
    const Case cases[] = { { "factory", 5, nullptr }, { "user", 7, "user:/home/someone/.config/Vantrel/User/Mine.xml" },
                           { "init", 0, nullptr } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VantrelAudioProcessor original;
        original.setCurrentProgram (c.chosenProgram);
        ASSERT_EQ (original.getCurrentProgram(), c.chosenProgram);
        for (const auto& [id, value] : edits)
            edit (original, id, value);
        if (c.userKey != nullptr)
            original.setPresetIdentity ("Mine", c.userKey);
        const auto saved = stateOf (original);

        VantrelAudioProcessor reopened;
        ASSERT_TRUE (restore (reopened, saved));
        const auto expectedProgram = c.userKey != nullptr ? 0 : c.chosenProgram;
        EXPECT_EQ (reopened.getCurrentProgram(), expectedProgram);

        reopened.setCurrentProgram (expectedProgram);
        for (const auto& [id, value] : edits)
            EXPECT_NEAR (plain (reopened, id), value, 1.0e-3f * value) << id;
        EXPECT_EQ (reopened.stateDirty.load(), c.userKey == nullptr) << "edits never saved stay unsaved";

        // A later choice of the same program, blocks later, is the user's: it throws the edits
        // away.
        playBlock (reopened);
        reopened.setCurrentProgram (expectedProgram);
        const auto reloaded = fingerprintOf (reopened);
        VantrelAudioProcessor fresh;
        fresh.setCurrentProgram (expectedProgram);
        EXPECT_TRUE (reloaded.raw == fingerprintOf (fresh).raw);
    }
}

TEST (HostStateRound, OnlyTheProgramChangeStraightAfterARestoreLoadsNothing)
{
    VantrelAudioProcessor original;
    original.setCurrentProgram (5);
    edit (original, "drive", 7.5f);
    const auto saved = stateOf (original);

    VantrelAudioProcessor programFive;
    programFive.setCurrentProgram (5);
    const auto programFiveSound = fingerprintOf (programFive).raw;

    // Straight after the restore, whatever program the host names, the restored sound stays.
    VantrelAudioProcessor reopened;
    ASSERT_TRUE (restore (reopened, saved));
    const auto restored = fingerprintOf (reopened).raw;
    reopened.setCurrentProgram (3);
    EXPECT_TRUE (fingerprintOf (reopened).raw == restored);
    EXPECT_EQ (reopened.getCurrentProgram(), 5);

    // That one only: the next is the user's, and loads with no block played (a stopped engine).
    VantrelAudioProcessor programThree;
    programThree.setCurrentProgram (3);
    reopened.setCurrentProgram (3);
    EXPECT_EQ (reopened.getCurrentProgram(), 3);
    EXPECT_TRUE (fingerprintOf (reopened).raw == fingerprintOf (programThree).raw);
    ASSERT_TRUE (restore (reopened, saved));

    // Once a block has played, another program loads, and a later 5 loads program 5 again.
    playBlock (reopened);
    reopened.setCurrentProgram (3);
    EXPECT_EQ (reopened.getCurrentProgram(), 3);
    reopened.setCurrentProgram (5);
    EXPECT_EQ (reopened.getCurrentProgram(), 5);
    EXPECT_TRUE (fingerprintOf (reopened).raw == programFiveSound);

    // A preset loaded in between (the editor's browser) ends the restore's claim too.
    ASSERT_TRUE (restore (reopened, saved));
    playBlock (reopened);
    ASSERT_TRUE (reopened.loadInitPreset());
    reopened.setCurrentProgram (5);
    EXPECT_TRUE (fingerprintOf (reopened).raw == programFiveSound);
}

TEST (HostStateRound, AFactorySoundLoadedInTheEditorBecomesTheHostsProgram)
{
    struct ProgramChanges : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override { count += details.programChanged ? 1 : 0; }
        int count = 0;
    } host;

    VantrelAudioProcessor processor;
    processor.setCurrentProgram (3);
    processor.addListener (&host);

    // As the browser, the header's arrows and the quick picker load one: the sound, then its
    // identity. Program 6 is the seventh factory sound.
    std::vector<const vantrel::PresetEntry*> programs;
    for (const auto* entry : vantrel::flattenPresetManifest (processor.getFactoryManifest()))
        if (entry->available)
            programs.push_back (entry);
    ASSERT_GT (programs.size(), 6u);
    const auto xml = vantrel::loadFactoryPresetXml (programs[6]->xml);
    ASSERT_NE (xml, nullptr);
    ASSERT_TRUE (processor.loadPresetFromXml (*xml, false));
    processor.setPresetIdentity (programs[6]->displayName, vantrel::factoryPresetKey (programs[6]->xml));
    EXPECT_EQ (processor.getCurrentProgram(), 6);
    EXPECT_EQ (host.count, 1);

    // Saved as a user preset, renamed, or the same sound named again: the program stays.
    processor.setPresetIdentity ("Mine", vantrel::userPresetKey (juce::File ("/tmp/presets/Mine.xml")));
    processor.setPresetIdentity (programs[6]->displayName, vantrel::factoryPresetKey (programs[6]->xml));
    EXPECT_EQ (processor.getCurrentProgram(), 6);
    EXPECT_EQ (host.count, 1);

    // The host's own choice is no news to the host.
    processor.setCurrentProgram (2);
    EXPECT_EQ (host.count, 1);
    processor.removeListener (&host);
}

TEST (HostStateRound, ACompareRecallIsOneMoreReplacedSoundThatARestoreLeavesNothingOf)
{
    // A host's view of each value: what the processor passed on last, except while a state is
    // restored (the wrappers pass nothing on then). It sends back whatever it holds that differs.
    struct HostView : juce::AudioProcessorListener
    {
        explicit HostView (VantrelAudioProcessor& p) : processor (p), held (p.parameterList.size())
        {
            for (size_t i = 0; i < held.size(); ++i)
                held[i] = p.parameterList[i]->getValue();
            p.addListener (this);
        }
        ~HostView() override { processor.removeListener (this); }
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            if (! restoring && index >= 0 && index < (int) held.size())
                held[(size_t) index] = value;
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void restore (const juce::MemoryBlock& saved)
        {
            restoring = true;
            statetest::restore (processor, saved);
            restoring = false;
            processor.getCurrentProgram(); // the VST3 wrapper's first read after a restore
        }
        void sendBack()
        {
            for (size_t i = 0; i < held.size(); ++i)
                if (processor.parameterList[i]->getValue() != held[i])
                    processor.parameterList[i]->setValueNotifyingHost (held[i]);
        }
        VantrelAudioProcessor& processor;
        std::vector<float> held;
        bool restoring = false;
    };

    // Parameters no replacement has moved yet (the init sound left them at their defaults): a
    // continuous one for the recall to move, and a switch for it to snap.
    VantrelAudioProcessor processor;
    std::vector<juce::RangedAudioParameter*> continuous;
    juce::RangedAudioParameter* toggle = nullptr;
    for (auto* p : processor.parameterList)
    {
        if (p->getValue() != p->getDefaultValue() || vantrel::state::isMacroValueId (p->getParameterID()))
            continue;
        if (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr)
            toggle = toggle != nullptr ? toggle : (p->getValue() == 0.0f ? p : nullptr);
        else if (dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr && continuous.size() < 3)
            continuous.push_back (p);
    }
    ASSERT_EQ (continuous.size(), 3u);
    ASSERT_NE (toggle, nullptr);

    // The session a host will restore: those values elsewhere again.
    VantrelAudioProcessor session;
    for (auto* p : continuous)
        session.apvts.getParameter (p->getParameterID())->setValueNotifyingHost (0.75f);
    const auto saved = stateOf (session);

    // Capture A, edit, recall A; the host has moved the switch within its off step meanwhile.
    HostView host (processor);
    for (auto* p : continuous)
        p->setValueNotifyingHost (0.25f);
    const auto snapshotA = processor.copyUserParameterState();
    for (auto* p : continuous)
        p->setValueNotifyingHost (0.5f);
    toggle->setValueNotifyingHost (0.398f);
    processor.recallParameterState (snapshotA);
    EXPECT_EQ (toggle->getValue(), 0.0f);
    EXPECT_EQ (host.held[(size_t) processor.parameterIndexOf (toggle->getParameterID())], 0.0f) << "the snapped switch";

    // The host restores the session, then sends back what it holds: the session stands.
    host.restore (saved);
    host.sendBack();
    for (auto* p : continuous)
        EXPECT_EQ (p->getValue(), session.apvts.getParameter (p->getParameterID())->getValue()) << p->getParameterID();
}
