#pragma once

namespace vantrel::dsp
{
/** Modulation source indices, in the order of the source choice list and of ModSnapshot::sources. */
namespace modsrc
{
enum : int
{
    off = 0,
    velocity,
    key,
    modWheel,
    aftertouch,
    lfo1,
    dcwEnvOsc1,
    dcwEnvOsc2,
    filterEnv,
    ampEnv,
    noteRandom,
    smoothRandom,
    beatPhase,
    macro1,
    macro2,
    macro3,
    macro4,
    unisonVoice,
    count
};
}

/** Modulation destination indices, in the order of the destination choice list. */
namespace moddst
{
enum : int
{
    off = 0,
    cutoff,
    drive,
    amp,
    osc1Dcw,
    osc2Dcw,
    subLevel,
    pitch,
    osc1Level,
    osc2Level,
    osc2Detune,
    osc2DetuneHz,
    osc2Phase,
    subDcw,
    resonance,
    filterEnv,
    drift,
    lfo1Rate,
    lfo1Depth,
    output,
    noiseLevel,
    osc1Pw,
    osc2Pw,
    pdMorph,
    reeseBeat,
    reeseSpread,
    phaseMix,
    phaseNotch,
    feedback,
    mbdLow,
    mbdMid,
    mbdHigh,
    modFxRate,
    modFxDepth,
    eqNotchHz,
    osc1DcwAttack, // 35..38 attack, decay, sustain, release of the oscillator 1 DCW envelope
    osc2DcwAttack = osc1DcwAttack + 4, // 39..42
    ampAttack = osc2DcwAttack + 4,     // 43..46
    filterAttack = ampAttack + 4,      // 47..50
    macro1 = filterAttack + 4,         // 51..54 (no effect)
    osc1Semi = macro1 + 4,             // 55
    osc1Fine,
    osc2Semi,
    osc2Fine,
    noiseHpf,
    subDrive,
    driveMix,
    glideTime,
    count
};
static_assert (count == 63, "destination table has 63 rows");
}
} // namespace vantrel::dsp
