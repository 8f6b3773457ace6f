/*
 * Turns the plug-in's saved state to and from a binary block: a four-byte marker, a four-byte
 * little-endian text length, then zero-terminated UTF-8 XML. Incoming text passes length, UTF-8,
 * nesting, document type, processing instruction and character reference checks before the plain
 * reader, or the framework's parser as a fallback, sees it. A parsed tree is then migrated by its
 * version, sanitised against the ParameterSet and completed with defaults, one PARAM per
 * parameter. Macros, pattern, MIDI learn and UI state are separate child elements; each writer
 * first removes any earlier element of its type. Numbers are written as the shortest text that
 * reads back as the same float.
 */
#include "processor/StateFormat.h"

#include "processor/PlainXmlReader.h"
#include "processor/PlainXmlWriter.h"

#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace vantrel::state
{
namespace
{
// Every block starts with this value, read and written little-endian; a block whose first word
// differs is refused before any text is looked at.
constexpr std::uint32_t xmlBlockMagic = 0x21324356;

// Far above any state or preset the program writes (tens of kilobytes) and any nesting it uses
// (three levels), far below what would exhaust memory or the stack of the recursive parser.
constexpr int maxXmlTextBytes = 16 * 1024 * 1024;
constexpr int maxXmlDepth = 64;

/** Deepest element nesting of the text, counted from its tags the way the parser reads them
    (quoted attribute values, comments, CDATA sections and instructions do not count), or
    maxXmlDepth + 1 as soon as it goes deeper. */
int nestingDepthOf (const juce::String& text)
{
    // Counts the way the parser does, so a text whose real nesting is within the limit is never
    // refused and a deeper one always is.
    auto p = text.getCharPointer();
    auto startsWith = [&p] (const char* s) { return p.compareUpTo (juce::CharPointer_ASCII (s), (int) std::strlen (s)) == 0; };
    // With no end marker, the scan jumps to the end of the text: an unterminated comment or CDATA
    // section hides everything after it.
    auto skipPast = [&p] (const char* end) {
        const auto found = p.indexOf (juce::CharPointer_ASCII (end));
        if (found < 0)
            p = p.findTerminatingNull();
        else
            p += found + (int) std::strlen (end);
    };

    // Example: "<a><b/><c></c></a>" gives 1 for <a>, nothing for the self-closing <b/>, 2 for <c>,
    // so the deepest is 2.
    int depth = 0, deepest = 0;
    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (startsWith ("<!--"))
            skipPast ("-->");
        else if (startsWith ("<![CDATA["))
            skipPast ("]]>");
        else if (startsWith ("<!") || startsWith ("<?"))
            skipPast (">");
        else if (startsWith ("</"))
        {
            // Floored at zero so that stray closing tags cannot lower the count below the real
            // nesting of the tags that follow.
            depth = juce::jmax (0, depth - 1);
            skipPast (">");
        }
        else
        {
            // An opening tag, to its ">" outside quotes; a self-closing one ends with "/>".
            ++p;
            juce::juce_wchar previous = 0;
            bool selfClosing = false;
            while (! p.isEmpty())
            {
                const auto c = p.getAndAdvance();
                if (c == '"' || c == '\'')
                {
                    // A quoted value is skipped to its matching quote, so a ">" inside it does not
                    // end the tag; previous becomes the quote, so a value ending in "/" does not
                    // make the tag self-closing.
                    while (! p.isEmpty() && p.getAndAdvance() != c) {}
                    previous = c;
                    continue;
                }
                if (c == '>')
                {
                    selfClosing = previous == '/';
                    break;
                }
                previous = c;
            }
            // Returns as soon as the limit is passed, so a very deep text is not scanned to its
            // end.
            if (! selfClosing && ++depth > deepest)
            {
                deepest = depth;
                if (deepest > maxXmlDepth)
                    return deepest;
            }
        }
    }
    return deepest;
}

/** True when a numeric character reference ("&#...;") names no Unicode character: the framework's
    parser would put an invalid character into the strings, and a state holding it could not be
    written out and read back. */
bool hasInvalidCharacterReference (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (! p.isEmpty())
    {
        // Only "&#" starts a numeric reference; named ones such as "&amp;" are left alone.
        if (p.getAndAdvance() != '&' || *p != '#')
            continue;

        ++p;
        std::int64_t code = 0;
        int digits = 0;
        const bool hex = *p == 'x' || *p == 'X';
        if (hex)
            ++p;

        for (; ! p.isEmpty() && *p != ';'; ++p)
        {
            const auto c = *p;
            const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue (c)
                                   : (c >= '0' && c <= '9' ? static_cast<int> (c - '0') : -1);
            // Anything but a digit before the ";" (including a space or the end of a broken
            // reference) counts as invalid. The caps of 8 hex or 12 decimal digits keep the code
            // well inside 64 bits.
            if (digit < 0 || ++digits > (hex ? 8 : 12))
                return true;
            code = code * (hex ? 16 : 10) + digit;
        }

        // Example: "&#x110000;" gives 0x110000, beyond Unicode; "&#xD800;" is a surrogate; "&#;"
        // and "&#0;" also fail. "&#233;" passes.
        if (digits == 0 || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return true;
    }
    return false;
}

/** Any "<!DOCTYPE", in any case. */
bool hasDocumentType (const juce::String& text)
{
    // p[1] is at worst the terminating zero, so the look-ahead stays inside the string, and the
    // compare stops at the first mismatch.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p == '<' && p[1] == '!' && juce::CharPointer_ASCII ("doctype").compareIgnoreCaseUpTo (p + 2, 7) == 0)
            return true;
    return false;
}

/** A processing instruction anywhere but a declaration at the document's start. The framework's
    parser skips one as if it were white space and then, finding text after it, goes back to
    before it to read the text, skips it again, and never ends; no state or preset holds one. */
bool hasProcessingInstructionInside (const juce::String& text)
{
    // A byte order mark and leading white space are skipped, so one declaration at the very start
    // stays allowed.
    auto p = text.getCharPointer();
    if (*p == 0xfeff)
        ++p;
    p.incrementToEndOfWhitespace();
    if (*p == '<' && p[1] == '?')
    {
        const auto end = p.indexOf (juce::CharPointer_ASCII ("?>"));
        // A declaration with no "?>" is refused outright.
        if (end < 0)
            return true;
        p += end + 2;
    }
    // Any later "<?" is refused, even one inside a comment or an attribute value.
    return p.indexOf (juce::CharPointer_ASCII ("<?")) >= 0;
}

// Accepts an optional sign, digits with at most one point, and an optional exponent of up to four
// digits, and nothing after: "-0.5", ".5", "5." and "1e-3" pass; "0x10", "inf", "nan", "1e",
// "1e12345" and "1.5abc" do not.
bool isPlainDecimal (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;

    int mantissaDigits = 0;
    while (p.isDigit()) { ++p; ++mantissaDigits; }
    if (*p == '.')
    {
        ++p;
        while (p.isDigit()) { ++p; ++mantissaDigits; }
    }
    if (mantissaDigits == 0)
        return false;

    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        int exponentDigits = 0;
        while (p.isDigit()) { ++p; ++exponentDigits; }
        // A longer exponent is no number the format could hold.
        if (exponentDigits == 0 || exponentDigits > 4)
            return false;
    }
    return p.isEmpty();
}

// std::to_chars with no precision gives the shortest text that reads back as exactly this float,
// e.g. 0.1f becomes "0.1" rather than a long expansion.
juce::String floatText (float value)
{
    char buffer[48];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value);
    if (result.ec != std::errc())
        return juce::String (static_cast<double> (value));
    return juce::String (buffer, static_cast<size_t> (result.ptr - buffer));
}

// A missing or non-numeric value returns the fallback unclamped; a number is clamped in double
// before narrowing, e.g. "2.5" with range -1 to 1 gives 1.
float floatFrom (const juce::var& value, float fallback, float lo, float hi)
{
    const auto number = numberFrom (value);
    if (! number.has_value())
        return fallback;
    return static_cast<float> (juce::jlimit (static_cast<double> (lo), static_cast<double> (hi), *number));
}

// A text of "true" or "false" in any case is read as such; any other number, bool or numeric text
// is true when nonzero; e.g. "yes" gives the fallback.
bool boolFrom (const juce::var& value, bool fallback)
{
    if (value.isBool())
        return static_cast<bool> (value);
    if (value.isString())
    {
        const auto text = value.toString().trim();
        if (text.equalsIgnoreCase ("true"))
            return true;
        if (text.equalsIgnoreCase ("false"))
            return false;
    }
    const auto number = numberFrom (value);
    return number.has_value() ? *number != 0.0 : fallback;
}

// Matches any child carrying that id, whatever its type.
bool hasParamId (const juce::ValueTree& tree, const juce::String& parameterId)
{
    for (const auto& child : tree)
        if (child.hasProperty (ids::id()) && child[ids::id()].toString() == parameterId)
            return true;
    return false;
}

juce::ValueTree childWithId (const juce::ValueTree& tree, const juce::String& parameterId)
{
    for (const auto& child : tree)
        if (child.hasProperty (ids::id()) && child[ids::id()].toString() == parameterId)
            return child;
    return {};
}

void appendParam (juce::ValueTree& tree, const juce::String& parameterId, const juce::var& value)
{
    juce::ValueTree param (ids::param());
    param.setProperty (ids::id(), parameterId, nullptr);
    param.setProperty (ids::value(), value, nullptr);
    tree.appendChild (param, nullptr);
}

/** "Ensure X = d": adds the PARAM only when no child has that identifier. */
void ensureParam (juce::ValueTree& tree, const juce::String& parameterId, float value)
{
    // Migration adds a parameter only when the tree lacks it, so a value an older tree already
    // holds is kept.
    if (! hasParamId (tree, parameterId))
        appendParam (tree, parameterId, floatText (value));
}
} // namespace

//==============================================================================
namespace
{
/** The text of a state block: valid UTF-8 up to its terminating zero (or where the bytes end);
    length 0 when there is none. */
size_t stateBlockTextLength (const void* data, int sizeInBytes)
{
    // Eight header bytes plus at least one text byte; a shorter block or one with another marker
    // holds no text.
    if (data == nullptr || sizeInBytes < 9)
        return 0;

    const auto* bytes = static_cast<const unsigned char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != xmlBlockMagic)
        return 0;

    const auto declaredLength = juce::ByteOrder::littleEndianInt (bytes + 4);
    // A length with the top bit set would be negative as an int and is refused, as is zero.
    if (declaredLength == 0 || (declaredLength & 0x80000000u) != 0)
        return 0;

    // A declared length beyond the bytes actually given is cut to them, e.g. 100 declared in a
    // 50-byte block gives 42.
    return juce::jmin (static_cast<size_t> (declaredLength), static_cast<size_t> (sizeInBytes - 8));
}

/** The length of UTF-8 text up to its first zero byte, or 0 when it is empty, too large or not
    valid UTF-8. */
size_t validUtf8Length (const unsigned char* text, size_t sizeInBytes)
{
    // The text ends at its first zero byte, e.g. "ab", zero, "cd" of size 5 gives 2.
    auto length = sizeInBytes;
    for (size_t i = 0; i < length; ++i)
        if (text[i] == 0)
        {
            length = i;
            break;
        }

    // Text that is not UTF-8 was not written by this program, and the framework would decode it
    // into characters that do not survive being saved again.
    if (length == 0 || length > static_cast<size_t> (maxXmlTextBytes) || ! isValidUtf8 (text, length))
        return 0;
    return length;
}

bool isSafeToParse (const juce::String& text)
{
    // The cheap checks run first; the nesting and reference scans walk the whole text only when
    // those pass.
    return text.isNotEmpty() && text.getNumBytesAsUTF8() <= static_cast<size_t> (maxXmlTextBytes) && ! hasDocumentType (text)
           && ! hasProcessingInstructionInside (text) && nestingDepthOf (text) <= maxXmlDepth && ! hasInvalidCharacterReference (text);
}
} // namespace

// Accepts only the shortest encodings of Unicode code points: lead bytes 0xC0, 0xC1 and 0xF5 to
// 0xFF are refused at once, as are stray continuation bytes.
bool isValidUtf8 (const void* bytes, size_t n) noexcept
{
    const auto* p = static_cast<const unsigned char*> (bytes);
    size_t i = 0;
    while (i < n)
    {
        const auto c = p[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }

        int extra = 0;
        std::uint32_t codePoint = 0;
        if (c >= 0xc2 && c <= 0xdf) { extra = 1; codePoint = c & 0x1fu; }
        else if (c >= 0xe0 && c <= 0xef) { extra = 2; codePoint = c & 0x0fu; }
        else if (c >= 0xf0 && c <= 0xf4) { extra = 3; codePoint = c & 0x07u; }
        else return false;

        // Too few bytes left for the sequence the lead byte announces, e.g. a three-byte lead in
        // the last two bytes.
        if (n - i <= static_cast<size_t> (extra))
            return false;

        for (int k = 1; k <= extra; ++k)
        {
            const auto cont = p[i + static_cast<size_t> (k)];
            if ((cont & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (cont & 0x3fu);
        }

        // Overlong forms, surrogates and code points beyond Unicode.
        if ((extra == 2 && codePoint < 0x800) || (extra == 3 && codePoint < 0x10000)
            || (codePoint >= 0xd800 && codePoint <= 0xdfff) || codePoint > 0x10ffff)
            return false;

        i += static_cast<size_t> (extra) + 1;
    }
    return true;
}

std::unique_ptr<juce::XmlElement> xmlFromStateBlock (const void* data, int sizeInBytes)
{
    const auto length = stateBlockTextLength (data, sizeInBytes);
    // The text starts after the eight header bytes; parseUtf8XmlSafely applies every text check.
    return length > 0 ? parseUtf8XmlSafely (static_cast<const unsigned char*> (data) + 8, length) : nullptr;
}

// Gives an invalid tree on any failure, so a caller can test isValid() alone.
juce::ValueTree treeFromStateBlock (const void* data, int sizeInBytes)
{
    const auto blockLength = stateBlockTextLength (data, sizeInBytes);
    const auto* bytes = static_cast<const unsigned char*> (data) + 8;
    // Ends the text at a zero byte inside the declared length and rejects text that is not UTF-8
    // or too long.
    const auto length = blockLength > 0 ? validUtf8Length (bytes, blockLength) : 0;
    if (length == 0)
        return {};

    const auto* utf8 = reinterpret_cast<const char*> (bytes);
    const auto text = juce::String::fromUTF8 (utf8, static_cast<int> (length));
    if (! isSafeToParse (text))
        return {};

    // The plain reader is tried first; the framework's parser only reads text the plain reader
    // turns down, and both see only text that passed isSafeToParse.
    if (auto tree = readPlainXmlTree (utf8, length))
        return *tree;
    if (const auto xml = juce::parseXML (text))
        return juce::ValueTree::fromXml (*xml);
    return {};
}

void writeStateBlock (const juce::ValueTree& tree, juce::MemoryBlock& destData)
{
    {
        // Overwrites destData from its start; the inner scope ends the stream before the length is
        // patched, so the block's size is then exactly what was written.
        juce::MemoryOutputStream out (destData, false);
        out.writeInt (static_cast<int> (xmlBlockMagic));
        out.writeInt (0);
        writePlainXml (tree, out);
        // The terminating zero that stateBlockTextLength and validUtf8Length stop at.
        out.writeByte (0);
    }
    // The text's length, without its terminating zero, as the framework writes it.
    static_cast<std::uint32_t*> (destData.getData())[1] = juce::ByteOrder::swapIfBigEndian (static_cast<std::uint32_t> (destData.getSize() - 9));
}

// Null or empty data, text that is not UTF-8, or text that fails the checks gives null.
std::unique_ptr<juce::XmlElement> parseUtf8XmlSafely (const void* data, size_t sizeInBytes)
{
    if (data == nullptr)
        return {};

    const auto* text = static_cast<const unsigned char*> (data);
    const auto length = validUtf8Length (text, sizeInBytes);
    if (length == 0)
        return {};

    return parseXmlSafely (juce::String::fromUTF8 (reinterpret_cast<const char*> (text), static_cast<int> (length)));
}

std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text)
{
    if (! isSafeToParse (text))
        return {};

    return juce::parseXML (text);
}

// The number is clamped to the int range before conversion, so "1e20" gives the largest int; a
// fraction is cut toward zero, e.g. "3.9" gives 3 and "-3.9" gives -3.
int integerFrom (const juce::var& value, int fallback)
{
    const auto number = numberFrom (value);
    if (! number.has_value())
        return fallback;
    const auto limited = juce::jlimit (static_cast<double> (std::numeric_limits<int>::min()),
                                       static_cast<double> (std::numeric_limits<int>::max()), *number);
    return static_cast<int> (limited);
}

// Bools give 0 or 1; numeric types pass when finite; text is trimmed and must be a plain decimal,
// so " 0.25 " gives 0.25 and "nan" or "inf" give nothing.
std::optional<double> numberFrom (const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
    {
        const auto number = static_cast<double> (value);
        if (std::isfinite (number))
            return number;
        return {};
    }

    if (! value.isString())
        return {};

    const auto text = value.toString().trim();
    if (! isPlainDecimal (text))
        return {};

    const auto number = text.getDoubleValue();
    // A plain decimal whose value overflows to infinity is still refused here.
    if (! std::isfinite (number))
        return {};
    return number;
}

//==============================================================================
ParameterSet::ParameterSet (const std::vector<juce::RangedAudioParameter*>& parametersInOrder)
    : parameters (parametersInOrder)
{
    // When two parameters share an id, emplace keeps the index of the first; defaultTexts follows
    // the parameters' order, so defaultText(i) belongs to the i-th.
    indexById.reserve (parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        indexById.emplace (parameters[i]->getParameterID(), static_cast<int> (i));
        defaultTexts.push_back (floatText (defaultPlainValue (*parameters[i])));
    }
}

// -1 for an id no parameter has.
int ParameterSet::indexOf (const juce::String& parameterId) const
{
    const auto found = indexById.find (parameterId);
    return found != indexById.end() ? found->second : -1;
}

juce::RangedAudioParameter* ParameterSet::find (const juce::String& parameterId) const
{
    const auto index = indexOf (parameterId);
    return index >= 0 ? parameters[static_cast<size_t> (index)] : nullptr;
}

juce::String valueText (float value) { return floatText (value); }

// Exactly these four ids count; any other macro parameter does not.
bool isMacroValueId (const juce::String& parameterId)
{
    return parameterId == "macro1Value" || parameterId == "macro2Value" || parameterId == "macro3Value"
           || parameterId == "macro4Value";
}

// Gives a plain value that the parameter's own conversions leave unchanged, so a saved value loads
// back bit for bit.
float snapParameterValue (float plainValue, const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();

    // The default as the parameter itself reports it. A value within a millionth of it is the
    // default exactly, so that a parameter at its default reads as precisely its default after
    // any number of saves and loads (its own conversions would move it by an ulp).
    const auto defaultValue = parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getDefaultValue()));
    auto isDefault = [defaultValue] (float v) {
        // The tolerance grows with the default: 1e-6 for a default of 0.5, 0.001 for a default of
        // 1000.
        return std::abs (v - defaultValue) <= 1.0e-6f * juce::jmax (1.0f, std::abs (defaultValue));
    };

    // NaN and infinities become the default rather than a clamped edge.
    if (! std::isfinite (plainValue) || isDefault (plainValue))
        return defaultValue;

    // Normalising and back, snapping and clamping, repeated until nothing moves: on a skewed
    // range one pass can move a value by an ulp, and so can a second or third.
    auto x = juce::jlimit (range.start, range.end, plainValue);
    // Sixteen passes bound the loop should a value keep alternating between two neighbours.
    for (int pass = 0; pass < 16; ++pass)
    {
        // The parameter's own conversions, as the parameter tree applies them to a stored value.
        auto next = parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.convertTo0to1 (x)));
        next = juce::jlimit (range.start, range.end, range.snapToLegalValue (next));
        if (next == x)
            break;
        x = next;
    }
    return isDefault (x) ? defaultValue : x;
}

// The same conversion snapParameterValue uses, so default texts and snapped defaults agree
// exactly.
float defaultPlainValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getDefaultValue()));
}

// A tree with no version, or one that is not a number, counts as version 0 and so goes through
// every migration step.
int stateVersionOf (const juce::ValueTree& tree)
{
    return integerFrom (tree[ids::version()], 0);
}

void migrateState (juce::ValueTree& tree)
{
    const auto version = stateVersionOf (tree);
    // A tree from a newer version is left as it is, and not restamped.
    if (version > currentStateVersion)
        return;

    // The version checks are not exclusive: a version 0 tree passes through every later step too.
    if (version <= 0)
    {
        // Version 0 had a stereo mode switch and a drive on/off switch where there are now a
        // width and a mix.
        if (! hasParamId (tree, "stereoWidth"))
            if (auto mode = childWithId (tree, "stereoMode"); mode.isValid())
                appendParam (tree, "stereoWidth",
                             floatText (numberFrom (mode[ids::value()]).value_or (0.0) < 0.5 ? 1.0f : 0.0f));

        if (! hasParamId (tree, "driveMix"))
            if (auto enabled = childWithId (tree, "driveEnabled"); enabled.isValid())
                appendParam (tree, "driveMix",
                             floatText (numberFrom (enabled[ids::value()]).value_or (0.0) >= 0.5 ? 1.0f : 0.0f));
    }

    if (version <= 1)
    {
        // Each modulation slot had a single destination and amount, now its first target.
        for (int n = 1; n <= 8; ++n)
        {
            const auto slot = juce::String (n);
            if (auto dest = childWithId (tree, "mod" + slot + "Dest");
                dest.isValid() && ! hasParamId (tree, "mod" + slot + "Target1Dest"))
                appendParam (tree, "mod" + slot + "Target1Dest", dest[ids::value()]);

            if (auto amount = childWithId (tree, "mod" + slot + "Amount");
                amount.isValid() && ! hasParamId (tree, "mod" + slot + "Target1Depth"))
                appendParam (tree, "mod" + slot + "Target1Depth", amount[ids::value()]);
        }
    }

    // Parameters added by later versions start where the older sound had them.
    if (version <= 2)
        ensureParam (tree, "character", 0.0f);
    if (version <= 3)
        ensureParam (tree, "polyphony", 0.0f);
    if (version <= 4)
        ensureParam (tree, "voiceSteal", 0.0f);
    if (version <= 5)
    {
        ensureParam (tree, "unisonCount", 0.0f);
        ensureParam (tree, "unisonDetune", 0.0f);
        ensureParam (tree, "unisonSpread", 0.5f);
    }
    if (version <= 6)
    {
        ensureParam (tree, "preDriveHpf", 15.0f);
        ensureParam (tree, "delaySync", 0.0f);
        ensureParam (tree, "delaySyncDiv", 0.0f);
        ensureParam (tree, "modFxSync", 0.0f);
        ensureParam (tree, "modFxSyncDiv", 0.0f);
    }

    // Stamped after every step, so migrating the same tree again changes nothing.
    stampStateVersion (tree);
}

void stampStateVersion (juce::ValueTree& tree)
{
    tree.setProperty (ids::version(), currentStateVersion, nullptr);
}

void sanitiseState (juce::ValueTree& tree, const ParameterSet& parameters)
{
    // Migration comes first so that the values it adds are clamped and snapped like the rest.
    migrateState (tree);

    for (auto child : tree)
    {
        if (! child.hasProperty (ids::id()) || ! child.hasProperty (ids::value()))
            continue;

        auto* parameter = parameters.find (child[ids::id()].toString());
        // Children without both properties, and ids no parameter has, are left untouched.
        if (parameter == nullptr)
            continue;

        const auto number = numberFrom (child[ids::value()]);
        float plain = 0.0f;
        if (number.has_value())
        {
            const auto& range = parameter->getNormalisableRange();
            plain = static_cast<float> (juce::jlimit (static_cast<double> (range.start),
                                                      static_cast<double> (range.end), *number));
            // Example: a value of 5 on a 0 to 1 range is clamped to 1 before snapping; a text such
            // as "abc" takes the default instead.
            plain = snapParameterValue (range.snapToLegalValue (plain), *parameter);
        }
        else
        {
            plain = defaultPlainValue (*parameter);
        }
        child.setProperty (ids::value(), floatText (plain), nullptr);
    }
}

void completeParameters (juce::ValueTree& tree, const ParameterSet& parameters)
{
    const auto& list = parameters.list();
    // Only PARAM children count here, unlike sanitiseState, which looks at any child with an id.
    std::vector<juce::ValueTree> firstOf (list.size());
    for (int i = 0; i < tree.getNumChildren();)
    {
        auto child = tree.getChild (i);
        if (child.hasType (ids::param()) && child.hasProperty (ids::id()))
        {
            const auto index = parameters.indexOf (child[ids::id()].toString());
            if (index >= 0)
            {
                auto& first = firstOf[static_cast<size_t> (index)];
                if (first.isValid())
                {
                    // Later duplicates of an id are removed and the first kept; i is not advanced
                    // because the next child has moved into this place.
                    tree.removeChild (i, nullptr);
                    continue;
                }
                first = child;
            }
        }
        ++i;
    }

    for (size_t i = 0; i < list.size(); ++i)
    {
        auto& first = firstOf[i];
        // Every parameter ends with one PARAM holding a value: missing ones are appended with the
        // default text, a first one with no value is given it.
        if (! first.isValid())
            appendParam (tree, list[i]->getParameterID(), parameters.defaultText (i));
        else if (! first.hasProperty (ids::value()))
            first.setProperty (ids::value(), parameters.defaultText (i), nullptr);
    }
}

void removeChildrenOfType (juce::ValueTree& tree, const juce::Identifier& type)
{
    // Walks backwards so that removing a child does not shift the ones still to be visited.
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (tree.getChild (i).hasType (type))
            tree.removeChild (i, nullptr);
}

// Updates the first PARAM with that id, else appends one; later duplicates keep their values.
void setParamValue (juce::ValueTree& tree, const juce::String& parameterId, float plainValue)
{
    for (auto child : tree)
    {
        if (child.hasType (ids::param()) && child[ids::id()].toString() == parameterId)
        {
            child.setProperty (ids::value(), floatText (plainValue), nullptr);
            return;
        }
    }
    appendParam (tree, parameterId, floatText (plainValue));
}

// Appends without looking for an existing entry; with a duplicate, completeParameters keeps the
// first.
void appendParamValue (juce::ValueTree& tree, const juce::String& parameterId, float plainValue)
{
    appendParam (tree, parameterId, floatText (plainValue));
}

//==============================================================================
void writeMacros (juce::ValueTree& tree, const MacroSlotRecords& slots)
{
    removeChildrenOfType (tree, ids::macros());

    juce::ValueTree macros (ids::macros());
    // Every slot is written, empty names included, with its index stored so that order in the text
    // does not matter.
    for (int i = 0; i < numMacroSlots; ++i)
    {
        const auto& slot = slots[static_cast<size_t> (i)];
        juce::ValueTree macro (ids::macro());
        macro.setProperty (ids::index(), i, nullptr);
        macro.setProperty (ids::name(), slot.name, nullptr);
        macro.setProperty (ids::dest(), slot.dest, nullptr);
        macro.setProperty (ids::depth(), floatText (slot.depth), nullptr);
        macros.appendChild (macro, nullptr);
    }
    tree.appendChild (macros, nullptr);
}

MacroSlotRecords readMacros (const juce::ValueTree& tree)
{
    // Slots missing from the tree, or with an index outside the slots, keep their defaults; a
    // later element for the same index overrides an earlier one.
    auto slots = defaultMacroSlotRecords();

    const auto macros = tree.getChildWithName (ids::macros());
    for (const auto& macro : macros)
    {
        if (! macro.hasType (ids::macro()))
            continue;

        const auto index = integerFrom (macro[ids::index()], -1);
        if (index < 0 || index >= numMacroSlots)
            continue;

        auto& slot = slots[static_cast<size_t> (index)];
        if (macro.hasProperty (ids::name()))
            slot.name = macro[ids::name()].toString();
        if (macro.hasProperty (ids::dest()))
            slot.dest = macro[ids::dest()].toString();
        // Depth is clamped to -1 to 1; a missing or non-numeric depth keeps the slot's default.
        slot.depth = floatFrom (macro[ids::depth()], slot.depth, -1.0f, 1.0f);
    }
    return slots;
}

void writePattern (juce::ValueTree& tree, const PatternRecord& pattern)
{
    removeChildrenOfType (tree, ids::pattern());

    juce::ValueTree element (ids::pattern());
    element.setProperty (ids::stepCount(), pattern.stepCount, nullptr);
    for (int i = 0; i < PatternRecord::maxSteps; ++i)
    {
        const auto& step = pattern.steps[static_cast<size_t> (i)];
        // Steps with no note are left out; the stored index keeps the gaps where they were.
        if (step.note < 0)
            continue;

        juce::ValueTree stepElement (ids::step());
        stepElement.setProperty (ids::index(), i, nullptr);
        stepElement.setProperty (ids::note(), step.note, nullptr);
        stepElement.setProperty (ids::tie(), (step.flags & PatternStepRecord::tieFlag) != 0 ? 1 : 0, nullptr);
        stepElement.setProperty (ids::accent(), (step.flags & PatternStepRecord::accentFlag) != 0 ? 1 : 0, nullptr);
        stepElement.setProperty (ids::vel(), floatText (step.velocity), nullptr);
        element.appendChild (stepElement, nullptr);
    }
    tree.appendChild (element, nullptr);
}

PatternRecord readPattern (const juce::ValueTree& tree)
{
    PatternRecord pattern;

    const auto element = tree.getChildWithName (ids::pattern());
    if (! element.isValid())
        return pattern;

    // A missing step count gives the default; the count is clamped, e.g. 0 becomes 1.
    pattern.stepCount = juce::jlimit (1, PatternRecord::maxSteps,
                                      integerFrom (element[ids::stepCount()], PatternRecord::defaultStepCount));

    for (const auto& stepElement : element)
    {
        if (! stepElement.hasType (ids::step()))
            continue;

        const auto index = integerFrom (stepElement[ids::index()], -1);
        const auto note = integerFrom (stepElement[ids::note()], -1);
        // Elements with no valid index or note are dropped, and that step stays as default.
        if (index < 0 || index >= PatternRecord::maxSteps || note < 0)
            continue;

        auto& step = pattern.steps[static_cast<size_t> (index)];
        // The sequencer transposes and quantises from here; a note beyond MIDI's range plays as 127.
        step.note = juce::jmin (note, 127);
        step.flags = (boolFrom (stepElement[ids::tie()], false) ? PatternStepRecord::tieFlag : 0)
                     | (boolFrom (stepElement[ids::accent()], false) ? PatternStepRecord::accentFlag : 0);
        step.velocity = floatFrom (stepElement[ids::vel()], PatternStepRecord::defaultVelocity, 0.0f, 1.0f);
    }
    return pattern;
}

void writeMidiLearn (juce::ValueTree& tree, const MidiLearnRecord& learn, const ParameterSet& parameterSet)
{
    const auto& parameters = parameterSet.list();
    removeChildrenOfType (tree, ids::midiLearn());

    juce::ValueTree element (ids::midiLearn());
    // Mappings are stored by parameter id rather than index, so they follow a parameter when the
    // layout order changes.
    for (int cc = 0; cc < MidiLearnRecord::numControllers; ++cc)
    {
        const auto index = learn.ccToParameter[static_cast<size_t> (cc)];
        if (index < 0 || index >= static_cast<int> (parameters.size()))
            continue;

        juce::ValueTree map (ids::map());
        map.setProperty (ids::cc(), cc, nullptr);
        map.setProperty (ids::paramRef(), parameters[static_cast<size_t> (index)]->getParameterID(), nullptr);
        element.appendChild (map, nullptr);
    }

    // With no valid mapping the element is left out, though any earlier one has already been
    // removed.
    if (element.getNumChildren() > 0)
        tree.appendChild (element, nullptr);
}

MidiLearnRecord readMidiLearn (const juce::ValueTree& tree, const ParameterSet& parameters)
{
    MidiLearnRecord learn;

    const auto element = tree.getChildWithName (ids::midiLearn());
    for (const auto& map : element)
    {
        if (! map.hasType (ids::map()))
            continue;

        const auto cc = integerFrom (map[ids::cc()], -1);
        if (cc < 0 || cc >= MidiLearnRecord::numControllers)
            continue;

        // A mapping to an id no parameter has is dropped.
        const auto index = parameters.indexOf (map[ids::paramRef()].toString());
        if (index >= 0)
            learn.ccToParameter[static_cast<size_t> (cc)] = index;
    }
    return learn;
}

void writeUiState (juce::ValueTree& tree, const UiStateRecord& ui)
{
    removeChildrenOfType (tree, ids::uiState());

    juce::ValueTree element (ids::uiState());
    // Empty names, empty sources and a false unsavedChanges are not written; readUiState gives
    // empty and false for them.
    if (ui.presetName.isNotEmpty())
        element.setProperty (ids::presetName(), ui.presetName, nullptr);
    if (ui.presetSource.isNotEmpty())
        element.setProperty (ids::presetSource(), ui.presetSource, nullptr);
    element.setProperty (ids::activeView(), ui.activeView, nullptr);
    element.setProperty (ids::canvasDisclosure(), ui.canvasDisclosure, nullptr);
    if (ui.unsavedChanges)
        element.setProperty (ids::unsavedChanges(), 1, nullptr);
    tree.appendChild (element, nullptr);
}

UiStateRecord readUiState (const juce::ValueTree& tree)
{
    UiStateRecord ui;

    const auto element = tree.getChildWithName (ids::uiState());
    if (! element.isValid())
        return ui;

    ui.presetName = element[ids::presetName()].toString();
    ui.presetSource = element[ids::presetSource()].toString();
    // A missing or non-numeric view or disclosure reads as 0.
    ui.activeView = integerFrom (element[ids::activeView()], 0);
    ui.canvasDisclosure = integerFrom (element[ids::canvasDisclosure()], 0);
    ui.unsavedChanges = boolFrom (element[ids::unsavedChanges()], false);
    return ui;
}

} // namespace vantrel::state
