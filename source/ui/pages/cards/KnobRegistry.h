#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace vantrel::ui
{
/** One editor's list of the knobs and scrub fields wired as modulation destinations, with the
    selected matrix slot, the routing-mode source and the callbacks through which the editor and
    the matrix page hear about reveals and slot selection.

    Each editor owns one and installs it for the processor it edits: every control, chip and menu
    finds its registry through that processor, so two editors in one process never reach each
    other's controls. The registry never owns a widget; a widget that is gone leaves an empty weak
    reference until the next prune. Message thread only. */
class KnobRegistry
{
public:
    struct Entry
    {
        juce::WeakReference<juce::Component> widget;
        int destination = 0;
    };

    /** A registry of its own, installed for no processor. */
    KnobRegistry();
    /** Installs itself as the registry of this processor's editor (the newest wins). */
    explicit KnobRegistry (const juce::AudioProcessor& owner);
    /** Withdraws itself, destroying (never calling) its callbacks. */
    ~KnobRegistry();

    /** The registry installed for this processor; without one, a process-wide empty registry that
        belongs to no editor. */
    static KnobRegistry& forProcessor (const juce::AudioProcessor& processor);
    static KnobRegistry* find (const juce::AudioProcessor& processor);
    /** How many registries are installed in the process. */
    static int installedCount();

    /** Removes this registry from the processor it was installed for (only itself). */
    void withdraw();

    /** Drop entries whose widget is gone or whose destination is not positive, keeping order. */
    void prune();
    void pruneScrubFields();

    /** Every registered knob and scrub field drops its drop highlight. */
    void clearDropHighlights();
    /** Lights every live wired control in a source's colour (a chip drag has started). */
    void showDropHighlights (juce::Colour colour);

    int getRoutingSource() const noexcept { return routingSource; }
    bool isInRoutingMode() const noexcept { return routingSource > 0; }
    void setRoutingSource (int source) noexcept { routingSource = juce::jmax (0, source); }
    /** Routing mode ends: every live knob drops its routing hooks (ending a running drag). */
    void exitRoutingMode();

    void revealInMatrix (int destination);

    int getSelectedSlot() const noexcept { return selectedSlot; }
    void setSelectedSlot (int slot);
    void setOnSelectedSlotChanged (std::function<void (int)> callback);
    void setOnRevealSlot (std::function<bool (int)> callback);

    std::vector<Entry> knobs;
    std::vector<Entry> scrubFields;

    std::function<void (int destination)> onRevealInMatrix;
    std::function<void (int destination)> onDestinationPulse;

private:
    const juce::AudioProcessor* owner = nullptr;
    std::function<void (int)> onSelectedSlotChanged;
    std::function<bool (int)> onRevealSlot;
    int selectedSlot = 1;
    int routingSource = 0;

    JUCE_DECLARE_NON_COPYABLE (KnobRegistry)
};
} // namespace vantrel::ui
