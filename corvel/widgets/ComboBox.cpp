/*
 * Paints a combo box as a menu-choice control surface from its hover, focus and enabled state, and
 * can bind it to a parameter through an owned attachment.
 */
#include "corvel/widgets/ComboBox.h"

#include "corvel/widgets/SurfacePainter.h"

namespace corvel::widgets
{
ComboBox::ComboBox()
{
    setWantsKeyboardFocus (true);
}

ComboBox::~ComboBox()
{
    // The attachment refers to this box, so it is released before the base destructor runs.
    attachment.reset();
}

void ComboBox::attachToParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    // Reset first, so the old attachment lets go of the box before the new one binds to it.
    attachment.reset();
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, parameterId, *this);
}

void ComboBox::paint (juce::Graphics& g)
{
    paint::ControlSurfaceState s;
    s.hover = isMouseOver (false);
    s.focused = hasKeyboardFocus (false);
    s.enabled = isEnabled();
    s.variant = static_cast<int> (paint::SurfaceVariant::menuChoice);
    s.owner = this;
    paint::drawControlSurface (g, getLocalBounds().toFloat(), s);
}
} // namespace corvel::widgets
