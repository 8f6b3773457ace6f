// Loads the shared libraries that Vantrel.clap calls through generated stubs (see
// deferred-library-stubs.sh) the first time one of their functions is called, so that a host's
// scan of the plug-in does not pay for loading them.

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
    auto* library = function->library;
    void* handle = library->handle.load (std::memory_order_acquire);
    if (handle == nullptr)
    {
        handle = dlopen (library->soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (handle == nullptr)
            failToLoad ("library", library->soname);
        library->handle.store (handle, std::memory_order_release);
    }

    void* address = dlsym (handle, function->name);
    if (address == nullptr)
        failToLoad ("function", function->name);
    function->address.store (address, std::memory_order_release);
    return address;
}
