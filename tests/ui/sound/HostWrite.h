#pragma once

// What a host does to automate one parameter: a gesture around one plain value.

#include "processor/PluginProcessor.h"

namespace vantrel::test
{
inline void hostWrite (VantrelAudioProcessor& p, const juce::String& id, float plain)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    parameter->endChangeGesture();
}
} // namespace vantrel::test
