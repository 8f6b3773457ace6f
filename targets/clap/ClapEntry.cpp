// The CLAP entry point of Vantrel.clap: one factory with one plug-in.

#include "targets/clap/ClapAbi.h"
#include "targets/clap/ClapPlugin.h"

#include <cstring>
#include <mutex>

namespace vantrel::clap
{
namespace
{
const char* const pluginFeatures[] = { "instrument", "synthesizer", "bass", "phase distortion", nullptr };

const PluginDescriptor pluginDescriptor {
    abiVersion,
    "audio.corvel.vantrel",
    "Vantrel",
    "Corvel Audio",
    "",
    "",
    "",
    VANTREL_VERSION_STRING,
    "Phase distortion bass synth.",
    pluginFeatures,
};

// Hosts may call init and deinit more than once and from several threads; each init is matched
// by a deinit. Nothing is set up here: each plug-in instance brings the framework up itself.
std::mutex entryMutex;
int entryInitCount = 0;

bool entryInit (const char*)
{
    const std::lock_guard<std::mutex> lock (entryMutex);
    ++entryInitCount;
    return true;
}

void entryDeinit()
{
    const std::lock_guard<std::mutex> lock (entryMutex);
    if (entryInitCount > 0)
        --entryInitCount;
}

std::uint32_t factoryPluginCount (const PluginFactory*) { return 1; }

const PluginDescriptor* factoryDescriptor (const PluginFactory*, std::uint32_t index)
{
    return index == 0 ? &pluginDescriptor : nullptr;
}

const Plugin* factoryCreate (const PluginFactory*, const Host* host, const char* pluginId)
{
    if (host == nullptr || pluginId == nullptr || ! isCompatible (host->clapVersion)
        || std::strcmp (pluginId, pluginDescriptor.id) != 0)
        return nullptr;

    auto* instance = new ClapPlugin (host, &pluginDescriptor);
    return instance->clapPlugin();
}

const PluginFactory pluginFactory { factoryPluginCount, factoryDescriptor, factoryCreate };

const void* entryGetFactory (const char* factoryId)
{
    if (factoryId != nullptr && std::strcmp (factoryId, pluginFactoryId) == 0)
        return &pluginFactory;
    return nullptr;
}
} // namespace
} // namespace vantrel::clap

extern "C" __attribute__ ((visibility ("default"))) const vantrel::clap::PluginEntry clap_entry {
    vantrel::clap::abiVersion,
    vantrel::clap::entryInit,
    vantrel::clap::entryDeinit,
    vantrel::clap::entryGetFactory,
};
