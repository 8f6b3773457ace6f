#include "processor/Vst3EditLine.h"

// The interfaces only: the framework's VST3 hosting already compiles the SDK's definitions.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

namespace vantrel
{
Vst3EditLine::~Vst3EditLine() { setHandler (nullptr); }

void Vst3EditLine::attach (const std::vector<juce::RangedAudioParameter*>& parameters, bool inVst3)
{
    vst3 = inVst3;
    ids.clear();
    ids.reserve (parameters.size());
    for (const auto* parameter : parameters)
        ids.push_back (vst3ParameterId (parameter->getParameterID()));
}

void Vst3EditLine::setHandler (Steinberg::FUnknown* unknown)
{
    // The wrapper passes the controller's handler, an IComponentHandler, as its base; asking the
    // host's object for the interface again keeps to what the host itself answers for.
    Steinberg::Vst::IComponentHandler* fresh = nullptr;
    if (unknown != nullptr
        && unknown->queryInterface (Steinberg::Vst::IComponentHandler::iid, reinterpret_cast<void**> (&fresh)) != Steinberg::kResultOk)
        fresh = nullptr;
    if (auto* old = handler.exchange (fresh))
        old->release();
}

bool Vst3EditLine::reachesHostAsEdits() const noexcept
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        return vst3;
    return handler.load() != nullptr;
}

void Vst3EditLine::edit (size_t index, float value01) noexcept
{
    auto* target = handler.load();
    if (target == nullptr || index >= ids.size() || juce::MessageManager::existsAndIsCurrentThread())
        return;
    // The interface has every edit begun and ended around the value it performs.
    const auto id = ids[index];
    target->beginEdit (id);
    target->performEdit (id, static_cast<Steinberg::Vst::ParamValue> (value01));
    target->endEdit (id);
}

std::uint32_t Vst3EditLine::vst3ParameterId (const juce::String& parameterId) noexcept
{
    // As the wrapper numbers a parameter in its default configuration, which this program keeps:
    // the hash of its ID without the top bit, which some hosts take for a sign.
    return static_cast<std::uint32_t> (parameterId.hashCode()) & ~(std::uint32_t { 1 } << 31);
}
} // namespace vantrel
