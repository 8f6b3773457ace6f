#pragma once

#include <functional>

namespace vantrel::ui
{
/** The editor's list of controls wired as modulation destinations, with the routing-mode state.
    One registry is current for the whole process; an editor installs its own when it is built. */
class KnobRegistry
{
public:
    KnobRegistry();
    ~KnobRegistry();

    /** The installed registry, or a process-wide empty one when none is installed. */
    static KnobRegistry& instance();
    /** Installs a registry; nullptr withdraws it. */
    static void setCurrent (KnobRegistry* registry);
    static bool isCurrent (const KnobRegistry* registry) noexcept;
    static bool hasCurrent() noexcept;

    /** Clears every control's drop highlight (a drag has ended). */
    static void clearDropHighlights();

    /** 0 while routing mode is off, else the source whose depths are being set. */
    int getRoutingSource() const noexcept { return routingSource; }
    bool isInRoutingMode() const noexcept { return routingSource > 0; }
    void enterRoutingMode (int source);
    void exitRoutingMode();

    void prune() {}

    std::function<void (int destination)> onRevealInMatrix;
    std::function<void (int destination)> onDestinationPulse;

private:
    int routingSource = 0;

    KnobRegistry (const KnobRegistry&) = delete;
    KnobRegistry& operator= (const KnobRegistry&) = delete;
};
} // namespace vantrel::ui
