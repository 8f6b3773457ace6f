#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <optional>

namespace vantrel::state
{
/** The tree juce::ValueTree::fromXml makes of the framework's parse of this UTF-8 text, read
    without the framework's XML parser, which takes the process-wide string pool's lock for every
    element and attribute name. Here a name of the state format is a copy of its identifier, made
    once (no lock at all); only a name the format does not know goes through the pool. A host's
    thread that restores a state while the editor paints (and takes the pool's lock for every
    colour it looks up) then waits for nothing of the message thread's in the parse.

    Only the plain form this program (and the framework's writer) writes is read here: an optional
    XML declaration, elements with quoted attributes (the five named entities and numeric character
    references), and whitespace between elements. Anything else (comments, processing
    instructions, CDATA, text, a document type, a closing tag that does not match, an attribute
    named "base64:..." or given twice, a name outside ASCII, more attributes on one element than
    the format could ever have) gives nothing, and the caller parses
    the text with the framework instead; what follows the root element is ignored, as the framework
    ignores it. Bytes that are not UTF-8 give nothing (names are ASCII, values are checked), and
    nothing outside the length given is read. The tree is the framework's where the text has also
    passed the checks its parse is given (see parseXmlSafely), which the caller makes first. */
std::optional<juce::ValueTree> readPlainXmlTree (const char* utf8, size_t length);
} // namespace vantrel::state
