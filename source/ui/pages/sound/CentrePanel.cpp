/*
 * A frame that creates the oscillator relation hub with the processor and overlay parent, and on
 * every resize makes the hub fill the whole frame.
 */
#include "ui/pages/sound/CentrePanel.h"

#include "ui/pages/sound/OscRelationHub.h"

namespace vantrel::ui::widgets
{
CentrePanel::CentrePanel (VantrelAudioProcessor& processor, juce::Component* overlayParent)
{
    setTitle (juce::CharPointer_UTF8 ("Oscillator relationship \xe2\x80\x94 detune, drift, phase and voicing"));
    hub = std::make_unique<OscRelationHub> (processor, overlayParent);
    addAndMakeVisible (*hub);
}

CentrePanel::~CentrePanel() = default;

void CentrePanel::resized() { hub->setBounds (getLocalBounds()); }
} // namespace vantrel::ui::widgets
