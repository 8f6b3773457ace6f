#include "ui/ReplaceFile.h"

#include "ui/FileErrorText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vantrel::ui
{
namespace
{
constexpr int temporaryNameAttempts = 100;

/** Writes all the bytes; the error number of the first failure, else 0. */
int writeAll (int fd, const char* data, size_t remaining)
{
    while (remaining > 0)
    {
        const auto written = ::write (fd, data, remaining);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        remaining -= static_cast<size_t> (written);
    }
    return 0;
}

/** Writes all the bytes into the open file, flushes it to the disk and closes it; the error
    number of the first failure, else 0. */
int writeFlushAndClose (int fd, const void* data, size_t size)
{
    auto error = writeAll (fd, static_cast<const char*> (data), size);
    if (error == 0 && ::fsync (fd) != 0)
        error = errno;
    if (::close (fd) != 0 && error == 0)
        error = errno;
    return error;
}

/** Makes the rename itself last: a folder's entries reach the disk when the folder is flushed. */
void flushFolder (const juce::File& folder)
{
    const auto fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return; // the file is in place and whole; only its survival of a power loss is less sure
    ::fsync (fd);
    ::close (fd);
}

/** The bytes in a new file with a short hidden name beside the target, flushed to the disk. A
    failure leaves no file and says why. */
juce::Result writeTemporary (const juce::File& target, const void* data, size_t size, juce::File& temporary)
{
    const auto folder = target.getParentDirectory();
    int fd = -1;
    for (int attempt = 0; attempt < temporaryNameAttempts && fd < 0; ++attempt)
    {
        temporary = folder.getChildFile (".saving-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()));
        fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            return juce::Result::fail (fileErrorText (errno));
    }
    if (fd < 0)
        return juce::Result::fail ("no free name for a temporary file was found beside it");

    if (const auto error = writeFlushAndClose (fd, data, size); error != 0)
    {
        temporary.deleteFile();
        return juce::Result::fail (fileErrorText (error));
    }
    return juce::Result::ok();
}

/** How a file system without the call answers it: the kernel's EINVAL for a flag the file system
    does not do (NFS, SMB, FUSE), ENOSYS where the call itself is missing, ENOTSUP (EOPNOTSUPP)
    from file systems that pass the question on to a server. */
bool callNotSupported (int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP; }

/** link's answer on a file system without hard links (FAT, SMB without them) also is EPERM. */
bool hardLinksNotSupported (int error) { return error == EPERM || callNotSupported (error); }

bool sameFile (const char* first, const char* second)
{
    struct stat a {}, b {};
    return ::lstat (first, &a) == 0 && ::lstat (second, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/** The bytes in a file made at the path only if no file is there. A file it made and could not
    finish is removed, unless another has been put at the name since. */
int writeExclusively (const char* path, const void* data, size_t size)
{
    const auto fd = ::open (path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    struct stat made {};
    const auto known = ::fstat (fd, &made) == 0;
    const auto error = writeFlushAndClose (fd, data, size);
    struct stat now {};
    if (error != 0 && known && ::lstat (path, &now) == 0 && now.st_dev == made.st_dev && now.st_ino == made.st_ino)
        ::unlink (path);
    return error;
}

/** Gives the finished temporary file the target's name unless a file has it, by the first way the
    file system takes (see writeNewFile); the temporary name is gone afterwards. 0, or the error
    number of the failure: EEXIST when a file has the name. */
int placeWithoutReplacing (const juce::File& temporary, const juce::File& target, const void* data, size_t size)
{
    const auto from = temporary.getFullPathName();
    const auto to = target.getFullPathName();
    auto& calls = newFilePlacementForTesting();

    if (calls.renameWithoutReplacing (from.toRawUTF8(), to.toRawUTF8()) == 0)
        return 0;
    const auto renameError = errno;
    if (! callNotSupported (renameError))
    {
        temporary.deleteFile();
        return renameError;
    }

    // A link over NFS whose answer was lost may be sent again and then told the name is taken,
    // though it was this very link that took it: the name then holds the temporary file itself.
    const auto linked = calls.link (from.toRawUTF8(), to.toRawUTF8()) == 0;
    const auto linkError = errno;
    const auto placed = linked || sameFile (from.toRawUTF8(), to.toRawUTF8());
    temporary.deleteFile();
    if (placed)
        return 0;
    if (! hardLinksNotSupported (linkError))
        return linkError;
    return writeExclusively (to.toRawUTF8(), data, size);
}
} // namespace

juce::Result replaceFileContents (const juce::File& target, const void* data, size_t size)
{
    juce::File temporary;
    if (auto written = writeTemporary (target, data, size, temporary); written.failed())
        return written;
    if (::renameat2 (AT_FDCWD, temporary.getFullPathName().toRawUTF8(), AT_FDCWD, target.getFullPathName().toRawUTF8(), 0) != 0)
    {
        const auto error = errno;
        temporary.deleteFile();
        return juce::Result::fail (fileErrorText (error));
    }
    flushFolder (target.getParentDirectory());
    return juce::Result::ok();
}

juce::Result writeNewFile (const juce::File& target, const void* data, size_t size)
{
    juce::File temporary;
    if (auto written = writeTemporary (target, data, size, temporary); written.failed())
        return written;
    if (const auto error = placeWithoutReplacing (temporary, target, data, size); error != 0)
        return juce::Result::fail (error == EEXIST ? juce::String ("a file of that name appeared meanwhile") : fileErrorText (error));
    flushFolder (target.getParentDirectory());
    return juce::Result::ok();
}

NewFilePlacement& newFilePlacementForTesting()
{
    static NewFilePlacement calls {
        [] (const char* from, const char* to) { return ::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE); },
        [] (const char* from, const char* to) { return ::link (from, to); }
    };
    return calls;
}
} // namespace vantrel::ui
