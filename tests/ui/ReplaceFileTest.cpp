// writeNewFile on the file systems a user's folder may be on: where the name is free the file is
// written whole, and a file that takes the name meanwhile is never replaced nor touched, whether
// the file system does a rename that never replaces, only hard links, or neither.

#include <gtest/gtest.h>

#include "ui/ReplaceFile.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace vantrel::test
{
namespace
{
using Call = std::function<int (const char* from, const char* to)>;

Call refusedWith (int error)
{
    return [error] (const char*, const char*)
    {
        errno = error;
        return -1;
    };
}

/** Puts writeNewFile's own calls back when it ends. */
struct PlacementRestorer
{
    ~PlacementRestorer() { ui::newFilePlacementForTesting() = saved; }
    const ui::NewFilePlacement saved = ui::newFilePlacementForTesting();
};

class WriteNewFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("vantrel-replace-XXXXXX").getFullPathName().toStdString();
        ASSERT_NE (mkdtemp (pattern.data()), nullptr);
        folder = juce::File (pattern);
    }

    void TearDown() override { folder.deleteRecursively(); }

    /** The names in the folder, in order, joined by "|". */
    juce::String namesInFolder() const
    {
        juce::StringArray names;
        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            names.add (file.getFileName());
        names.sort (false);
        return names.joinIntoString ("|");
    }

    juce::File folder;
    PlacementRestorer restorer;
};

struct FileSystem
{
    const char* description;
    Call rename, link;
};

const FileSystem fileSystems[] = {
    { "the system's calls", nullptr, nullptr },
    { "no rename that never replaces (NFS, SMB)", refusedWith (EINVAL), nullptr },
    { "no renameat2 in the kernel", refusedWith (ENOSYS), nullptr },
    { "a FUSE file system that does not do the rename", refusedWith (EOPNOTSUPP), nullptr },
    { "no such rename and no hard links", refusedWith (EINVAL), refusedWith (EPERM) },
    { "no such rename and a link not supported", refusedWith (ENOSYS), refusedWith (EOPNOTSUPP) },
    { "a link over NFS whose answer was lost and that was sent again", refusedWith (EINVAL),
      [] (const char* from, const char* to)
      {
          if (::link (from, to) != 0)
              return -1;
          errno = EEXIST;
          return -1;
      } },
};

TEST_F (WriteNewFile, WritesWholeWhereTheNameIsFreeAndNeverOverAFileThatTakesItMeanwhile)
{
    const juce::String ours ("<PARAMS ours=\"1\"/>"), theirs ("their preset, to be kept as it is");
    for (const auto& fileSystem : fileSystems)
    {
        SCOPED_TRACE (fileSystem.description);
        ASSERT_TRUE (folder.deleteRecursively() && folder.createDirectory());
        auto& calls = ui::newFilePlacementForTesting();
        const auto own = restorer.saved;
        const auto rename = fileSystem.rename ? fileSystem.rename : own.renameWithoutReplacing;
        const auto link = fileSystem.link ? fileSystem.link : own.link;
        int linksTried = 0;
        calls.renameWithoutReplacing = rename;
        calls.link = [&] (const char* from, const char* to)
        {
            ++linksTried;
            return link (from, to);
        };

        const auto free = folder.getChildFile ("Pad.xml");
        const auto written = ui::writeNewFile (free, ours.toRawUTF8(), (size_t) ours.getNumBytesAsUTF8());
        ASSERT_TRUE (written.wasOk()) << written.getErrorMessage();
        EXPECT_EQ (free.loadFileAsString(), ours);
        EXPECT_EQ (namesInFolder(), "Pad.xml") << "a temporary file was left";
        EXPECT_EQ (linksTried, fileSystem.rename ? 1 : 0) << "a hard link where the rename did it";

        // Another program writes a file under the name between the look and the write: at the first
        // call that would put the temporary file in place.
        const auto taken = folder.getChildFile ("Pad 2.xml");
        bool appeared = false;
        const auto appearing = [&] (const Call& call)
        {
            return [&, call] (const char* from, const char* to)
            {
                if (! std::exchange (appeared, true))
                {
                    EXPECT_TRUE (taken.replaceWithText (theirs));
                }
                return call (from, to);
            };
        };
        calls.renameWithoutReplacing = appearing (rename);
        calls.link = appearing (link);
        const auto refused = ui::writeNewFile (taken, ours.toRawUTF8(), (size_t) ours.getNumBytesAsUTF8());
        EXPECT_TRUE (appeared);
        EXPECT_EQ (refused.getErrorMessage(), "a file of that name appeared meanwhile");
        EXPECT_EQ (taken.loadFileAsString(), theirs);
        EXPECT_EQ (namesInFolder(), "Pad 2.xml|Pad.xml") << "a temporary file was left";
    }
}

TEST_F (WriteNewFile, FailuresSayWhyAndLeaveNoFile)
{
    auto& calls = ui::newFilePlacementForTesting();
    const juce::String ours ("<PARAMS ours=\"1\"/>");
    const auto target = folder.getChildFile ("Pad.xml");

    // A rename refused for another reason than a file system without it is the answer: nothing
    // else is tried.
    bool linkTried = false;
    calls.renameWithoutReplacing = refusedWith (EIO);
    calls.link = [&] (const char*, const char*)
    {
        linkTried = true;
        return 0;
    };
    EXPECT_EQ (ui::writeNewFile (target, ours.toRawUTF8(), (size_t) ours.getNumBytesAsUTF8()).getErrorMessage(),
               "the disk could not be written");
    EXPECT_FALSE (linkTried);
    EXPECT_EQ (namesInFolder(), "");

    // So is a link refused for another reason.
    calls.renameWithoutReplacing = refusedWith (EINVAL);
    calls.link = refusedWith (ENOSPC);
    EXPECT_EQ (ui::writeNewFile (target, ours.toRawUTF8(), (size_t) ours.getNumBytesAsUTF8()).getErrorMessage(),
               "the disk is full");
    EXPECT_EQ (namesInFolder(), "");

    // Without hard links the bytes are written into a new file at the name: one that fills the
    // disk half way (a file size limit stands in for it) is removed.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit previous {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previous), 0);
    calls.link = [&] (const char*, const char*)
    {
        rlimit small = previous;
        small.rlim_cur = 8;
        setrlimit (RLIMIT_FSIZE, &small);
        errno = EPERM;
        return -1;
    };
    const auto result = ui::writeNewFile (target, ours.toRawUTF8(), (size_t) ours.getNumBytesAsUTF8());
    setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, previousHandler);
    EXPECT_EQ (result.getErrorMessage(), "the file is too large for the file system");
    EXPECT_EQ (namesInFolder(), "");
}
} // namespace
} // namespace vantrel::test
