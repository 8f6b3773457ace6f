#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/SkippedTime.h"
#include "targets/clap/ClapAbi.h"
#include "targets/clap/ClapPlayHead.h"
#include "targets/clap/NoteTranslator.h"
#include "targets/clap/ParameterEventQueue.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace vantrel::clap
{
class ClapEditorHost;

/** One CLAP plug-in instance around the program's audio processor. It talks to the processor only
    through the framework's audio-processor interface (prepare, process, release, state, editor,
    parameters and their listeners, play head), so the processor never learns which wrapper it
    runs in.

    Threads follow the ABI: construction on any thread (nothing of the framework is touched then),
    everything else on the host's main thread, which becomes the framework's message thread in
    init, except process (audio thread), flush (audio thread while active) and the thread-safe
    value and text queries. */
class ClapPlugin final : private juce::AudioProcessorListener
{
public:
    ClapPlugin (const Host* host, const PluginDescriptor* descriptor);
    ~ClapPlugin() override;

    const Plugin* clapPlugin() const noexcept { return &plugin; }

    /** The processor it wraps (null before init); the instance of a plug-in handle is found
        through the handle's plugin data. */
    juce::AudioProcessor* getProcessor() const noexcept { return processor.get(); }
    static ClapPlugin* fromPlugin (const Plugin* p) noexcept { return p != nullptr ? static_cast<ClapPlugin*> (p->pluginData) : nullptr; }

    /** One record per processor parameter, in the processor's order. */
    struct ParameterRecord
    {
        juce::RangedAudioParameter* parameter = nullptr;
        ClapId id = invalidId;
        std::uint32_t index = 0; // in the processor's parameter list
        bool isChoice = false;
        bool isSwitch = false;
    };

private:
    friend struct ClapPluginCallbacks;

    // Plug-in object
    bool init();
    bool activate (double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void deactivate();
    void reset();
    void stopProcessing();
    ProcessStatus process (const Process& process);
    const void* getExtension (const char* id) const;
    void onMainThread();

    // Parameters
    const ParameterRecord* findParameter (ClapId id, const void* cookie = nullptr) const noexcept;
    bool getParameterInfo (std::uint32_t index, ParamInfo& info) const;
    bool getParameterValue (ClapId id, double& value) const;
    bool parameterValueToText (ClapId id, double value, char* buffer, std::uint32_t capacity) const;
    bool parameterTextToValue (ClapId id, const char* text, double& value) const;
    void flushParameters (const InputEvents* in, const OutputEvents* out);
    void applyHostValue (const ParameterRecord& record, double plainValue);
    bool performEditorGesture (ClapId id, double plainValue);
    int recordIndexFor (int processorIndex) const noexcept;

    // Events the plug-in sends
    void queueOutgoing (const OutgoingParameterEvent& event);
    void sendOutgoing (const OutputEvents* out, std::uint32_t blockEnd);
    bool pushToHost (const OutputEvents* out, const OutgoingParameterEvent& event, std::uint32_t time) const;
    void requestMainThreadWork();

    // State
    bool saveState (const OutputStream* stream);
    bool loadState (const InputStream* stream);

    // Audio
    void renderRange (const Process& process, std::uint32_t start, std::uint32_t end);
    std::uint32_t getTailSamples() const;

    // juce::AudioProcessorListener: changes made by the processor or its editor
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;

    template <typename Extension>
    const Extension* hostExtension (const char* id) const;

    Plugin plugin {};
    const Host* host = nullptr;

    const HostParams* hostParams = nullptr;
    const HostState* hostState = nullptr;
    const HostLatency* hostLatency = nullptr;
    const HostGui* hostGui = nullptr;
    const HostTimerSupport* hostTimers = nullptr;
    const HostPosixFdSupport* hostFds = nullptr;

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<ClapEditorHost> editorHost;
    bool initialised = false;

    std::vector<ParameterRecord> parameters;
    std::vector<int> recordOfProcessorIndex; // -1: not published
    std::vector<std::pair<ClapId, std::uint32_t>> parameterIdOrder; // sorted by id
    std::unique_ptr<std::atomic<bool>[]> gestureOpen;

    // Outgoing events: from other threads through the queue, from the audio thread itself (while
    // it runs this instance's process or flush) through a fixed array sent at the end of the call.
    ParameterEventQueue outgoing;
    struct TimedEvent
    {
        OutgoingParameterEvent event;
        std::uint32_t time = 0;
    };
    std::array<TimedEvent, 256> audioThreadEvents {};
    std::size_t numAudioThreadEvents = 0;
    std::uint32_t renderPosition = 0;

    std::atomic<bool> valuesRescanPending { false };
    std::atomic<bool> stateDirtyPending { false };
    std::atomic<bool> latencyChangePending { false };

    // Processing
    bool active = false;
    bool activating = false;
    bool latencyChangedWhileActivating = false;
    bool hasBeenActivated = false;
    int reportedLatency = 0;
    std::atomic<bool> resetPending { false };
    // Time the host did not process (stop_processing, a skip in its steady time): the next
    // process call first runs a silent block of no length, as the host's bypass would.
    std::atomic<bool> pausePending { false };
    SkippedTime skippedTime;
    double sampleRate = 44100.0;
    std::uint32_t blockLimit = 0;
    ClapPlayHead playHead;
    NoteTranslator notes;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> scratch;

    JUCE_DECLARE_NON_COPYABLE (ClapPlugin)
};
} // namespace vantrel::clap
