#pragma once

// The timers running in an editor's component tree, found so that a test or a benchmark can stop
// them and tick them itself: time then moves by ticks, not by the wall clock.

#include "corvel/widgets/Knob.h"
#include "corvel/widgets/PeakLevelMeter.h"
#include "ui/pages/MacrosSlideOut.h"
#include "ui/pages/PerformControls.h"
#include "ui/pages/PhraseStrip.h"
#include "ui/pages/PlayOverlay.h"
#include "ui/pages/VoiceScope.h"
#include "ui/pages/sound/AdsrRow.h"
#include "ui/pages/sound/DcwVisualiser.h"
#include "ui/pages/sound/FilterResponseStrip.h"
#include "ui/pages/sound/LfoPreviewStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace vantrel::test
{
inline std::string demangledName (const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*) (void*)> name (abi::__cxa_demangle (type.name(), nullptr, nullptr, &status), std::free);
    std::string text = status == 0 && name != nullptr ? name.get() : type.name();
    // The class name alone, without its namespaces.
    const auto colon = text.rfind ("::");
    return colon == std::string::npos ? text : text.substr (colon + 2);
}

/** The timer a component is, also where it derives from juce::Timer privately (a C-style cast
    may convert to an inaccessible base). The list holds every class of the program and of the
    framework's components on the pages that is a timer, privately or not. */
template <typename T>
juce::Timer* timerAs (juce::Component& component)
{
    auto* derived = dynamic_cast<T*> (&component);
    return derived != nullptr ? (juce::Timer*) derived : nullptr;
}

inline juce::Timer* timerOf (juce::Component& component)
{
    using namespace vantrel::ui::widgets;
    using Finder = juce::Timer* (*) (juce::Component&);
    static const Finder finders[] = {
        timerAs<AdsrRow>, timerAs<DcwVisualiser>, timerAs<FilterResponseStrip>, timerAs<LfoPreviewStrip>,
        timerAs<MacrosSlideOut>, timerAs<PerformControls>, timerAs<PhraseStrip>, timerAs<PlayOverlay>,
        timerAs<VoiceScope>, timerAs<corvel::widgets::Knob>, timerAs<corvel::widgets::PeakLevelMeter>,
        timerAs<juce::TooltipWindow>, timerAs<juce::CaretComponent>,
    };
    for (auto* finder : finders)
        if (auto* timer = finder (component))
            return timer;
    return dynamic_cast<juce::Timer*> (&component);
}

struct Ticking
{
    juce::Timer* timer;
    juce::Component* component;
    std::string kind;
    double intervalMs;
    double dueMs = 0.0;
};

/** Every running timer in the tree under root (root included). */
inline std::vector<Ticking> runningTimers (juce::Component& root)
{
    std::vector<Ticking> found;
    std::vector<juce::Component*> pending { &root };
    while (! pending.empty())
    {
        auto* component = pending.back();
        pending.pop_back();
        if (auto* timer = timerOf (*component); timer != nullptr && timer->isTimerRunning())
            found.push_back ({ timer, component, demangledName (typeid (*component)), (double) timer->getTimerInterval() });
        for (auto* child : component->getChildren())
            pending.push_back (child);
    }
    return found;
}
} // namespace vantrel::test
