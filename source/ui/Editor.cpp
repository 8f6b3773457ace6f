#include "ui/Editor.h"

#include "processor/PluginProcessor.h"
#include "ui/TokenPalette.h"

namespace vantrel::ui
{
Editor::Editor (VantrelAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), generic (p)
{
    addAndMakeVisible (generic);
    setResizable (true, true);
    setResizeLimits (1026, 678, 2052, 1356);
    setSize (1368, 904);
}

Editor::~Editor() = default;

void Editor::paint (juce::Graphics& g) { g.fillAll (tokens().bgGround); }

void Editor::resized() { generic.setBounds (getLocalBounds()); }
} // namespace vantrel::ui
