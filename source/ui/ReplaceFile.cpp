#include "ui/ReplaceFile.h"

#include "ui/FileErrorText.h"

#include <fcntl.h>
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

/** Makes the rename itself last: a folder's entries reach the disk when the folder is flushed. */
void flushFolder (const juce::File& folder)
{
    const auto fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return; // the file is in place and whole; only its survival of a power loss is less sure
    ::fsync (fd);
    ::close (fd);
}

juce::Result writeThenRename (const juce::File& target, const void* data, size_t size, unsigned int renameFlags)
{
    const auto folder = target.getParentDirectory();
    juce::File temporary;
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

    auto error = writeAll (fd, static_cast<const char*> (data), size);
    if (error == 0 && ::fsync (fd) != 0)
        error = errno;
    if (::close (fd) != 0 && error == 0)
        error = errno;
    if (error == 0
        && ::renameat2 (AT_FDCWD, temporary.getFullPathName().toRawUTF8(), AT_FDCWD, target.getFullPathName().toRawUTF8(), renameFlags)
               != 0)
        error = errno;
    if (error != 0)
    {
        temporary.deleteFile();
        if (error == EEXIST && (renameFlags & RENAME_NOREPLACE) != 0)
            return juce::Result::fail ("a file of that name appeared meanwhile");
        return juce::Result::fail (fileErrorText (error));
    }
    flushFolder (folder);
    return juce::Result::ok();
}
} // namespace

juce::Result replaceFileContents (const juce::File& target, const void* data, size_t size)
{
    return writeThenRename (target, data, size, 0);
}

juce::Result writeNewFile (const juce::File& target, const void* data, size_t size)
{
    return writeThenRename (target, data, size, RENAME_NOREPLACE);
}
} // namespace vantrel::ui
