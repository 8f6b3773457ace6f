#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

class VantrelAudioProcessor;

// Reading and writing matrix routes through the matrix parameters. A route is nothing but
// parameter values (a slot's source, a target's destination and depth), so every write goes through
// the parameter objects inside a host gesture and is saved like any user edit. Message thread only.
// Slots and targets are numbered 1..8; 0 means none.
namespace vantrel
{
/** One route with a source and a destination, for the summary. */
struct ActiveRoute
{
    int slot = 0;
    int source = 0;
    int destination = 0;
    float depth = 0.0f; // absolute value of the target's depth
    juce::String destinationName;
};

juce::String modTargetDestParameterId (int slot, int target);
juce::String modTargetDepthParameterId (int slot, int target);

/** Sets a choice parameter with at least two choices to an index inside a host gesture; an unknown
    identifier, another kind of parameter or an unchanged index sends nothing. */
void setChoiceParameterIndex (juce::AudioProcessorValueTreeState& parameters, const juce::String& identifier, int index);

/** Sets a parameter to a plain value inside a host gesture, every call (even an unchanged value);
    an unknown identifier or a value that is not a number does nothing. */
void setParameterPlainValue (juce::AudioProcessorValueTreeState& parameters, const juce::String& identifier, float value);

/** The current plain value of a parameter; 0 for an unknown identifier. */
float getParameterPlainValue (const juce::AudioProcessorValueTreeState& parameters, const juce::String& identifier);

/** Index of a choice parameter (nearest integer); -1 when it is missing or not a choice. */
int choiceParameterIndex (const juce::AudioProcessorValueTreeState& parameters, const juce::String& identifier);

namespace routing
{
bool addModulationRoute (juce::AudioProcessorValueTreeState& parameters, int source, int destination);
void ensureLfoAudible (juce::AudioProcessorValueTreeState& parameters, int source);
int findRouteSlot (const juce::AudioProcessorValueTreeState& parameters, int source, int destination);
int findModSlotForDestination (const juce::AudioProcessorValueTreeState& parameters, int destination);
int findTargetForDestination (const juce::AudioProcessorValueTreeState& parameters, int slot, int destination);
int findFreeTargetSlot (const juce::AudioProcessorValueTreeState& parameters, int slot);
} // namespace routing

std::vector<ActiveRoute> collectActiveRoutes (const juce::AudioProcessorValueTreeState& parameters);
/** "VEL>AMP+50%  LFO 1>CUTOFF+35%", or "No modulations active". */
juce::String buildModulationSummary (const juce::AudioProcessorValueTreeState& parameters);
juce::String abbreviateDestination (const juce::String& destinationName);

std::vector<ActiveRoute> collectActiveRoutes (const VantrelAudioProcessor& processor);
juce::String buildModulationSummary (const VantrelAudioProcessor& processor);
} // namespace vantrel
