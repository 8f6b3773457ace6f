// The plain-form XML reader that states are restored with: whatever it reads comes out exactly as
// the framework's parser and ValueTree::fromXml make it (every state and factory preset this
// program writes, in the framework's single-line and indented forms, and hand-written documents),
// anything outside the plain form is left to the framework, and reading a state takes no lock at
// all (the framework's parse takes the process-wide string pool's, which the editor takes for
// every colour it paints).

#include <gtest/gtest.h>

#include "processor/PlainXmlReader.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetManifest.h"
#include "processor/EmbeddedResources.h"

#include "common/CountingLocks.h"

#include <optional>
#include <string>

namespace
{
using vantrel::state::readPlainXmlTree;

std::optional<juce::ValueTree> readPlain (const std::string& text) { return readPlainXmlTree (text.data(), text.size()); }

juce::ValueTree frameworkTree (const std::string& text)
{
    const auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

/** Empty when the trees are the same to the letter: type, property names in order, each value
    text, children in order. */
std::string differenceBetween (const juce::ValueTree& a, const juce::ValueTree& b, const std::string& where = "")
{
    const auto here = where + "/" + a.getType().toString().toStdString();
    if (a.isValid() != b.isValid() || a.getType() != b.getType())
        return here + ": types " + a.getType().toString().toStdString() + " and " + b.getType().toString().toStdString();
    if (a.getNumProperties() != b.getNumProperties())
        return here + ": property counts";
    for (int i = 0; i < a.getNumProperties(); ++i)
    {
        const auto name = a.getPropertyName (i);
        if (name != b.getPropertyName (i))
            return here + ": property " + std::to_string (i) + " named " + name.toString().toStdString() + " and "
                   + b.getPropertyName (i).toString().toStdString();
        const auto& x = a[name];
        const auto& y = b[name];
        if (! x.isString() || ! y.isString() || x.toString() != y.toString())
            return here + "@" + name.toString().toStdString() + ": \"" + x.toString().toStdString() + "\" and \"" + y.toString().toStdString() + "\"";
    }
    if (a.getNumChildren() != b.getNumChildren())
        return here + ": child counts";
    for (int i = 0; i < a.getNumChildren(); ++i)
        if (auto d = differenceBetween (a.getChild (i), b.getChild (i), here); ! d.empty())
            return d;
    return {};
}

std::string textOfStateBlock (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const char*> (block.getData());
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    return std::string (bytes + 8, length);
}

std::string stateTextOf (VantrelAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return textOfStateBlock (block);
}

/** The factory presets' bytes as the program embeds them. */
std::vector<std::string> factoryPresetTexts()
{
    std::vector<std::string> texts;
    VantrelAudioProcessor processor;
    for (const auto* entry : vantrel::flattenPresetManifest (processor.getFactoryManifest()))
    {
        juce::String resource;
        for (const auto c : entry->xml)
            if (c == '.')
                resource << '_';
            else if (juce::CharacterFunctions::isLetterOrDigit (c) || c == '_')
                resource << juce::String::charToString (c);
        int size = 0;
        if (const auto* data = vantrel::findEmbeddedResource (resource.toRawUTF8(), size); data != nullptr && size > 0)
            texts.emplace_back (data, (size_t) size);
    }
    return texts;
}
} // namespace

TEST (PlainXmlReader, ReadsEveryStateAndFactoryPresetExactlyAsTheFrameworkDoes)
{
    std::vector<std::pair<std::string, std::string>> documents;

    VantrelAudioProcessor fresh;
    documents.push_back ({ "a fresh state", stateTextOf (fresh) });

    // Everything a state carries, with text that needs escaping and text outside ASCII.
    VantrelAudioProcessor full;
    juce::Random random (7);
    for (auto* parameter : full.parameterList)
        parameter->setValueNotifyingHost (random.nextFloat());
    full.setMacroSlotRecords ({ { { "<BITE> & \"bark\"", "drive", 0.5f }, { "它's ünïcode", "filterCutoff", -0.75f },
                                  { "", "", 0.0f }, { "tab\tnew\nline", "noiseLevel", 1.0f } } });
    vantrel::state::PatternRecord pattern;
    pattern.stepCount = 48;
    pattern.steps[0] = { 36, 0, 0.72f };
    pattern.steps[127] = { 127, 1, 1.0f };
    full.setPatternRecord (pattern);
    vantrel::state::MidiLearnRecord learn;
    learn.ccToParameter[74] = full.parameterIndexOf ("filterCutoff");
    full.setMidiLearnRecord (learn);
    full.setPresetIdentity ("Growl <&> 'x'", "user:folder/Growl.xml");
    documents.push_back ({ "a full state", stateTextOf (full) });

    // What a later version adds is read too (and kept by the processor).
    auto later = stateTextOf (fresh);
    later.replace (later.find ("<PARAM "), 0, "<FUTURE kind=\"x\" base=\"2\"><DEEPER a=\"&amp;\"/></FUTURE>");
    later.replace (later.find ("<PARAMS ") + 8, 0, "laterSetting=\"on\" ");
    documents.push_back ({ "a later version's state", later });

    for (const auto& preset : factoryPresetTexts())
    {
        documents.push_back ({ "a factory preset", preset });
        // The framework's indented, wrapped form of the same.
        if (const auto xml = juce::parseXML (juce::String::fromUTF8 (preset.data(), (int) preset.size())))
            documents.push_back ({ "a factory preset, indented", xml->toString().toStdString() });
    }
    ASSERT_GT (documents.size(), 20u);

    for (const auto& [what, text] : documents)
    {
        SCOPED_TRACE (what);
        const auto plain = readPlain (text);
        ASSERT_TRUE (plain.has_value()) << "read in the plain form";
        EXPECT_EQ (differenceBetween (*plain, frameworkTree (text)), "");
    }
}

TEST (PlainXmlReader, HandWrittenDocumentsReadAsTheFrameworkReadsThemOrAreLeftToIt)
{
    struct Case
    {
        const char* text;
        bool plain;
    };
    const Case cases[] = {
        { "<A b='1' c = \"2\"/>", true },
        { "  \n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<A>\n <B x=\"&lt;&GT;&amp;&quot;&apos;&#65;&#x42;&#x1F600;\"/>\n</A>", true },
        { "<A x=\"line\nbreak\ttab\r\" y=\"\"/>", true },
        { "<A\n  x=\"1\"\n  y='a\"b'\n/>", true },
        { "<A><B/><B><C d=\"1\"/></B></A >", true },
        { "<A><B/></A>whatever follows", true },
        { "<A x=\"1\"y=\"2\"/>", true },
        { "<A><!-- a comment --><B/></A>", false },
        { "<A><![CDATA[x]]></A>", false },
        { "<A>text</A>", false },
        { "<A><B></C></A>", false },
        { "<A base64:x=\"AAAA\"/>", false },
        { "<A x=\"1\" x=\"2\"/>", false },
        { "<A x=\"&nbsp;\"/>", false },
        { "<A x=\"1/>", false },
        { "<A x=1/>", false },
        { "< A/>", false },
        { "<A><B/>", false },
        { "<\xc3\x89/>", false },
        { "\xef\xbb\xbf<A/>", false },
        { "text<A/>", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto plain = readPlain (c.text);
        EXPECT_EQ (plain.has_value(), c.plain);
        if (plain.has_value())
            EXPECT_EQ (differenceBetween (*plain, frameworkTree (c.text)), "");
    }
}

TEST (PlainXmlReader, ReadingAStateTakesNoLockWhereTheFrameworksParseTakesTheStringPools)
{
    VantrelAudioProcessor processor;
    const auto text = stateTextOf (processor);
    ASSERT_TRUE (readPlain (text).has_value()); // the names are made on first use

    long plainLocks = 0, frameworkLocks = 0;
    {
        counting_locks::Scope counting;
        const auto tree = readPlain (text);
        plainLocks = counting.count();
        EXPECT_TRUE (tree.has_value());
    }
    {
        counting_locks::Scope counting;
        const auto tree = frameworkTree (text);
        frameworkLocks = counting.count();
        EXPECT_TRUE (tree.isValid());
    }
    EXPECT_EQ (plainLocks, 0);
    EXPECT_GT (frameworkLocks, 100) << "the counter sees the string pool's lock";
}
