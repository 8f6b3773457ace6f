#pragma once

#include "corvel/widgets/CoalescedAsyncCall.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace corvel::widgets
{
/** Listens to a list of parameters of a parameter tree and runs a callback on the message thread,
    with the identifier of the parameter that changed, whatever thread changed it.

    Changes are coalesced per identifier: while a run for an identifier is still queued, further
    changes of that parameter post nothing, so host automation at audio rate cannot flood the
    message queue, and the change itself (on the audio thread) allocates nothing. Every identifier
    that changed still gets its own run, which reads the value current when it runs.

    Runs already queued when the listener is destroyed still happen: each holds its own reference to
    the callback. A callback that touches a component must therefore go through a guard; the two
    factory functions below are that guard. */
class AsyncParamListener : public juce::AudioProcessorValueTreeState::Listener
{
public:
    using Callback = std::function<void (const juce::String& parameterId)>;

    AsyncParamListener (juce::AudioProcessorValueTreeState& state, juce::StringArray parameterIds, Callback callback);

    /** The callback ignores the identifier; an empty function makes every run do nothing. */
    AsyncParamListener (juce::AudioProcessorValueTreeState& state, juce::StringArray parameterIds,
                        std::function<void()> callback);

    ~AsyncParamListener() override;

    /** Runs on the thread that changed the parameter; only marks and (at most once) posts. */
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    /** fn (component) on the message thread, only while the component still exists. */
    template <typename T, typename Fn>
    static std::unique_ptr<AsyncParamListener> forComponent (juce::AudioProcessorValueTreeState& state,
                                                             juce::StringArray parameterIds, T& component, Fn fn)
    {
        juce::Component::SafePointer<T> safe (&component);
        return std::make_unique<AsyncParamListener> (state, std::move (parameterIds),
                                                     std::function<void()> ([safe, fn]() mutable
                                                                            {
                                                                                if (auto* c = safe.getComponent())
                                                                                    fn (*c);
                                                                            }));
    }

    /** fn (component, parameterId) on the message thread, only while the component still exists. */
    template <typename T, typename Fn>
    static std::unique_ptr<AsyncParamListener> forComponentWithParameterId (juce::AudioProcessorValueTreeState& state,
                                                                            juce::StringArray parameterIds,
                                                                            T& component, Fn fn)
    {
        juce::Component::SafePointer<T> safe (&component);
        return std::make_unique<AsyncParamListener> (state, std::move (parameterIds),
                                                     Callback ([safe, fn] (const juce::String& id) mutable
                                                               {
                                                                   if (auto* c = safe.getComponent())
                                                                       fn (*c, id);
                                                               }));
    }

    const juce::StringArray& getParameterIds() const noexcept { return parameterIds; }

private:
    juce::AudioProcessorValueTreeState& state;
    juce::StringArray parameterIds;
    std::shared_ptr<const Callback> callback;
    std::vector<CoalescedAsyncCall> pendingCalls; // one per identifier, in list order

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncParamListener)
};
} // namespace corvel::widgets
