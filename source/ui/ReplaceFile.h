#pragma once

#include <juce_core/juce_core.h>

#include <functional>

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
    temporary file is put in place (made by another program meanwhile) is left as it is, and the
    write fails. The temporary file is renamed to the target by a rename that never replaces; where
    the file system does not do that rename (NFS, SMB, many FUSE file systems) it is linked under
    the target's name instead, which fails too when the name is taken; where the file system has no
    hard links either, the bytes are written into a file made only if none is there (a crash then
    may leave that new file short, never another one touched). */
juce::Result writeNewFile (const juce::File& target, const void* data, size_t size);

/** The calls writeNewFile puts the finished temporary file in place with: renameat2 with
    RENAME_NOREPLACE, and link. Each returns 0, or -1 with errno set, as the system's do. Tests
    replace them to stand for a file system that refuses one, or for a file that appears at the
    name meanwhile. */
struct NewFilePlacement
{
    std::function<int (const char* from, const char* to)> renameWithoutReplacing;
    std::function<int (const char* from, const char* to)> link;
};
NewFilePlacement& newFilePlacementForTesting();
} // namespace vantrel::ui
