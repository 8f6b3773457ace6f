/*
 * Adds one menu item per choice of a choice parameter. Each item carries its own action, which
 * looks the parameter up again when chosen and sets it by index within a host gesture. Nothing is
 * added when the parameter is missing, is not a choice, or the label count differs from the choice
 * count.
 */
#include "corvel/widgets/ChoiceMenu.h"

namespace corvel::apvts
{
namespace
{
juce::AudioParameterChoice* findChoice (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    return dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id));
}
} // namespace

void populateChoiceMenu (juce::PopupMenu& menu, juce::AudioProcessorValueTreeState& state,
                         const juce::String& parameterId, const juce::StringArray& labels)
{
    auto* parameter = findChoice (state, parameterId);
    if (parameter == nullptr)
        return;

    const auto count = parameter->choices.size();
    // A non-empty label list of the wrong length adds nothing, rather than mixing labels with
    // choice texts.
    if (! labels.isEmpty() && labels.size() != count)
        return;

    const auto current = parameter->getIndex();

    for (int i = 0; i < count; ++i)
    {
        // The items are told apart by their actions, not by IDs; the tree outlives any menu built
        // from it.
        auto action = [&state, parameterId, i]
        {
            auto* choice = findChoice (state, parameterId);
            if (choice == nullptr)
                return;

            const auto n = choice->choices.size();
            // With one choice there is no n - 1 to divide by, and choosing the current item would
            // only start a gesture that changes nothing.
            if (n <= 1 || i == choice->getIndex())
                return;

            choice->beginChangeGesture();
            // An index maps to the normalised value i / (n - 1); for example, index 2 of 5 choices
            // gives 0.5.
            choice->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, static_cast<float> (i) / static_cast<float> (n - 1)));
            choice->endChangeGesture();
        };
        menu.addItem (labels.isEmpty() ? parameter->choices[i] : labels[i], true, i == current, std::move (action));
    }
}
} // namespace corvel::apvts
