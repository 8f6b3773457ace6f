/*
 * Tests the preset-manifest parser against both the embedded manifest and hand-written XML, using
 * LogCapture to compare the exact lines the parser logs. parseText passes a text's UTF-8 bytes
 * together with a predicate that answers whether a resource name exists, so a test decides which
 * entries count as available. The tests check the embedded categories, one log line per problem in
 * malformed input, the cleaning of fields such as tags and actions, the factory program list built
 * from the available entries, and that each factory preset names every parameter except the macro
 * values.
 */
#include <gtest/gtest.h>

#include "processor/PresetManifest.h"
#include "processor/StateFormat.h"
#include "StateTestSupport.h"
#include "VantrelContent.h"

#include <set>

// The embedded preset manifest, its parser (with the exact lines it logs) and the factory
// presets it points to.
namespace
{
using statetest::LogCapture;

// The UTF-8 bytes of the dash that appears in the "not available" log lines.
const juce::String dash = juce::String::fromUTF8 ("\xe2\x80\x94");

// The predicate receives resource names in the "_xml" form, so "init_clean.xml" resolves through
// "init_clean_xml". The set is captured by value so the predicate does not depend on the argument.
// The length passed is in UTF-8 bytes.
vantrel::PresetManifest parseText (const juce::String& text, std::set<juce::String> resources = { "init_clean_xml" })
{
    return vantrel::parsePresetManifest (text.toRawUTF8(), static_cast<int> (text.getNumBytesAsUTF8()),
                                         [resources] (const juce::String& name) { return resources.count (name) != 0; });
}
} // namespace

TEST (PresetManifest, EmbeddedManifestHasTheThirteenCategoriesAndOnlyAvailableEntries)
{
    // An empty log means the embedded manifest parsed without a single problem.
    LogCapture log;
    const auto manifest = vantrel::loadPresetManifest();
    EXPECT_TRUE (log.lines.isEmpty()) << log.lines.joinIntoString ("\n");

    struct Row
    {
        const char* id;
        const char* name;
        int displayCount;
    };
    const Row rows[] = {
        { "init", "INIT", 1 },          { "bass", "BASS", 9 },
        { "lead", "LEAD", 10 },         { "keys", "KEYS & MALLETS", 10 },
        { "pad", "PAD", 10 },           { "brass_winds", "BRASS & WINDS", 8 },
        { "strings", "STRINGS", 8 },    { "bells", "BELLS & METALLIC", 8 },
        { "plucks", "PLUCKS & TRANSIENTS", 8 }, { "fx", "FX & EVOLVING", 9 },
        { "vox", "VOX & FORMANT", 8 },  { "percussion", "PERCUSSION", 7 },
        { "sfx", "SFX", 4 },
    };

    ASSERT_EQ (manifest.categories.size(), std::size (rows));
    for (size_t i = 0; i < std::size (rows); ++i)
    {
        const auto& category = manifest.categories[i];
        EXPECT_EQ (category.id, rows[i].id);
        EXPECT_EQ (category.name, rows[i].name);
        EXPECT_EQ (category.displayCount, rows[i].displayCount);
        // displayCount may exceed the entries actually present, but never the reverse.
        EXPECT_LE (static_cast<int> (category.presets.size()), rows[i].displayCount) << category.id;
    }

    ASSERT_EQ (manifest.categories[0].presets.size(), 1u);
    const auto& init = manifest.categories[0].presets[0];
    EXPECT_EQ (init.xml, "init_clean.xml");
    EXPECT_EQ (init.displayName, "init clean");
    EXPECT_FALSE (init.flagship);
    EXPECT_TRUE (init.description.isNotEmpty());
    EXPECT_EQ (init.tryThis.size(), 2u);
    EXPECT_FALSE (init.tags.empty());
    // An empty signature is allowed (0 pairs, as the parser test below shows).
    EXPECT_TRUE (init.signature.empty());

    const auto all = vantrel::flattenPresetManifest (manifest);
    // The flattened list and the count agree.
    EXPECT_EQ (static_cast<int> (all.size()), vantrel::countManifestPresets (manifest));
    for (const auto* entry : all)
    {
        EXPECT_TRUE (entry->available) << entry->xml;
        EXPECT_NE (vantrel::loadFactoryPresetXml (entry->xml), nullptr) << entry->xml;
    }

    EXPECT_EQ (vantrel::findManifestPreset (manifest, "init_clean.xml"), &init);
    // Lookup by xml name is case sensitive, and an empty name finds nothing.
    EXPECT_EQ (vantrel::findManifestPreset (manifest, "INIT_CLEAN.XML"), nullptr);
    EXPECT_EQ (vantrel::findManifestPreset (manifest, ""), nullptr);
}

TEST (PresetManifest, ParserLogsEachProblemAsOneLine)
{
    struct Case
    {
        const char* what;
        juce::String text;
        juce::StringArray lines;
        int categories;
    };

    // Each case lists the exact log lines in order and how many categories survive. A category
    // missing its id or its name is still kept, and the unknown <other/> element is ignored.
    const Case cases[] = {
        { "wrong root", "<presets><category id=\"a\" name=\"A\"/></presets>",
          { "preset manifest: root element is 'presets', expected 'presetManifest'" }, 0 },
        { "text that is no XML", "<presetManifest><category",
          { "preset manifest: failed to parse embedded manifest_xml" }, 0 },
        { "a category without id and one without name",
          "<presetManifest><category name=\"X\"/><category id=\"y\"/><other/></presetManifest>",
          { "preset manifest: category missing id", "preset manifest: category 'y' missing name" }, 2 },
        { "an entry without xml, and one without display name",
          "<presetManifest><category id=\"c\" name=\"C\">"
          "<preset displayName=\"Lost\"/><preset xml=\"init_clean.xml\"/></category></presetManifest>",
          { "preset manifest: entry 'Lost' missing xml attribute",
            "preset manifest: referenced xml '' not available " + dash + " entry 'Lost' marked unavailable",
            "preset manifest: entry with xml='init_clean.xml' missing displayName attribute" },
          1 },
        { "an entry whose preset is not embedded",
          "<presetManifest><category id=\"c\" name=\"C\"><preset xml=\"bass_nope.xml\" displayName=\"Nope\"/>"
          "</category></presetManifest>",
          { "preset manifest: referenced xml 'bass_nope.xml' not available " + dash + " entry 'Nope' marked unavailable" },
          1 },
        { "five signature pairs",
          "<presetManifest><category id=\"c\" name=\"C\"><preset xml=\"init_clean.xml\" displayName=\"Five\">"
          "<signature><pair label=\"1\" value=\"a\"/><pair label=\"2\" value=\"b\"/><pair label=\"3\" value=\"c\"/>"
          "<pair label=\"4\" value=\"d\"/><pair label=\"5\" value=\"e\"/></signature></preset></category></presetManifest>",
          { "preset manifest: 'Five' has 5 signature pairs (expected 0 or 6)" }, 1 },
        { "six signature pairs and no signature are fine",
          "<presetManifest><category id=\"c\" name=\"C\"><preset xml=\"init_clean.xml\" displayName=\"Six\">"
          "<signature><pair/><pair/><pair/><pair/><pair/><pair/></signature></preset>"
          "<preset xml=\"init_clean.xml\" displayName=\"None\"/></category></presetManifest>",
          {}, 1 },
    };

    // Each case gets its own LogCapture, so lines cannot carry over from one case to the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LogCapture log;
        const auto manifest = parseText (c.text);
        EXPECT_EQ (log.lines, c.lines);
        EXPECT_EQ (static_cast<int> (manifest.categories.size()), c.categories);
    }

    {
        LogCapture log;
        // A null pointer, or a text with a size of 0, is reported as not embedded, and no
        // categories result.
        EXPECT_TRUE (vantrel::parsePresetManifest (nullptr, 0).categories.empty());
        EXPECT_TRUE (vantrel::parsePresetManifest ("<presetManifest/>", 0).categories.empty());
        EXPECT_EQ (log.lines, juce::StringArray ({ "preset manifest: manifest_xml not embedded in BinaryData",
                                                   "preset manifest: manifest_xml not embedded in BinaryData" }));
    }
}

TEST (PresetManifest, EntriesKeepTheirFieldsAndUnavailableOnesStay)
{
    LogCapture log;
    // displayCount "x9" is not a number and reads as 0. The tags attribute splits on ';' and ',',
    // is trimmed, and drops empty and repeated items.
    const auto manifest = parseText (R"(<presetManifest version="1">
        <category id="bass" name="BASS" displayCount="x9">
          <preset xml="init_clean.xml" displayName="Deep" flagship="true" tags="a; b,,a , ;">
            <description>  Low and round.  </description>
            <tryThis><action> Play low </action><action>   </action><action>Add drive</action></tryThis>
            <tags><tag name="c"/><tag> d </tag><tag name="a"/></tags>
            <signature><pair label="Body" value="Round"/><pair label="2" value="2"/><pair label="3" value="3"/>
                       <pair label="4" value="4"/><pair label="5" value="5"/><pair label="6" value="6"/></signature>
            <preview src="deep.ogg"/>
          </preset>
          <preset xml="gone.xml" displayName="Gone" tags="x"><tags>y; z ,y</tags></preset>
          <preset displayName="No file"/>
        </category>
      </presetManifest>)");

    ASSERT_EQ (manifest.categories.size(), 1u);
    const auto& category = manifest.categories[0];
    EXPECT_EQ (category.displayCount, 0);
    ASSERT_EQ (category.presets.size(), 3u);

    const auto& deep = category.presets[0];
    EXPECT_TRUE (deep.flagship);
    EXPECT_TRUE (deep.available);
    EXPECT_EQ (deep.description, "Low and round.");
    // Actions are trimmed, and an action of only spaces is dropped.
    EXPECT_EQ (deep.tryThis, (std::vector<juce::String> { "Play low", "Add drive" }));
    // Attribute tags come first, then <tag> names and text, keeping first-seen order: a, b, then c
    // and d, with the second 'a' dropped.
    EXPECT_EQ (deep.tags, (std::vector<juce::String> { "a", "b", "c", "d" }));
    ASSERT_EQ (deep.signature.size(), 6u);
    EXPECT_EQ (deep.signature[0], std::make_pair (juce::String ("Body"), juce::String ("Round")));
    EXPECT_EQ (deep.previewSrc, "deep.ogg");

    // The attribute tag "x" comes first, then the element text "y; z ,y" adds y and z, with the
    // repeated y dropped.
    EXPECT_EQ (category.presets[1].tags, (std::vector<juce::String> { "x", "y", "z" }));
    EXPECT_FALSE (category.presets[1].available);
    // Unavailable entries stay in their category and, as shown below, in the flattened list.
    EXPECT_FALSE (category.presets[2].available);
    juce::StringArray expectedLines;
    expectedLines.add ("preset manifest: referenced xml 'gone.xml' not available " + dash + " entry 'Gone' marked unavailable");
    expectedLines.add ("preset manifest: entry 'No file' missing xml attribute");
    expectedLines.add ("preset manifest: referenced xml '' not available " + dash + " entry 'No file' marked unavailable");
    // Log lines follow the order of the entries.
    EXPECT_EQ (log.lines, expectedLines);

    const auto flat = vantrel::flattenPresetManifest (manifest);
    ASSERT_EQ (flat.size(), 3u);
    EXPECT_EQ (flat[2]->displayName, "No file");
}

TEST (PresetManifest, ProgramListHoldsTheAvailableEntriesInOrder)
{
    // An empty list still reports one program, "Init", but clampIndex gives −1 and entryAt gives
    // null.
    const vantrel::FactoryProgramList empty;
    EXPECT_EQ (empty.getNumPrograms(), 1);
    EXPECT_EQ (empty.getProgramName (0), "Init");
    EXPECT_EQ (empty.clampIndex (500), -1);
    EXPECT_EQ (empty.entryAt (0), nullptr);

    // 100 available entries with unavailable ones between them, over two categories.
    juce::String text = "<presetManifest><category id=\"a\" name=\"A\">";
    std::set<juce::String> resources;
    // Builds 100 available entries, p0 to p99, each followed by a missing one, with the category
    // changing at 50.
    for (int i = 0; i < 100; ++i)
    {
        if (i == 50)
            text << "</category><category id=\"b\" name=\"B\">";
        text << "<preset xml=\"p" << i << ".xml\" displayName=\"Preset " << i << "\"/>";
        text << "<preset xml=\"missing" << i << ".xml\" displayName=\"Missing\"/>";
        resources.insert ("p" + juce::String (i) + "_xml");
    }
    text << "</category></presetManifest>";

    LogCapture log;
    const vantrel::FactoryProgramList programs (parseText (text, resources));
    // One line is logged for each of the 100 missing entries.
    EXPECT_EQ (log.lines.size(), 100);
    // The program list skips unavailable entries and runs on across the category boundary.
    EXPECT_EQ (programs.getNumPrograms(), 100);
    EXPECT_EQ (programs.getProgramName (0), "Preset 0");
    EXPECT_EQ (programs.getProgramName (99), "Preset 99");
    EXPECT_EQ (programs.getProgramName (100), "");
    EXPECT_EQ (programs.getProgramName (-1), "");
    // clampIndex pins indexes to the range 0 to 99, while getProgramName returns "" outside it.
    EXPECT_EQ (programs.clampIndex (500), 99);
    EXPECT_EQ (programs.clampIndex (-3), 0);
    EXPECT_EQ (programs.entryAt (99)->xml, "p99.xml");
}

TEST (PresetManifest, EveryFactoryPresetStatesEveryParameterButTheMacroValues)
{
    // Factory presets are read as version 0, whose migration gives some parameters values other
    // than their defaults; a preset that names every parameter never depends on that.
    VantrelAudioProcessor processor;
    int presets = 0;
    for (int i = 0; i < VantrelContent::namedResourceListSize; ++i)
    {
        const juce::String resource (VantrelContent::namedResourceList[i]);
        // Skips resources that are not XML and the two non-preset XML files.
        if (! resource.endsWith ("_xml") || resource == "manifest_xml" || resource == "learning_xml")
            continue;

        SCOPED_TRACE (resource.toStdString());
        ++presets;
        // Drops the 4-character "_xml" suffix and adds ".xml", so "bass_x_xml" becomes
        // "bass_x.xml".
        const auto xml = vantrel::loadFactoryPresetXml (resource.dropLastCharacters (4) + ".xml");
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("PARAMS"));
        EXPECT_FALSE (xml->hasAttribute ("vantrelStateVersion"));
        EXPECT_EQ (xml->getChildByName ("PATTERN"), nullptr);

        std::map<juce::String, int> named;
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        {
            // Counts each id, so a parameter named twice is caught as well as one that is missing.
            ++named[param->getStringAttribute ("id")];
            EXPECT_TRUE (vantrel::state::numberFrom (param->getStringAttribute ("value")).has_value())
                << param->getStringAttribute ("id");
        }

        for (auto* parameter : processor.parameterList)
        {
            const auto id = parameter->getParameterID();
            // Every parameter must appear exactly once, except macro values, which must not appear
            // at all.
            EXPECT_EQ (named[id], vantrel::state::isMacroValueId (id) ? 0 : 1) << id;
        }

        const auto* macros = xml->getChildByName ("MACROS");
        ASSERT_NE (macros, nullptr);
        EXPECT_EQ (macros->getNumChildElements(), 4);
    }
    // Guards against the loop passing because it found no presets.
    EXPECT_GE (presets, 1);
}
