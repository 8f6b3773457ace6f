/*
 * Keeps one process-wide pointer to the installed registry; instance returns it, or a static
 * fallback registry when none is installed, so callers always get an object.
 */
#include "ui/pages/KnobRegistry.h"

#include <juce_core/juce_core.h>

namespace vantrel::ui
{
namespace
{
// Touched on the message thread only.
KnobRegistry* currentRegistry = nullptr;
} // namespace

KnobRegistry::KnobRegistry() = default;
KnobRegistry::~KnobRegistry() = default;

KnobRegistry& KnobRegistry::instance()
{
    static KnobRegistry fallback;
    return currentRegistry != nullptr ? *currentRegistry : fallback;
}

void KnobRegistry::setCurrent (KnobRegistry* registry) { currentRegistry = registry; }

bool KnobRegistry::isCurrent (const KnobRegistry* registry) noexcept { return registry != nullptr && currentRegistry == registry; }

bool KnobRegistry::hasCurrent() noexcept { return currentRegistry != nullptr; }

void KnobRegistry::clearDropHighlights() {}

// Negative sources clamp to 0, which leaves routing mode off.
void KnobRegistry::enterRoutingMode (int source) { routingSource = juce::jmax (0, source); }

void KnobRegistry::exitRoutingMode()
{
    // Zero marks routing mode as off.
    routingSource = 0;
    prune();
}
} // namespace vantrel::ui
