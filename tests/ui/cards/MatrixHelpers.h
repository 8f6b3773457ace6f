#pragma once

// Helpers of the wiring and routing tests: setting up the processor's modulation matrix, and
// closing the menu a control opens asynchronously after a drop.

#include "processor/ModulationRouting.h"
#include "processor/PluginProcessor.h"
#include "widgets/harness/Input.h"

namespace vantrel::test
{
/** No slot source, no matrix or macro target: the default sound's own routes are gone. */
inline void clearMatrix (VantrelAudioProcessor& p)
{
    for (int n = 1; n <= 8; ++n)
    {
        setChoiceParameterIndex (p.apvts, "mod" + juce::String (n) + "Source", 0);
        for (int t = 1; t <= 8; ++t)
        {
            setChoiceParameterIndex (p.apvts, modTargetDestParameterId (n, t), 0);
            setParameterPlainValue (p.apvts, modTargetDepthParameterId (n, t), 0.0f);
        }
    }
    for (int m = 1; m <= 4; ++m)
        for (int t = 1; t <= 8; ++t)
            setChoiceParameterIndex (p.apvts, "macro" + juce::String (m) + "Target" + juce::String (t) + "Dest", 0);
}

/** Slot `slot` takes `source`, and its target `target` the destination at a depth. */
inline void route (VantrelAudioProcessor& p, int slot, int source, int target, int destination, float depth)
{
    setChoiceParameterIndex (p.apvts, "mod" + juce::String (slot) + "Source", source);
    setChoiceParameterIndex (p.apvts, modTargetDestParameterId (slot, target), destination);
    setParameterPlainValue (p.apvts, modTargetDepthParameterId (slot, target), depth);
}
/** Waits for a popup menu to open, closes it and waits until it is gone; false when none opened. */
inline bool closeMenuOnceOpen()
{
    const auto open = [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; };
    // Generous limits: a menu window can take seconds to appear under the sanitizers on a loaded
    // machine, and the waits end as soon as the menu shows or goes.
    const bool opened = widgets_test::pumpUntil (open, 10000);
    juce::PopupMenu::dismissAllActiveMenus();
    widgets_test::pumpUntil ([&] { return ! open(); }, 10000);
    return opened;
}
} // namespace vantrel::test
