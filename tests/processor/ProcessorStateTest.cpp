#include <gtest/gtest.h>

#include "processor/PresetManifest.h"
#include "processor/StateFormat.h"
#include "StateTestSupport.h"

// The processor's plug-in state, presets, host programs, preset identity and unsaved-changes
// tracking, driven through its public operations.
namespace
{
using namespace statetest;
using vantrel::state::MacroSlotRecord;
using vantrel::state::PatternRecord;

/** A preset document from PARAM entries and extra children. */
std::unique_ptr<juce::XmlElement> presetXml (const juce::String& body, const juce::String& rootAttributes = {})
{
    return juce::parseXML ("<PARAMS " + rootAttributes + ">" + body + "</PARAMS>");
}

/** Moves a processor well away from the init sound in every part the state carries. */
void makeDistinctive (VantrelAudioProcessor& p)
{
    juce::Random random (1234);
    for (size_t i = 0; i < p.parameterList.size(); i += 3)
    {
        auto* parameter = p.parameterList[i];
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (random.nextFloat());
        parameter->endChangeGesture();
    }
    edit (p, "macro2Value", 0.6f);
    edit (p, "macro4Value", 0.0f);

    p.setMacroSlotRecords ({ { { "BITE", "drive", 0.5f }, { "", "", 0.0f }, { "W\"<&>", "filterReso", -1.0f },
                               { juce::String::fromUTF8 ("\xc3\xa4ir"), "noiseLevel", 0.25f } } });

    PatternRecord pattern;
    pattern.stepCount = 64;
    pattern.steps[0] = { 60, 0, 0.72f };
    pattern.steps[5] = { 63, vantrel::state::PatternStepRecord::tieFlag, 0.3f };
    pattern.steps[127] = { 0, 3, 1.0f };
    p.setPatternRecord (pattern);

    vantrel::state::MidiLearnRecord learn;
    learn.ccToParameter[74] = p.parameterIndexOf ("filterCutoff");
    learn.ccToParameter[0] = p.parameterIndexOf ("drive");
    learn.ccToParameter[127] = p.parameterIndexOf ("macro1Value");
    p.setMidiLearnRecord (learn);

    p.setPresetIdentity ("Wobble 2", "user:/home/someone/.config/Vantrel/User/Wobble 2.xml");
    p.activeView.store (3);
    p.canvasDisclosure = 1;
}

class ProcessorState : public ::testing::Test
{
protected:
    VantrelAudioProcessor processor;
};
} // namespace

//==============================================================================
TEST_F (ProcessorState, ANewInstanceStartsCleanOnTheInitPreset)
{
    EXPECT_EQ (processor.getPresetName(), "init clean");
    EXPECT_EQ (processor.getPresetSource(), "factory:init_clean.xml");
    EXPECT_FALSE (processor.stateDirty.load());
    processor.recheckDirtyState();
    EXPECT_FALSE (processor.stateDirty.load());

    // The init preset states the defaults; the sound of a fresh instance is the layout's, and the
    // host sees every parameter exactly at its default.
    for (auto* parameter : processor.parameterList)
    {
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getParameterID();
        EXPECT_EQ (parameter->convertFrom0to1 (parameter->getValue()), vantrel::state::defaultPlainValue (*parameter))
            << parameter->getParameterID();
    }

    EXPECT_EQ (processor.getMacroSlotRecords(), vantrel::state::defaultMacroSlotRecords());
    EXPECT_EQ (processor.getPatternRecord(), PatternRecord {});

    // Loaded values are stable: writing the parameters back into the tree records no change.
    processor.apvts.copyState();
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (ProcessorState, StateRoundTripsExactlyIntoASecondInstance)
{
    makeDistinctive (processor);
    const auto state = stateOf (processor);
    const auto xml = stateXmlOf (processor);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("vantrelStateVersion"), 7);
    // Four macro slots, the three steps and three bindings set above, and the view state.
    const std::pair<const char*, int> children[] = { { "MACROS", 4 }, { "PATTERN", 3 }, { "MIDILEARN", 3 }, { "UISTATE", 0 } };
    for (const auto& [child, count] : children)
    {
        const auto* element = xml->getChildByName (child);
        ASSERT_NE (element, nullptr) << child;
        EXPECT_EQ (element->getNumChildElements(), count) << child;
    }

    VantrelAudioProcessor second;
    edit (second, "drive", 7.0f); // dirty before: the restore makes it clean
    ASSERT_TRUE (restore (second, state));

    processor.recheckDirtyState();
    auto expected = fingerprintOf (processor);
    expected.dirty = false;
    const auto restored = fingerprintOf (second);
    EXPECT_TRUE (restored == expected);
    for (size_t i = 0; i < expected.raw.size(); ++i)
    {
        EXPECT_EQ (restored.raw[i], expected.raw[i]) << processor.parameterList[i]->getParameterID();
        EXPECT_EQ (restored.parameterValues[i], expected.parameterValues[i]) << processor.parameterList[i]->getParameterID();
    }
    EXPECT_EQ (restored.slots, expected.slots);
    EXPECT_EQ (restored.pattern, expected.pattern);
    EXPECT_EQ (restored.learn, expected.learn);
    EXPECT_EQ (restored.source, expected.source);
    EXPECT_EQ (restored.activeView, expected.activeView);
    EXPECT_EQ (stateOf (second), state);

    EXPECT_FALSE (second.stateDirty.load());
    second.recheckDirty.store (true);
    second.recheckDirtyState();
    EXPECT_FALSE (second.stateDirty.load());
    EXPECT_FALSE (second.undoManager.canUndo());
    EXPECT_TRUE (second.resetRequested.load());

    // Macro values come back with the state and reach the voices at the next block.
    EXPECT_FLOAT_EQ (second.apvts.getParameter ("macro2Value")->getValue(), 0.6f);
    EXPECT_FLOAT_EQ (second.getMacroValue (1), 0.6f);
    EXPECT_FLOAT_EQ (second.getMacroValue (3), 0.0f);
}

TEST_F (ProcessorState, OlderStatesMigrateAndFutureOnesLoadAsTheyAre)
{
    struct Case
    {
        const char* what;
        const char* xml;
        std::vector<std::pair<const char*, float>> expected;
    };
    const Case cases[] = {
        { "version 0", R"(<PARAMS><PARAM id="stereoMode" value="0"/><PARAM id="mod3Dest" value="12"/></PARAMS>)",
          { { "stereoWidth", 1.0f }, { "mod3Target1Dest", 12.0f }, { "character", 0.0f }, { "unisonSpread", 0.5f },
            { "preDriveHpf", 15.0f }, { "filterCutoff", 20000.0f } } },
        { "version 1", R"(<PARAMS vantrelStateVersion="1"><PARAM id="stereoMode" value="0"/><PARAM id="mod2Amount" value="0.5"/></PARAMS>)",
          { { "stereoWidth", 0.0f }, { "mod2Target1Depth", 0.5f }, { "character", 0.0f } } },
        { "version 5", R"(<PARAMS vantrelStateVersion="5"><PARAM id="unisonSpread" value="0.9"/></PARAMS>)",
          { { "character", 0.35f }, { "unisonSpread", 0.9f }, { "unisonDetune", 0.0f }, { "preDriveHpf", 15.0f } } },
        { "version 9", R"(<PARAMS vantrelStateVersion="9"><PARAM id="stereoMode" value="0"/><PARAM id="drive" value="3"/>
                          <PARAM id="someFutureParameter" value="2"/></PARAMS>)",
          { { "stereoWidth", 0.0f }, { "drive", 3.0f }, { "character", 0.35f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        edit (processor, "character", 0.9f); // what was playing before must not leak into the load
        edit (processor, "filterCutoff", 300.0f);
        ASSERT_TRUE (restore (processor, wrapStateText (c.xml)));
        for (const auto& [id, value] : c.expected)
            EXPECT_FLOAT_EQ (plain (processor, id), value) << id;
        EXPECT_FALSE (processor.stateDirty.load());
    }

    // A future state keeps what this version does not know when it is saved again.
    const auto saved = stateXmlOf (processor);
    EXPECT_NE (saved->getChildByAttribute ("id", "someFutureParameter"), nullptr);
}

TEST_F (ProcessorState, RefusedStatesAndPresetsLeaveTheSoundUntouched)
{
    makeDistinctive (processor);
    processor.recheckDirtyState();
    const auto before = fingerprintOf (processor);
    const auto bytesBefore = stateOf (processor);

    juce::MemoryBlock random (4000);
    juce::Random r (99);
    r.fillBitsRandomly (random.getData(), random.getSize());

    const juce::MemoryBlock states[] = {
        random,
        wrapStateText ("<VST3PluginState><PARAM id=\"drive\" value=\"3\"/></VST3PluginState>"),
        wrapStateText ("<params/>"),
        wrapStateText ("not xml at all"),
        juce::MemoryBlock(),
    };
    for (const auto& block : states)
    {
        EXPECT_FALSE (restore (processor, block));
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    for (const char* text : { "<presetManifest><PARAM id=\"drive\" value=\"3\"/></presetManifest>",
                              "<PARAM id=\"drive\" value=\"3\"/>", "<Params/>" })
    {
        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);
        EXPECT_FALSE (processor.loadPresetFromXml (*xml, false)) << text;
        EXPECT_FALSE (processor.applyPresetXml (*xml)) << text;
    }

    EXPECT_TRUE (fingerprintOf (processor) == before);
    EXPECT_EQ (stateOf (processor), bytesBefore);
}

//==============================================================================
TEST_F (ProcessorState, APresetLoadSetsTheMacroValuesToZeroEverywhere)
{
    edit (processor, "macro1Value", 0.7f);
    edit (processor, "macro3Value", 0.4f);

    // A hand-made preset that names macro values: presets never set them.
    const auto preset = presetXml (R"(<PARAM id="macro1Value" value="0.9"/><PARAM id="macro3Value" value="0.5"/>
                                      <PARAM id="drive" value="5"/>)");
    ASSERT_TRUE (processor.loadPresetFromXml (*preset, false));

    for (int m = 1; m <= 4; ++m)
    {
        const auto id = "macro" + juce::String (m) + "Value";
        EXPECT_EQ (processor.apvts.getParameter (id)->getValue(), 0.0f) << id;
        EXPECT_EQ (plain (processor, id), 0.0f) << id;
        EXPECT_EQ (processor.getMacroValue (m - 1), 0.0f) << id;
    }

    // The session saved right after the load holds the same 0, so reopening it does not bring
    // the old macro values back.
    const auto xml = stateXmlOf (processor);
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (vantrel::state::isMacroValueId (param->getStringAttribute ("id")))
        {
            EXPECT_EQ (param->getDoubleAttribute ("value", -1.0), 0.0) << param->getStringAttribute ("id");
        }

    VantrelAudioProcessor reopened;
    ASSERT_TRUE (restore (reopened, stateOf (processor)));
    EXPECT_EQ (reopened.apvts.getParameter ("macro1Value")->getValue(), 0.0f);
    EXPECT_EQ (plain (reopened, "drive"), 5.0f);
}

TEST_F (ProcessorState, PresetFilesCarryTheSoundButNotThePerformance)
{
    makeDistinctive (processor);
    const auto preset = processor.createPresetXml();
    ASSERT_NE (preset, nullptr);

    EXPECT_TRUE (preset->hasTagName ("PARAMS"));
    EXPECT_EQ (preset->getIntAttribute ("vantrelStateVersion"), 7);
    ASSERT_NE (preset->getChildByName ("MACROS"), nullptr);
    EXPECT_EQ (preset->getChildByName ("MACROS")->getNumChildElements(), 4);
    ASSERT_NE (preset->getChildByName ("PATTERN"), nullptr);
    EXPECT_EQ (preset->getChildByName ("MIDILEARN"), nullptr);
    EXPECT_EQ (preset->getChildByName ("UISTATE"), nullptr);

    int params = 0;
    for (auto* param : preset->getChildWithTagNameIterator ("PARAM"))
    {
        ++params;
        EXPECT_FALSE (vantrel::state::isMacroValueId (param->getStringAttribute ("id")));
    }
    EXPECT_EQ (params, static_cast<int> (processor.parameterList.size()) - 4);

    // Loaded elsewhere it gives the same sound, macros and pattern; bindings and identity stay.
    VantrelAudioProcessor other;
    vantrel::state::MidiLearnRecord otherLearn;
    otherLearn.ccToParameter[7] = 0;
    other.setMidiLearnRecord (otherLearn);
    ASSERT_TRUE (other.loadPresetFromXml (*preset, false));

    for (size_t i = 0; i < processor.parameterList.size(); ++i)
    {
        const auto id = processor.parameterList[i]->getParameterID();
        if (! vantrel::state::isMacroValueId (id))
        {
            EXPECT_EQ (plain (other, id), plain (processor, id)) << id;
        }
    }
    EXPECT_EQ (other.getMacroSlotRecords(), processor.getMacroSlotRecords());
    EXPECT_EQ (other.getPatternRecord(), processor.getPatternRecord());
    EXPECT_EQ (other.getMidiLearnRecord(), otherLearn);
    EXPECT_EQ (other.getPresetSource(), "factory:init_clean.xml");
    EXPECT_FALSE (other.stateDirty.load());
    other.apvts.copyState();
    EXPECT_FALSE (other.undoManager.canUndo());
}

TEST_F (ProcessorState, KeepPatternKeepsThePatternWithItsRootAndDivision)
{
    PatternRecord pattern;
    pattern.stepCount = 32;
    pattern.steps[3] = { 67, 2, 0.9f };
    processor.setPatternRecord (pattern);
    edit (processor, "patternRoot", 48.0f);
    edit (processor, "patternSyncDiv", 2.0f);

    const auto presetWithPattern = presetXml (R"(<PARAM id="patternRoot" value="72"/><PARAM id="patternSyncDiv" value="6"/>
                                                 <PATTERN stepCount="8"><STEP index="1" note="40"/></PATTERN>)");

    ASSERT_TRUE (processor.loadPresetFromXml (*presetWithPattern, true));
    EXPECT_EQ (processor.getPatternRecord(), pattern);
    EXPECT_EQ (plain (processor, "patternRoot"), 48.0f);
    EXPECT_EQ (plain (processor, "patternSyncDiv"), 2.0f);
    EXPECT_FALSE (processor.stateDirty.load());

    ASSERT_TRUE (processor.loadPresetFromXml (*presetWithPattern, false));
    EXPECT_EQ (processor.getPatternRecord().stepCount, 8);
    EXPECT_EQ (processor.getPatternRecord().steps[1].note, 40);
    EXPECT_EQ (plain (processor, "patternRoot"), 72.0f);

    // A factory preset has no pattern: the pattern becomes 16 rests.
    ASSERT_TRUE (processor.loadInitPreset());
    EXPECT_EQ (processor.getPatternRecord(), PatternRecord {});
    EXPECT_EQ (plain (processor, "patternRoot"), 60.0f);
    EXPECT_EQ (plain (processor, "patternSyncDiv"), 4.0f);
}

TEST_F (ProcessorState, WhatAPresetOmitsTakesItsDefaultWhateverWasPlaying)
{
    edit (processor, "filterReso", 0.8f);
    edit (processor, "character", 0.9f);

    // A saved user preset (version 7) that lacks two parameters.
    ASSERT_TRUE (processor.loadPresetFromXml (*presetXml (R"(<PARAM id="drive" value="2"/>)", "vantrelStateVersion=\"7\""), false));
    EXPECT_EQ (plain (processor, "filterReso"), 0.0f);
    EXPECT_FLOAT_EQ (plain (processor, "character"), 0.35f);
    EXPECT_EQ (plain (processor, "drive"), 2.0f);

    // Without a version it is read as the oldest format, whose migration says character 0.
    edit (processor, "character", 0.9f);
    ASSERT_TRUE (processor.loadPresetFromXml (*presetXml (""), false));
    EXPECT_EQ (plain (processor, "character"), 0.0f);
}

//==============================================================================
TEST_F (ProcessorState, EditsMakeTheStateDirtyUntilTheyAreUndoneOrReplaced)
{
    const auto original = plain (processor, "filterCutoff");

    edit (processor, "filterCutoff", 500.0f);
    EXPECT_TRUE (processor.stateDirty.load());
    processor.recheckDirtyState();
    EXPECT_TRUE (processor.stateDirty.load());

    // Moving the knob back to the exact old value clears it at the next check.
    edit (processor, "filterCutoff", original);
    EXPECT_TRUE (processor.stateDirty.load());
    processor.recheckDirtyState();
    EXPECT_FALSE (processor.stateDirty.load());

    // An undone edit clears it too.
    processor.undoManager.beginNewTransaction();
    edit (processor, "drive", 6.0f);
    processor.apvts.copyState(); // the tree (and with it the undo history) takes the edit
    processor.recheckDirtyState();
    EXPECT_TRUE (processor.stateDirty.load());
    ASSERT_TRUE (processor.undoManager.undo());
    EXPECT_EQ (plain (processor, "drive"), 0.0f);
    processor.recheckDirtyState();
    EXPECT_FALSE (processor.stateDirty.load());

    // Performance moves are not edits of the sound.
    edit (processor, "macro3Value", 0.8f);
    vantrel::state::MidiLearnRecord learn;
    learn.ccToParameter[1] = 5;
    processor.setMidiLearnRecord (learn);
    processor.activeView.store (2);
    EXPECT_FALSE (processor.stateDirty.load());
    processor.recheckDirty.store (true);
    processor.recheckDirtyState();
    EXPECT_FALSE (processor.stateDirty.load());

    // The macro slots and the pattern are part of the sound.
    auto slots = processor.getMacroSlotRecords();
    slots[0].name = "RENAMED";
    processor.setMacroSlotRecords (slots);
    processor.recheckDirty.store (true);
    processor.recheckDirtyState();
    EXPECT_TRUE (processor.stateDirty.load());

    // Loading, naming and restoring are clean points; loads and restores count as replacements
    // of the sound, edits and naming do not.
    const auto replacements = processor.getStateReplacementCount();
    ASSERT_TRUE (processor.loadInitPreset());
    EXPECT_FALSE (processor.stateDirty.load());
    EXPECT_EQ (processor.getStateReplacementCount(), replacements + 1);
    edit (processor, "drive", 3.0f);
    processor.setPresetIdentity ("mine", "user:/tmp/mine.xml");
    EXPECT_FALSE (processor.stateDirty.load());
    processor.recheckDirty.store (true);
    processor.recheckDirtyState();
    EXPECT_FALSE (processor.stateDirty.load());
    EXPECT_EQ (processor.getStateReplacementCount(), replacements + 1);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    ASSERT_TRUE (processor.restoreStateInformation (state.getData(), (int) state.getSize()));
    EXPECT_EQ (processor.getStateReplacementCount(), replacements + 2);
    EXPECT_FALSE (processor.restoreStateInformation ("junk", 4));
    EXPECT_EQ (processor.getStateReplacementCount(), replacements + 2);
}

TEST_F (ProcessorState, ASoundHeldAsideIsWhatStatesPresetsAndTheUnsavedCheckSeeUntilItIsBack)
{
    // The user has edited the sound, then previews another preset from the browser.
    edit (processor, "filterCutoff", 321.0f);
    edit (processor, "drive", 9.0f);
    PatternRecord userPattern;
    userPattern.steps[3] = { 48, 0, 0.5f };
    processor.setPatternRecord (userPattern);
    processor.recheckDirty.store (true);
    processor.recheckDirtyState();
    ASSERT_TRUE (processor.stateDirty.load());
    const auto userCutoff = plain (processor, "filterCutoff");
    const auto userState = stateOf (processor);
    const auto userPreset = processor.createPresetXml()->toString();

    VantrelAudioProcessor::SoundValues candidate;
    ASSERT_TRUE (processor.getPresetSoundValues (*presetXml (R"(<PARAM id="filterReso" value="0.5"/>)"), candidate));
    const auto hold = [&]
    {
        processor.holdUserSoundAside (candidate);
        ASSERT_EQ (plain (processor, "filterReso"), 0.5f);
        ASSERT_NE (plain (processor, "filterCutoff"), userCutoff);
        ASSERT_NE (processor.getPatternRecord(), userPattern);
    };

    hold();
    EXPECT_EQ (stateOf (processor), userState);
    EXPECT_EQ (processor.createPresetXml()->toString(), userPreset);
    EXPECT_EQ ((float) processor.copyUserParameterState().getChildWithProperty ("id", "filterCutoff")["value"], userCutoff);
    processor.recheckDirty.store (true);
    processor.recheckDirtyState();
    EXPECT_TRUE (processor.stateDirty.load()) << "judged on the user's sound";

    // Back: the edits still count as unsaved.
    ASSERT_TRUE (processor.putUserSoundBack());
    EXPECT_FALSE (processor.putUserSoundBack());
    EXPECT_EQ (plain (processor, "drive"), 9.0f);
    EXPECT_EQ (stateOf (processor), userState);
    processor.recheckDirty.store (true);
    processor.recheckDirtyState();
    EXPECT_TRUE (processor.stateDirty.load());

    // A save while it is held is a clean point of the user's sound.
    hold();
    processor.setPresetIdentity ("Mine", "user:/tmp/Mine.xml");
    ASSERT_TRUE (processor.putUserSoundBack());
    processor.recheckDirty.store (true);
    processor.recheckDirtyState();
    EXPECT_FALSE (processor.stateDirty.load());

    // A user action (a gesture opens an undo step) puts it back before it writes, so its undo
    // returns to the user's value; a restore puts it back too.
    processor.undoSteps.seal(); // the edits above are a step of their own
    hold();
    edit (processor, "drive", 3.0f);
    EXPECT_FALSE (processor.isUserSoundHeldAside());
    EXPECT_EQ (plain (processor, "filterCutoff"), userCutoff);
    processor.apvts.copyState();
    ASSERT_TRUE (processor.undoSteps.undo());
    EXPECT_EQ (plain (processor, "drive"), 9.0f);
    hold();
    ASSERT_TRUE (restore (processor, userState));
    EXPECT_FALSE (processor.isUserSoundHeldAside());

    // So does a preset load: a pattern it keeps is the user's, and nothing stays held to stand
    // for the sound in the states and presets saved after it.
    hold();
    ASSERT_TRUE (processor.loadPresetFromXml (*presetXml (R"(<PARAM id="drive" value="2"/>)"), true));
    EXPECT_FALSE (processor.isUserSoundHeldAside());
    EXPECT_EQ (processor.getPatternRecord(), userPattern);
    EXPECT_EQ (plain (processor, "drive"), 2.0f);
}

TEST_F (ProcessorState, AStateWithUnsavedChangesRestoresAsChangedAndAnEarlierOneAsClean)
{
    edit (processor, "drive", 9.0f);
    processor.recheckDirtyState();
    ASSERT_TRUE (processor.stateDirty.load());
    const auto changed = stateOf (processor);

    // A session reopened (a host's, or the standalone started again) still has unsaved changes:
    // the next replacement asks first. No edit brings back a clean sound the state does not hold.
    VantrelAudioProcessor reopened;
    ASSERT_TRUE (restore (reopened, changed));
    EXPECT_EQ (plain (reopened, "drive"), 9.0f);
    EXPECT_TRUE (reopened.stateDirty.load());
    reopened.recheckDirty.store (true);
    reopened.recheckDirtyState();
    EXPECT_TRUE (reopened.stateDirty.load());
    EXPECT_EQ (stateOf (reopened), changed) << "saved again, it keeps the mark";
    edit (reopened, "drive", 0.0f);
    reopened.recheckDirtyState();
    EXPECT_TRUE (reopened.stateDirty.load());

    // Saving it is a clean point, as anywhere.
    reopened.setPresetIdentity ("Mine", "user:/tmp/Mine.xml");
    reopened.recheckDirty.store (true);
    reopened.recheckDirtyState();
    EXPECT_FALSE (reopened.stateDirty.load());

    // A state saved clean, and one written before states kept the mark, read as clean.
    processor.setPresetIdentity ("Mine", "user:/tmp/Mine.xml");
    const auto clean = stateXmlOf (processor);
    ASSERT_NE (clean, nullptr);
    const auto* ui = clean->getChildByName ("UISTATE");
    ASSERT_NE (ui, nullptr);
    EXPECT_EQ (ui->getNumAttributes(), 4) << "a clean state is written as before";
    auto earlier = stateXmlOf (processor);
    edit (processor, "drive", 3.0f);
    earlier = stateXmlOf (processor);
    earlier->getChildByName ("UISTATE")->removeAttribute ("unsavedChanges");
    for (const auto* xml : { clean.get(), earlier.get() })
    {
        VantrelAudioProcessor second;
        edit (second, "drive", 7.0f);
        ASSERT_TRUE (restore (second, wrapStateText (xml->toString())));
        EXPECT_FALSE (second.stateDirty.load());
        second.recheckDirty.store (true);
        second.recheckDirtyState();
        EXPECT_FALSE (second.stateDirty.load());
    }
}

//==============================================================================
TEST_F (ProcessorState, HostProgramsAreTheManifestsAvailableEntries)
{
    const auto manifest = vantrel::loadPresetManifest();
    std::vector<const vantrel::PresetEntry*> available;
    for (const auto* entry : vantrel::flattenPresetManifest (manifest))
        if (entry->available)
            available.push_back (entry);
    ASSERT_FALSE (available.empty());

    const auto n = static_cast<int> (available.size());
    EXPECT_EQ (processor.getNumPrograms(), n);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ (processor.getProgramName (i), available[(size_t) i]->displayName);
    EXPECT_EQ (processor.getProgramName (n), "");
    EXPECT_EQ (processor.getProgramName (-1), "");
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    edit (processor, "drive", 4.0f);
    processor.setPresetName ("edited");
    processor.setCurrentProgram (500);
    EXPECT_EQ (processor.getCurrentProgram(), n - 1);
    EXPECT_EQ (processor.getPresetName(), available.back()->displayName);
    EXPECT_EQ (processor.getPresetSource(), "factory:" + available.back()->xml);
    EXPECT_FALSE (processor.stateDirty.load());

    processor.setCurrentProgram (-20);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (plain (processor, "drive"), 0.0f);
}

TEST_F (ProcessorState, ARestoredUserIdentityIsOnlyADisplayValue)
{
    const auto folder = juce::File::createTempFile ("vantrel-user-presets");
    ASSERT_TRUE (folder.createDirectory());
    const auto inside = folder.getChildFile ("Bass.xml");
    ASSERT_TRUE (inside.replaceWithText ("<PARAMS/>"));
    const auto outsideFile = folder.getSiblingFile (folder.getFileName() + "-outside.xml");
    ASSERT_TRUE (outsideFile.replaceWithText ("<PARAMS/>"));
    const auto link = folder.getChildFile ("Link.xml");
    ASSERT_TRUE (outsideFile.createSymbolicLink (link, true));
    // A sibling folder whose name starts with the user folder's name, and a link into it.
    const auto sibling = folder.getSiblingFile (folder.getFileName() + "2");
    ASSERT_TRUE (sibling.getChildFile ("x.xml").create());
    ASSERT_TRUE (sibling.createSymbolicLink (folder.getChildFile ("Linked"), true));

    const auto path = folder.getFullPathName();
    struct Case
    {
        juce::String source;
        bool leadsToAFile;
    };
    const Case cases[] = {
        { "user:" + inside.getFullPathName(), true },
        { "user:" + path + "/Sub/New preset.xml", true },
        { "user:" + path + "/../" + outsideFile.getFileName(), false },
        { "user:" + path + "/./../" + folder.getFileName() + "/Bass.xml", true },
        { "user:" + link.getFullPathName(), false },
        { "user:" + sibling.getChildFile ("x.xml").getFullPathName(), false },
        { "user:" + path + "/../" + sibling.getFileName() + "/x.xml", false },
        { "user:" + path + "/Linked/x.xml", false },
        { "user:" + outsideFile.getFullPathName(), false },
        { "user:/etc/passwd", false },
        { "user:" + path, false },
        { "user:Bass.xml", false },
        { "user:", false },
        { "factory:" + inside.getFullPathName(), false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        const auto state = wrapStateText ("<PARAMS vantrelStateVersion=\"7\"><UISTATE presetName=\"x\" presetSource=\""
                                          + c.source.replace ("&", "&amp;").replace ("\"", "&quot;") + "\"/></PARAMS>");
        ASSERT_TRUE (restore (processor, state));
        EXPECT_EQ (processor.getPresetSource(), c.source); // shown as it was saved
        const auto file = processor.getCurrentUserPresetFile (folder);
        EXPECT_EQ (file != juce::File(), c.leadsToAFile) << c.source;
        if (file != juce::File())
        {
            EXPECT_TRUE (file.isAChildOf (folder)) << file.getFullPathName();
        }
    }

    folder.deleteRecursively();
    sibling.deleteRecursively();
    outsideFile.deleteFile();
}

TEST_F (ProcessorState, AStoredPageOutsideTheEditorsPagesIsClamped)
{
    ASSERT_TRUE (restore (processor, wrapStateText (R"(<PARAMS><UISTATE activeView="99" canvasDisclosure="-3"/></PARAMS>)")));
    EXPECT_EQ (processor.activeView.load(), 4);
    EXPECT_EQ (processor.canvasDisclosure, -3);
    ASSERT_TRUE (restore (processor, wrapStateText (R"(<PARAMS><UISTATE activeView="-1"/></PARAMS>)")));
    EXPECT_EQ (processor.activeView.load(), 0);

    // A state without UISTATE clears the identity.
    ASSERT_TRUE (restore (processor, wrapStateText ("<PARAMS/>")));
    EXPECT_TRUE (processor.getPresetName().isEmpty());
    EXPECT_TRUE (processor.getPresetSource().isEmpty());
}
