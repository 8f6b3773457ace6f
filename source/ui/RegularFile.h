#pragma once

#include <juce_core/juce_core.h>

namespace vantrel::ui
{
enum class FileRead
{
    done,
    missing,
    unopened, // it is there but could not be opened now (permissions, no descriptor left): says nothing of its contents
    refused, // with the reason in the problem text
    tooLarge // with the reason in the problem text
};

/** Bytes of a regular file of at most maxBytes. A pipe or device is refused (reading it could
    block or never end), and so is a larger file. */
FileRead readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes, juce::String& problem);
} // namespace vantrel::ui
