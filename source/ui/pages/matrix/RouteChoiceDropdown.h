#pragma once

#include "corvel/widgets/ChoiceDropdown.h"

#include <functional>

namespace vantrel::ui::matrix
{
/** A dropdown over one of a slot's choice parameters that tells the user's own choice apart from
    every other change: it follows the parameter only when told to (`sync`, without notification),
    and a choice made in it sets the parameter inside a gesture and then runs `onChosen`. A preset
    load, an undo or automation therefore never looks like a choice. */
class RouteChoiceDropdown : public corvel::widgets::ChoiceDropdown
{
public:
    RouteChoiceDropdown (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                         const juce::String& label);

    /** Runs after a choice of the user's has been written. */
    std::function<void()> onChosen;

    /** Shows the parameter's current choice. */
    void sync();

private:
    juce::AudioProcessorValueTreeState& state;
    juce::String parameterId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RouteChoiceDropdown)
};
} // namespace vantrel::ui::matrix
