#include "processor/PlainXmlReader.h"

#include "processor/StateFormat.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace vantrel::state
{
namespace
{
/** Every element and attribute name of the state format, with its identifier. */
struct KnownName
{
    std::string text;
    juce::Identifier identifier;
};

const std::vector<KnownName>& knownNames()
{
    static const std::vector<KnownName> names = []
    {
        std::vector<KnownName> list;
        for (const auto* identifier :
             { &ids::params(), &ids::param(), &ids::id(), &ids::value(), &ids::version(), &ids::macros(), &ids::macro(),
               &ids::index(), &ids::name(), &ids::dest(), &ids::depth(), &ids::pattern(), &ids::stepCount(), &ids::step(),
               &ids::note(), &ids::tie(), &ids::accent(), &ids::vel(), &ids::midiLearn(), &ids::map(), &ids::cc(),
               &ids::paramRef(), &ids::uiState(), &ids::presetName(), &ids::presetSource(), &ids::activeView(),
               &ids::canvasDisclosure(), &ids::unsavedChanges(), &ids::displayName() })
            list.push_back ({ identifier->toString().toStdString(), *identifier });
        return list;
    }();
    return names;
}

constexpr int deepestElement = 64; // as the checks before any parse allow
// An element of the format has at most five attributes. The check for a name given twice looks
// at those before it, so an element with many costs the square of their number: one with more
// than this is left to the framework, whose parse takes them in linear time.
constexpr int mostAttributes = 64;

class Reader
{
public:
    Reader (const char* text, size_t length) : p (text), end (text + length) {}

    std::optional<juce::ValueTree> document()
    {
        skipWhitespace();
        if (startsWith ("<?xml"))
        {
            const auto* close = find ("?>");
            if (close == nullptr)
                return {};
            p = close + 2;
            skipWhitespace();
        }
        juce::ValueTree root;
        if (! element (root, 1))
            return {};
        return root; // whatever follows the root is ignored, as the framework ignores it
    }

private:
    const char* p;
    const char* const end;

    static bool isWhitespace (char c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }
    static bool isNameChar (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':' || c == '.';
    }

    static bool equalsIgnoringAsciiCase (const char* text, const char* lowerCase, size_t length) noexcept
    {
        for (size_t i = 0; i < length; ++i)
        {
            const auto c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char> (text[i] - 'A' + 'a') : text[i];
            if (c != lowerCase[i])
                return false;
        }
        return true;
    }

    void skipWhitespace() noexcept
    {
        while (p < end && isWhitespace (*p))
            ++p;
    }

    bool startsWith (const char* prefix) const noexcept
    {
        const auto length = std::strlen (prefix);
        return static_cast<size_t> (end - p) >= length && std::memcmp (p, prefix, length) == 0;
    }

    const char* find (const char* needle) const noexcept
    {
        const auto length = std::strlen (needle);
        for (const auto* at = p; static_cast<size_t> (end - at) >= length; ++at)
            if (std::memcmp (at, needle, length) == 0)
                return at;
        return nullptr;
    }

    /** A name's extent at p, or an empty one. */
    std::pair<const char*, const char*> name() noexcept
    {
        const auto* start = p;
        while (p < end && isNameChar (*p))
            ++p;
        return { start, p };
    }

    static juce::Identifier identifierOf (const char* start, const char* stop)
    {
        const auto length = static_cast<size_t> (stop - start);
        for (const auto& known : knownNames())
            if (known.text.size() == length && std::memcmp (known.text.data(), start, length) == 0)
                return known.identifier;
        // A name of a later version's (kept and saved again): the pool's, as the framework's.
        return juce::Identifier (juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (stop)));
    }

    /** One element and everything inside it, at p (its '<'). */
    bool element (juce::ValueTree& result, int depth)
    {
        if (depth > deepestElement || p >= end || *p != '<')
            return false;
        ++p;
        const auto [typeStart, typeEnd] = name();
        if (typeStart == typeEnd)
            return false;
        result = juce::ValueTree (identifierOf (typeStart, typeEnd));

        for (int attributes = 0;; ++attributes)
        {
            skipWhitespace();
            if (p >= end)
                return false;
            if (*p == '/')
            {
                if (end - p < 2 || p[1] != '>')
                    return false;
                p += 2;
                return true;
            }
            if (*p == '>')
            {
                ++p;
                return children (result, depth, typeStart, typeEnd);
            }
            if (attributes == mostAttributes || ! attribute (result))
                return false;
        }
    }

    bool attribute (juce::ValueTree& node)
    {
        const auto [nameStart, nameEnd] = name();
        if (nameStart == nameEnd || (nameEnd - nameStart >= 7 && std::memcmp (nameStart, "base64:", 7) == 0))
            return false; // the framework reads "base64:" names as binary data
        skipWhitespace();
        if (p >= end || *p != '=')
            return false;
        ++p;
        skipWhitespace();
        if (p >= end || (*p != '"' && *p != '\''))
            return false;

        const auto identifier = identifierOf (nameStart, nameEnd);
        if (node.hasProperty (identifier))
            return false; // the framework would keep both

        const auto quote = *p++;
        const auto* start = p;
        while (p < end && *p != quote && *p != '&')
            ++p;
        if (p >= end)
            return false;
        if (*p == quote)
        {
            if (! isValidUtf8 (start, static_cast<size_t> (p - start)))
                return false;
            node.setProperty (identifier, juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (p)), nullptr);
            ++p;
            return true;
        }

        // With character references: the text is put together.
        std::string text (start, p);
        while (p < end && *p != quote)
        {
            if (*p == '&')
            {
                if (! reference (text))
                    return false;
            }
            else
            {
                text += *p++;
            }
        }
        if (p >= end || ! isValidUtf8 (text.data(), text.size()))
            return false;
        ++p;
        node.setProperty (identifier, juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())), nullptr);
        return true;
    }

    /** A character reference at p (its '&'), appended to text as UTF-8. */
    bool reference (std::string& text)
    {
        ++p;
        static constexpr std::array<std::pair<const char*, char>, 5> named { { { "amp;", '&' }, { "quot;", '"' }, { "apos;", '\'' }, { "lt;", '<' }, { "gt;", '>' } } };
        for (const auto& [entity, character] : named)
        {
            const auto length = std::strlen (entity);
            // The framework takes the names in any case.
            if (static_cast<size_t> (end - p) >= length && equalsIgnoringAsciiCase (p, entity, length))
            {
                p += length;
                text += character;
                return true;
            }
        }

        if (p >= end || *p != '#')
            return false; // an entity of a document type
        ++p;
        const bool hex = p < end && (*p == 'x' || *p == 'X');
        if (hex)
            ++p;
        std::uint32_t code = 0;
        int digits = 0;
        for (; p < end && *p != ';'; ++p, ++digits)
        {
            const auto value = juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (*p));
            if (value < 0 || (! hex && value > 9) || digits >= (hex ? 6 : 7))
                return false;
            code = code * (hex ? 16u : 10u) + static_cast<std::uint32_t> (value);
        }
        if (p >= end || digits == 0 || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        ++p;

        char bytes[4];
        const auto count = juce::CharPointer_UTF8::getBytesRequiredFor (static_cast<juce::juce_wchar> (code));
        juce::CharPointer_UTF8 out (bytes);
        out.write (static_cast<juce::juce_wchar> (code));
        text.append (bytes, count);
        return true;
    }

    /** The children of an element up to its closing tag, which must name it. */
    bool children (juce::ValueTree& parent, int depth, const char* typeStart, const char* typeEnd)
    {
        for (;;)
        {
            skipWhitespace();
            if (p >= end || *p != '<' || end - p < 2)
                return false; // text, or the end without the closing tag
            if (p[1] == '/')
            {
                p += 2;
                const auto [closeStart, closeEnd] = name();
                if (closeEnd - closeStart != typeEnd - typeStart || std::memcmp (closeStart, typeStart, static_cast<size_t> (typeEnd - typeStart)) != 0)
                    return false;
                skipWhitespace();
                if (p >= end || *p != '>')
                    return false;
                ++p;
                return true;
            }
            if (! isNameChar (p[1]))
                return false; // a comment, CDATA, a processing instruction
            juce::ValueTree child;
            if (! element (child, depth + 1))
                return false;
            parent.appendChild (child, nullptr);
        }
    }
};
} // namespace

std::optional<juce::ValueTree> readPlainXmlTree (const char* utf8, size_t length)
{
    if (utf8 == nullptr || length == 0)
        return {};
    return Reader (utf8, length).document();
}
} // namespace vantrel::state
