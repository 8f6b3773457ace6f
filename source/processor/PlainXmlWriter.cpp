#include "processor/PlainXmlWriter.h"

namespace vantrel::state
{
namespace
{
/** The characters the framework writes as they are. */
bool isWrittenAsItIs (juce::juce_wchar c) noexcept
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c)
    {
        case ' ': case '.': case ',': case ';': case ':': case '-': case '(': case ')': case '_': case '+':
        case '=': case '?': case '!': case '$': case '#': case '@': case '[': case ']': case '/': case '|':
        case '*': case '%': case '~': case '{': case '}': case '\'': case '\\':
            return true;
        default:
            return false;
    }
}

/** An attribute value, escaped as the framework escapes it (line breaks as references too). */
void writeEscaped (juce::OutputStream& out, const juce::String& text)
{
    for (auto t = text.getCharPointer();;)
    {
        const auto c = t.getAndAdvance();
        if (c == 0)
            return;
        if (isWrittenAsItIs (c))
        {
            out.writeByte (static_cast<char> (c));
            continue;
        }
        switch (c)
        {
            case '&': out << "&amp;"; break;
            case '"': out << "&quot;"; break;
            case '>': out << "&gt;"; break;
            case '<': out << "&lt;"; break;
            default: out << "&#" << static_cast<int> (c) << ';'; break;
        }
    }
}

void writeElement (const juce::ValueTree& tree, juce::OutputStream& out)
{
    // A copy: the tree hands out its type by value, and a reference into that would not outlive
    // this line.
    const auto type = tree.getType();
    out.writeByte ('<');
    out << type.toString();
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        const auto& value = tree[name];
        out.writeByte (' ');
        // Binary data goes as base64 text under a marked name, as the framework stores it.
        if (const auto* data = value.getBinaryData())
        {
            out << "base64:" << name.toString();
            out.write ("=\"", 2);
            writeEscaped (out, data->toBase64Encoding());
        }
        else
        {
            out << name.toString();
            out.write ("=\"", 2);
            writeEscaped (out, value.toString());
        }
        out.writeByte ('"');
    }

    if (tree.getNumChildren() == 0)
    {
        out.write ("/>", 2);
        return;
    }
    out.writeByte ('>');
    for (const auto& child : tree)
        writeElement (child, out);
    out.write ("</", 2);
    out << type.toString();
    out.writeByte ('>');
}
} // namespace

void writePlainXml (const juce::ValueTree& tree, juce::OutputStream& out)
{
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    writeElement (tree, out);
}
} // namespace vantrel::state
