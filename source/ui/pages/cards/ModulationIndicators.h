#pragma once

#include "engine/modulation/ModSnapshot.h"

namespace vantrel::ui
{
class KnobRegistry;
}

namespace vantrel::ui::matrix
{
class MatrixParameters;

/** Shows on every knob of the registry whether anything modulates its destination and where the
    display voice's modulation pushes it now: the matrix slots' current outputs (depths are not
    applied here) plus each macro target's depth times its macro's value, summed per destination.
    Allocates nothing; a knob repaints only when its flag or marker changes. */
void refreshModulationIndicators (KnobRegistry& registry, const MatrixParameters& matrix, const dsp::ModSnapshot& snapshot);
} // namespace vantrel::ui::matrix
