#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace corvel::widgets
{
/** Runs a callback for each notification of a change broadcaster (the broadcaster already delivers
    on the message thread, and several changes sent before it runs arrive as one). */
class AsyncChangeListener : public juce::ChangeListener
{
public:
    AsyncChangeListener (juce::ChangeBroadcaster& broadcaster, std::function<void()> callback);
    ~AsyncChangeListener() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** fn (component), only while the component still exists. */
    template <typename T, typename Fn>
    static std::unique_ptr<AsyncChangeListener> forComponent (juce::ChangeBroadcaster& broadcaster, T& component, Fn fn)
    {
        juce::Component::SafePointer<T> safe (&component);
        return std::make_unique<AsyncChangeListener> (broadcaster, [safe, fn]() mutable
                                                      {
                                                          if (auto* c = safe.getComponent())
                                                              fn (*c);
                                                      });
    }

private:
    juce::ChangeBroadcaster& broadcaster;
    std::function<void()> callback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncChangeListener)
};
} // namespace corvel::widgets
