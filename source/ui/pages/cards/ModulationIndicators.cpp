/*
 * Sums, for each destination index, what the active matrix slots and the non-quiet macros push
 * into it now, then gives each live registered knob a modulated flag and a marker position from
 * that sum. The sums live in a zeroed stack array indexed by destination, rebuilt on every call.
 */
#include "ui/pages/cards/ModulationIndicators.h"

#include "processor/PluginProcessor.h"
#include "ui/pages/cards/KnobRegistry.h"
#include "ui/pages/cards/MatrixParameters.h"

#include "corvel/widgets/Knob.h"

#include <array>
#include <cmath>

namespace vantrel::ui::matrix
{
namespace
{
// Destinations 1..63 have a cell; any other index gets no contribution and reads as 0.
constexpr int numDestinationSlots = 64;
constexpr float quiet = 0.001f;

bool isDestination (int d) noexcept { return d >= 1 && d < numDestinationSlots; }

bool isMacroTarget (const MatrixParameters& matrix, int destination)
{
    for (int m = 1; m <= MatrixParameters::numMacros; ++m)
        for (int t = 1; t <= MatrixParameters::numTargets; ++t)
            if (matrix.macroTargetDestination (m, t) == destination)
                return true;
    return false;
}
} // namespace

void refreshModulationIndicators (KnobRegistry& registry, const MatrixParameters& matrix, const dsp::ModSnapshot& snapshot)
{
    registry.prune();

    std::array<float, numDestinationSlots> contribution {};
    for (int slot = 1; slot <= MatrixParameters::numSlots; ++slot)
    {
        if (matrix.slotSource (slot) <= 0)
            continue;
        const auto output = snapshot.slotOutputs[slot - 1];
        for (int t = 1; t <= MatrixParameters::numTargets; ++t)
            if (const int d = matrix.targetDestination (slot, t); isDestination (d))
                contribution[(size_t) d] += output;
    }
    for (int m = 1; m <= MatrixParameters::numMacros; ++m)
    {
        const auto value = matrix.getProcessor().getMacroValue (m - 1);
        // Macros within 0.001 of zero are skipped, so a value of 0.0005 adds nothing to any
        // destination.
        if (std::abs (value) <= quiet)
            continue;
        for (int t = 1; t <= MatrixParameters::numTargets; ++t)
            if (const int d = matrix.macroTargetDestination (m, t); isDestination (d))
                contribution[(size_t) d] += matrix.macroTargetDepth (m, t) * value;
    }

    for (const auto& entry : registry.knobs)
    {
        auto* knob = dynamic_cast<corvel::widgets::Knob*> (entry.widget.get());
        if (knob == nullptr)
            continue;
        const int d = entry.destination;
        const auto value = isDestination (d) ? contribution[(size_t) d] : 0.0f;
        // Thanks to ||'s short-circuit, the route scans run only when the summed value is quiet.
        const bool modulated = std::abs (value) > quiet || matrix.findSlotForDestination (d) > 0 || isMacroTarget (matrix, d);
        knob->setModulated (modulated);
        // Maps a sum in -1..1 onto 0..1 around a 0.5 centre: -0.4 gives 0.3, and 1.5 clamps to 1.
        knob->setModulatedValue (juce::jlimit (0.0, 1.0, (double) value * 0.5 + 0.5));
    }
}
} // namespace vantrel::ui::matrix
