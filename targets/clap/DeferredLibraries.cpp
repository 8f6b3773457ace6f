// Loads the shared libraries that Vantrel.clap calls through generated stubs (see
// deferred-library-stubs.sh) the first time one of their functions is called, so that a host's
// scan of the plug-in does not pay for loading them.

#include "targets/clap/DeferredLibraries.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace
{
// Layouts written by the stub generator.
struct DeferredLibrary
{
    const char* soname;
    std::atomic<void*> handle;
};

struct DeferredFunction
{
    std::atomic<void*> address;
    const char* name;
    DeferredLibrary* library;
};

void* openLibrary (DeferredLibrary& library)
{
    void* handle = library.handle.load (std::memory_order_acquire);
    if (handle == nullptr)
    {
        handle = dlopen (library.soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (handle != nullptr)
            library.handle.store (handle, std::memory_order_release);
    }
    return handle;
}

[[noreturn]] void failToLoad (const char* what, const char* name)
{
    std::fprintf (stderr, "Vantrel: cannot load %s %s: %s\n", what, name, dlerror());
    std::abort();
}
} // namespace

// Called by a stub on its first call (several threads may race here: each finds the same address).
// The library stays loaded for the rest of the process, as later calls jump into it directly and
// static objects torn down when the plug-in is unloaded may still call it.
extern "C" __attribute__ ((visibility ("hidden"))) void* vantrelLoadDeferredFunction (DeferredFunction* function)
{
    void* handle = openLibrary (*function->library);
    if (handle == nullptr)
        failToLoad ("library", function->library->soname);

    void* address = dlsym (handle, function->name);
    if (address == nullptr)
        failToLoad ("function", function->name);
    function->address.store (address, std::memory_order_release);
    return address;
}

#if VANTREL_DEFERRED_LIBRARIES
extern "C" DeferredLibrary* vantrelDeferredLibraryTable[];
#endif

// A plug-in instance loads every deferred library before it does anything else, so a library
// missing from the system fails the instance's start (which a host reports) instead of ending the
// host's process at some later first call.
bool vantrel::clap::loadDeferredLibraries()
{
#if VANTREL_DEFERRED_LIBRARIES
    for (auto** library = vantrelDeferredLibraryTable; *library != nullptr; ++library)
        if (openLibrary (**library) == nullptr)
        {
            std::fprintf (stderr, "Vantrel: cannot load library %s: %s\n", (*library)->soname, dlerror());
            return false;
        }
#endif
    return true;
}
