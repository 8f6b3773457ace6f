#pragma once

// Which control shows a parameter, found the way a musician would see it: a host moves the
// parameter, a control a musician can reach shows the change, and shows the old value again once
// the host writes it back.

#include "corvel/widgets/BipolarBar.h"
#include "corvel/widgets/ChipButton.h"
#include "corvel/widgets/Knob.h"
#include "corvel/widgets/ScrubField.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>

namespace vantrel::test
{
/** What a control shows: a knob's or field's value and text, a slider's value, a chip's or button's
    state and text, a box's choice, a depth bar's value. Empty for anything that is not a control. */
inline juce::String controlReading (juce::Component& c)
{
    if (auto* knob = dynamic_cast<corvel::widgets::Knob*> (&c))
        return "knob " + juce::String (knob->getValue(), 6) + " " + knob->formatValue (knob->getValue());
    if (auto* field = dynamic_cast<corvel::widgets::ScrubField*> (&c))
        return "field " + juce::String (field->getValue(), 6) + " " + field->formatValue (field->getValue());
    if (auto* slider = dynamic_cast<juce::Slider*> (&c))
        return "slider " + juce::String (slider->getValue(), 6);
    if (auto* chip = dynamic_cast<corvel::widgets::ChipButton*> (&c))
        return "chip " + juce::String ((int) chip->isSelected()) + " " + chip->getButtonText();
    if (auto* button = dynamic_cast<juce::Button*> (&c))
        return "button " + juce::String ((int) button->getToggleState()) + " " + button->getButtonText();
    if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
        return "box " + juce::String (box->getSelectedId()) + " " + box->getText();
    if (auto* bar = dynamic_cast<corvel::widgets::BipolarBar*> (&c))
        return "bar " + juce::String (bar->getValue(), 6);
    return {};
}

/** A musician can use it: shown within the root, enabled, of some size and inside the root. */
inline bool isReachable (juce::Component& c, juce::Component& root)
{
    for (auto* p = &c; p != &root; p = p->getParentComponent())
        if (p == nullptr || ! p->isVisible())
            return false;
    return c.isEnabled() && ! c.getLocalBounds().isEmpty()
           && root.getLocalArea (&c, c.getLocalBounds()).intersects (root.getLocalBounds());
}

using ControlReadings = std::map<juce::Component*, juce::String>;

/** The readings of every reachable control under the root. */
inline ControlReadings readControls (juce::Component& root)
{
    ControlReadings readings;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (&c != &root && ! c.isVisible())
            return;
        if (const auto reading = controlReading (c); reading.isNotEmpty() && isReachable (c, root))
            readings[&c] = reading;
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (root);
    return readings;
}

/** A host's write of a normalised value, inside its own gesture. */
inline void hostWriteNormalised (juce::RangedAudioParameter& parameter, float value)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (value);
    parameter.endChangeGesture();
}

/** The first reachable control under the root that follows the parameter to the other end of its
    range and back, or null. The controls must show the current values when it is called; settle
    runs whatever must run for them to show a write. */
inline juce::Component* controlFollowing (juce::Component& root, juce::RangedAudioParameter& parameter,
                                          const std::function<void()>& settle)
{
    const auto before = readControls (root);
    const auto base = parameter.getValue();
    hostWriteNormalised (parameter, base < 0.5f ? 1.0f : 0.0f);
    settle();
    const auto moved = readControls (root);
    hostWriteNormalised (parameter, base);
    settle();
    const auto back = readControls (root);
    for (const auto& [control, reading] : before)
    {
        const auto m = moved.find (control), b = back.find (control);
        if (m != moved.end() && b != back.end() && m->second != reading && b->second == reading)
            return control;
    }
    return nullptr;
}
} // namespace vantrel::test
