// Each run of this test program gets an X server of its own.
//
// The test command runs many test processes in parallel on one virtual display. Windows, the
// keyboard focus and the pointer are shared by everything on a display, so a test that clicks,
// types or relies on focus could be disturbed by another process's window. Before main() starts
// (and so before the framework connects to any display) this starts a private Xvfb and points
// DISPLAY at it; the server is stopped when the program ends (and dies with it if it crashes).
//
// Skipped when there is no display to begin with (window tests then skip themselves), when the
// program only lists its tests, or when WIDGETS_TEST_SHARED_DISPLAY is set (to watch the tests on
// the current display).

#ifndef PRIVATE_DISPLAY_SCREEN
 #define PRIVATE_DISPLAY_SCREEN "1280x800x24"
#endif

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Plain C++ only: this runs before main(), ahead of the framework's own static set-up.
bool onlyListingTests()
{
    std::ifstream in ("/proc/self/cmdline", std::ios::binary);
    const std::string cmdline ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    return cmdline.find ("--gtest_list_tests") != std::string::npos;
}

class PrivateDisplay
{
public:
    PrivateDisplay()
    {
        if (std::getenv ("DISPLAY") == nullptr || std::getenv ("WIDGETS_TEST_SHARED_DISPLAY") != nullptr
            || onlyListingTests())
            return;

        int fds[2];
        if (pipe (fds) != 0)
            return;

        pid = fork();
        if (pid == 0)
        {
            prctl (PR_SET_PDEATHSIG, SIGTERM);
            close (fds[0]);
            const int devNull = open ("/dev/null", O_WRONLY);
            if (devNull >= 0)
            {
                dup2 (devNull, STDOUT_FILENO);
                dup2 (devNull, STDERR_FILENO);
            }
            const auto fd = std::to_string (fds[1]);
            // PRIVATE_DISPLAY_NO_GLX=1 leaves OpenGL out, so editors paint in software: the test
            // command uses it, as OpenGL through the software rasteriser in many test programs
            // at once takes every core, and the system's OpenGL libraries are not instrumented
            // for the sanitizer run (their threads keep allocations it would report).
            const char* noGlx = std::getenv ("PRIVATE_DISPLAY_NO_GLX");
            if (noGlx != nullptr && std::string (noGlx) == "1")
                execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", PRIVATE_DISPLAY_SCREEN, "-nolisten",
                        "tcp", "-extension", "GLX", (char*) nullptr);
            else
                execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", PRIVATE_DISPLAY_SCREEN, "-nolisten",
                        "tcp", (char*) nullptr);
            _exit (127);
        }

        close (fds[1]);
        if (pid < 0)
        {
            close (fds[0]);
            return;
        }

        // The server writes its display number once it accepts connections.
        std::string number;
        pollfd p { fds[0], POLLIN, 0 };
        while (poll (&p, 1, 10000) > 0)
        {
            char c = 0;
            if (read (fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close (fds[0]);

        if (number.empty())
        {
            stop(); // no server: keep the display we were given
            return;
        }
        setenv ("DISPLAY", (":" + number).c_str(), 1);
    }

    ~PrivateDisplay() { stop(); }

private:
    void stop()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }
        pid = -1;
    }

    pid_t pid = -1;
};

PrivateDisplay privateDisplay;
} // namespace
