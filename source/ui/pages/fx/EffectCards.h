#pragma once

#include "ui/pages/fx/EffectCard.h"

// The seven effect cards of the Effects page, in signal order. The voice cards run inside every
// voice, so their modulation destinations are wired; the master cards run on the summed output.
namespace vantrel::ui::widgets
{
class MultibandDriveCard : public EffectCard
{
public:
    MultibandDriveCard (juce::AudioProcessorValueTreeState& tree, VantrelAudioProcessor& processor);
};

class ModFxCard : public EffectCard
{
public:
    ModFxCard (juce::AudioProcessorValueTreeState& tree, VantrelAudioProcessor& processor);
};

class PostEqCard : public EffectCard
{
public:
    PostEqCard (juce::AudioProcessorValueTreeState& tree, VantrelAudioProcessor& processor);
};

class DelayCard : public EffectCard
{
public:
    explicit DelayCard (juce::AudioProcessorValueTreeState& tree);
};

class ReverbCard : public EffectCard
{
public:
    explicit ReverbCard (juce::AudioProcessorValueTreeState& tree);
};

class BitCrushCard : public EffectCard
{
public:
    explicit BitCrushCard (juce::AudioProcessorValueTreeState& tree);
};

class LimiterCard : public EffectCard
{
public:
    explicit LimiterCard (juce::AudioProcessorValueTreeState& tree);
};
} // namespace vantrel::ui::widgets
