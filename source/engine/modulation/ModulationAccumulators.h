#pragma once

#include "engine/modulation/ModulationIndices.h"

#include <algorithm>
#include <cmath>

namespace vantrel::dsp
{
/** The matrix's result for one host sample, per destination: an additive offset in the
    destination's unit (for amp a factor, 1 when unmodulated) and an absolute value 0..1 that
    replaces the base value (-1 when no absolute route set it).

    The oscillator pitch offsets in semitones live in offset[osc1Semi] and offset[osc2Semi]
    (the fine destinations add into them). */
struct ModulationAccumulators
{
    /** Largest pitch offset in semitones (either way) that any sum of routes may reach. */
    static constexpr float maxPitchOffset = 96.0f;
    /** Largest boost in dB that any sum of routes may give a level, drive or output. */
    static constexpr float maxLevelBoostDb = 24.0f;

    float offset[moddst::count];
    float absolute[moddst::count];

    ModulationAccumulators() noexcept { clear(); }

    void clear() noexcept
    {
        for (int d = 0; d < moddst::count; ++d)
        {
            offset[d] = 0.0f;
            absolute[d] = -1.0f;
        }

        offset[moddst::amp] = 1.0f;
    }

    /** How far a route of amount 1 moves a destination, in the destination's own unit
        (semitones, dB, cents, Hz, degrees, octaves of time or frequency, seconds, or the
        parameter's 0..1); 0 for the destinations that take no additive modulation (off, the
        macro rows, amp, which is a factor). */
    static float scaleOf (int destination) noexcept
    {
        using namespace moddst;
        switch (destination)
        {
            case cutoff: case pitch: case eqNotchHz: case filterEnv: return 48.0f;
            case drive: case output: case mbdLow: case mbdMid: case mbdHigh: return 24.0f;
            case subLevel: case osc1Level: case osc2Level: case noiseLevel: return 60.0f;
            case osc2Detune: return 100.0f;
            case osc2DetuneHz: case lfo1Rate: case reeseBeat: return 20.0f;
            case osc2Phase: return 180.0f;
            case osc1Pw: case osc2Pw: return 0.45f;
            case modFxRate: return 8.0f;
            case osc1Semi: case osc2Semi: return 12.0f;
            case osc1Fine: case osc2Fine: return 0.5f;
            case glideTime: return 1.0f;
            case noiseHpf: return 4.0f;
            case osc1Dcw: case osc2Dcw: case subDcw: case resonance: case drift: case lfo1Depth: case pdMorph:
            case reeseSpread: case phaseMix: case phaseNotch: case feedback: case modFxDepth: case subDrive:
            case driveMix:
                return 1.0f;
            default: break;
        }

        // The envelope rows: times move by octaves, sustains in their own 0..1.
        if (destination >= osc1DcwAttack && destination < macro1)
            return (destination - osc1DcwAttack) % 4 == 2 ? 1.0f : 4.0f;

        return 0.0f;
    }

    /** Adds a route's amount (the source value times the depth, negated for a downward route)
        into the destination's offset. Amp takes its routes through applyAmpRoute; off, the macro
        rows and unknown indices are ignored. */
    void addModulation (int destination, float amount, float sourceValue) noexcept
    {
        (void) sourceValue; // every additive destination scales the amount alone
        if (destination <= moddst::off || destination >= moddst::count || destination == moddst::amp)
            return;

        const float scale = scaleOf (destination);
        if (scale == 0.0f)
            return;

        // The oscillators' semitone and fine rows share one pitch offset per oscillator.
        int target = destination;
        if (destination == moddst::osc1Fine)
            target = moddst::osc1Semi;
        else if (destination == moddst::osc2Fine)
            target = moddst::osc2Semi;

        offset[target] += amount * scale;
    }

    /** An amp route with the signed depth as its mix: the factor is multiplied by
        (1 - |depth|) + |depth| x g, where g is the mapped source value clamped to 0..1, or 1 - g
        when the depth is negative. So depth 0 leaves the gain alone, depth 1 follows the source
        fully, and no amp route can raise the gain above unity. */
    void applyAmpRoute (float signedDepth, float sourceValue) noexcept
    {
        const float m = std::min (std::abs (signedDepth), 1.0f);
        float g = std::clamp (sourceValue, 0.0f, 1.0f);
        if (signedDepth < 0.0f)
            g = 1.0f - g;
        offset[moddst::amp] *= (1.0f - m) + m * g;
    }

    /** Stores an absolute value 0..1 for the destinations that have an absolute form (cutoff to
        sub level, osc1 level to osc2 detune hz, sub dcw to eq notch hz); false for any other index,
        and nothing is stored. */
    bool setAbsolute (int destination, float value) noexcept
    {
        const bool accepted = (destination >= moddst::cutoff && destination <= moddst::subLevel)
                              || (destination >= moddst::osc1Level && destination <= moddst::osc2DetuneHz)
                              || (destination >= moddst::subDcw && destination <= moddst::eqNotchHz);
        if (accepted)
            absolute[destination] = std::clamp (value, 0.0f, 1.0f);
        return accepted;
    }

    /** Keeps the sums of many routes in range: pitch offsets within +-96 semitones and boosts of
        levels, drive and output at most +24 dB, so no sum can reach an infinite frequency or gain. */
    void limitOffsets() noexcept
    {
        for (int d : { moddst::pitch, moddst::osc1Semi, moddst::osc2Semi })
            offset[d] = std::clamp (offset[d], -maxPitchOffset, maxPitchOffset);

        for (int d : { moddst::drive, moddst::subLevel, moddst::osc1Level, moddst::osc2Level, moddst::output, moddst::noiseLevel,
                       moddst::mbdLow, moddst::mbdMid, moddst::mbdHigh })
            offset[d] = std::min (offset[d], maxLevelBoostDb);
    }
};
} // namespace vantrel::dsp
