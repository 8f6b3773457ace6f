/*
 * Turns a DepthTarget into four hooks (get, begin, set and end) that share one DragState, so a
 * whole drag writes a modulation depth inside a single host gesture. begin opens the gesture on
 * the target's parameter, set writes each dragged value, and end closes the gesture. If the
 * parameter does not exist yet, set first creates the route. A set made outside a drag opens,
 * writes and closes in one call.
 */
#include "ui/pages/cards/DepthGesture.h"

#include "corvel/widgets/HeldGesture.h"

#include <memory>
#include <utility>

namespace vantrel::ui::matrix
{
namespace
{
struct DragState
{
    DepthTarget target;
    bool dragging = false;
    corvel::widgets::HeldGesture gesture; // closed, too, when the last hook goes

    /** The parameter the gesture is open on; only openOn opens one. */
    juce::RangedAudioParameter* open() const noexcept { return static_cast<juce::RangedAudioParameter*> (gesture.parameter()); }

    void openOn (juce::RangedAudioParameter* parameter)
    {
        if (parameter != nullptr)
            gesture.begin (parameter);
    }

    void close() { gesture.end(); }

    void write (juce::RangedAudioParameter& parameter, float dragged) const
    {
        const auto& range = parameter.getNormalisableRange();
        // The dragged value goes through the target into a plain value, then is normalised for the
        // host and clamped to 0..1 in case it falls outside the range.
        parameter.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (target.written (dragged))));
    }
};
} // namespace

float plainValueOf (const juce::RangedAudioParameter& parameter)
{
    // The normalised value is clamped to 0..1 and mapped back to the range's plain value.
    return parameter.getNormalisableRange().convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getValue()));
}

DepthHooks makeDepthHooks (DepthTarget target)
{
    // Every hook captures this shared_ptr, so the state lives as long as any copy of any hook.
    auto state = std::make_shared<DragState>();
    state->target = std::move (target);

    DepthHooks hooks;
    hooks.get = [state]
    {
        auto* parameter = state->target.find();
        // A target whose parameter cannot be found, such as one with no route yet, shows as 0.
        return parameter != nullptr ? state->target.shown (plainValueOf (*parameter)) : 0.0f;
    };
    hooks.begin = [state]
    {
        state->close(); // never two open at once
        state->dragging = true;
        state->openOn (state->target.find());
    };
    hooks.set = [state] (float dragged)
    {
        if (state->open() == nullptr)
        {
            // On the first write to a missing route, the route is created and the gesture opened
            // on the new parameter. If the parameter still cannot be found, nothing is written.
            if (state->target.createRoute && state->target.find() == nullptr)
                state->target.createRoute();
            state->openOn (state->target.find());
        }
        if (auto* parameter = state->open())
        {
            state->write (*parameter, dragged);
            // Outside a drag, each write closes its own gesture immediately.
            if (! state->dragging)
                state->close();
        }
    };
    hooks.end = [state]
    {
        state->dragging = false;
        state->close();
    };
    return hooks;
}
} // namespace vantrel::ui::matrix
