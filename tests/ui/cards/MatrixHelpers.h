#pragma once

// Helpers of the wiring and routing tests: setting up the processor's modulation matrix, and
// closing the menu a control opens asynchronously after a drop.

#include "processor/ModulationRouting.h"
#include "processor/PluginProcessor.h"
#include "widgets/harness/Input.h"

#include <functional>
#include <memory>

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

    // A menu in a process without a focused window closes itself at its first timer tick, and on a
    // loaded machine that tick can run within the same pump as the menu's opening. So the menu is
    // looked for by a chain of checks, each due before the menu's tick can be: the check waiting
    // when the menu opens runs before that tick and sees the menu.
    struct Watch
    {
        bool seen = false, stopped = false;
        std::function<void()> check;
    };
    auto watch = std::make_shared<Watch>();
    watch->check = [weak = std::weak_ptr<Watch> (watch), open]
    {
        if (auto w = weak.lock(); w != nullptr && ! w->stopped)
        {
            w->seen = w->seen || open();
            // Posted again through a timer, never straight back into the queue: the queue's
            // reader runs until the queue is empty, so a check that re-posted itself there would
            // keep the X events that open the menu from ever being read. A timer due in a
            // millisecond still runs ahead of the menu's own tick, which is started later.
            if (! w->seen)
                juce::Timer::callAfterDelay (1, w->check);
        }
    };
    juce::MessageManager::callAsync (watch->check);

    // Generous limit: a menu can take seconds to appear under the sanitizers on a loaded machine,
    // and the waits end as soon as the menu shows or goes.
    const bool opened = widgets_test::pumpUntil ([&] { return watch->seen; }, 10000);
    watch->stopped = true;
    juce::PopupMenu::dismissAllActiveMenus();
    widgets_test::pumpUntil ([&] { return ! open(); }, 10000);
    widgets_test::runPostedMessages();
    return opened;
}
} // namespace vantrel::test
