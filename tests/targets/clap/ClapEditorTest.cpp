// The editor through the CLAP GUI extension, embedded in an X11 window that the test host makes,
// with the framework's message loop driven by the host's timers and file descriptors.

#include <gtest/gtest.h>

#include "targets/ScratchSettings.h"
#include "targets/clap/ClapTestHost.h"
#include "tests/common/SkipOrFail.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <dlfcn.h>

namespace vantrel::test
{
namespace
{
/** The few Xlib calls the test host needs, loaded at run time like the plug-in loads its own. */
struct Xlib
{
    // When libX11.so.6 does not open, the constructor returns before any symbol is looked up, and
    // every function pointer stays null.
    Xlib()
    {
        // RTLD_NOW resolves every symbol at once, and RTLD_LOCAL keeps the library's symbols out
        // of the process-wide namespace, so this copy doesn't change how other code resolves X11
        // names.
        library = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        // Each load and-s its result into ok, so a single missing symbol leaves ok false for the
        // rest of the object's life.
        load (openDisplay, "XOpenDisplay");
        load (closeDisplay, "XCloseDisplay");
        load (defaultRootWindow, "XDefaultRootWindow");
        load (createSimpleWindow, "XCreateSimpleWindow");
        load (mapWindow, "XMapWindow");
        load (destroyWindow, "XDestroyWindow");
        load (sync, "XSync");
        load (queryTree, "XQueryTree");
        load (freeData, "XFree");
        load (getWindowAttributes, "XGetWindowAttributes");
        load (setErrorHandler, "XSetErrorHandler");
    }

    // The cast goes to the member's own pointer type, so the member's declared signature decides
    // how the looked-up symbol is called.
    template <typename Fn>
    void load (Fn& fn, const char* name)
    {
        fn = reinterpret_cast<Fn> (::dlsym (library, name));
        ok = ok && fn != nullptr;
    }

    /** The child windows of a window. */
    std::vector<::Window> children (::Display* display, ::Window window) const
    {
        ::Window root = 0, parent = 0, *list = nullptr;
        unsigned int count = 0;
        std::vector<::Window> result;
        // XQueryTree returns nonzero on success; the list it hands back belongs to Xlib and may be
        // null when the window has no children.
        if (queryTree (display, window, &root, &parent, &list, &count) != 0 && list != nullptr)
        {
            // The ids are copied out before the list is released with XFree, since the list must
            // not be read after freeing.
            result.assign (list, list + count);
            freeData (list);
        }
        return result;
    }

    void* library = nullptr;
    bool ok = true;
    ::Display* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (::Display*) = nullptr;
    ::Window (*defaultRootWindow) (::Display*) = nullptr;
    ::Window (*createSimpleWindow) (::Display*, ::Window, int, int, unsigned int, unsigned int, unsigned int,
                                    unsigned long, unsigned long) = nullptr;
    int (*mapWindow) (::Display*, ::Window) = nullptr;
    int (*destroyWindow) (::Display*, ::Window) = nullptr;
    int (*sync) (::Display*, int) = nullptr;
    int (*queryTree) (::Display*, ::Window, ::Window*, ::Window*, ::Window**, unsigned int*) = nullptr;
    int (*freeData) (void*) = nullptr;
    int (*getWindowAttributes) (::Display*, ::Window, ::XWindowAttributes*) = nullptr;
    ::XErrorHandler (*setErrorHandler) (::XErrorHandler) = nullptr;
};

/** Like every X11 host, the test host keeps a protocol error of a plug-in's window (an atom the
    bare test server has no window manager for) from ending the process. */
int xErrors = 0;
// Returning 0 tells Xlib the error is handled, so the process goes on; each error adds one to
// xErrors.
int countXError (::Display*, ::XErrorEvent*)
{
    ++xErrors;
    return 0;
}

// The bool parameter says whether the test host offers its timer and descriptor support to the
// plug-in.
class ClapEditor : public ::testing::TestWithParam<bool>
{
protected:
    // Without DISPLAY the test is skipped or failed. The handler goes in before the display opens
    // so errors from then on are counted. The 2200 x 1500 parent is larger than the editor's
    // largest size of 2052 x 1356, and it is mapped and synced before the plug-in embeds into it.
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            VANTREL_SKIP_OR_FAIL ("no X display");
        ASSERT_TRUE (x.ok) << "libX11 not loadable";
        previousHandler = x.setErrorHandler (countXError);
        display = x.openDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        parent = x.createSimpleWindow (display, x.defaultRootWindow (display), 0, 0, 2200, 1500, 0, 0, 0);
        x.mapWindow (display, parent);
        x.sync (display, 0);
    }

    // Destroying the parent also removes any editor window still inside it. The previous handler
    // is restored only when x.ok, because otherwise setErrorHandler may be null.
    void TearDown() override
    {
        if (display != nullptr)
        {
            x.destroyWindow (display, parent);
            x.sync (display, 0);
            x.closeDisplay (display);
        }
        if (x.ok)
            x.setErrorHandler (previousHandler);
    }

    ::XWindowAttributes attributesOfOnlyChild()
    {
        ::XWindowAttributes a {};
        // The sync waits until the server has handled every request this connection sent, so the
        // tree query sees the current windows.
        x.sync (display, 0);
        const auto kids = x.children (display, parent);
        // An EXPECT and not an ASSERT, since the function returns a value; with no child, the
        // zeroed attributes come back and the size checks that follow fail.
        EXPECT_EQ (kids.size(), 1u) << "the editor's window sits in the host's window";
        if (! kids.empty())
            x.getWindowAttributes (display, kids.front(), &a);
        return a;
    }

    ScratchSettings settings; // every editor opens at its design size
    Xlib x;
    ::Display* display = nullptr;
    ::Window parent = 0;
    ::XErrorHandler previousHandler = nullptr;
};
} // namespace

TEST_P (ClapEditor, OpensInTheHostWindowResizesAndClosesCleanly)
{
    // With false, the host registers no timers or descriptors, and the framework's loop has to run
    // from the host's callbacks alone.
    const bool hostOffersRunLoop = GetParam();
    TestHost host;
    host.offerRunLoop = hostOffersRunLoop;

    {
        PluginInstance p (host);
        ASSERT_TRUE (p.isValid());
        ASSERT_NE (p.gui, nullptr);

        // Only embedded X11 is accepted: a floating X11 window and any other API are refused.
        EXPECT_TRUE (p.gui->isApiSupported (p.plugin, clap::windowApiX11, false));
        EXPECT_FALSE (p.gui->isApiSupported (p.plugin, clap::windowApiX11, true));
        EXPECT_FALSE (p.gui->isApiSupported (p.plugin, "win32", false));
        const char* api = nullptr;
        bool floating = true;
        ASSERT_TRUE (p.gui->getPreferredApi (p.plugin, &api, &floating));
        EXPECT_STREQ (api, clap::windowApiX11);
        EXPECT_FALSE (floating);

        if (hostOffersRunLoop)
        {
            EXPECT_FALSE (host.timers.empty()) << "the message loop runs on the host's timer";
            EXPECT_FALSE (host.fds.empty()) << "and on the framework's descriptors";
        }

        ASSERT_TRUE (p.gui->create (p.plugin, clap::windowApiX11, false));
        // A second create while an editor exists fails.
        EXPECT_FALSE (p.gui->create (p.plugin, clap::windowApiX11, false)) << "one editor at a time";

        std::uint32_t width = 0, height = 0;
        ASSERT_TRUE (p.gui->getSize (p.plugin, &width, &height));
        EXPECT_EQ (width, 1368u);
        EXPECT_EQ (height, 904u);

        EXPECT_TRUE (p.gui->canResize (p.plugin));
        clap::GuiResizeHints hints {};
        ASSERT_TRUE (p.gui->getResizeHints (p.plugin, &hints));
        EXPECT_TRUE (hints.canResizeHorizontally && hints.canResizeVertically);

        // adjustSize keeps the design aspect and clamps to the limits: 100 x 100 rises to 1026 x
        // 678, 75% of 1368 x 904, and 5000 x 5000 falls to 2052 x 1356, 150% of it.
        std::uint32_t w = 100, h = 100;
        ASSERT_TRUE (p.gui->adjustSize (p.plugin, &w, &h));
        EXPECT_EQ (std::make_pair (w, h), std::make_pair (1026u, 678u)) << "the editor's smallest size";
        w = 5000, h = 5000;
        ASSERT_TRUE (p.gui->adjustSize (p.plugin, &w, &h));
        EXPECT_EQ (std::make_pair (w, h), std::make_pair (2052u, 1356u)) << "the editor's largest size";

        clap::Window window {};
        window.api = clap::windowApiX11;
        window.x11 = parent;
        ASSERT_TRUE (p.gui->setParent (p.plugin, &window));
        EXPECT_TRUE (p.gui->show (p.plugin));
        // Pumping runs the host's loop so the editor's window is created and mapped before the
        // query.
        host.pump (p.plugin, 700);

        auto a = attributesOfOnlyChild();
        EXPECT_EQ (a.width, 1368);
        EXPECT_EQ (a.height, 904);
        EXPECT_EQ (a.map_state, IsViewable);

        // The editor keeps its design aspect: the host's width stands and the height follows.
        ASSERT_TRUE (p.gui->setSize (p.plugin, 1200, 800));
        host.pump (p.plugin, 300);
        a = attributesOfOnlyChild();
        EXPECT_EQ (a.width, 1200);
        // The height follows the width: 1200 x 904 / 1368 = 792.98, which rounds to 793.
        EXPECT_EQ (a.height, 793);
        ASSERT_TRUE (p.gui->getSize (p.plugin, &width, &height));
        EXPECT_EQ (std::make_pair (width, height), std::make_pair (1200u, 793u));
        EXPECT_TRUE (host.resizeRequests.empty()) << "a size the host set is not requested back";

        EXPECT_TRUE (p.gui->hide (p.plugin));
        host.pump (p.plugin, 200);
        // Hidden, the child window stays in the tree but is no longer viewable.
        EXPECT_NE (attributesOfOnlyChild().map_state, IsViewable);
        EXPECT_TRUE (p.gui->show (p.plugin));

        p.gui->destroy (p.plugin);
        host.pump (p.plugin, 300);
        x.sync (display, 0);
        // Destroy must remove the child window from the host's window, not only hide it.
        EXPECT_TRUE (x.children (display, parent).empty()) << "the editor's window is gone";

        // The editor can open again after it closed.
        ASSERT_TRUE (p.gui->create (p.plugin, clap::windowApiX11, false));
        ASSERT_TRUE (p.gui->setParent (p.plugin, &window));
        host.pump (p.plugin, 200);
        p.gui->destroy (p.plugin);
        host.pump (p.plugin, 100);
    }

    // When the instance goes out of scope, the timers and descriptors it registered are
    // unregistered.
    EXPECT_TRUE (host.timers.empty()) << "the last instance gives back the host's timer";
    EXPECT_TRUE (host.fds.empty()) << "and its descriptors";
}

// One run per host kind, named by whether the host offers timers and descriptors.
INSTANTIATE_TEST_SUITE_P (HostRunLoop, ClapEditor, ::testing::Values (true, false),
                          [] (const auto& test) { return test.param ? "timersAndFds" : "callbacksOnly"; });
} // namespace vantrel::test
