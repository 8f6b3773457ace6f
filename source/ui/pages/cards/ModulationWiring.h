#pragma once

#include "corvel/widgets/Knob.h"
#include "corvel/widgets/ScrubField.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

class VantrelAudioProcessor;

// Turning a knob or scrub field into a live modulation destination: it registers with the
// registry of its processor's editor and gets hooks that read and edit the routes in the
// processor's matrix parameters at the moment they are called (no answer is cached).
namespace vantrel::ui::matrix
{
class MatrixParameters;

/** The colour of a modulation source 1..17, from the current palette; any other index gets the
    modulation ring accent. */
juce::Colour modSourceColour (int sourceIndex);

/** Registers the knob (or updates its entry) and installs every modulation hook. A knob wired
    again while routing mode is on gets routing hooks for its new destination. */
void wireKnob (corvel::widgets::Knob& knob, VantrelAudioProcessor& processor, const juce::String& parameterId,
               int destination);
void wireKnobByParameter (corvel::widgets::Knob& knob, VantrelAudioProcessor& processor, const juce::String& parameterId);
void wireScrubField (corvel::widgets::ScrubField& field, VantrelAudioProcessor& processor,
                     const juce::String& parameterId, int destination);
/** Only the MIDI-learn toggle, for fields that are no modulation destination. */
void wireScrubFieldBasic (corvel::widgets::ScrubField& field, VantrelAudioProcessor& processor,
                          const juce::String& parameterId);

/** Arms a knob for routing mode: every press drags this source's signed depth to its destination,
    creating the route on the first step when there is none. */
void armKnobForRouting (corvel::widgets::Knob& knob, VantrelAudioProcessor& processor, int source, int destination);

// What the hooks answer, for one destination.
/** "Modulating: <source> · +N%" for the first routing slot, or "" without a route. */
juce::String describeModulation (const MatrixParameters& matrix, int destination);
/** Zeroes every matrix target to the destination (sources, modes, curves, macros kept). */
void removeModulationForDestination (VantrelAudioProcessor& processor, int destination);
std::vector<corvel::widgets::Knob::ModulationOverlay> modulationOverlaysFor (const MatrixParameters& matrix, int destination);
juce::Colour modulationColourFor (const MatrixParameters& matrix, int destination);
std::vector<corvel::widgets::Knob::SourceDot> sourceDotsFor (const MatrixParameters& matrix, int destination);
/** The depth parameter of the destination's first route, or null. */
juce::RangedAudioParameter* findRouteDepthParameter (const MatrixParameters& matrix, int destination);
} // namespace vantrel::ui::matrix
