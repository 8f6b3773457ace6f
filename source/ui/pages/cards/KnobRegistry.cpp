/*
 * Keeps a process-wide list that pairs each processor with the registry its editor installed, so a
 * control can reach its editor's registry through the processor alone. A registry joins the list
 * when it is built for a processor and leaves it in withdraw or its destructor. Entries hold weak
 * widget references, so every pass over knobs or scrub fields goes through dynamic_cast, which
 * skips widgets that are gone or of the other type.
 */
#include "ui/pages/cards/KnobRegistry.h"

#include "corvel/widgets/Knob.h"
#include "corvel/widgets/ScrubField.h"

#include <algorithm>

namespace vantrel::ui
{
namespace
{
struct Installed
{
    const juce::AudioProcessor* processor;
    KnobRegistry* registry;
};

// Which registry serves which processor; newest last. Message thread only.
std::vector<Installed>& installed()
{
    static std::vector<Installed> list;
    return list;
}

// remove_if keeps the surviving entries in their order; a gone widget and a destination of 0 or
// below both count as dead.
void pruneList (std::vector<KnobRegistry::Entry>& list)
{
    list.erase (std::remove_if (list.begin(), list.end(),
                                [] (const KnobRegistry::Entry& e) { return e.widget == nullptr || e.destination <= 0; }),
                list.end());
}

template <typename Widget, typename Fn>
void forEachLive (const std::vector<KnobRegistry::Entry>& list, Fn&& fn)
{
    for (const auto& entry : list)
        if (auto* widget = dynamic_cast<Widget*> (entry.widget.get()))
            fn (*widget);
}
} // namespace

KnobRegistry::KnobRegistry() = default;

KnobRegistry::KnobRegistry (const juce::AudioProcessor& processor) : owner (&processor)
{
    installed().push_back ({ owner, this });
}

KnobRegistry::~KnobRegistry() { withdraw(); }

// Erases every list entry that names this registry, so a second call finds nothing and changes
// nothing.
void KnobRegistry::withdraw()
{
    auto& list = installed();
    list.erase (std::remove_if (list.begin(), list.end(), [this] (const Installed& i) { return i.registry == this; }),
                list.end());
    owner = nullptr;
}

// Walks from the back, so when two registries were installed for one processor the later one
// answers; once it withdraws, the earlier one is found again.
KnobRegistry* KnobRegistry::find (const juce::AudioProcessor& processor)
{
    const auto& list = installed();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->processor == &processor)
            return it->registry;
    return nullptr;
}

KnobRegistry& KnobRegistry::forProcessor (const juce::AudioProcessor& processor)
{
    if (auto* registry = find (processor))
        return *registry;
    // Shared by every caller without an installed registry, so all widgets wired at such a time
    // land in this one list.
    static KnobRegistry unattached;
    return unattached;
}

int KnobRegistry::installedCount() { return (int) installed().size(); }

void KnobRegistry::prune() { pruneList (knobs); }

void KnobRegistry::pruneScrubFields() { pruneList (scrubFields); }

void KnobRegistry::clearDropHighlights()
{
    forEachLive<corvel::widgets::Knob> (knobs, [] (auto& k) { k.setDropHighlight (false, juce::Colours::transparentBlack); });
    forEachLive<corvel::widgets::ScrubField> (scrubFields,
                                              [] (auto& f) { f.setDropHighlight (false, juce::Colours::transparentBlack); });
}

void KnobRegistry::showDropHighlights (juce::Colour colour)
{
    prune();
    pruneScrubFields();
    forEachLive<corvel::widgets::Knob> (knobs, [colour] (auto& k) { k.setDropHighlight (true, colour); });
    forEachLive<corvel::widgets::ScrubField> (scrubFields, [colour] (auto& f) { f.setDropHighlight (true, colour); });
}

void KnobRegistry::exitRoutingMode()
{
    // Cleared before the knobs exit, so the registry already reports no routing mode while their
    // hooks run.
    routingSource = 0;
    prune();
    // A knob's exit may end a depth drag whose hook prunes again: walk a copy.
    const auto live = knobs;
    forEachLive<corvel::widgets::Knob> (live, [] (auto& k) { k.exitRoutingMode(); });
}

void KnobRegistry::revealInMatrix (int destination)
{
    // The slot hook runs before the matrix hook; either may be unset, and the slot hook's bool
    // result is not used here.
    if (onRevealSlot)
        onRevealSlot (destination);
    if (onRevealInMatrix)
        onRevealInMatrix (destination);
}

void KnobRegistry::setSelectedSlot (int slot)
{
    // Clamps to 1..8, so 0 becomes 1 and 12 becomes 8; an unchanged slot calls no one.
    slot = juce::jlimit (1, 8, slot);
    if (slot == selectedSlot)
        return;
    selectedSlot = slot;
    if (onSelectedSlotChanged)
        onSelectedSlotChanged (slot);
}

void KnobRegistry::setOnSelectedSlotChanged (std::function<void (int)> callback)
{
    onSelectedSlotChanged = std::move (callback);
    // A new listener hears the current slot at once, so it starts in step without waiting for a
    // change.
    if (onSelectedSlotChanged)
        onSelectedSlotChanged (selectedSlot);
}

void KnobRegistry::setOnRevealSlot (std::function<bool (int)> callback) { onRevealSlot = std::move (callback); }
} // namespace vantrel::ui
