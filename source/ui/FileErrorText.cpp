/*
 * Turns a system error number into a short lowercase phrase, so a failed file operation can be
 * told to the user inside a sentence; common numbers get their own words, and any other number
 * falls back to the system's text.
 */
#include "ui/FileErrorText.h"

#include <cerrno>
#include <cstring>

namespace vantrel::ui
{
juce::String fileErrorText (int errorNumber)
{
    switch (errorNumber)
    {
        case EACCES:
        case EPERM: return "permission denied";
        case ENOSPC: return "the disk is full";
        case EDQUOT: return "the disk quota is used up";
        case EROFS: return "the disk is read-only";
        case ENAMETOOLONG: return "the name is too long for the file system";
        case EISDIR: return "a folder stands where the file belongs";
        // Both numbers mean that a path step which should be a folder is something else.
        case ENOTDIR:
        case EEXIST: return "a file stands where a folder belongs";
        case ENOENT: return "the folder is gone";
        case EFBIG: return "the file is too large for the file system";
        case EIO: return "the disk could not be written";
        default: break;
    }
    // The system's text is lowered only at its first letter: "Bad file descriptor" becomes "bad
    // file descriptor".
    const auto text = juce::String (std::strerror (errorNumber));
    return text.substring (0, 1).toLowerCase() + text.substring (1);
}
} // namespace vantrel::ui
