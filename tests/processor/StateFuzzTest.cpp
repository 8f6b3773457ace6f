/*
 * Fuzzes state restore, preset loading and preset-manifest parsing with damaged input. A seeded
 * Mutator damages seed texts byte by byte or damages their parsed XML trees while keeping them
 * well formed. The seeds come from a real processor, a few hand-written small states and the
 * embedded init preset. Every input goes to one long-lived processor, so each input meets whatever
 * state earlier inputs left. A fingerprint taken before each call must be unchanged after a
 * refusal, while accepted inputs are checked for legal values and, periodically, for an exact
 * save-and-restore round trip.
 */
#include <gtest/gtest.h>

#include "processor/EmbeddedResources.h"
#include "processor/PresetManifest.h"
#include "processor/StateFormat.h"
#include "StateTestSupport.h"

#include <cmath>

// Hosts hand back whatever they stored and users load whatever files they have: states and
// preset files are fed here mutated, truncated, spliced and as plain random bytes. Nothing may
// crash or hang (the sanitizer configuration also catches reads out of bounds and undefined
// behaviour), a refused input leaves the previous state exactly as it was, and an accepted one
// leaves a state that is legal and saves and restores to itself.
namespace
{
using namespace statetest;

// Installs itself as the current JUCE logger for its lifetime and drops every message, so
// thousands of refused inputs do not flood the output. The destructor puts back the logger that
// was current at construction, so instances must end in reverse order of creation, as stack
// objects do.
class QuietLogger : public juce::Logger
{
public:
    QuietLogger() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~QuietLogger() override { juce::Logger::setCurrentLogger (previous); }

private:
    void logMessage (const juce::String&) override {}
    juce::Logger* previous;
};

// Fragments spliced into text by mutateBytes: XML syntax pieces, numeric edge values, the tag and
// attribute names the state format uses, and partial or complete UTF-8 sequences.
const char* const interestingTexts[] = {
    "<", ">", "/>", "\"", "'", "&", "&amp;", "&#", "&#0;", "&#x110000;", "&#65;", "&bogus;", "=", " ",
    "0", "-1", "1", "127", "128", "130", "-0", "1e9", "-1e9", "1e39", "1e-45", "1e99999", "nan", "NaN", "inf",
    "-inf", "0x10", "abc", "", "2147483648", "-2147483649", "99999999999999999999", "0.5.5", "1e", "+",
    "PARAMS", "PARAM", "MACROS", "MACRO", "PATTERN", "STEP", "MIDILEARN", "MAP", "UISTATE", "id", "value",
    "vantrelStateVersion", "<!DOCTYPE x>", "<![CDATA[", "]]>", "<!--", "-->", "<?xml", "?>", "\xff", "\xc3",
    "\xe2\x82", "\xf0\x9f\x98\x80", "\x00", "base64:", "stepCount", "index", "note", "cc", "param",
};

// Replacement attribute values for mutateTree: numeric edges, non-numbers, path-like sources and
// parameter IDs.
const char* const interestingValues[] = {
    "", "0", "-1", "1", "0.5", "-0", "127", "128", "130", "1e9", "-1e9", "1e39", "1e99999", "nan", "inf", "abc",
    "2147483648", "-2147483649", "99999999999999999999999", "1e-45", "3.4028235e38", "0x7f", " 7 ", "true",
    "false", "user:/etc/passwd", "user:../../x.xml", "factory:init_clean.xml", "drive", "filterCutoff",
    "macro1Value", "&", "<>",
};

// All randomness comes from one seeded juce::Random, so a run is reproducible from its seed, and a
// failing input is identified by its loop index.
class Mutator
{
public:
    explicit Mutator (juce::int64 seed) : random (seed) {}

    juce::Random random;

    // Returns a value in [0, n), or 0 when n is 0 or less, so callers may pass the size of an
    // empty buffer; for example, truncating an empty string resizes it to 0.
    int below (int n) { return n <= 0 ? 0 : random.nextInt (n); }

    std::string pickText() { return interestingTexts[below ((int) std::size (interestingTexts))]; }

    /** Byte-level damage to any buffer. */
    void mutateBytes (std::string& bytes)
    {
        // One to four damage steps are stacked on the same buffer.
        const int rounds = 1 + below (4);
        for (int r = 0; r < rounds; ++r)
        {
            // The size is taken again each round because earlier rounds may have grown or shrunk
            // the buffer.
            const auto size = (int) bytes.size();
            switch (below (8))
            {
                case 0: // flip bits
                    if (size > 0)
                        bytes[(size_t) below (size)] ^= static_cast<char> (1 << below (8));
                    break;
                case 1: // random bytes
                    // k starts at 1 to 8 and the loop runs that many times; with k = 3 it writes
                    // three random bytes.
                    for (int k = below (8) + 1; --k >= 0 && size > 0;)
                        bytes[(size_t) below (size)] = static_cast<char> (below (256));
                    break;
                case 2: // an interesting token over what is there
                {
                    const auto token = pickText();
                    // The position may equal the size, so the token can land at the end. The
                    // replaced length is clipped to what remains: with size 10, at 8 and a 5-byte
                    // token, 2 bytes are replaced and the buffer grows by 3.
                    const auto at = (size_t) below (size + 1);
                    bytes.replace (at, juce::jmin (token.size(), bytes.size() - at), token);
                    break;
                }
                case 3: // an interesting token inserted
                    bytes.insert ((size_t) below (size + 1), pickText());
                    break;
                case 4: // truncated
                    bytes.resize ((size_t) below (size + 1));
                    break;
                case 5: // a range removed
                {
                    const auto at = (size_t) below (size + 1);
                    // std::string::erase clamps the count to the bytes left after the position, so
                    // a long count just removes the tail, and a position equal to the size removes
                    // nothing.
                    bytes.erase (at, (size_t) below (64));
                    break;
                }
                case 6: // a piece of itself copied elsewhere
                {
                    if (size == 0)
                        break;
                    const auto from = (size_t) below (size);
                    // substr also clips, so a piece near the end is shorter than the length drawn.
                    const auto piece = bytes.substr (from, (size_t) below (200));
                    bytes.insert ((size_t) below (size + 1), piece);
                    break;
                }
                default: // a digit changed, the commonest damage that keeps XML well formed
                {
                    // Probes up to 16 random positions and rewrites the first digit it finds; if
                    // none of them is a digit, this round changes nothing. The new digit may equal
                    // the old one.
                    for (int tries = 0; tries < 16 && size > 0; ++tries)
                    {
                        auto& c = bytes[(size_t) below (size)];
                        if (c >= '0' && c <= '9')
                        {
                            c = static_cast<char> ('0' + below (10));
                            break;
                        }
                    }
                    break;
                }
            }
        }
    }

    /** Structural damage that keeps the XML well formed, to reach the readers behind the parser. */
    void mutateTree (juce::XmlElement& root)
    {
        // Builds a breadth-first list of every element. Indexing rather than iterating keeps the
        // loop valid while push_back grows the vector.
        std::vector<juce::XmlElement*> elements { &root };
        for (size_t i = 0; i < elements.size(); ++i)
            for (auto* child : elements[i]->getChildIterator())
                elements.push_back (child);

        const int rounds = 1 + below (6);
        for (int r = 0; r < rounds; ++r)
        {
            auto* e = elements[(size_t) below ((int) elements.size())];
            switch (below (6))
            {
                case 0: // an attribute takes a strange value
                case 1:
                {
                    const auto n = e->getNumAttributes();
                    // Three times in four an existing attribute is overwritten. Otherwise, or when
                    // the element has no attributes, "value" is set, which may add an attribute
                    // that was not there.
                    const auto name = n > 0 && below (4) != 0 ? e->getAttributeName (below (n))
                                                              : juce::String ("value");
                    e->setAttribute (name, interestingValues[below ((int) std::size (interestingValues))]);
                    break;
                }
                case 2: // an attribute goes
                    if (e->getNumAttributes() > 0)
                        e->removeAttribute (e->getAttributeName (below (e->getNumAttributes())));
                    break;
                case 3: // a child goes
                    // Only non-root elements lose children this way, so the root's direct sections
                    // can be damaged but are not removed by this case.
                    if (e->getNumChildElements() > 0 && e != &root)
                        e->removeChildElement (e->getChildElement (below (e->getNumChildElements())), true);
                    break;
                case 4: // a child appears twice
                    if (e->getNumChildElements() > 0)
                        e->addChildElement (new juce::XmlElement (*e->getChildElement (below (e->getNumChildElements()))));
                    break;
                default: // an element changes its kind
                {
                    static const char* const tags[] = { "PARAM", "MACROS", "MACRO", "PATTERN", "STEP", "MIDILEARN",
                                                        "MAP", "UISTATE", "X" };
                    // A chosen root is retagged only one time in eight, so most trees still reach
                    // the readers behind the root check; other elements are always retagged.
                    if (e != &root || below (8) == 0)
                        e->setTagName (tags[below ((int) std::size (tags))]);
                    break;
                }
            }
            // The element list may now hold removed elements: rebuild before the next round.
            elements.assign (1, &root);
            for (size_t i = 0; i < elements.size(); ++i)
                for (auto* child : elements[i]->getChildIterator())
                    elements.push_back (child);
        }
    }
};

// Copies the block's raw bytes, embedded zeros included.
std::string toBytes (const juce::MemoryBlock& block) { return std::string (static_cast<const char*> (block.getData()), block.getSize()); }

std::string wrap (const std::string& text)
{
    // Passes the text through wrapStateText so it arrives inside the block format that
    // restoreStateInformation takes, header and all.
    return toBytes (wrapStateText (juce::String::fromUTF8 (text.data(), (int) text.size())));
}

/** Everything a state carries, bit for bit; cheap enough to take per input. */
Fingerprint snapshotOf (VantrelAudioProcessor& p)
{
    return fingerprintOf (p, true);
}

/** What every state the processor holds must satisfy. */
void expectLegal (VantrelAudioProcessor& p)
{
    // Each raw value must be finite and inside its parameter's range. A failure names the
    // parameter ID.
    for (size_t i = 0; i < p.parameterList.size(); ++i)
    {
        const auto& range = p.parameterList[i]->getNormalisableRange();
        const auto raw = p.rawValues[i]->load();
        ASSERT_TRUE (std::isfinite (raw) && raw >= range.start && raw <= range.end) << p.parameterList[i]->getParameterID();
    }

    const auto pattern = p.getPatternRecord();
    ASSERT_TRUE (pattern.stepCount >= 1 && pattern.stepCount <= 128);
    for (const auto& step : pattern.steps)
        ASSERT_TRUE (step.note >= -1 && step.note <= 127 && step.velocity >= 0.0f && step.velocity <= 1.0f);

    for (const auto& slot : p.getMacroSlotRecords())
        ASSERT_TRUE (slot.depth >= -1.0f && slot.depth <= 1.0f);

    for (auto index : p.getMidiLearnRecord().ccToParameter)
        ASSERT_TRUE (index >= -1 && index < static_cast<int> (p.parameterList.size()));

    ASSERT_TRUE (p.activeView.load() >= 0 && p.activeView.load() <= 4);
    // Neither a restore nor a preset load may leave the dirty flag set.
    ASSERT_FALSE (p.stateDirty.load());
}

/** A state the processor writes reads back to itself. */
void expectSavesToItself (VantrelAudioProcessor& p)
{
    // Saves, restores that save and saves again. Both the fingerprint and the bytes must match, so
    // nothing is lost on restore and saving is repeatable.
    const auto saved = stateOf (p);
    const auto before = snapshotOf (p);
    ASSERT_TRUE (restore (p, saved));
    ASSERT_TRUE (snapshotOf (p) == before);
    ASSERT_EQ (stateOf (p), saved);
}

// Texts and parsed trees are kept in the same order, so one index picks the same seed in both
// forms. parse() must run after all texts are pushed.
struct Seeds
{
    std::vector<std::string> stateTexts;  // XML text of states
    std::vector<std::string> presetTexts; // XML text of preset files
    std::vector<std::unique_ptr<juce::XmlElement>> stateXml, presetXml;

    void parse()
    {
        for (const auto& t : stateTexts)
            stateXml.push_back (juce::parseXML (juce::String::fromUTF8 (t.data(), (int) t.size())));
        for (const auto& t : presetTexts)
            presetXml.push_back (juce::parseXML (juce::String::fromUTF8 (t.data(), (int) t.size())));
    }
};

// The full states sit at indices 0 and 1 and the small texts follow. The preset list also ends
// with the embedded init preset when it is found.
Seeds makeSeeds()
{
    Seeds seeds;

    VantrelAudioProcessor p;
    auto textOf = [] (const juce::XmlElement& xml) { return xml.toString().toStdString(); };

    seeds.stateTexts.push_back (textOf (*stateXmlOf (p)));
    seeds.presetTexts.push_back (textOf (*p.createPresetXml()));

    // A distinctive state: pattern, named macros, bindings, identity.
    edit (p, "drive", 12.0f);
    edit (p, "macro1Value", 0.5f);
    vantrel::state::PatternRecord pattern;
    pattern.stepCount = 24;
    // Sets steps 0, 5, …, 125. For example, i = 10 gives note 50, second field 2 and velocity
    // 0.30.
    for (int i = 0; i < 128; i += 5)
        pattern.steps[(size_t) i] = { 40 + i % 60, i % 4, 0.25f + 0.005f * (float) i };
    p.setPatternRecord (pattern);
    vantrel::state::MidiLearnRecord learn;
    // Maps CC 0, 9, …, 126 to index twice the CC number, up to 252 for CC 126.
    for (int cc = 0; cc < 128; cc += 9)
        learn.ccToParameter[(size_t) cc] = cc * 2;
    p.setMidiLearnRecord (learn);
    p.setMacroSlotRecords ({ { { "A", "drive", 0.5f }, { "B", "oscDrift", -0.5f }, { "C", "x", 1.0f }, { "D", "", 0.0f } } });
    p.setPresetIdentity ("fuzz", "user:/tmp/fuzz.xml");
    seeds.stateTexts.push_back (textOf (*stateXmlOf (p)));
    seeds.presetTexts.push_back (textOf (*p.createPresetXml()));

    // Small ones reach the readers fastest.
    const char* const small[] = {
        R"(<PARAMS vantrelStateVersion="7"><PARAM id="drive" value="3"/><PARAM id="osc1Wave" value="4"/>
           <MACROS><MACRO index="0" name="a" dest="drive" depth="0.5"/><MACRO index="2" name="b"/></MACROS>
           <PATTERN stepCount="8"><STEP index="0" note="60" tie="1" accent="0" vel="0.5"/><STEP index="7" note="72"/></PATTERN>
           <MIDILEARN><MAP cc="74" param="filterCutoff"/><MAP cc="1" param="drive"/></MIDILEARN>
           <UISTATE presetName="n" presetSource="factory:init_clean.xml" activeView="2" canvasDisclosure="1"/></PARAMS>)",
        R"(<PARAMS><PARAM id="stereoMode" value="0"/><PARAM id="driveEnabled" value="1"/><PARAM id="mod1Dest" value="3"/>
           <PARAM id="mod1Amount" value="0.4"/></PARAMS>)",
        R"(<PARAMS vantrelStateVersion="5"><PARAM id="unisonSpread" value="0.2"/><PARAM id="macro2Value" value="0.3"/></PARAMS>)",
        R"(<PARAMS vantrelStateVersion="9"><PARAM id="future" value="1"/><FUTURE a="b"/></PARAMS>)",
    };
    for (const auto* text : small)
    {
        seeds.stateTexts.push_back (text);
        seeds.presetTexts.push_back (text);
    }

    int size = 0;
    // findEmbeddedResource returns null when the resource is absent; the init text is appended
    // only when it is found.
    if (const char* init = vantrel::findEmbeddedResource ("init_clean_xml", size))
        seeds.presetTexts.emplace_back (init, (size_t) size);

    seeds.parse();
    return seeds;
}
} // namespace

TEST (StateFuzz, DamagedStatesAndPresetFilesNeverCrashAndRefusalsChangeNothing)
{
    QuietLogger quiet;
    const auto seeds = makeSeeds();
    VantrelAudioProcessor processor;
    // A fixed seed makes every run feed the same input sequence.
    Mutator m (20240611);

    constexpr int stateInputs = 65000;
    constexpr int presetInputs = 40000;
    int accepted = 0, refused = 0, checkedRoundTrips = 0;

    for (int i = 0; i < stateInputs; ++i)
    {
        std::string bytes;
        // The full states are the costliest to apply: one input in six starts from one.
        const auto seedIndex = m.below (6) == 0 ? (size_t) m.below (2) : (size_t) (2 + m.below ((int) seeds.stateTexts.size() - 2));
        const auto& seed = seeds.stateTexts[seedIndex];
        // Of ten draws, two give random bytes, one damages the whole block, one truncates it,
        // three damage the text and three damage the tree.
        switch (m.below (10))
        {
            case 0: // random bytes, sometimes behind a good header
            case 1:
            {
                std::string junk ((size_t) m.below (2048), '\0');
                for (auto& c : junk)
                    c = static_cast<char> (m.below (256));
                // Half the junk is wrapped, so it gets past the block header and reaches the XML
                // reader.
                bytes = m.below (2) == 0 ? junk : wrap (junk);
                break;
            }
            case 2: // the whole block damaged, header included
                bytes = wrap (seed);
                m.mutateBytes (bytes);
                break;
            case 3: // truncated anywhere
                bytes = wrap (seed);
                bytes.resize ((size_t) m.below ((int) bytes.size() + 1));
                break;
            case 4:
            case 5:
            case 6: // damaged text in a good block
            {
                auto text = seed;
                m.mutateBytes (text);
                bytes = wrap (text);
                break;
            }
            default: // well-formed XML with damaged structure and values
            {
                // Copies the parsed tree at the same index as the text seed, so the shared seed
                // stays undamaged for later inputs.
                juce::XmlElement xml (*seeds.stateXml[seedIndex]);
                m.mutateTree (xml);
                bytes = wrap (xml.toString (juce::XmlElement::TextFormat().singleLine()).toStdString());
                break;
            }
        }

        // The processor keeps state from earlier accepted inputs, so the comparison needs a
        // fingerprint taken just before this input.
        const auto before = snapshotOf (processor);
        const bool ok = processor.restoreStateInformation (bytes.data(), (int) bytes.size());
        if (! ok)
        {
            ++refused;
            ASSERT_TRUE (snapshotOf (processor) == before) << "a refused state changed the processor, input " << i;
            continue;
        }

        ++accepted;
        expectLegal (processor);
        // An ASSERT inside a helper only returns from that helper, so HasFatalFailure stops the
        // test here and reports the input.
        if (HasFatalFailure())
            FAIL() << "input " << i;
        // A round trip costs two saves and a restore, so only every 50th accepted state is
        // checked.
        if (accepted % 50 == 0)
        {
            ++checkedRoundTrips;
            expectSavesToItself (processor);
            if (HasFatalFailure())
                FAIL() << "input " << i;
        }
    }

    int presetsAccepted = 0, presetsRefused = 0;
    for (int i = 0; i < presetInputs; ++i)
    {
        // Full presets (the first two and the init preset) one input in six, as for states.
        const auto fullSeed = m.below (3);
        // With seven preset texts, fullSeed 2 picks the init preset at the end. Otherwise 2 +
        // below(4) picks a small text at index 2 to 5, never the init preset.
        const auto seedIndex = m.below (6) == 0 ? (fullSeed == 2 ? seeds.presetTexts.size() - 1 : (size_t) fullSeed)
                                                : (size_t) (2 + m.below ((int) seeds.presetTexts.size() - 3));
        std::unique_ptr<juce::XmlElement> xml;
        if (m.below (2) == 0)
        {
            auto text = seeds.presetTexts[seedIndex];
            m.mutateBytes (text);
            // parseUtf8XmlSafely yields null for text that is not XML, and such input is skipped
            // below.
            xml = vantrel::state::parseUtf8XmlSafely (text.data(), text.size());
        }
        else
        {
            xml = std::make_unique<juce::XmlElement> (*seeds.presetXml[seedIndex]);
            m.mutateTree (*xml);
        }

        if (xml == nullptr)
            continue; // the editor reports a file that is no XML; nothing reaches the processor

        const auto before = snapshotOf (processor);
        // One load in three keeps the current pattern.
        const bool keepPattern = m.below (3) == 0;
        if (! processor.loadPresetFromXml (*xml, keepPattern))
        {
            ++presetsRefused;
            ASSERT_TRUE (snapshotOf (processor) == before) << "a refused preset changed the processor, input " << i;
            continue;
        }

        ++presetsAccepted;
        expectLegal (processor);
        if (HasFatalFailure())
            FAIL() << "preset input " << i;
        for (int macro = 0; macro < 4; ++macro)
            ASSERT_EQ (processor.getMacroValue (macro), 0.0f);
        if (keepPattern)
        {
            ASSERT_TRUE (processor.getPatternRecord() == before.pattern);
        }
        ASSERT_EQ (processor.getMidiLearnRecord(), before.learn);
    }

    // The mix reaches both sides of every decision.
    EXPECT_GT (accepted, stateInputs / 4);
    EXPECT_GT (refused, stateInputs / 10);
    EXPECT_GT (checkedRoundTrips, 100);
    EXPECT_GT (presetsAccepted, presetInputs / 4);
    EXPECT_GT (presetsRefused, 100);
}

TEST (StateFuzz, DamagedManifestsGiveTheFallbackListOrTheirReadableEntriesAndLogWhy)
{
    int size = 0;
    // The embedded manifest is the only seed for this test.
    const char* data = vantrel::findEmbeddedResource ("manifest_xml", size);
    ASSERT_NE (data, nullptr);
    const std::string seed (data, (size_t) size);

    Mutator m (77);
    int unreadable = 0;
    for (int i = 0; i < 5000; ++i)
    {
        SCOPED_TRACE (i);
        auto text = seed;
        m.mutateBytes (text);
        // Collects the lines logged while this input is parsed.
        statetest::LogCapture log;
        const auto manifest = vantrel::parsePresetManifest (text.data(), (int) text.size());
        const vantrel::FactoryProgramList programs (manifest);
        for (const auto& line : log.lines)
            ASSERT_TRUE (line.startsWith ("preset manifest: ") && ! line.containsAnyOf ("\r\n")) << line;

        // Text that is no XML, or XML with another root, gives no categories and says why.
        if (manifest.categories.empty())
        {
            const auto xml = vantrel::state::parseUtf8XmlSafely (text.data(), text.size());
            // An empty manifest counts as unreadable only when the text is not XML or has another
            // root. Such input must log exactly one line of one of two forms.
            if (xml == nullptr || ! xml->hasTagName ("presetManifest"))
            {
                ++unreadable;
                ASSERT_EQ (log.lines.size(), 1);
                ASSERT_TRUE (log.lines[0] == "preset manifest: failed to parse embedded manifest_xml"
                             || log.lines[0].startsWith ("preset manifest: root element is '"))
                    << log.lines[0];
            }
        }

        // The programs are the available entries in manifest order; with none, the one "Init".
        std::vector<const vantrel::PresetEntry*> available;
        const auto logText = log.lines.joinIntoString ("\n");
        for (const auto* entry : vantrel::flattenPresetManifest (manifest))
        {
            // Each signature must stay under 1000 characters, and each unavailable entry must have
            // been logged by its display name.
            ASSERT_TRUE (entry->signature.size() < 1000);
            if (entry->available)
                available.push_back (entry);
            else
                ASSERT_TRUE (logText.contains ("entry '" + entry->displayName + "' marked unavailable")) << entry->displayName;
        }
        // The program list holds exactly the available entries in manifest order, matched by XML
        // and by name.
        ASSERT_EQ (programs.size(), (int) available.size());
        for (int p = 0; p < programs.size(); ++p)
        {
            ASSERT_EQ (programs.entryAt (p)->xml, available[(size_t) p]->xml);
            ASSERT_EQ (programs.getProgramName (p), available[(size_t) p]->displayName);
        }
        if (available.empty())
        {
            // With no available entries, the list still offers a single "Init" program that has no
            // manifest entry behind it.
            ASSERT_EQ (programs.getNumPrograms(), 1);
            ASSERT_EQ (programs.getProgramName (0), "Init");
            ASSERT_EQ (programs.entryAt (0), nullptr);
        }
    }
    // The damage reaches both kinds of manifest.
    EXPECT_GT (unreadable, 100);
    // Of 5000 inputs, between 100 and 4900 must be unreadable, so both the readable and the
    // unreadable paths are exercised.
    EXPECT_LT (unreadable, 4900);
}
