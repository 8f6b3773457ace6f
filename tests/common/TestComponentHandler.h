#pragma once

// Include the VST3 interfaces first (JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY, juce_VST3Headers.h).
#include <juce_audio_processors/juce_audio_processors.h>

namespace vantrel::test
{
/** A VST3 host's component handler that a test owns for as long as the processor it is given
    to: no reference counting, no gestures, no restarts; what the host does with an edit is
    performEdit's. */
class TestComponentHandler : public Steinberg::Vst::IComponentHandler
{
public:
    virtual ~TestComponentHandler() = default;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (queried, Steinberg::FUnknown::iid)
            || Steinberg::FUnknownPrivate::iidEqual (queried, Steinberg::Vst::IComponentHandler::iid))
        {
            *obj = this;
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32) override { return Steinberg::kResultOk; }
};
} // namespace vantrel::test
