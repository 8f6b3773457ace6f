#pragma once

#include <juce_core/juce_core.h>

namespace vantrel::ui
{
/** Replaces the target's contents with the bytes, or makes the file: they are written to a
    temporary file with a short hidden name beside the target, flushed to the disk, and renamed
    over it; the folder is flushed after the rename. A reader sees the old file or the new one,
    whole, never a mixture, even after a crash of the program or of the machine. The target's
    folder must exist. A failure leaves the target as it was and no temporary file, and says why in
    words for the user. */
juce::Result replaceFileContents (const juce::File& target, const void* data, size_t size);

/** replaceFileContents for a file that must not exist yet: one found at the target when the
    temporary file is renamed (made by another program meanwhile) is left as it is, and the write
    fails. */
juce::Result writeNewFile (const juce::File& target, const void* data, size_t size);
} // namespace vantrel::ui
