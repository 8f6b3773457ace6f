#pragma once

// Counts the mutex locks (every critical section and standard mutex of the program, the
// framework's included) that the current thread takes while a counting scope is open. The
// counting itself is done by CountingLockHooks.h, which ONE source file of a test program
// includes; any file may include this one to open a scope.

namespace counting_locks
{
inline thread_local bool active = false;
inline thread_local long locks = 0;

inline void noteLock() noexcept
{
    if (active)
        ++locks;
}

/** Counts this thread's locks from zero while it lives. */
struct Scope
{
    Scope() noexcept
    {
        locks = 0;
        active = true;
    }
    ~Scope() noexcept { active = false; }
    long count() const noexcept { return locks; }
};
} // namespace counting_locks
