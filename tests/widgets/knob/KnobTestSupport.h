#pragma once

// Helpers for the knob and scrub-field tests: a stand-in for the product's modulation wiring and
// hand-made mouse events for the long randomised runs (the real-input tests use the harness's X
// input instead).

#include "corvel/widgets/Knob.h"
#include "corvel/widgets/ScrubField.h"
#include "widgets/harness/GestureRecorder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

namespace knob_test
{
using GestureRecorder = widgets_test::GestureRecorder;

/** A mouse event made by hand, for driving a component directly. */
juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods,
                             juce::Point<float> downPosition, int clicks = 1);

/** The product's side of one modulation destination: a single matrix route whose depth lives in a
    host parameter (begin and end are that parameter's gestures), the source list, and a log of
    every hook call. */
struct FakeRouting
{
    explicit FakeRouting (juce::RangedAudioParameter* depthParameter = nullptr);

    bool hasRoute = false;
    float depth = 0.0f;
    juce::Colour colour { 0xff20c0a0 };
    juce::RangedAudioParameter* depthParameter = nullptr;
    juce::StringArray log;

    juce::StringArray sourceNames { "Velocity", "Key", "Mod wheel" };

    juce::String describe() const;
    void begin();
    void set (float newDepth);
    void end();

    /** Installs describe/remove, depth callbacks, sources/assign, colour and MIDI-learn / reveal
        hooks, as the pages' wiring does. */
    void install (corvel::widgets::Knob& knob);
    void install (corvel::widgets::ScrubField& field);
};

/** Tears down any menu left open by a test; true when there was one. */
bool closeMenus();
} // namespace knob_test
