#pragma once

#include "processor/ModulationRouting.h"
#include "processor/PluginProcessor.h"
#include "ui/sound/HostWrite.h"
#include "ui/pages/sound/OscBody.h"

// What the oscillator tests share: host writes inside a gesture, plain values, OSC 1 body values
// unlike the defaults.
namespace vantrel::test::sound
{
using vantrel::test::hostWrite;

inline float plain (VantrelAudioProcessor& p, const juce::String& id) { return getParameterPlainValue (p.apvts, id); }

/** In the order of ui::widgets::oscBodySuffixes. */
inline constexpr float osc1BodyValues[] = { 5.0f, 0.42f, 12.0f, 340.0f, 0.3f, 800.0f, -4.0f, 0.31f, 7.0f, -20.0f };

inline void writeOsc1Body (VantrelAudioProcessor& p)
{
    for (size_t i = 0; i < std::size (ui::widgets::oscBodySuffixes); ++i)
        hostWrite (p, juce::String ("osc1") + ui::widgets::oscBodySuffixes[i], osc1BodyValues[i]);
}
} // namespace vantrel::test::sound
