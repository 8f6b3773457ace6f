#pragma once

// Replaces the program's pthread_mutex_lock and pthread_mutex_trylock (where every critical
// section and standard mutex ends up) with forms that count for CountingLocks.h and forward to the
// normal ones. Include this header in exactly ONE source file of a test program; they count
// nothing unless a test opens a scope on its own thread.

#include "common/CountingLocks.h"

#include <dlfcn.h>
#include <pthread.h>

namespace counting_locks::detail
{
using LockFunction = int (*) (pthread_mutex_t*);

// Looked up on first use: a sanitizer's run-time locks mutexes before any static initialiser of
// the program runs.
inline LockFunction nextFunction (const char* name) noexcept
{
    return reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, name));
}
} // namespace counting_locks::detail

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    counting_locks::noteLock();
    static const counting_locks::detail::LockFunction realLock = counting_locks::detail::nextFunction ("pthread_mutex_lock");
    return realLock (mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    counting_locks::noteLock();
    static const counting_locks::detail::LockFunction realTryLock = counting_locks::detail::nextFunction ("pthread_mutex_trylock");
    return realTryLock (mutex);
}
