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

    // A row resolved for the per-sample loop: only the targets that can act, in their order.
    struct ActiveRow
    {
        int row = 0;
        int numTargets = 0;
        std::array<MatrixRow::Target, MatrixRow::numTargets> targets {};
    };

    std::array<RowBinding, numRows> bindings {};
    std::array<MatrixRow, numRows> rows {};
    std::array<ActiveRow, numRows> active {};
    int numActiveRows = 0;
};
} // namespace vantrel::dsp
