#include "corvel/widgets/AsyncParamListener.h"

namespace corvel::widgets
{
AsyncParamListener::AsyncParamListener (juce::AudioProcessorValueTreeState& tree, juce::StringArray ids,
                                        Callback cb)
    : state (tree), parameterIds (std::move (ids)), callback (std::make_shared<const Callback> (std::move (cb)))
{
    // The runs are made once, here on the message thread; a change only triggers its identifier's.
    pendingCalls.reserve (static_cast<size_t> (parameterIds.size()));
    for (const auto& id : parameterIds)
        pendingCalls.emplace_back ([shared = callback, id]
                                   {
                                       if (*shared)
                                           (*shared) (id);
                                   });

    for (const auto& id : parameterIds)
        state.addParameterListener (id, this);
}

AsyncParamListener::AsyncParamListener (juce::AudioProcessorValueTreeState& tree, juce::StringArray ids,
                                        std::function<void()> cb)
    : AsyncParamListener (tree, std::move (ids), Callback ([fn = std::move (cb)] (const juce::String&)
                                                           {
                                                               if (fn)
                                                                   fn();
                                                           }))
{
}

AsyncParamListener::~AsyncParamListener()
{
    // Removing takes the parameter's listener lock, so a notification running on another thread
    // finishes before the marks and runs below are released, and none starts afterwards.
    for (const auto& id : parameterIds)
        state.removeParameterListener (id, this);
}

void AsyncParamListener::parameterChanged (const juce::String& parameterId, float)
{
    // A duplicated identifier shares the run of its first entry (the tree registers it once).
    const auto index = parameterIds.indexOf (parameterId);
    if (index >= 0)
        pendingCalls[static_cast<size_t> (index)].trigger();
}
} // namespace corvel::widgets
