#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include "common/SkipOrFail.h"

#include <cstdlib>
#include <memory>
#include <vector>

// The built Vantrel.vst3's editor, opened by a host in a process of its own on a display whose
// OpenGL renders only through the X connection, as over ssh -X: the host must live and its window
// must show the editor, whatever VANTREL_OPENGL says. Each run gets a fresh virtual display that
// either refuses indirect contexts with an X error (the server's default) or grants them.
namespace vantrel::test
{
namespace
{
/** The editor host on a new virtual display, its environment changed by env's words (-u NAME to
    unset, then NAME=value). */
class HostRun
{
public:
    HostRun (const juce::String& serverOptions, const juce::StringArray& environment)
    {
        juce::StringArray command { "xvfb-run", "-a", "-s", serverOptions + " -screen 0 1600x1000x24", "env" };
        command.addArray (environment);
        command.add (VANTREL_EDITOR_HOST);
        started = process.start (command);
    }

    /** Waits for the host to end; its exit status, what it wrote and the pixels it printed. */
    void finish()
    {
        if (! started)
            return;
        output = process.readAllProcessOutput();
        if (! process.waitForProcessToFinish (120000))
            process.kill();
        exitCode = (int) process.getExitCode();
        for (const auto& line : juce::StringArray::fromLines (output))
            if (line.startsWith ("pixels "))
                pixels = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf ("pixels ", false, false), " ", "");
    }

    int exitCode = -1;
    juce::String output;
    juce::StringArray pixels;

private:
    juce::ChildProcess process;
    bool started = false;
};

bool near (const juce::String& a, const juce::String& b)
{
    const auto x = a.getHexValue32(), y = b.getHexValue32();
    for (const int shift : { 0, 8, 16 })
        if (std::abs (((x >> shift) & 0xff) - ((y >> shift) & 0xff)) > 8)
            return false;
    return true;
}
} // namespace

TEST (Vst3EditorOnIndirectOpenGL, HostLivesAndTheWindowShowsTheEditorWhateverTheSwitch)
{
    if (std::getenv ("DISPLAY") == nullptr)
        VANTREL_SKIP_OR_FAIL ("no X display");

    struct Row
    {
        const char* server;
        const char* openGLSwitch;
    };
    const Row rows[] = { { "-iglx", nullptr }, { "-iglx", "off" }, { "-iglx", "on" },
                         { "+iglx", nullptr }, { "+iglx", "off" }, { "+iglx", "on" } };

    // What the window shows painted in software, from the same host; the hosts run side by side.
    HostRun reference ("-extension GLX", { "-u", "LIBGL_ALWAYS_INDIRECT", "VANTREL_OPENGL=off" });
    std::vector<std::unique_ptr<HostRun>> runs;
    for (const auto& row : rows)
    {
        juce::StringArray environment;
        if (row.openGLSwitch != nullptr)
            environment.add (juce::String ("VANTREL_OPENGL=") + row.openGLSwitch);
        else
            environment.addArray ({ "-u", "VANTREL_OPENGL" });
        environment.add ("LIBGL_ALWAYS_INDIRECT=1");
        runs.push_back (std::make_unique<HostRun> (row.server, environment));
    }

    reference.finish();
    for (auto& run : runs)
        run->finish();
    ASSERT_EQ (reference.exitCode, 0) << reference.output;
    ASSERT_EQ (reference.pixels.size(), 6) << reference.output;

    for (size_t r = 0; r < runs.size(); ++r)
    {
        const auto& run = *runs[r];
        const auto label = juce::String (rows[r].server) + " switch " + (rows[r].openGLSwitch != nullptr ? rows[r].openGLSwitch : "unset");
        EXPECT_EQ (run.exitCode, 0) << label << "\n" << run.output;
        if (run.pixels.size() != reference.pixels.size())
        {
            ADD_FAILURE() << label << ": no window pixels\n" << run.output;
            continue;
        }
        for (int i = 0; i < run.pixels.size(); ++i)
            EXPECT_TRUE (near (run.pixels[i], reference.pixels[i]))
                << label << ": probe " << i << " shows " << run.pixels[i] << ", painted in software " << reference.pixels[i];
    }
}
} // namespace vantrel::test
