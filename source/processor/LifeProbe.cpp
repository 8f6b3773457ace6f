/*
 * Holds at most one probe, process-wide, in an atomic pointer. takeFrom installs a probe when a
 * host context hands one over, and the three report calls pass each event to the installed probe.
 * Until a probe is installed, the report calls do nothing, so processors built earlier are never
 * seen.
 */
#include "processor/LifeProbe.h"

// The interfaces only: the framework's VST3 hosting already compiles the SDK's definitions.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <atomic>

namespace vantrel
{
namespace
{
// Shared by every processor in the process and stays null until a host context offers a probe. A
// later offer replaces the earlier one.
std::atomic<LifeProbe*> installed { nullptr };
} // namespace

const char LifeProbe::iid[16] = { 'v', 'a', 'n', 't', 'r', 'e', 'l', '.', 'l', 'i', 'f', 'e', 'p', 'r', 'b', '1' };

void LifeProbe::takeFrom (Steinberg::FUnknown* hostContext)
{
    void* offered = nullptr;
    // If the query succeeds but yields null, the probe already installed is kept.
    if (hostContext != nullptr && hostContext->queryInterface (iid, &offered) == Steinberg::kResultOk && offered != nullptr)
        installed.store (static_cast<LifeProbe*> (offered));
}

void LifeProbe::reportConstructing (const void* instance, const MessageThreadHold* hold)
{
    if (auto* probe = installed.load())
        probe->constructing (instance, hold);
}

void LifeProbe::reportEnding (const void* instance)
{
    if (auto* probe = installed.load())
        probe->ending (instance);
}

void LifeProbe::reportVisit (const void* instance, bool reached)
{
    if (auto* probe = installed.load())
        probe->visited (instance, reached);
}
} // namespace vantrel
