#pragma once

#include "engine/effects/BandSplitter.h"
#include "engine/effects/DriveShaper.h"
#include "engine/effects/ToneMath.h"

#include <array>

namespace vantrel::dsp
{
// One channel of the voice's three-band drive: two crossovers split the signal
// into low, mid and high bands, each band runs through its own drive shaper,
// and the band sum is mixed with the dry signal. With every band at 0 dB the
// bands sum to an all-pass of the input (flat magnitude) at any crossover pair.
// Runs at the voice's oversampled rate; settings are written once per host
// sample, the signal processed at every oversampled step.
class MultibandDrive
{
public:
    enum Band
    {
        lowBand = 0,
        midBand = 1,
        highBand = 2,
        numBands = 3
    };

    MultibandDrive();

    void prepare (double rate);
    // Clears the crossovers and the band shapers (crossfades ended).
    void reset();

    // Switching on fades the effect in over 5 ms from cleared memories;
    // switching off fades to dry over 5 ms, after which the memories clear.
    void setEnabled (bool shouldBeEnabled);
    bool isEnabled() const noexcept { return enabled; }
    // Dry/wet mix 0..1, reached through a 5 ms linear ramp.
    void setMix (float mix);
    // Crossovers, clamped to 60..600 Hz and 800..8000 Hz.
    void setCrossovers (float lowHz, float highHz);
    // Band drive in dB, clamped to 0..24.
    void setBandDrive (int band, float db);
    // Shaper mode of a band (0 soft, 1 diode, 2 fold). A change crossfades the band over 5 ms,
    // or applies at once when immediate (note start).
    void setBandMode (int band, int shaperMode, bool immediate = false);
    // The shaper mode for a band mode choice: 0 "follow" takes followMode (the main drive's
    // mode), 1 "soft", 2 "diode", 3 "fold"; any other choice follows.
    static int resolveBandMode (int modeChoice, int followMode) noexcept;

    // All settings of one host sample at once (band modes already resolved).
    void setParameters (bool shouldBeEnabled, float newMix, float lowHz, float highHz, float lowDb, float midDb,
                        float highDb, int lowMode, int midMode, int highMode);

    float process (float x);
    // Four consecutive steps in place: the results of process on each, to float resolution
    // (memories that a switched-off drive clears are cleared at the end of the four). The band
    // shapers run across the four steps as vectors, as nothing feeds back into them.
    void processFour (float* io);
    // Four steps of two channels (left and right), the crossover sections of both channels side
    // by side in vectors and the six band shapers evaluated together.
    static void processFourPair (MultibandDrive& a, MultibandDrive& b, float* ioA, float* ioB);

    float getLowCrossover() const noexcept { return low.getFrequency(); }
    float getHighCrossover() const noexcept { return high.getFrequency(); }

private:
    // One step of the two crossovers: the low, mid and high bands of x.
    void splitBands (float x, float& l, float& m, float& h) noexcept;
    // The dry/wet weights of four steps; false when all four pass the input unchanged.
    bool nextWeights (Float4& weights) noexcept;
    // The band sum mixed into the four steps, and the clearing of a drive that has faded out.
    void finishFour (float* io, const Float4 (&bands)[numBands], Float4 weights);

    bool enabled = false;
    bool needsReset = false;
    EffectRamp enableRamp;
    EffectRamp mixRamp;
    float mix = 1.0f;
    // The low crossover (down to 60 Hz) runs in double precision, the high one (800 Hz and up)
    // in float; see BandSplitter.
    BandSplitter<double> low;
    BandSplitter<float> high;
    std::array<DriveShaper, numBands> shapers;
};
} // namespace vantrel::dsp
