#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace Steinberg
{
class FUnknown;
namespace Vst
{
class IComponentHandler;
}
} // namespace Steinberg

namespace vantrel
{
/** The VST3 host's own line for edits (its component handler), for values the VST3 wrapper
    would otherwise only report.

    The wrapper tells a host of a value that changed as an edit only on its message thread. A host
    that runs without the plug-in's editor calls the edit controller on a thread of its own (its
    user-interface thread), which the wrapper does not take for its message thread: a program the
    host sets there changes every value, and the wrapper only keeps each one to report at the end
    of the next process call. Many hosts keep the controls they save, show and automate from edits
    alone and take a reported value for a meter's, so their controls would go on holding the old
    sound. This line sends such values as edits, from inside the host's own call, on its thread.

    It stays silent in a host that gives the wrapper its handler only after connecting the
    plug-in's two halves (the wrapper passes it on only while connecting), and outside VST3. */
class Vst3EditLine
{
public:
    Vst3EditLine() = default;
    ~Vst3EditLine();

    /** Takes the parameters in layout order and works out the identifier the wrapper gives each;
        inVst3 when the processor runs in the VST3 wrapper. */
    void attach (const std::vector<juce::RangedAudioParameter*>& parameters, bool inVst3);

    /** The host's component handler as the wrapper passes it on (null for none). */
    void setHandler (Steinberg::FUnknown* handler);

    /** True when a change made on the calling thread reaches the host as an edit: on the VST3
        wrapper's message thread the wrapper's own, elsewhere this line's, when it has a handler. */
    bool reachesHostAsEdits() const noexcept;

    /** Sends the value of the parameter at this position to the host as one whole edit (begun,
        performed and ended), unless the calling thread is the wrapper's message thread (the
        wrapper tells the host there itself) or there is no handler. Only from a host's call,
        on the host's thread: never from a block, nor from a thread of the plug-in's own. */
    void edit (size_t index, float value01) noexcept;

    /** The identifier the VST3 wrapper gives a parameter with this ID. */
    static std::uint32_t vst3ParameterId (const juce::String& parameterId) noexcept;

private:
    std::vector<std::uint32_t> ids;
    bool vst3 = false;
    std::atomic<Steinberg::Vst::IComponentHandler*> handler { nullptr };

    JUCE_DECLARE_NON_COPYABLE (Vst3EditLine)
};
} // namespace vantrel
