// The plain-form XML reader that states are restored with: whatever it reads comes out exactly as
// the framework's parser and ValueTree::fromXml make it (every state and factory preset this
// program writes, in the framework's single-line and indented forms, and hand-written documents),
// anything outside the plain form is left to the framework, and reading a state takes no lock at
// all (the framework's parse takes the process-wide string pool's, which the editor takes for
// every colour it paints).

#include <gtest/gtest.h>

#include "processor/PlainXmlReader.h"
#include "processor/StateFormat.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetManifest.h"
#include "processor/EmbeddedResources.h"

#include "common/CountingLocks.h"

#include <cstring>
#include <memory>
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

    // An element with more attributes than the format has goes to the framework, whose parse takes
    // them in linear time (a crafted state of many megabytes of them would otherwise hold the
    // host's thread for as long as the square of their number takes); up to that it is read here.
    for (const auto& [count, plain] : { std::pair { 64, true }, std::pair { 65, false } })
    {
        std::string text = "<PARAMS";
        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
        text += "/>";
        SCOPED_TRACE (count);
        EXPECT_EQ (readPlain (text).has_value(), plain);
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

namespace
{
/** The bytes as a state block (raw: no conversion of the text), in a buffer exactly that long. */
std::vector<char> stateBlockOf (const std::string& text)
{
    std::vector<char> block (8 + text.size() + 1);
    const auto length = juce::ByteOrder::swapIfBigEndian (static_cast<std::uint32_t> (text.size()));
    const auto magic = juce::ByteOrder::swapIfBigEndian (static_cast<std::uint32_t> (0x21324356));
    std::memcpy (block.data(), &magic, 4);
    std::memcpy (block.data() + 4, &length, 4);
    std::memcpy (block.data() + 8, text.data(), text.size());
    return block;
}

/** What a restore reads of a state block is what the framework's checked parse reads of it: the
    same tree, or nothing for both. */
std::string restoreDifference (const std::string& text)
{
    const auto block = stateBlockOf (text);
    const auto read = vantrel::state::treeFromStateBlock (block.data(), (int) block.size());
    const auto xml = vantrel::state::xmlFromStateBlock (block.data(), (int) block.size());
    const auto framework = xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    if (read.isValid() != framework.isValid())
        return read.isValid() ? "read where the framework's checked parse refuses" : "refused where the framework's checked parse reads";
    return read.isValid() ? differenceBetween (read, framework) : std::string();
}

/** The reader straight on the bytes, in a buffer exactly that long (no terminating zero to stop a
    read that overruns): a tree only where the framework makes the same. */
std::string plainDifference (const std::string& text)
{
    const auto exact = std::make_unique<char[]> (juce::jmax ((size_t) 1, text.size()));
    std::memcpy (exact.get(), text.data(), text.size());
    const auto plain = readPlainXmlTree (exact.get(), text.size());
    return plain.has_value() ? differenceBetween (*plain, frameworkTree (text)) : std::string();
}

std::string nested (int depth, const std::string& inner = "")
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<E>";
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += "</E>";
    return text;
}
} // namespace

TEST (PlainXmlReader, DamagedStatesReadAsTheFrameworksCheckedParseReadsThem)
{
    // Untrusted states of every kind of damage: whatever the plain reader makes of them is what
    // the framework's checked parse makes (or both refuse), and the reader never reads outside
    // the bytes it is given.
    VantrelAudioProcessor processor;
    const auto state = stateTextOf (processor);

    std::string manyAttributes = "<PARAMS";
    for (int i = 0; i < 3000; ++i)
        manyAttributes += " a" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
    manyAttributes += "/>";
    std::string manyChildren = "<PARAMS>";
    for (int i = 0; i < 50000; ++i)
        manyChildren += "<PARAM id=\"drive\" value=\"1\"/>";
    manyChildren += "</PARAMS>";

    const std::pair<const char*, std::string> cases[] = {
        // Truncated and cut short
        { "only the declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" },
        { "an open declaration", "<?xml version=\"1.0\"" },
        { "an open tag", "<PARAMS" },
        { "an open attribute", "<PARAMS a=\"1" },
        { "a name and nothing", "<PARAMS a" },
        { "an equals sign and nothing", "<PARAMS a=" },
        { "a reference cut", "<PARAMS a=\"&am" },
        { "a numeric reference cut", "<PARAMS a=\"&#6" },
        { "a closing tag cut", "<PARAMS><PARAM/></PARA" },
        { "a closing tag unended", "<PARAMS><PARAM/></PARAMS" },
        { "a lone <", "<" },
        { "a lone </", "</" },
        { "whitespace only", " \t\r\n" },
        // Huge
        { "a long value", "<PARAMS a=\"" + std::string (1 << 20, 'x') + "\"/>" },
        { "a long name", "<P" + std::string (1 << 16, 'A') + "/>" },
        { "many attributes", manyAttributes },
        { "many children", manyChildren },
        // Deeply nested
        { "nested as deep as the checks allow", nested (64) },
        { "nested one deeper", nested (65) },
        { "nested far deeper", nested (20000) },
        { "deep and left open", nested (20000).substr (0, 3 * 20000) },
        // Odd encodings
        { "a byte-order mark", "\xef\xbb\xbf<PARAMS a=\"1\"/>" },
        { "UTF-16", std::string ("\xff\xfe<\0P\0/\0>\0", 10) },
        { "Latin-1 in a value", "<PARAMS a=\"caf\xe9\"/>" },
        { "an overlong slash", "<PARAMS a=\"\xc0\xaf\"/>" },
        { "an encoded surrogate", "<PARAMS a=\"\xed\xa0\x80\"/>" },
        { "a sequence cut at the end", "<PARAMS a=\"1\"/>\xe2\x82" },
        { "a zero byte inside", std::string ("<PARAMS a=\"1\0\"/>", 15) },
        { "another declared encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><PARAMS a=\"1\"/>" },
        { "a name outside ASCII", "<PARAMS \xc3\xa9=\"1\"/>" },
        { "control characters", "<PARAMS a=\"\x01\x02\x1f\"/>" },
        // Entities and references
        { "a document type with entities",
          "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><PARAMS v=\"&b;\"/>" },
        { "an undeclared entity", "<PARAMS a=\"&bogus;\"/>" },
        { "an entity without its end", "<PARAMS a=\"&amp\"/>" },
        { "a bare ampersand", "<PARAMS a=\"a & b\"/>" },
        { "references to nothing", "<PARAMS a=\"&#0;\" b=\"&#x0;\"/>" },
        { "a reference beyond Unicode", "<PARAMS a=\"&#x110000;\"/>" },
        { "a reference to a surrogate", "<PARAMS a=\"&#xD800;\"/>" },
        { "a reference too long", "<PARAMS a=\"&#99999999999999;\"/>" },
        { "a reference with no digits", "<PARAMS a=\"&#;\" b=\"&#x;\"/>" },
        { "a reference with a bad digit", "<PARAMS a=\"&#1a;\"/>" },
        { "references in any case", "<PARAMS a=\"&AMP;&Lt;&#X41;\"/>" },
        { "a reference of leading zeros", "<PARAMS a=\"&#0000065;\"/>" },
        { "an entity in a name", "<PARAMS &amp;=\"1\"/>" },
        // Other damage
        { "comments and instructions", "<!-- c --><PARAMS><?pi x?><PARAM/></PARAMS>" },
        { "two roots", "<PARAMS/><PARAMS/>" },
        { "a closing tag first", "</PARAMS><PARAMS/>" },
        { "an attribute twice", "<PARAMS a=\"1\" a=\"2\"/>" },
        { "a binary attribute", "<PARAMS base64:a=\"AAAA\"/>" },
        { "a binary attribute damaged", "<PARAMS base64:a=\"!!!\"/>" },
        { "unquoted", "<PARAMS a=1/>" },
        { "quotes mixed", "<PARAMS a=\"1'/>" },
        { "text between elements", "<PARAMS>x<PARAM/></PARAMS>" },
        { "CDATA", "<PARAMS><![CDATA[<PARAM/>]]></PARAMS>" },
        { "the state", state },
        { "the state and junk after it", state + "\xff\xfe junk <" },
    };

    for (const auto& [what, text] : cases)
    {
        SCOPED_TRACE (what);
        EXPECT_EQ (plainDifference (text), "");
        EXPECT_EQ (restoreDifference (text), "");
    }

    // A state cut at every length: the reader on each piece; a restore on every 61st.
    for (size_t length = 0; length < state.size(); ++length)
    {
        const auto piece = state.substr (0, length);
        ASSERT_EQ (plainDifference (piece), "") << "cut to " << length << " bytes";
        if (length % 61 == 0)
            ASSERT_EQ (restoreDifference (piece), "") << "cut to " << length << " bytes";
    }
}
