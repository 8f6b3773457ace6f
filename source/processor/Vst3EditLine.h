#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <mutex>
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
    would otherwise leave to be reported.

    The wrapper tells a host of a value that changed as an edit only on its message thread. A host
    that runs without the plug-in's editor calls the edit controller on a thread of its own (its
    user-interface thread), which the wrapper does not take for its message thread: a program the
    host sets there changes every value, and the wrapper only keeps each one to report at the end
    of the next process call. Many hosts keep the controls they save, show and automate from edits
    alone and take a reported value for a meter's, so their controls go on holding the old sound.
    This line says whether the host takes edits that way (it then gets the values of a whole
    sound as edits through this line once the run of replacements is over, from the wrapper's
    message thread: see HostValueSync), and sends a restore's values as edits in the same call,
    on the host's own thread: they reach the host before anything it does next, and carry what
    plays.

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

    /** True when edit() would reach the host from the calling thread: a handler is there and the
        thread is not the wrapper's message thread. */
    bool carriesEdits() const noexcept;

    /** True when the wrapper itself tells the host every change made on the calling thread as
        an edit, the moment it is made: in VST3, on the wrapper's message thread. */
    bool wrapperTellsEdits() const noexcept;

    /** Sends the value of the parameter at this position to the host as an edit, unless the
        wrapper does (the calling thread is its message thread) or there is no handler. Never
        from a block: a host takes edits on the thread that calls the edit controller. */
    void edit (size_t index, float value01) noexcept;

    /** Sends the value to the host as an edit from any thread but the audio thread, the
        wrapper's message thread included (for a value the wrapper passed on only as a report),
        when there is a handler and the line is open; true when it was sent. */
    bool tell (size_t index, float value01) noexcept;

    /** The host has deactivated the plug-in (as it does before it ends an instance), or has not
        activated it yet: until open() no tell() reaches the host, and one under way when this
        is called has ended when it returns. Values the host's own calls pass on (edit()) go on
        reaching it: hosts restore states while the plug-in is inactive. Any thread but the audio
        thread. */
    void close();
    /** The host has activated the plug-in. */
    void open();

    /** The identifier the VST3 wrapper gives a parameter with this ID. */
    static std::uint32_t vst3ParameterId (const juce::String& parameterId) noexcept;

private:
    std::vector<std::uint32_t> ids;
    bool vst3 = false;
    std::atomic<Steinberg::Vst::IComponentHandler*> handler { nullptr };
    // Held while tell() calls the host, so that close() waits for it: a host ends an instance
    // (its controller first) on its own thread while the wrapper's message thread may be telling.
    std::mutex tellLock;
    bool closed = true; // until the host first activates the plug-in

    JUCE_DECLARE_NON_COPYABLE (Vst3EditLine)
};
} // namespace vantrel
