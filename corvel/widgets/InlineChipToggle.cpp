/*
 * Draws a clickable on/off switch as a chip. Each click flips the button's toggle state. Each
 * paint reads that state through the value-text function and hands the label, the text and the
 * interaction flags to the shared chip painter. Binding a parameter replaces any earlier binding
 * with a button attachment.
 */
#include "corvel/widgets/InlineChipToggle.h"

#include "corvel/widgets/InlineChipPainter.h"

namespace corvel::widgets
{
namespace
{
juce::String onOff (bool on)
{
    return on ? "ON" : "OFF";
}
} // namespace

InlineChipToggle::InlineChipToggle (const juce::String& l) : juce::Button (l), label (l), valueTextFor (onOff)
{
    setClickingTogglesState (true);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle (label);
}

InlineChipToggle::~InlineChipToggle()
{
    attachment.reset();
}

void InlineChipToggle::setValueFontRole (int role)
{
    valueFontRole = role;
    repaint();
}

void InlineChipToggle::setValueTextFunction (std::function<juce::String (bool)> fn)
{
    // An empty function falls back to onOff, so paintButton can always call valueTextFor without
    // checking it first.
    valueTextFor = fn ? std::move (fn) : std::function<juce::String (bool)> (onOff);
    repaint();
}

void InlineChipToggle::attachToParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    // The old attachment is released before the new one is built, so two attachments never drive
    // this button at the same time.
    attachment.reset();
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, parameterId, *this);
}

void InlineChipToggle::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    ChipSpec spec;
    spec.label = label;
    spec.value = valueTextFor (getToggleState());
    spec.hovered = highlighted;
    spec.pressed = down;
    // The state is read again for the switch, so the switch and the value text come from the same
    // toggle state.
    spec.on = getToggleState();
    spec.focused = hasKeyboardFocus (false);
    spec.enabled = isEnabled();
    spec.kind = 1;
    spec.valueFontRole = valueFontRole;
    paintInlineChip (g, getLocalBounds(), spec);
}
} // namespace corvel::widgets
