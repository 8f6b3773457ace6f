#pragma once

#include "targets/clap/ClapAbi.h"

namespace vantrel::clap
{
/** What one plug-in instance's host offers for running the framework's message loop. */
struct RunLoopHost
{
    const Host* host = nullptr;
    const HostTimerSupport* timers = nullptr;
    const HostPosixFdSupport* fds = nullptr;
};

/** Runs the framework's Linux message loop on the host's main thread, which the plug-in makes the
    framework's message thread. The loop is process-wide, so one attached instance at a time lends
    its host: the loop registers every file descriptor the framework watches (its message queue,
    the X display) with the host's fd support and keeps a periodic timer with its timer support;
    when that instance goes, the next one takes over. A host that offers neither is asked for
    main-thread callbacks at a steady rate instead.

    All functions are for the main thread only. */
namespace HostRunLoop
{
    /** Adds an instance (its identity is any unique pointer) and its host's services. */
    void attach (const void* owner, const RunLoopHost& services);

    /** Removes an instance; unregisters everything registered through its host. */
    void detach (const void* owner);

    /** The host's timer fired for this instance. */
    void onTimer (const void* owner, ClapId timerId);

    /** A registered descriptor is ready. */
    void onFd (int fd);

    /** Dispatches whatever the framework has pending (messages, timers, window events). Also
        catches up on descriptor changes that happened off the main thread. */
    void dispatchPending();
} // namespace HostRunLoop
} // namespace vantrel::clap
