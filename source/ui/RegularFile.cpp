/*
 * Reads a whole regular file into a memory block under a size cap. It tells apart a missing path,
 * one that cannot be looked at or opened, one that is not a regular file and one that is too
 * large, and writes a reason into problem for all but done and missing.
 */
#include "ui/RegularFile.h"

#include <filesystem>

namespace vantrel::ui
{
FileRead readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes, juce::String& problem)
{
    std::error_code error;
    const auto status = std::filesystem::status (file.getFullPathName().toStdString(), error);
    // Checked before the error code, so a missing path is reported as missing whatever error comes
    // with it.
    if (status.type() == std::filesystem::file_type::not_found)
        return FileRead::missing;
    if (error)
    {
        problem = "cannot be looked at (" + juce::String (error.message()) + ")";
        return FileRead::unopened;
    }
    if (status.type() != std::filesystem::file_type::regular)
    {
        problem = "is not a regular file";
        return FileRead::refused;
    }

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
    {
        problem = "cannot be opened (" + stream.getStatus().getErrorMessage() + ")";
        return FileRead::unopened;
    }
    // The block is emptied first because reading appends to it.
    bytes.reset();
    // Asks for one byte past the cap: with a cap of 1,048,576 bytes a file of exactly that size
    // passes, and one of 1,048,577 reads as too large.
    if (stream.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1) > maxBytes)
    {
        problem = "is larger than " + juce::String ((juce::int64) maxBytes) + " bytes";
        return FileRead::tooLarge;
    }
    return FileRead::done;
}

} // namespace vantrel::ui
