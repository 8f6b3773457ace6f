#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vantrel::state
{
/** Writes the tree as the framework writes tree.createXml() on one line (its declaration, then
    the elements, escaped as it escapes them), byte for byte, without making the XmlElement: each
    of its attributes would take the process-wide string pool's lock, which the message thread
    takes for every colour it paints while a host's thread saves a state. Takes no lock. */
void writePlainXml (const juce::ValueTree& tree, juce::OutputStream& out);
} // namespace vantrel::state
