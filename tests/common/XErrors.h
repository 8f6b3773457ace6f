#pragma once

#include <cstdlib>
#include <dlfcn.h>

namespace vantrel::test
{
/** Makes X errors non-fatal for the rest of the process, before a program puts a window on the
    desktop. The framework installs its own lenient X error handler only inside a standalone
    application; in a test or benchmark program Xlib's default handler would end the process on
    the first harmless error (an X server without a window manager, such as Xvfb, lacks some of
    the atoms the framework asks for). Xlib is loaded at run time, so nothing here needs its
    headers; without a display this does nothing. */
inline void makeXErrorsNonFatal()
{
    static const bool done = []
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return false;
        // libX11 stays loaded: the framework holds its own handle to it.
        auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (x11 == nullptr)
            return false;
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);
        auto setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler"));
        if (setHandler == nullptr)
            return false;
        setHandler ([] (void*, void*) { return 0; });
        return true;
    }();
    static_cast<void> (done);
}
} // namespace vantrel::test
