/*
 * Fills the dropdown with the choice parameter's options, upper-cased, under item ids one above
 * their index, since a combo box reserves id 0 for no selection. A pick writes the parameter and
 * runs onChosen only when it differs from the current index. sync shows the parameter's index
 * without notification, so it never reaches that handler.
 */
#include "ui/pages/matrix/RouteChoiceDropdown.h"

#include "processor/ModulationRouting.h"

namespace vantrel::ui::matrix
{
RouteChoiceDropdown::RouteChoiceDropdown (juce::AudioProcessorValueTreeState& s, const juce::String& id,
                                          const juce::String& label)
    : corvel::widgets::ChoiceDropdown (label), state (s), parameterId (id)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (parameterId)))
        for (int i = 0; i < choice->choices.size(); ++i)
            addItem (choice->choices[i].toUpperCase(), i + 1);
    sync();

    getComboBox().onChange = [this]
    {
        const auto index = getSelectedId() - 1;
        if (index < 0 || index == choiceParameterIndex (state, parameterId))
            return;
        setChoiceParameterIndex (state, parameterId, index);
        if (onChosen)
            onChosen();
    };
}

void RouteChoiceDropdown::sync()
{
    const auto index = choiceParameterIndex (state, parameterId);
    if (index >= 0 && getSelectedId() != index + 1)
        setSelectedId (index + 1, juce::dontSendNotification);
}
} // namespace vantrel::ui::matrix
