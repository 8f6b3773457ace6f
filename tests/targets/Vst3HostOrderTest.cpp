#include <gtest/gtest.h>

#include "common/SkipOrFail.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetIdentity.h"
#include "processor/PresetManifest.h"
#include "targets/Vst3EditorFixture.h"
#include "targets/Vst3Support.h"
#include "widgets/harness/Input.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <thread>

// A session reopened by a host that sets the remembered program and restores the saved state in
// either order, bypassed or not, with blocks between or none, and sends back every edit the
// plug-in announced or reported meanwhile: what plays and what the host saves next is the saved
// state, but for values the host itself sends. A program the user picks with no restore sounds at
// once and the host reads its values. Each with the editor open (the plug-in announces edits) and
// without it (the processor reports changes), in a host that follows reports and in one that keeps
// its controls from edits alone.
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
    {
        const auto value = expected.parameterList[i]->getValue();
        EXPECT_NEAR (host.controllerValue ((int) i), value, 1.0e-6) << what << ": the controller reads " << expected.parameterList[i]->getParameterID();
        EXPECT_NEAR (host.hostValue ((int) i), value, 1.0e-6) << what << ": the host holds " << expected.parameterList[i]->getParameterID();
    }
}

/** The host holds every value the expected processor plays, and the controller reports it. */
bool holdsAll (vst3test::SdkHost& host, VantrelAudioProcessor& expected)
{
    for (size_t i = 0; i < expected.parameterList.size(); ++i)
    {
        const auto value = expected.parameterList[i]->getValue();
        if (std::abs (host.hostValue ((int) i) - value) > 1.0e-6 || std::abs (host.controllerValue ((int) i) - value) > 1.0e-6)
            return false;
    }
    return true;
}

/** Blocks until the host holds what the expected processor plays (a host told only by reports
    holds it a block after the report), then the whole check. The wait is bounded by rounds, not by time: it ends as soon as the values are there,
    and only a plug-in that never tells them makes it run out (and the check then fails). */
void expectHeldSoon (vst3test::SdkHost& host, VantrelAudioProcessor& expected, const char* what)
{
    EXPECT_TRUE (host.waitUntil ([&] { return holdsAll (host, expected); })) << what << ": the host came to hold it";
    expectHolds (host, expected, what);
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

/** Blocks as a host plays them, its run loop serviced after each. */
void play (vst3test::SdkHost& host, int blocks)
{
    for (int block = 0; block < blocks; ++block)
    {
        host.processBlock();
        host.idle();
    }
}

/** The factory sound at this program position, loaded as the editor's browser loads it. */
void loadAsTheEditorDoes (VantrelAudioProcessor& p, int program)
{
    std::vector<const vantrel::PresetEntry*> programs;
    for (const auto* entry : vantrel::flattenPresetManifest (p.getFactoryManifest()))
        if (entry->available)
            programs.push_back (entry);
    ASSERT_LT (program, (int) programs.size());
    const auto& entry = *programs[(size_t) program];
    const auto xml = vantrel::loadFactoryPresetXml (entry.xml);
    ASSERT_NE (xml, nullptr);
    ASSERT_TRUE (p.loadPresetFromXml (*xml, false));
    p.setPresetIdentity (entry.displayName, vantrel::factoryPresetKey (entry.xml));
}

/** The session most cases reopen: program 1 chosen by the host, then three of its values edited. */
std::unique_ptr<VantrelAudioProcessor> programOneSession()
{
    auto session = std::make_unique<VantrelAudioProcessor>();
    session->setCurrentProgram (1);
    edit (*session);
    return session;
}

class Vst3HostOrder : public vst3test::EditorFixture
{
protected:

    /** The hosts every order is played in: the editor open (the plug-in announces its changes as
        edits) or not (the processor reports them), by a host that follows reports and by one that
        keeps its controls from edits alone. */
    struct Setup
    {
        const char* name;
        bool editorOpen;
        vst3test::SdkHost::Kind kind;
    };
    static constexpr vst3test::SdkHost::Kind editsOnly { false, true };
    static constexpr Setup setups[] = { { "editor open", true, {} },
                                        { "no editor", false, {} },
                                        { "editor open, a host of edits only", true, editsOnly },
                                        { "no editor, a host of edits only", false, editsOnly },
                                        { "no editor, handler given first", false, { true, true } } };

    static std::unique_ptr<vst3test::SdkHost> load (const Setup& setup) { return vst3test::SdkHost::load (setup.editorOpen, setup.kind); }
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

    for (const auto& setup : setups)
    {
        SCOPED_TRACE (setup.name);

        // Program first, as the host does while it reopens the session: the program's values go
        // out before the state comes.
        auto host = load (setup);
        ASSERT_NE (host, nullptr);
        host->setProgram (1);
        if (setup.editorOpen)
            ASSERT_GT (host->announcedEdits(), 0);
        host->restore (saved);
        host->processBlock();
        expectHolds (*host, session, "program, then state");
        host->idle();
        host->processBlock();
        expectHolds (*host, session, "program, then state, a block later");

        // State first, then the same program.
        auto second = load (setup);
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

    for (const auto& setup : setups)
    {
        SCOPED_TRACE (setup.name);
        auto host = load (setup);
        ASSERT_NE (host, nullptr);
        host->processBlock();
        host->setProgram (2);
        host->idle();
        host->processBlock();
        expectHeldSoon (*host, preset, "the user's program");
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

        for (const auto& setup : setups)
        {
            SCOPED_TRACE (setup.name);
            auto reopened = load (setup);
            ASSERT_NE (reopened, nullptr);
            reopened->setProgram (remembered);
            reopened->restore (saved);
            reopened->processBlock();
            reopened->processBlock();
            expectHolds (*reopened, *session, "program, then state");
        }
    }
}

TEST_F (Vst3HostOrder, ABypassedInstanceKeepsItsSessionAndEnablingItAgainChangesNothing)
{
    // The host's bypass keeps the instance active: its blocks arrive bypassed.
    const auto session = programOneSession();
    const auto saved = stateOf (*session);

    for (const auto& setup : setups)
    {
        SCOPED_TRACE (setup.name);
        auto host = load (setup);
        ASSERT_NE (host, nullptr);
        host->setBypass (true);
        host->setProgram (1);
        host->restore (saved);
        play (*host, 3);
        expectHolds (*host, *session, "bypassed");

        host->setBypass (false);
        play (*host, 3);
        expectHolds (*host, *session, "enabled again");
    }
}

TEST_F (Vst3HostOrder, TheSavedStateWinsWhateverBlockCameBetweenTheProgramAndTheRestore)
{
    const auto session = programOneSession();
    const auto saved = stateOf (*session);

    struct Between
    {
        const char* name;
        int samples; // below 0: a parameter flush
        bool bypassed;
    };
    const Between cases[] = { { "a block", 512, false },
                              { "a block of no length", 0, false },
                              { "a bypassed block", 512, true },
                              { "a parameter flush", -1, false } };

    for (const auto& setup : setups)
        for (const auto& between : cases)
        {
            SCOPED_TRACE (juce::String (setup.name) + ", " + between.name);
            auto host = load (setup);
            ASSERT_NE (host, nullptr);
            if (between.bypassed)
                host->setBypass (true);
            host->setProgram (1);
            if (between.samples < 0)
                host->flush();
            else
                host->processBlock (between.samples);
            host->idle();
            if (between.bypassed)
                host->setBypass (false);
            host->restore (saved);
            play (*host, 2);
            expectHolds (*host, *session, "program, a block, then state");
        }
}

TEST_F (Vst3HostOrder, AValueTheHostSendsInTheFirstBlockStandsEvenWhereItIsTheProgramsValue)
{
    // Two parameters whose saved values differ from program 1's: one the program left where the
    // instance had it (nothing of it was passed on), and one it moved.
    VantrelAudioProcessor fresh;
    VantrelAudioProcessor programOne;
    programOne.setCurrentProgram (1);
    int untouched = -1, moved = -1;
    for (size_t i = 0; i < fresh.parameterList.size(); ++i)
    {
        const auto* parameter = fresh.parameterList[i];
        const auto before = parameter->getValue(), after = programOne.parameterList[i]->getValue();
        if (untouched < 0 && dynamic_cast<const juce::AudioParameterChoice*> (parameter) != nullptr
            && parameter->getNumSteps() >= 3 && before == after)
            untouched = (int) i;
        if (parameter->getParameterID() == "drive" && before != after)
            moved = (int) i;
    }
    ASSERT_GE (untouched, 0);
    ASSERT_GE (moved, 0);
    const auto programValue = [&] (int i) { return programOne.parameterList[(size_t) i]->getValue(); };

    const auto session = programOneSession();
    auto* sessionsChoice = session->parameterList[(size_t) untouched];
    sessionsChoice->setValueNotifyingHost (programValue (untouched) < 0.5f ? 1.0f : 0.0f);
    const auto saved = stateOf (*session);

    VantrelAudioProcessor expected;
    expected.setStateInformation (saved.getData(), (int) saved.getSize());
    for (const auto i : { untouched, moved })
        expected.parameterList[(size_t) i]->setValueNotifyingHost (programValue (i));

    for (const auto& setup : setups)
    {
        SCOPED_TRACE (setup.name);
        auto host = load (setup);
        ASSERT_NE (host, nullptr);
        host->setProgram (1);
        host->restore (saved);
        for (const auto i : { untouched, moved })
            host->sendValue (i, programValue (i));
        play (*host, 2);
        expectHolds (*host, expected, "the host's values from the first block");
    }
}

TEST_F (Vst3HostOrder, AProgramSetStraightAfterARestoreLoadsNothingAndOneAfterBlocksLoads)
{
    // Program 3 chosen by the host, then another factory sound or a user preset loaded in the
    // editor, edited and saved: a host that remembers program 3 sets it again after the restore.
    VantrelAudioProcessor otherFactory;
    otherFactory.setCurrentProgram (3);
    loadAsTheEditorDoes (otherFactory, 5);
    edit (otherFactory);

    VantrelAudioProcessor userPreset;
    userPreset.setCurrentProgram (3);
    loadAsTheEditorDoes (userPreset, 6);
    edit (userPreset);
    userPreset.setPresetIdentity ("my acid", vantrel::userPresetKey (juce::File ("/tmp/presets/my acid.xml")));

    VantrelAudioProcessor programTwo;
    programTwo.setCurrentProgram (2);

    for (auto* session : { &otherFactory, &userPreset })
    {
        const auto saved = stateOf (*session);
        VantrelAudioProcessor probe; // the program that plays: the one the restored sound names
        probe.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        const auto playing = probe.getCurrentProgram();
        ASSERT_NE (playing, 3);
        SCOPED_TRACE (session->getPresetSource());
        for (const auto& setup : setups)
        {
            SCOPED_TRACE (setup.name);
            auto host = load (setup);
            ASSERT_NE (host, nullptr);
            host->restore (saved);
            host->setProgram (3);
            play (*host, 2);
            expectHolds (*host, *session, "state, then a stale program");
            // The framework stored program 3 all the same: with the editor open the host is told
            // the one that plays.
            if (setup.editorOpen)
            {
                EXPECT_EQ (host->hostProgram(), playing) << "the program the host holds";
                EXPECT_EQ (host->controllerProgram(), playing) << "the program the controller reports";
            }

            // The user's own choice, blocks later, loads.
            host->setProgram (2);
            host->idle();
            play (*host, 2);
            expectHeldSoon (*host, programTwo, "a program picked later");
            EXPECT_EQ (host->hostProgram(), 2);
        }
    }
}

TEST_F (Vst3HostOrder, TheRestoredStateStandsWhateverTheHostCallsBeforeTheFirstBlock)
{
    const auto session = programOneSession();
    const auto saved = stateOf (*session);

    struct Case
    {
        const char* name;
        std::function<void (vst3test::SdkHost&)> between;
    };
    const Case cases[] = {
        { "a parameter flush", [] (vst3test::SdkHost& h) { h.flush(); } },
        { "two flushes", [] (vst3test::SdkHost& h) { h.flush(); h.idle(); h.flush(); } },
        { "a block of no length", [] (vst3test::SdkHost& h) { h.processBlock (0); } },
        { "a bypassed block", [] (vst3test::SdkHost& h) { h.setBypass (true); h.processBlock(); h.setBypass (false); } },
        { "the remembered program, then a flush", [] (vst3test::SdkHost& h) { h.setProgram (1); h.flush(); } },
    };

    for (const auto& setup : setups)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (setup.name) + ", " + c.name);
            auto host = load (setup);
            ASSERT_NE (host, nullptr);
            host->setProgram (1);
            host->restore (saved);
            c.between (*host);
            host->idle();
            play (*host, 3);
            expectHolds (*host, *session, "program, state, then calls before a block");
        }
}

TEST_F (Vst3HostOrder, AnyValueTheHostSendsAfterAReopenStandsForAParameterTheProgramMoved)
{
    // drive: program 1 moves it, the session moved it again; the host sends a third value.
    VantrelAudioProcessor programOne;
    programOne.setCurrentProgram (1);
    const auto session = programOneSession();
    const auto saved = stateOf (*session);
    const auto drive = programOne.parameterIndexOf ("drive");
    ASSERT_GE (drive, 0);
    auto* parameter = programOne.parameterList[(size_t) drive];
    const auto own = parameter->convertTo0to1 (3.0f);
    ASSERT_NE (own, parameter->getValue());
    ASSERT_NE (own, session->parameterList[(size_t) drive]->getValue());

    VantrelAudioProcessor expected;
    expected.setStateInformation (saved.getData(), (int) saved.getSize());
    expected.parameterList[(size_t) drive]->setValueNotifyingHost (own);

    for (const auto& setup : setups)
        for (const auto flushFirst : { false, true })
        {
            SCOPED_TRACE (juce::String (setup.name) + (flushFirst ? ", a flush first" : ""));
            auto host = load (setup);
            ASSERT_NE (host, nullptr);
            host->setProgram (1);
            host->restore (saved);
            if (flushFirst)
                host->flush();
            host->sendValue (drive, own);
            play (*host, 3);
            expectHolds (*host, expected, "the host's own value in the first block");
        }
}

TEST_F (Vst3HostOrder, OnlyTheProgramSetWhileReopeningIsIgnoredAndAPickAfterItLoadsBeforeAnyBlock)
{
    // The session: program 5, edited. Reopened with its engine stopped (no block), the host sets
    // the program it remembers; what the user picks next loads and becomes the host's program,
    // however often it is set, and the host holds every value of it within two blocks.
    VantrelAudioProcessor session;
    session.setCurrentProgram (5);
    edit (session);
    const auto saved = stateOf (session);
    VantrelAudioProcessor programThree;
    programThree.setCurrentProgram (3);

    struct Case
    {
        const char* name;
        std::vector<int> programs; // as the host sets them after the restore
    };
    const Case cases[] = { { "the pick set three times", { 3, 3, 3 } },
                           { "another program remembered, then the pick", { 2, 3 } },
                           { "the pick remembered, then picked", { 3, 3 } } };

    for (const auto& setup : setups)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (setup.name) + ", " + c.name);
            auto host = load (setup);
            ASSERT_NE (host, nullptr);
            host->restore (saved);
            for (const auto program : c.programs)
            {
                host->setProgram (program);
                host->idle();
            }
            // Loaded at once, before any block: the state the host would save is program 3's.
            EXPECT_TRUE (vst3test::ourBlockIn (host->componentState()) == stateOf (programThree));
            play (*host, 2);
            expectHeldSoon (*host, programThree, "the user's program");
        }
}

TEST_F (Vst3HostOrder, AfterAProgramChangeTheHostHoldsEveryValueThatPlaysWithinTwoBlocks)
{
    VantrelAudioProcessor programTwo;
    programTwo.setCurrentProgram (2);
    const auto session = programOneSession();
    const auto saved = stateOf (*session);

    struct Case
    {
        const char* name;
        bool restoreFirst;
        int blocksBefore;
    };
    const Case cases[] = { { "a fresh instance", false, 1 }, { "after a reopen that has played", true, 2 } };

    for (const auto& setup : setups)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (setup.name) + ", " + c.name);
            auto host = load (setup);
            ASSERT_NE (host, nullptr);
            if (c.restoreFirst)
            {
                host->setProgram (1);
                host->restore (saved);
            }
            play (*host, c.blocksBefore);
            host->setProgram (2);
            host->idle();
            play (*host, 2);
            expectHeldSoon (*host, programTwo, "the program chosen");
        }
}

TEST_F (Vst3HostOrder, AValueTheHostSendsInAParameterFlushAfterAProgramStands)
{
    // A flush (a process call with no samples) carries the host's value in, and the framework
    // answers it with the program's value still waiting to be reported, without calling the
    // processor. The host's value stands all the same, and so does a deliberate return to the
    // value from before the program in the block after: the flush's report told the host the
    // program's value, so that return is no old view of the host's.
    const VantrelAudioProcessor fresh;
    const auto index = fresh.parameterIndexOf ("drive");
    ASSERT_GE (index, 0);
    const auto before = fresh.parameterList[(size_t) index]->getValue();
    int program = -1;
    for (int candidate = 1; candidate < 20 && program < 0; ++candidate)
    {
        VantrelAudioProcessor under;
        under.setCurrentProgram (candidate);
        if (under.parameterList[(size_t) index]->getValue() != before)
            program = candidate;
    }
    ASSERT_GT (program, 0);

    struct Case
    {
        const char* name;
        bool returnAfter;
    };
    for (const auto& c : { Case { "the host's value in the flush", false },
                           Case { "then the value from before the program, in the next block", true } })
        for (const auto& setup : setups)
        {
            SCOPED_TRACE (juce::String (setup.name) + ", " + c.name);
            VantrelAudioProcessor expected;
            expected.setCurrentProgram (program);
            auto* parameter = expected.parameterList[(size_t) index];
            const auto own = parameter->getValue() < 0.5f ? 0.8f : 0.1f;
            parameter->setValueNotifyingHost (c.returnAfter ? before : own);

            auto host = load (setup);
            ASSERT_NE (host, nullptr);
            play (*host, 1);
            host->setProgram (program);
            host->sendValue (index, own);
            host->flush();
            host->idle();
            if (c.returnAfter)
            {
                host->sendValue (index, before);
                host->processBlock();
                host->idle();
            }
            expectHeldSoon (*host, expected, "after the flush");
            play (*host, 3);
            expectHolds (*host, expected, "blocks later");
        }
}

TEST_F (Vst3HostOrder, ARunOfProgramsLeavesTheHostHoldingTheLastAndWhatTheHostSendsAfterItStands)
{
    // Programs set one after another with no block between them, as a host's preset buttons or a
    // script set them; then, before the next block, maybe a value of the host's own (the user's
    // edit or automation, sent again in the cycle after, as an automation lane does): a new one,
    // the one the parameter had under the program before the last, under the run's first program,
    // or before the run. Each program tells the host what it moved in its own call, so nothing of
    // an earlier program is left to come after the host's own value.
    const std::vector<int> runs[] = { { 2 }, { 1, 2, 63, 30, 10 }, { 1, 2, 63, 30, 82, 25, 7, 5, 69, 10 } };
    std::vector<int> thirty;
    for (int program = 1; program <= 30; ++program)
        thirty.push_back ((program * 37) % 97);

    enum class From { nothing, newValue, programBeforeLast, firstProgram, beforeTheRun };
    struct Own
    {
        const char* name;
        const char* id;
        From from;
    };
    const Own owns[] = { { "nothing of the host's own", "filterCutoff", From::nothing },
                         { "a new cutoff", "filterCutoff", From::newValue },
                         { "the cutoff of the program before the last", "filterCutoff", From::programBeforeLast },
                         { "the cutoff of the run's first program", "filterCutoff", From::firstProgram },
                         { "the cutoff before the run", "filterCutoff", From::beforeTheRun },
                         { "the drive before the run", "drive", From::beforeTheRun },
                         { "a new drive", "drive", From::newValue } };

    // Ardour 7.3 keeps 512 changes between two of its cycles, the plug-in's edits and its own
    // alike, and drops the newest: about eight programs' worth. Runs that fit are played there too.
    constexpr vst3test::SdkHost::Kind ardour { false, true, 512 };
    std::vector<Setup> hosts (std::begin (setups), std::end (setups));
    hosts.push_back ({ "no editor, as Ardour 7.3 (edits only, handler first, 512 changes kept)", false, ardour });
    hosts.push_back ({ "editor open, as Ardour 7.3 (edits only, handler first, 512 changes kept)", true, ardour });

    std::vector<std::vector<int>> allRuns (std::begin (runs), std::end (runs));
    allRuns.push_back (thirty);
    const VantrelAudioProcessor fresh;
    for (const auto& run : allRuns)
        for (const auto& own : owns)
        {
            VantrelAudioProcessor expected, programAlone;
            expected.setCurrentProgram (run.back());
            programAlone.setCurrentProgram (run.back());
            const auto index = expected.parameterIndexOf (own.id);
            ASSERT_GE (index, 0);
            auto* parameter = expected.parameterList[(size_t) index];
            const auto valueUnder = [&] (int program)
            {
                VantrelAudioProcessor under;
                under.setCurrentProgram (program);
                return under.parameterList[(size_t) index]->getValue();
            };
            const auto last = parameter->getValue();
            auto value = last;
            if (own.from == From::newValue)
                value = last < 0.5f ? 0.8f : 0.2f;
            if (own.from == From::programBeforeLast && run.size() >= 2)
                value = valueUnder (run[run.size() - 2]);
            if (own.from == From::firstProgram)
                value = valueUnder (run.front());
            if (own.from == From::beforeTheRun)
                value = fresh.parameterList[(size_t) index]->getValue();
            if (own.from != From::nothing && value == last)
                continue; // nothing to tell apart from the last program
            if (own.from != From::beforeTheRun && value == fresh.parameterList[(size_t) index]->getValue())
                continue; // the value before the run: its own case
            if (own.from != From::nothing)
                parameter->setValueNotifyingHost (value);

            for (const auto& setup : hosts)
            {
                // More programs than such a host keeps changes for: it drops the newest of them
                // and replays the older it kept, over which the last program must stand. A value
                // of its own sent straight after would be dropped behind them by the host itself
                // (see the README): it is sent in the cycle after.
                const bool overflows = setup.kind.keptEdits > 0 && run.size() > 5;
                SCOPED_TRACE (juce::String (setup.name) + ", a run of " + juce::String ((int) run.size()) + ", " + own.name);
                auto host = load (setup);
                ASSERT_NE (host, nullptr);
                play (*host, 1);
                host->forgetEditCounts();
                for (const auto program : run)
                    host->setProgram (program);
                if (own.from != From::nothing && ! overflows)
                    host->sendValue (index, value);
                if (overflows)
                    ASSERT_GT (host->droppedChanges(), 0) << "the host dropped the newest changes";
                else
                    ASSERT_EQ (host->droppedChanges(), 0) << "the host kept every change";

                // A host that hears of a program only from the report at the end of the next block
                // (no edit line, the editor closed) still holds the value from before the program
                // until then: that value sent in that block is taken for its old view.
                const bool takenForTheOldView = ! setup.editorOpen && ! setup.kind.handlerBeforeConnecting
                                                && own.from == From::beforeTheRun;
                auto& held = takenForTheOldView ? programAlone : expected;
                host->processBlock();
                if (own.from != From::nothing && ! takenForTheOldView)
                    host->sendValue (index, value);
                host->idle();
                expectHeldSoon (*host, held, "after the run");

                // Each program told each value it moved once, from the host's own call.
                if (! setup.editorOpen)
                {
                    EXPECT_LE (host->mostEditsOfOneParameter(), (int) run.size()) << "edits of one parameter";
                    EXPECT_EQ (host->editsFromOtherThreads(), 0) << "edits from a thread not the host's";
                    EXPECT_EQ (host->editsOutsideGestures(), 0) << "edits not begun and ended";
                }

                // Nothing of an earlier program comes back later.
                play (*host, 3);
                expectHolds (*host, held, "blocks later");
            }
        }
}

TEST_F (Vst3HostOrder, EachProgramOfARunTellsTheHostOnTheHostsOwnThreadInTheSameCall)
{
    // A host takes its component handler's calls on its own thread, and the framework's host, for
    // one, is not safe against them from another while it uses the plug-in: every program set,
    // one alone or one of a run faster than blocks come, tells the host its values before the
    // call returns, each edit begun and ended.
    const int run[] = { 10, 63, 30 };
    std::vector<Setup> hosts (std::begin (setups), std::end (setups));
    hosts.push_back ({ "no editor, as Ardour 7.3 (edits only, handler first, 512 changes kept)", false, { false, true, 512 } });
    for (const auto& setup : hosts)
    {
        // With the editor open the framework tells it on this thread; a host that gives the
        // plug-in its handler only after connecting is told by reports after a block.
        if (setup.editorOpen || ! setup.kind.handlerBeforeConnecting)
            continue;
        SCOPED_TRACE (setup.name);
        auto host = load (setup);
        ASSERT_NE (host, nullptr);
        play (*host, 1);
        for (const auto program : run)
        {
            VantrelAudioProcessor expected;
            expected.setCurrentProgram (program);
            host->setProgram (program);
            for (size_t i = 0; i < expected.parameterList.size(); ++i)
                EXPECT_NEAR (host->hostValue ((int) i), expected.parameterList[i]->getValue(), 1.0e-6)
                    << "program " << program << ": the host holds " << expected.parameterList[i]->getParameterID() << " as the call returns";
        }
        play (*host, 3);
        VantrelAudioProcessor last;
        last.setCurrentProgram (run[2]);
        expectHolds (*host, last, "blocks later");
        EXPECT_EQ (host->editsFromOtherThreads(), 0) << "edits from a thread not the host's";
        EXPECT_EQ (host->editsOutsideGestures(), 0) << "edits not begun and ended";
    }
}

TEST_F (Vst3HostOrder, NothingReachesTheHostFromAThreadItDidNotCallFromWhateverItDoesAfterARun)
{
    // A host that guards its component handler with a lock it also holds while it deactivates the
    // plug-in, saves a state or sets a program would wait for ever on an edit from another thread:
    // none comes, however long the host idles, stops processing, or deactivates.
    VantrelAudioProcessor five;
    five.setCurrentProgram (5);
    for (const auto& setup : setups)
    {
        if (setup.editorOpen)
            continue; // the plug-in's message thread is then the host's own
        SCOPED_TRACE (setup.name);
        auto host = load (setup);
        ASSERT_NE (host, nullptr);
        play (*host, 1);
        for (const auto program : { 63, 30, 10 })
            host->setProgram (program);
        host->processBlock();
        // Rounds of the host's run loop without blocks, as long as a host idles while stopped.
        const auto arrived = host->editsArrived();
        EXPECT_FALSE (host->waitUntil ([&] { return host->editsArrived() > arrived; }, 400, false))
            << "an edit came after the host's last call had returned";
        host->setActive (false);
        host->componentState();
        host->setProgram (5);
        host->setActive (true);
        play (*host, 2);
        expectHeldSoon (*host, five, "the program set last");
        EXPECT_EQ (host->editsFromOtherThreads(), 0) << "edits from a thread not the host's";
    }
}

TEST_F (Vst3HostOrder, AHostThatDoesNotProcessAfterARunOfProgramsIsToldTheLastProgramAllTheSame)
{
    // Stopped engine, offline work: no block comes after the run, and the values go all the same.
    VantrelAudioProcessor last;
    last.setCurrentProgram (10);
    for (const auto& setup : setups)
    {
        SCOPED_TRACE (setup.name);
        auto host = load (setup);
        ASSERT_NE (host, nullptr);
        play (*host, 1);
        for (const auto program : { 1, 2, 63, 30, 82, 25, 7, 5, 69, 10 })
            host->setProgram (program);
        EXPECT_TRUE (vst3test::ourBlockIn (host->componentState()) == stateOf (last)) << "the state the host would save";
        const bool toldByEdits = ! setup.kind.followsReports;
        if (toldByEdits)
            EXPECT_TRUE (host->waitUntil ([&]
                                          {
                                              for (size_t i = 0; i < last.parameterList.size(); ++i)
                                                  if (std::abs (host->hostValue ((int) i) - last.parameterList[i]->getValue()) > 1.0e-6)
                                                      return false;
                                              return true;
                                          },
                                          3000,
                                          false))
                << "the host came to hold the last program without a block";
        expectHeldSoon (*host, last, "blocks later");
    }
}

TEST_F (Vst3HostOrder, ABlockInsideTheLastOfProgramsInARowLeavesItsSoundWholeAndTheHostHoldingIt)
{
    // Programs set with no block between them but one that starts, on another thread as a host's
    // audio thread would, while the last is being told to the host: at the first, a middle or the
    // last of its values (the plug-in's edits are the host's view of that moment, and the block
    // brings back what the host held). Hosts that the plug-in tells by edits from the host's own
    // thread; where the wrapper announces them (the editor open) it does so while it holds the
    // parameter, which a block on another thread would wait for: blocks inside the writing
    // itself are in HostValueSync's tests. A host that gives the plug-in no handler of its own
    // hears of no edit while the program loads: there nothing is left to place a block in, and
    // the case only checks what it holds after. The starting program's own values are told
    // before the run, so that none of them is counted.
    VantrelAudioProcessor five;
    five.setCurrentProgram (5);
    struct Run
    {
        const char* name;
        std::vector<int> programs;
    };
    const Run runs[] = { { "next then previous", { 6, 5 } }, { "ten programs", { 2, 63, 30, 82, 25, 7, 5, 69, 10, 1 } } };

    std::vector<Setup> hosts (std::begin (setups), std::end (setups));
    hosts.push_back ({ "no editor, as Ardour 7.3 (edits only, handler first, 512 changes kept)", false, { false, true, 512 } });
    for (const auto& run : runs)
    {
        VantrelAudioProcessor last;
        last.setCurrentProgram (run.programs.back());
        for (const auto& setup : hosts)
        {
            // A host that has played program 5 and then had every program of the run but the last set.
            auto hostBeforeTheLast = [&] {
                auto host = load (setup);
                if (host != nullptr)
                {
                    host->setProgram (5);
                    expectHeldSoon (*host, five, "the starting program");
                    for (size_t i = 0; i + 1 < run.programs.size(); ++i)
                        host->setProgram (run.programs[i]);
                }
                return host;
            };

            // How many edits the last program announces in this host, with no block inside it.
            int edits = 0;
            {
                auto host = hostBeforeTheLast();
                ASSERT_NE (host, nullptr);
                const auto before = host->announcedEdits();
                host->setProgram (run.programs.back());
                edits = host->announcedEdits() - before;
                if (edits == 0 && ! setup.editorOpen)
                    expectHeldSoon (*host, last, "the last program, reported after the run");
            }
            if (edits == 0 || setup.editorOpen)
                continue; // no edit of the plug-in's own while the program loads to place a block in

            for (const auto at : { 1, edits / 2, edits })
            {
                SCOPED_TRACE (juce::String (run.name) + ", " + setup.name + ", a block at edit " + juce::String (at) + " of " + juce::String (edits));
                auto host = hostBeforeTheLast();
                ASSERT_NE (host, nullptr);
                bool blockRan = false;
                host->atEdit (at, [&] {
                    std::thread audio ([&] { host->processBlock(); });
                    audio.join();
                    blockRan = true;
                });
                host->setProgram (run.programs.back());
                host->atEdit (0, {});
                EXPECT_TRUE (blockRan);
                host->idle();
                play (*host, 2);
                expectHolds (*host, last, "the last program");
            }
        }
    }
}
