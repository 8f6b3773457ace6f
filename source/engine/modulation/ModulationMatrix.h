#pragma once

#include "engine/modulation/VoiceModulationMatrix.h"

#include <array>
#include <atomic>

namespace vantrel::dsp
{
/** One routing row of the matrix: a source with a polarity mode and a curve, routed to up to
    eight destinations with a depth each. The eight matrix slots and the four macros each have one. */
struct MatrixRow
{
    static constexpr int numTargets = 8;

    enum Mode
    {
        up = 0,
        down,
        bidir,
        absolute
    };

    struct Target
    {
        int destination = 0; // 0..62, 0 = off
        float depth = 0.0f;  // -1..1
    };

    int source = 0; // 0..17, 0 = off
    std::array<Target, numTargets> targets {};
    int mode = up;
    int curve = 0; // 0 lin, 1 exp (signed square)
};

/** The voice's modulation matrix: the eight slots (mod1Source .. mod8Target8Depth with their mode
    and curve) and the eight targets of each of the four macros, read from the parameters at every
    chunk start and evaluated at every host sample into per-destination offsets and absolute values.

    Evaluation order is slot 1..8, then macro 1..4: offsets add up, and of several absolute routes to
    one destination the last one evaluated wins. */
class ModulationMatrix : public VoiceModulationMatrix
{
public:
    static constexpr int numSlots = 8;
    static constexpr int numMacros = 4;
    static constexpr int numRows = numSlots + numMacros;

    void bind (VoiceParameterSource& parameters) override;
    void readRows() noexcept override;
    bool hasActiveRoutes() const noexcept override { return numActiveRows > 0; }
    void evaluate (const float* sources, ModulationAccumulators& result, float* slotOutputs) noexcept override;
    bool needsEvaluation (const float* sources) noexcept override;

    /** The rows as last read: slots 0..7, then macros 0..3. */
    const MatrixRow& getRow (int index) const noexcept { return rows[(size_t) index]; }

    /** True for the sources whose values run -1..1 (LFO, note random, smooth random, beat phase,
        unison voice); the others run 0..1. */
    static bool isBipolarSource (int source) noexcept;

    /** A source value after a row's polarity conversion and curve. */
    static float mapSourceValue (float value, int source, int mode, int curve) noexcept;

private:
    struct RowBinding
    {
        std::atomic<float>* source = nullptr;
        std::atomic<float>* mode = nullptr;
        std::atomic<float>* curve = nullptr;
        std::array<std::atomic<float>*, MatrixRow::numTargets> destination {};
        std::array<std::atomic<float>*, MatrixRow::numTargets> depth {};
    };

    // A target resolved for the per-sample loop: where its amount goes and how far it moves it.
    struct ResolvedTarget
    {
        int destination = 0;  // absolute and amp targets
        int offsetIndex = 0;  // additive targets: the offset they add into (0 for no effect)
        float depth = 0.0f;   // signed, negated for a downward route
        float scaled = 0.0f;  // depth times the destination's scale
    };

    // A row resolved for the per-sample loop: its targets that can act, by kind, each kind in the
    // row's target order.
    struct ActiveRow
    {
        int row = 0, source = 0, mode = 0, curve = 0;
        int numAbsolute = 0, numAdditive = 0, numAmp = 0;
        int numShownAsValue = 0; // targets of an absolute row: each shows the value in the slot output
        std::array<ResolvedTarget, MatrixRow::numTargets> absolute {}, additive {}, amp {};
    };

    std::array<RowBinding, numRows> bindings {};
    std::array<MatrixRow, numRows> rows {};
    std::array<ActiveRow, numRows> active {};
    int numActiveRows = 0;
    bool limitNeeded = false; // some route moves a pitch or a level

    // The source values the last evaluation read, per active row; invalid after readRows().
    std::array<float, numRows> evaluatedSources {};
    bool evaluatedSourcesValid = false;
};
} // namespace vantrel::dsp
