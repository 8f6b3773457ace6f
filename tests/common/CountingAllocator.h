#pragma once

// Counts heap allocations made by the current thread while a counting scope is open. Include this
// header in exactly ONE source file of a test program: it replaces that program's global
// allocation functions. They only forward to the normal allocator and count nothing unless a test
// opens a scope on its own thread, so no other test sees any difference.

#include <cstdlib>
#include <new>

namespace counting_allocator
{
inline thread_local bool active = false;
inline thread_local long allocations = 0;

inline void noteAllocation() noexcept
{
    if (active)
        ++allocations;
}

/** Counts this thread's allocations from zero while it lives. */
struct Scope
{
    Scope() noexcept
    {
        allocations = 0;
        active = true;
    }
    ~Scope() noexcept { active = false; }
    long count() const noexcept { return allocations; }
};
} // namespace counting_allocator

// malloc and free pair up here; the compiler cannot see that these replace the global forms.
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new (std::size_t size)
{
    counting_allocator::noteAllocation();
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    counting_allocator::noteAllocation();
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    counting_allocator::noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    counting_allocator::noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }

// AddressSanitizer owns malloc itself; under it only operator new is counted.
#if defined(__GLIBC__) && ! defined(__SANITIZE_ADDRESS__)
// The framework's own buffers come from malloc directly; count those too (glibc exports its
// allocator under these names, so forwarding is exact).
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);

extern "C" void* malloc (std::size_t size)
{
    counting_allocator::noteAllocation();
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size)
{
    counting_allocator::noteAllocation();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* p, std::size_t size)
{
    counting_allocator::noteAllocation();
    return __libc_realloc (p, size);
}
#endif
