#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace vantrel::ui::matrix
{
/** The four depth hooks a knob or scrub field drives (get, begin, set, end), sharing one drag's
    state so that the host sees one balanced gesture on one parameter:
    - begin opens a gesture on the route's depth parameter when there is one;
    - set may first create the route (its own writes are complete gestures of their own), then
      opens the gesture if none is open yet, and writes inside it;
    - end closes exactly what was opened, on the parameter it was opened on.
    A set outside any begin/end pair is a gesture of its own. */
struct DepthHooks
{
    std::function<float()> get;
    std::function<void()> begin;
    std::function<void (float)> set;
    std::function<void()> end;
};

struct DepthTarget
{
    /** The depth parameter of the route at the moment of the call, or null. */
    std::function<juce::RangedAudioParameter*()> find;
    /** The plain value the control shows for a depth parameter's plain value. */
    std::function<float (float plainDepth)> shown;
    /** The plain value written for a dragged depth. */
    std::function<float (float dragged)> written;
    /** Makes the route when it does not exist yet (may be empty). */
    std::function<void()> createRoute;
};

DepthHooks makeDepthHooks (DepthTarget target);

/** A parameter's plain value. */
float plainValueOf (const juce::RangedAudioParameter& parameter);
} // namespace vantrel::ui::matrix
