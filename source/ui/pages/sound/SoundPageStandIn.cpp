/*
 * Shows the framework's generic editor for every parameter, filling the whole component, and
 * accepts keyboard focus.
 */
#include "ui/pages/sound/SoundPageStandIn.h"

#include "processor/PluginProcessor.h"

namespace vantrel::ui::views
{
SoundPageStandIn::SoundPageStandIn (VantrelAudioProcessor& processor) : generic (processor)
{
    setWantsKeyboardFocus (true);
    addAndMakeVisible (generic);
}

SoundPageStandIn::~SoundPageStandIn() = default;

void SoundPageStandIn::resized() { generic.setBounds (getLocalBounds()); }
} // namespace vantrel::ui::views
