#include <gtest/gtest.h>

#include "processor/StateFormat.h"
#include "StateTestSupport.h"

#include <cmath>

// The state tree format: migration of older versions, sanitising, the MACROS, PATTERN,
// MIDILEARN and UISTATE children, and the refusal of anything that is not a state.
namespace
{
using namespace vantrel::state;

juce::ValueTree treeFrom (const juce::String& xmlText)
{
    auto xml = juce::parseXML (xmlText);
    EXPECT_NE (xml, nullptr) << xmlText;
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

/** The value of the first child with that id, or NaN when none has it. */
float valueOf (const juce::ValueTree& tree, const juce::String& id)
{
    for (const auto& child : tree)
        if (child["id"].toString() == id)
            return static_cast<float> (numberFrom (child["value"]).value_or (std::nan ("")));
    return std::nanf ("");
}

int countOf (const juce::ValueTree& tree, const juce::String& id)
{
    int n = 0;
    for (const auto& child : tree)
        if (child["id"].toString() == id)
            ++n;
    return n;
}

class StateFormat : public ::testing::Test
{
protected:
    VantrelAudioProcessor processor;
    ParameterSet parameters { processor.parameterList };
};
} // namespace

//==============================================================================
TEST_F (StateFormat, MigratesEachOlderVersionAsItsLadderSays)
{
    struct Case
    {
        const char* what;
        const char* xml;
        // id -> expected value after migration; NaN = must not have been added
        std::vector<std::pair<const char*, float>> expected;
    };

    const float absent = std::nanf ("");
    const Case cases[] = {
        { "version 0: wide stereo, drive on, single-destination slots, every later default",
          R"(<PARAMS><PARAM id="stereoMode" value="0"/><PARAM id="driveEnabled" value="1"/>
             <PARAM id="mod3Dest" value="12"/><PARAM id="mod1Amount" value="-0.25"/></PARAMS>)",
          { { "stereoWidth", 1.0f }, { "driveMix", 1.0f }, { "mod3Target1Dest", 12.0f }, { "mod1Target1Depth", -0.25f },
            { "mod2Target1Dest", absent }, { "character", 0.0f }, { "polyphony", 0.0f }, { "voiceSteal", 0.0f },
            { "unisonCount", 0.0f }, { "unisonDetune", 0.0f }, { "unisonSpread", 0.5f }, { "preDriveHpf", 15.0f },
            { "delaySync", 0.0f }, { "delaySyncDiv", 0.0f }, { "modFxSync", 0.0f }, { "modFxSyncDiv", 0.0f } } },
        { "version 0: mono stereo and drive off; present values win",
          R"(<PARAMS vantrelStateVersion="0"><PARAM id="stereoMode" value="1"/><PARAM id="driveEnabled" value="0.2"/>
             <PARAM id="character" value="0.8"/><PARAM id="mod5Dest" value="4"/><PARAM id="mod5Target1Dest" value="9"/></PARAMS>)",
          { { "stereoWidth", 0.0f }, { "driveMix", 0.0f }, { "character", 0.8f }, { "mod5Target1Dest", 9.0f } } },
        { "version 0 without the old switches adds no width or mix",
          R"(<PARAMS/>)",
          { { "stereoWidth", absent }, { "driveMix", absent }, { "unisonSpread", 0.5f } } },
        { "version 1: slots migrate, the version 0 switches do not",
          R"(<PARAMS vantrelStateVersion="1"><PARAM id="stereoMode" value="0"/><PARAM id="mod8Dest" value="62"/>
             <PARAM id="mod8Amount" value="1"/></PARAMS>)",
          { { "stereoWidth", absent }, { "mod8Target1Dest", 62.0f }, { "mod8Target1Depth", 1.0f }, { "character", 0.0f } } },
        { "version 5: unison and later defaults only",
          R"(<PARAMS vantrelStateVersion="5"><PARAM id="mod3Dest" value="12"/></PARAMS>)",
          { { "character", absent }, { "polyphony", absent }, { "voiceSteal", absent }, { "mod3Target1Dest", absent },
            { "unisonCount", 0.0f }, { "unisonDetune", 0.0f }, { "unisonSpread", 0.5f }, { "preDriveHpf", 15.0f },
            { "modFxSyncDiv", 0.0f } } },
        { "version 6: the sync choices and the pre-drive filter",
          R"(<PARAMS vantrelStateVersion="6"><PARAM id="delaySync" value="1"/></PARAMS>)",
          { { "unisonSpread", absent }, { "delaySync", 1.0f }, { "delaySyncDiv", 0.0f }, { "preDriveHpf", 15.0f } } },
        { "version 7 takes nothing",
          R"(<PARAMS vantrelStateVersion="7"/>)",
          { { "character", absent }, { "preDriveHpf", absent } } },
        { "a future version 9 is taken unchanged",
          R"(<PARAMS vantrelStateVersion="9"><PARAM id="stereoMode" value="0"/><PARAM id="mod3Dest" value="12"/></PARAMS>)",
          { { "stereoWidth", absent }, { "mod3Target1Dest", absent }, { "character", absent }, { "preDriveHpf", absent } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto tree = treeFrom (c.xml);
        const auto before = tree.getNumChildren();
        migrateState (tree);

        for (const auto& [id, value] : c.expected)
        {
            if (std::isnan (value))
            {
                EXPECT_EQ (countOf (tree, id), 0) << id;
            }
            else
            {
                EXPECT_EQ (countOf (tree, id), 1) << id;
                EXPECT_FLOAT_EQ (valueOf (tree, id), value) << id;
            }
        }

        const auto version = stateVersionOf (tree);
        EXPECT_EQ (version, juce::String (c.xml).contains ("vantrelStateVersion=\"9\"") ? 9 : 7);
        if (version == 9)
        {
            EXPECT_EQ (tree.getNumChildren(), before);
        }

        // The old identifiers stay; migrating again changes nothing.
        const auto once = tree.toXmlString();
        migrateState (tree);
        EXPECT_EQ (tree.toXmlString(), once);
    }
}

TEST_F (StateFormat, SanitisingClampsSnapsAndReplacesWhatIsNoNumber)
{
    auto tree = treeFrom (R"(<PARAMS vantrelStateVersion="7">
        <PARAM id="filterReso" value="1e9"/>
        <PARAM id="oscDrift" value="nan"/>
        <PARAM id="filterCutoff" value="abc"/>
        <PARAM id="drive" value="-4"/>
        <PARAM id="osc1Wave" value="2.6"/>
        <PARAM id="osc1Semitone" value="3.4"/>
        <PARAM id="character" value=" 0.25 "/>
        <PARAM id="reeseBeat" value="1e99999"/>
        <PARAM id="notAParameter" value="nan"/>
        <MACROS/>
      </PARAMS>)");

    sanitiseState (tree, parameters);

    EXPECT_FLOAT_EQ (valueOf (tree, "filterReso"), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (tree, "oscDrift"), 0.0f);          // default
    EXPECT_FLOAT_EQ (valueOf (tree, "filterCutoff"), 20000.0f);  // default
    EXPECT_FLOAT_EQ (valueOf (tree, "drive"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (tree, "osc1Wave"), 3.0f);
    EXPECT_FLOAT_EQ (valueOf (tree, "osc1Semitone"), 3.0f);
    EXPECT_FLOAT_EQ (valueOf (tree, "character"), 0.25f);
    EXPECT_FLOAT_EQ (valueOf (tree, "reeseBeat"), 0.0f);         // an exponent no float holds: default
    EXPECT_EQ (tree.getChildWithProperty ("id", "notAParameter")["value"].toString(), "nan");
}

TEST_F (StateFormat, SnappedValuesAreStableUnderTheParametersOwnConversions)
{
    // What the parameter tree does to a stored value (normalise, set, read back) never changes
    // its stored form, so saved and compared values stay the same through any number of loads.
    juce::Random random (7);
    for (auto* parameter : processor.parameterList)
    {
        const auto& range = parameter->getNormalisableRange();
        auto roundTrip = [parameter] (float v) { return parameter->convertFrom0to1 (parameter->convertTo0to1 (v)); };

        std::vector<float> values { defaultPlainValue (*parameter), range.start, range.end };
        for (int i = 0; i < 50; ++i)
            values.push_back (range.convertFrom0to1 (random.nextFloat()));

        for (const auto v : values)
        {
            const auto x = snapParameterValue (v, *parameter);
            ASSERT_EQ (snapParameterValue (x, *parameter), x) << parameter->getParameterID();
            ASSERT_EQ (snapParameterValue (roundTrip (roundTrip (x)), *parameter), x) << parameter->getParameterID();
        }

        // A parameter at its default stores exactly the default it reports.
        EXPECT_EQ (defaultPlainValue (*parameter), parameter->convertFrom0to1 (parameter->getDefaultValue()));
        EXPECT_EQ (snapParameterValue (range.convertFrom0to1 (parameter->getDefaultValue()), *parameter),
                   defaultPlainValue (*parameter));
    }
}

TEST_F (StateFormat, CompletingNamesEveryParameterOnce)
{
    auto tree = treeFrom (R"(<PARAMS><PARAM id="drive" value="3"/><PARAM id="drive" value="9"/>
                             <PARAM id="filterReso"/><PARAM id="future" value="1"/></PARAMS>)");
    completeParameters (tree, parameters);

    EXPECT_EQ (tree.getNumChildren(), static_cast<int> (processor.parameterList.size()) + 1);
    EXPECT_EQ (countOf (tree, "drive"), 1);
    EXPECT_FLOAT_EQ (valueOf (tree, "drive"), 3.0f);
    EXPECT_FLOAT_EQ (valueOf (tree, "filterReso"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (tree, "character"), 0.35f);
    EXPECT_FLOAT_EQ (valueOf (tree, "future"), 1.0f);
}

//==============================================================================
TEST_F (StateFormat, PatternReadsLenientlyAndRoundTrips)
{
    auto tree = treeFrom (R"(<PARAMS><PATTERN stepCount="0">
        <STEP index="0" note="60" tie="0" accent="1" vel="0.5"/>
        <STEP index="3" note="62" tie="1" accent="0"/>
        <STEP index="130" note="64"/>
        <STEP index="4" note="-1"/>
        <STEP index="5" note="300" vel="7"/>
        <STEP note="65"/>
        <NOTASTEP index="6" note="66"/>
      </PATTERN></PARAMS>)");

    const auto pattern = readPattern (tree);
    EXPECT_EQ (pattern.stepCount, 1);
    EXPECT_EQ (pattern.steps[0], (PatternStepRecord { 60, PatternStepRecord::accentFlag, 0.5f }));
    EXPECT_EQ (pattern.steps[3], (PatternStepRecord { 62, PatternStepRecord::tieFlag, 0.72f }));
    EXPECT_EQ (pattern.steps[4].note, -1);
    EXPECT_EQ (pattern.steps[5], (PatternStepRecord { 127, 0, 1.0f }));
    EXPECT_EQ (pattern.steps[6].note, -1);

    EXPECT_EQ (readPattern (treeFrom (R"(<PARAMS><PATTERN stepCount="500"/></PARAMS>)")).stepCount, 128);
    EXPECT_EQ (readPattern (treeFrom (R"(<PARAMS><PATTERN/></PARAMS>)")).stepCount, 16);
    EXPECT_EQ (readPattern (treeFrom (R"(<PARAMS/>)")), PatternRecord {});

    PatternRecord written;
    written.stepCount = 37;
    written.steps[127] = { 0, 3, 0.125f };
    written.steps[64] = { 127, 0, 0.0f };
    juce::ValueTree out ("PARAMS");
    writePattern (out, pattern);
    writePattern (out, written); // replaces, never adds a second PATTERN
    EXPECT_EQ (out.getNumChildren(), 1);
    EXPECT_EQ (out.getChild (0).getNumChildren(), 2);
    EXPECT_EQ (readPattern (treeFrom (out.toXmlString())), written);
}

TEST_F (StateFormat, MacrosReadOverTheDefaultSlots)
{
    auto tree = treeFrom (R"(<PARAMS><MACROS>
        <MACRO index="1" name="BITE" depth="3"/>
        <MACRO index="3" dest="drive" depth="-0.2"/>
        <MACRO index="7" name="NOPE"/>
        <MACRO name="NO INDEX"/>
      </MACROS></PARAMS>)");

    const auto slots = readMacros (tree);
    const auto defaults = defaultMacroSlotRecords();
    EXPECT_EQ (slots[0], defaults[0]);
    EXPECT_EQ (slots[1], (MacroSlotRecord { "BITE", "oscDrift", 1.0f }));
    EXPECT_EQ (slots[2], defaults[2]);
    EXPECT_EQ (slots[3], (MacroSlotRecord { "AIR", "drive", -0.2f }));
    EXPECT_EQ (readMacros (treeFrom ("<PARAMS/>")), defaults);

    MacroSlotRecords written { { { "A", "drive", 0.1f }, { "", "", 0.0f }, { "C", "filterReso", -1.0f }, { "D&<\"", "x", 0.5f } } };
    juce::ValueTree out ("PARAMS");
    writeMacros (out, written);
    EXPECT_EQ (readMacros (treeFrom (out.toXmlString())), written);
}

TEST_F (StateFormat, MidiLearnKeepsOnlyValidBindings)
{
    auto tree = treeFrom (R"(<PARAMS><MIDILEARN>
        <MAP cc="74" param="filterCutoff"/>
        <MAP cc="128" param="drive"/>
        <MAP cc="-1" param="drive"/>
        <MAP cc="1" param="noSuchParameter"/>
        <MAP cc="20" param="drive"/>
        <MAP cc="21" param="drive"/>
      </MIDILEARN></PARAMS>)");

    const auto learn = readMidiLearn (tree, parameters);
    MidiLearnRecord expected;
    expected.ccToParameter[74] = processor.parameterIndexOf ("filterCutoff");
    expected.ccToParameter[20] = processor.parameterIndexOf ("drive");
    expected.ccToParameter[21] = processor.parameterIndexOf ("drive");
    EXPECT_EQ (learn, expected);

    juce::ValueTree out ("PARAMS");
    writeMidiLearn (out, MidiLearnRecord {}, parameters);
    EXPECT_EQ (out.getNumChildren(), 0); // no bindings, no element

    auto withStale = learn;
    withStale.ccToParameter[5] = 100000; // an index past the parameters is not written
    writeMidiLearn (out, withStale, parameters);
    EXPECT_EQ (out.getChildWithName ("MIDILEARN").getNumChildren(), 3);
    EXPECT_EQ (readMidiLearn (treeFrom (out.toXmlString()), parameters), expected);
}

TEST_F (StateFormat, UiStateWritesIdentityOnlyWhenSet)
{
    juce::ValueTree out ("PARAMS");
    writeUiState (out, { "", "", 3, 1 });
    const auto ui = out.getChildWithName ("UISTATE");
    EXPECT_FALSE (ui.hasProperty ("presetName"));
    EXPECT_FALSE (ui.hasProperty ("presetSource"));

    writeUiState (out, { "bass <1>", "user:/tmp/a b.xml", 2, 0 });
    const auto back = readUiState (treeFrom (out.toXmlString()));
    EXPECT_EQ (back.presetName, "bass <1>");
    EXPECT_EQ (back.presetSource, "user:/tmp/a b.xml");
    EXPECT_EQ (back.activeView, 2);

    const auto none = readUiState (treeFrom ("<PARAMS/>"));
    EXPECT_TRUE (none.presetName.isEmpty() && none.presetSource.isEmpty());
    EXPECT_EQ (none.activeView, 0);
}

//==============================================================================
TEST (StateBlock, RefusesWhatIsNotAWrappedXmlStateOfThisProgram)
{
    auto block = [] (std::initializer_list<int> header, const std::string& text) {
        std::vector<unsigned char> bytes;
        for (auto b : header)
            bytes.push_back (static_cast<unsigned char> (b));
        bytes.insert (bytes.end(), text.begin(), text.end());
        return bytes; // exactly sized, so that a read past the end is a sanitizer report
    };
    auto wrapped = [&] (const std::string& text, std::uint32_t length) {
        std::vector<unsigned char> bytes { 0x56, 0x43, 0x32, 0x21 };
        for (int i = 0; i < 4; ++i)
            bytes.push_back (static_cast<unsigned char> ((length >> (8 * i)) & 0xff));
        bytes.insert (bytes.end(), text.begin(), text.end());
        return bytes;
    };

    const std::string ok = "<PARAMS/>";
    std::string deep, deepQuoted, deepCommented;
    for (int i = 0; i < 100; ++i)
    {
        deep += "<a>";
        deepQuoted += "<a b=\"/>\">";
        deepCommented += "<a><!--</a>-->";
    }
    const auto len = static_cast<std::uint32_t> (ok.size());

    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
        bool accepted;
    };
    const Case cases[] = {
        { "a good block", wrapped (ok, len), true },
        { "a length beyond the block reads what is there", wrapped (ok, 1000), true },
        { "a length shorter than the text cuts it", wrapped (ok + "<junk", len), true },
        { "eight bytes", wrapped ("", 0), false },
        { "another magic", block ({ 0x56, 0x43, 0x32, 0x22, 9, 0, 0, 0 }, ok), false },
        { "length 0", wrapped (ok, 0), false },
        { "length with the top bit", wrapped (ok, 0x80000009u), false },
        { "text that is no XML", wrapped ("PARAMS", 6), false },
        { "invalid UTF-8", wrapped ("<PARAMS a=\"\xff\"/>", 15), false },
        { "a multi-byte sequence cut by the end of the block", wrapped ("<PARAMS/>\xe2\x82", 11), false },
        { "a document type with entities",
          wrapped (R"(<!DOCTYPE x [<!ENTITY a "&a;&a;">]><PARAMS v="&a;"/>)", 200), false },
        { "nesting deeper than any state", wrapped (deep, static_cast<std::uint32_t> (deep.size())), false },
        { "deep nesting hidden behind quoted \"/>\"", wrapped (deepQuoted, static_cast<std::uint32_t> (deepQuoted.size())), false },
        { "deep nesting hidden behind comments", wrapped (deepCommented, static_cast<std::uint32_t> (deepCommented.size())), false },
        { "closing tags in comments and quotes are no nesting",
          wrapped ("<PARAMS a=\"</x>\"><!-- <a><a> --><![CDATA[<b>]]><PARAM/></PARAMS>", 200), true },
        { "a character reference beyond Unicode", wrapped ("<PARAMS a=\"&#1114112;\"/>", 24), false },
        { "a character reference to NUL", wrapped ("<PARAMS a=\"&#x0;\"/>", 19), false },
        { "a valid character reference", wrapped ("<PARAMS a=\"&#x263a;\"/>", 22), true },
        { "a declaration at the start", wrapped ("<?xml version=\"1.0\"?>\n<PARAMS/>", 32), true },
        { "a processing instruction inside, text after it (the framework's parser never ends)",
          wrapped ("<PARAMS> <?x?>y</PARAMS>", 24), false },
        { "an unterminated declaration", wrapped ("<?xml <PARAMS/>", 15), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto xml = xmlFromStateBlock (c.bytes.data(), static_cast<int> (c.bytes.size()));
        EXPECT_EQ (xml != nullptr, c.accepted);
    }

    EXPECT_EQ (xmlFromStateBlock (nullptr, 100), nullptr);
}
