/*
 * Listens to one parameter or to all of a processor's parameters, counting gesture begins, ends
 * and value changes, and adds a fault text whenever the order breaks: a change with no open
 * gesture of its parameter, a second begin, or an end without a begin. Each index's open state
 * lives in openByIndex, and open is rebuilt from it after every gesture event.
 */
#include "widgets/harness/GestureRecorder.h"

namespace widgets_test
{
GestureRecorder::GestureRecorder (juce::AudioProcessorParameter& parameter) : watched { &parameter }
{
    parameter.addListener (this);
}

GestureRecorder::GestureRecorder (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        watched.push_back (parameter);
        parameter->addListener (this);
    }
}

GestureRecorder::~GestureRecorder()
{
    for (auto* parameter : watched)
        parameter->removeListener (this);
}

std::string GestureRecorder::firstFault() const
{
    // Faults come first; with none, a gesture still open gives "open", and otherwise the result is
    // the empty string.
    return faults.empty() ? (open ? "open" : "") : faults.front();
}

void GestureRecorder::clear()
{
    begins = ends = changes = 0;
    faults.clear();
}

std::string GestureRecorder::nameOf (int parameterIndex) const
{
    for (auto* parameter : watched)
        if (parameter->getParameterIndex() == parameterIndex)
            return parameter->getName (64).toStdString();
    // An index that no watched parameter reports falls back to its number as text.
    return std::to_string (parameterIndex);
}

void GestureRecorder::parameterValueChanged (int parameterIndex, float)
{
    ++changes;
    // Indexing the map adds a closed entry for an index never seen, so a first change with no
    // gesture is reported.
    if (! openByIndex[parameterIndex])
        faults.push_back (nameOf (parameterIndex) + ": value change outside a gesture");
}

void GestureRecorder::parameterGestureChanged (int parameterIndex, bool starting)
{
    auto& isOpen = openByIndex[parameterIndex];
    if (starting)
    {
        ++begins;
        if (isOpen)
            faults.push_back (nameOf (parameterIndex) + ": gesture begun twice");
    }
    else
    {
        ++ends;
        if (! isOpen)
            faults.push_back (nameOf (parameterIndex) + ": gesture ended without a begin");
    }
    isOpen = starting;

    open = false;
    for (const auto& entry : openByIndex)
        open = open || entry.second;
}
} // namespace widgets_test
