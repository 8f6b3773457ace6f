#include "targets/clap/HostRunLoop.h"

#include <juce_events/juce_events.h>

// The framework's hooks for plug-ins whose host owns the run loop: the set of watched descriptors
// with a change notification, and dispatching of one descriptor's callback.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <vector>

namespace juce
{
// Defined by the framework's Linux message loop: runs the callbacks of every ready descriptor once;
// returns false when nothing was pending.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace vantrel::clap
{
namespace
{
constexpr std::uint32_t timerPeriodMs = 16;
constexpr int callbackRequestIntervalMs = 20;
constexpr int maxDispatchRounds = 32;

/** For hosts without timer or fd support: asks for a main-thread callback at a steady rate. */
class CallbackRequester final : public juce::Thread
{
public:
    explicit CallbackRequester (const Host* h) : juce::Thread ("Vantrel CLAP callback requests"), host (h)
    {
        startThread();
    }

    ~CallbackRequester() override { stopThread (1000); }

    void run() override
    {
        while (! threadShouldExit())
        {
            if (host->requestCallback != nullptr)
                host->requestCallback (host);
            wait (callbackRequestIntervalMs);
        }
    }

private:
    const Host* host;
};

class RunLoop final : private juce::LinuxEventLoopInternal::Listener
{
public:
    RunLoop() { juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this); }

    ~RunLoop() override
    {
        releaseDriver();
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
    }

    void add (const void* owner, const RunLoopHost& services)
    {
        clients.push_back ({ owner, services });
        if (driverOwner == nullptr)
            driveFrom (clients.front());
    }

    void remove (const void* owner)
    {
        if (driverOwner == owner)
            releaseDriver();

        clients.erase (std::remove_if (clients.begin(), clients.end(),
                                       [owner] (const Client& c) { return c.owner == owner; }),
                       clients.end());

        if (driverOwner == nullptr && ! clients.empty())
            driveFrom (clients.front());
    }

    bool isEmpty() const noexcept { return clients.empty(); }

    bool ownsTimer (const void* owner, ClapId id) const noexcept
    {
        return owner == driverOwner && timerRegistered && id == timerId;
    }

    void catchUp()
    {
        if (fdsNeedSync.exchange (false))
            syncFds();
    }

private:
    struct Client
    {
        const void* owner;
        RunLoopHost services;
    };

    void driveFrom (const Client& client)
    {
        driverOwner = client.owner;
        driver = client.services;
        const auto* host = driver.host;

        if (driver.timers != nullptr && driver.timers->registerTimer != nullptr)
            timerRegistered = driver.timers->registerTimer (host, timerPeriodMs, &timerId);

        if (driver.fds != nullptr && driver.fds->registerFd != nullptr)
            syncFds();

        if (! timerRegistered && registeredFds.empty())
            requester = std::make_unique<CallbackRequester> (host);
    }

    void releaseDriver()
    {
        if (driverOwner == nullptr)
            return;

        requester.reset();

        if (timerRegistered && driver.timers->unregisterTimer != nullptr)
            driver.timers->unregisterTimer (driver.host, timerId);
        timerRegistered = false;
        timerId = invalidId;

        if (driver.fds != nullptr && driver.fds->unregisterFd != nullptr)
            for (const int fd : registeredFds)
                driver.fds->unregisterFd (driver.host, fd);
        registeredFds.clear();

        driverOwner = nullptr;
        driver = {};
    }

    /** Brings the host's set of watched descriptors in line with the framework's. */
    void syncFds()
    {
        if (driverOwner == nullptr || driver.fds == nullptr || driver.fds->registerFd == nullptr)
            return;

        const auto current = juce::LinuxEventLoopInternal::getRegisteredFds();
        const std::set<int> wanted (current.begin(), current.end());

        for (auto it = registeredFds.begin(); it != registeredFds.end();)
        {
            if (wanted.count (*it) == 0)
            {
                if (driver.fds->unregisterFd != nullptr)
                    driver.fds->unregisterFd (driver.host, *it);
                it = registeredFds.erase (it);
            }
            else
            {
                ++it;
            }
        }

        for (const int fd : wanted)
            if (registeredFds.count (fd) == 0 && driver.fds->registerFd (driver.host, fd, posixFdRead | posixFdError))
                registeredFds.insert (fd);
    }

    void fdCallbacksChanged() override
    {
        // The framework adds and removes descriptors on its message thread, which is the host's
        // main thread; anything else waits for the next main-thread callback.
        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            syncFds();
        }
        else
        {
            fdsNeedSync = true;
            if (driver.host != nullptr && driver.host->requestCallback != nullptr)
                driver.host->requestCallback (driver.host);
        }
    }

    std::vector<Client> clients;
    const void* driverOwner = nullptr;
    RunLoopHost driver;
    bool timerRegistered = false;
    ClapId timerId = invalidId;
    std::set<int> registeredFds;
    std::unique_ptr<CallbackRequester> requester;
    std::atomic<bool> fdsNeedSync { false };
};

/** The loop exists while an instance is attached. It is deliberately not a static object with a
    destructor: a host that unloads the module without destroying its instances must not have
    their hosts called back from static destruction. */
RunLoop*& theRunLoop()
{
    static RunLoop* loop = nullptr;
    return loop;
}
} // namespace

namespace HostRunLoop
{
void attach (const void* owner, const RunLoopHost& services)
{
    auto& loop = theRunLoop();
    if (loop == nullptr)
        loop = new RunLoop();
    loop->add (owner, services);
}

void detach (const void* owner)
{
    auto& loop = theRunLoop();
    if (loop == nullptr)
        return;

    loop->remove (owner);
    if (loop->isEmpty())
    {
        delete loop;
        loop = nullptr;
    }
}

void onTimer (const void* owner, ClapId timerId)
{
    auto& loop = theRunLoop();
    if (loop != nullptr && loop->ownsTimer (owner, timerId))
        dispatchPending();
}

void onFd (int fd)
{
    if (theRunLoop() != nullptr)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}

void dispatchPending()
{
    auto& loop = theRunLoop();
    if (loop == nullptr)
        return;

    loop->catchUp();

    for (int round = 0; round < maxDispatchRounds; ++round)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
}
} // namespace HostRunLoop
} // namespace vantrel::clap
