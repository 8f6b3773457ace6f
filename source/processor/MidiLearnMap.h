#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace vantrel
{
/** Bindings of MIDI controller numbers to parameters, learning, and the hand-over of learned moves
    from the audio thread to the threads that tell the host.

    A controller binds to at most one parameter; a parameter may be bound from several controllers.
    The audio thread writes a learned parameter's value at once, into its raw value (the voices
    follow in the same block) and into the parameter itself (the state a host saves holds it from
    then on), and leaves the value to be told: publishLearnedValues, on a thread that may tell the
    host, sets it through the parameter object so the host, the parameter tree and every listener
    hear of it.

    Threads: the bindings and the armed target are relaxed atomics (message thread arms, cancels and
    restores; audio thread learns and reads). A learned value is written before its pending flag is
    raised (release) and read after the flag is taken (acquire); each flag is taken by one
    publisher, whichever thread it runs on. */
class MidiLearnMap
{
public:
    static constexpr int numControllers = 128;

    MidiLearnMap();

    /** Called once the processor's parameter list is complete: keeps references to the list and
        its raw values (same order) and sizes the learned-value arrays. Message thread. */
    void attach (const std::vector<juce::RangedAudioParameter*>& parameters,
                 const std::vector<std::atomic<float>*>& rawValues);

    //==============================================================================
    // Message thread.
    /** Arms learning for the parameter at this index (-1 or any invalid index disarms). */
    void arm (int parameterIndex) noexcept;
    void cancel() noexcept { arm (-1); }
    int getPendingParameter() const noexcept { return pendingLearn.load (std::memory_order_relaxed); }

    /** The parameter index bound to a controller, or -1. */
    int getBinding (int controller) const noexcept;
    /** Binds a controller 0..127 to a parameter index (-1 unbinds); false when either is invalid. */
    bool bind (int controller, int parameterIndex) noexcept;
    void unbindAll() noexcept;

    /** Tells the host, the parameter tree and the listeners about every parameter that a controller
        moved since the last call: as one whole edit each (asEdits: gestures begun and ended, which
        only the host's own thread may announce), or as a plain change, which the VST3 wrapper
        off its message thread keeps to report at the end of the next process call. Any thread
        but the audio thread. */
    void publishLearnedValues (bool asEdits);

    //==============================================================================
    // Audio thread.
    /** A controller message other than all-notes-off and all-sound-off: learns it when armed and
        sets the bound parameter's raw value and value; neither allocates nor locks. */
    void handleController (int controller, int value) noexcept;

private:
    bool isParameterIndex (int index) const noexcept { return index >= 0 && index < numParameters; }
    void publish (int parameterIndex, float normalisedValue, bool asEdit);

    const std::vector<juce::RangedAudioParameter*>* parameterList = nullptr;
    const std::vector<std::atomic<float>*>* rawValueList = nullptr;
    int numParameters = 0;

    std::array<std::atomic<int>, numControllers> ccToParameter;
    std::atomic<int> pendingLearn { -1 };
    std::unique_ptr<std::atomic<float>[]> learnedValues;
    std::unique_ptr<std::atomic<bool>[]> learnedPending;
};
} // namespace vantrel
