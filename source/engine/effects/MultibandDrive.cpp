/*
 * Splits each sample of one channel into low, mid and high bands with two crossovers, drives each
 * band through its own shaper and crossfades the band sum against the dry input by the product of
 * the enable and mix ramps. prepare sizes the crossovers, shapers and 5 ms ramps for the rate and
 * must run before processing. process handles one step, processFour four consecutive steps with
 * the shapers vectorised, and processFourPair four steps of two channels with both channels'
 * crossover sections in shared vectors. A drive switched off sets needsReset and clears its
 * crossovers and shapers once its fade has reached silence, so a later switch-on starts from
 * cleared memories.
 */
#include "engine/effects/MultibandDrive.h"

#include <algorithm>
#include <cstring>

namespace vantrel::dsp
{
MultibandDrive::MultibandDrive()
{
    low.setFrequency (200.0f);
    high.setFrequency (2200.0f);
    enableRamp.jumpTo (0.0f);
    mixRamp.jumpTo (mix);
}

void MultibandDrive::prepare (double rate)
{
    // A zero or negative rate falls back to 44100 Hz.
    const double r = rate > 0.0 ? rate : 44100.0;
    // The crossover frequencies are read before the splitters are prepared and set again
    // afterwards, so the values chosen earlier carry over to the new rate.
    const float lowHz = low.getFrequency();
    const float highHz = high.getFrequency();
    low.prepare (r);
    high.prepare (r);
    low.setFrequency (lowHz);
    high.setFrequency (highHz);
    for (auto& s : shapers)
        s.prepare (r);
    const int steps = fadeLengthSamples (r, 0.005);
    enableRamp.setLength (steps);
    mixRamp.setLength (steps);
    // The ramps jump to the present enabled state and mix, so a prepare ends any fade that was
    // under way.
    enableRamp.jumpTo (enabled ? 1.0f : 0.0f);
    mixRamp.jumpTo (mix);
    reset();
}

void MultibandDrive::reset()
{
    low.reset();
    high.reset();
    for (auto& s : shapers)
        s.clear();
    needsReset = false;
}

void MultibandDrive::setEnabled (bool shouldBeEnabled)
{
    if (shouldBeEnabled == enabled)
        return;
    enabled = shouldBeEnabled;
    // A clear left pending by an earlier switch-off runs before the fade-in starts; on switch-off
    // the clear waits (needsReset) until the output has faded to dry.
    if (enabled && needsReset)
        reset();
    enableRamp.setTarget (enabled ? 1.0f : 0.0f);
    if (!enabled)
        needsReset = true;
}

void MultibandDrive::setMix (float newMix)
{
    // The clamped mix is kept so prepare can jump the ramp to it.
    mix = std::clamp (newMix, 0.0f, 1.0f);
    mixRamp.setTarget (mix);
}

void MultibandDrive::setCrossovers (float lowHz, float highHz)
{
    low.setFrequency (std::clamp (lowHz, 60.0f, 600.0f));
    high.setFrequency (std::clamp (highHz, 800.0f, 8000.0f));
}

void MultibandDrive::setBandDrive (int band, float db)
{
    // An out-of-range band index is ignored.
    if (band >= 0 && band < numBands)
        shapers[static_cast<size_t> (band)].setDriveDb (std::clamp (db, 0.0f, DriveShaper::maxDriveDb));
}

int MultibandDrive::resolveBandMode (int modeChoice, int followMode) noexcept
{
    // Example: choice 2 gives diode whatever followMode is; choice 0, or an unknown choice such as
    // 7, returns followMode.
    switch (modeChoice)
    {
        case 1: return DriveShaper::soft;
        case 2: return DriveShaper::diode;
        case 3: return DriveShaper::fold;
        default: return followMode;
    }
}

void MultibandDrive::setParameters (bool shouldBeEnabled, float newMix, float lowHz, float highHz, float lowDb,
                                    float midDb, float highDb, int lowMode, int midMode, int highMode)
{
    setEnabled (shouldBeEnabled);
    setMix (newMix);
    setCrossovers (lowHz, highHz);
    setBandDrive (lowBand, lowDb);
    setBandDrive (midBand, midDb);
    setBandDrive (highBand, highDb);
    setBandMode (lowBand, lowMode);
    setBandMode (midBand, midMode);
    setBandMode (highBand, highMode);
}

void MultibandDrive::setBandMode (int band, int m, bool immediate)
{
    if (band < 0 || band >= numBands)
        return;
    auto& shaper = shapers[static_cast<size_t> (band)];
    // The immediate path skips the shaper's 5 ms crossfade.
    if (immediate)
        shaper.setModeImmediately (m);
    else
        shaper.setMode (m);
}

void MultibandDrive::splitBands (float x, float& l, float& m, float& h) noexcept
{
    double lowPart, rest;
    // The low crossover runs in double; its remainder is narrowed to float and split by the high
    // crossover into mid and high.
    low.split (x, lowPart, rest);
    high.split (static_cast<float> (rest), m, h);
    // The mid and high bands carry the high crossover's phase; give the low band the same so the
    // three still add up to a flat response.
    l = high.allPass (static_cast<float> (lowPart));
}

bool MultibandDrive::nextWeights (Float4& weights) noexcept
{
    // An enabled drive counts as active even at mix 0, so its bands keep running and its memories
    // stay current.
    bool active = enabled;
    // Settled ramps: one product serves all four lanes and the ramps are not advanced.
    if (! enableRamp.isRamping() && ! mixRamp.isRamping())
    {
        // Settled: the ramps would give their current values four times over.
        const float w = enableRamp.getCurrent() * mixRamp.getCurrent();
        weights = splat (w);
        active = active || w > 1.0e-7f;
    }
    else
    {
        // While ramping, each step takes the next value of both ramps in the same order process
        // does, so the weights match step-by-step processing.
        for (int k = 0; k < 4; ++k)
        {
            const float e = enableRamp.next();
            weights[k] = e * mixRamp.next();
            // A weight above 1e-7 still needs the wet path; below it the step would pass the input
            // unchanged.
            active = active || weights[k] > 1.0e-7f;
        }
    }
    // Inactive means switched off and faded out: the deferred clear runs here and processFour
    // leaves the four samples as they are.
    if (! active && needsReset)
        reset();
    return active;
}

void MultibandDrive::finishFour (float* io, const Float4 (&bands)[numBands], Float4 weights)
{
    Float4 x;
    std::memcpy (&x, io, sizeof (x));
    // Per lane, y = x + w (sum - x); e.g. w 0.25, x 1.0, band sum 0.6 gives 1.0 + 0.25 x (-0.4) =
    // 0.9.
    const Float4 y = x + weights * (bands[lowBand] + bands[midBand] + bands[highBand] - x);
    std::memcpy (io, &y, sizeof (y));
    // A switch-off whose fade ended inside these four steps is cleared now, not at the next call.
    if (! enabled && ! enableRamp.isRamping() && needsReset)
        reset();
}

void MultibandDrive::processFour (float* io)
{
    Float4 weights;
    if (! nextWeights (weights))
        return;

    Float4 bands[numBands];
    // The crossovers feed back on themselves, so they run step by step; step k's bands go into
    // lane k.
    for (int k = 0; k < 4; ++k)
    {
        float l, m, h;
        splitBands (io[k], l, m, h);
        bands[lowBand][k] = l;
        bands[midBand][k] = m;
        bands[highBand][k] = h;
    }
    DriveShaper* const group[numBands] = { &shapers[0], &shapers[1], &shapers[2] };
    // With the crossover state settled, the shapers take all four steps of each band together.
    DriveShaper::processFourGroup (group, bands);
    finishFour (io, bands, weights);
}

namespace
{
// Lanes o and o + 1 (a left and right pair) of four consecutive steps, turned into the four steps
// of the left channel and those of the right.
template <int o>
inline void splitChannels (const Float4 (&steps)[4], Float4& left, Float4& right) noexcept
{
    using Lanes = Int4;
    // Example for o = 0: first = {step0 L, step1 L, step0 R, step1 R}, second the same for steps 2
    // and 3, so left = the four steps' lane o and right = their lane o + 1.
    const Float4 first = __builtin_shuffle (steps[0], steps[1], Lanes { o, 4 + o, o + 1, 5 + o });
    const Float4 second = __builtin_shuffle (steps[2], steps[3], Lanes { o, 4 + o, o + 1, 5 + o });
    left = __builtin_shuffle (first, second, Lanes { 0, 1, 4, 5 });
    right = __builtin_shuffle (first, second, Lanes { 2, 3, 6, 7 });
}
} // namespace

void MultibandDrive::processFourPair (MultibandDrive& a, MultibandDrive& b, float* ioA, float* ioB)
{
    // Side by side only while both run the bands; fading out, or off, each goes its own way.
    if (! (a.enabled && b.enabled))
    {
        a.processFour (ioA);
        b.processFour (ioB);
        return;
    }

    Float4 weightsA, weightsB;
    // Both are enabled here, so nextWeights returns true and clears nothing; it is called to
    // advance the ramps and fill the weights.
    a.nextWeights (weightsA);
    b.nextWeights (weightsB);

    // The five sections of both channels side by side, left in lane 0 and right in lane 1: the
    // low crossover's two in double precision, then the high crossover's first section beside the
    // low band's all-pass (lanes 2 and 3: the same coefficients, and both wait on the low
    // crossover), then its second section. Each lane does what splitBands does on one channel;
    // lanes with no section of their own compute on leftovers that are never stored.
    const auto& lc = a.low.coefficients;
    // Channel a's coefficients go into lane 0 and channel b's into lane 1 throughout.
    const auto& ld = b.low.coefficients;
    const auto& hc = a.high.coefficients;
    const auto& hd = b.high.coefficients;
    const Double2 lowA1 { lc.a1, ld.a1 }, lowA2 { lc.a2, ld.a2 }, lowA3 { lc.a3, ld.a3 };
    const Float4 highA1 { hc.a1, hd.a1, hc.a1, hd.a1 }, highA2 { hc.a2, hd.a2, hc.a2, hd.a2 },
        highA3 { hc.a3, hd.a3, hc.a3, hd.a3 };

    // Each channel's section states are loaded into the lanes and written back after the loop, so
    // per-channel processing can continue from them.
    Double2 s11 { a.low.first.ic1, b.low.first.ic1 }, s12 { a.low.first.ic2, b.low.first.ic2 };
    Double2 s21 { a.low.second.ic1, b.low.second.ic1 }, s22 { a.low.second.ic2, b.low.second.ic2 };
    Float4 s31 { a.high.first.ic1, b.high.first.ic1, a.high.compensation.ic1, b.high.compensation.ic1 },
        s32 { a.high.first.ic2, b.high.first.ic2, a.high.compensation.ic2, b.high.compensation.ic2 };
    // The second high section has no work for lanes 2 and 3; they start at zero and are discarded.
    Float4 s41 { a.high.second.ic1, b.high.second.ic1, 0.0f, 0.0f },
        s42 { a.high.second.ic2, b.high.second.ic2, 0.0f, 0.0f };

    Float4 lowMidSteps[4]; // mid in lanes 0, 1 (left, right); the low band in lanes 2, 3
    Float4 topSteps[4];    // the high band in lanes 0, 1
    for (int k = 0; k < 4; ++k)
    {
        const Double2 x { static_cast<double> (ioA[k]), static_cast<double> (ioB[k]) };
        Double2 lp1, ap1, lowPart, unused;
        BandSplitter<double>::tick (x, s11, s12, lowA1, lowA2, lowA3, lp1, ap1);
        BandSplitter<double>::tick (lp1, s21, s22, lowA1, lowA2, lowA3, lowPart, unused);
        // The remainder of the low split is the first section's all-pass output minus the low
        // part.
        const Double2 rest = ap1 - lowPart;
        // Lanes 0 and 1 carry the remainder into the high crossover; lanes 2 and 3 carry the low
        // part into the matching all-pass.
        const Float4 in3 { static_cast<float> (rest[0]), static_cast<float> (rest[1]), static_cast<float> (lowPart[0]),
                           static_cast<float> (lowPart[1]) };
        Float4 lp3, ap3, mid, unusedF;
        BandSplitter<float>::tick (in3, s31, s32, highA1, highA2, highA3, lp3, ap3);
        BandSplitter<float>::tick (lp3, s41, s42, highA1, highA2, highA3, mid, unusedF);
        // Indices 6 and 7 pick ap3's lanes 2 and 3, the low part after the high crossover's
        // all-pass, i.e. the phase-matched low band.
        lowMidSteps[k] = __builtin_shuffle (mid, ap3, Int4 { 0, 1, 6, 7 });
        // High band = all-pass output minus mid in lanes 0 and 1; lanes 2 and 3 of this difference
        // are never read.
        topSteps[k] = ap3 - mid;
    }

    a.low.first = { s11[0], s12[0] };
    b.low.first = { s11[1], s12[1] };
    a.low.second = { s21[0], s22[0] };
    b.low.second = { s21[1], s22[1] };
    a.high.first = { s31[0], s32[0] };
    b.high.first = { s31[1], s32[1] };
    a.high.compensation = { s31[2], s32[2] };
    b.high.compensation = { s31[3], s32[3] };
    a.high.second = { s41[0], s42[0] };
    b.high.second = { s41[1], s42[1] };

    Float4 bands[2 * numBands];
    // Offset 2 takes the low band from lanes 2 and 3; bands 0..2 belong to channel a and 3..5 to
    // channel b.
    splitChannels<2> (lowMidSteps, bands[lowBand], bands[numBands + lowBand]);
    splitChannels<0> (lowMidSteps, bands[midBand], bands[numBands + midBand]);
    splitChannels<0> (topSteps, bands[highBand], bands[numBands + highBand]);
    DriveShaper* const group[2 * numBands] = { &a.shapers[0], &a.shapers[1], &a.shapers[2],
                                               &b.shapers[0], &b.shapers[1], &b.shapers[2] };
    // All six shapers, three per channel, run in one grouped call.
    DriveShaper::processFourGroup (group, bands);
    const Float4 bandsA[numBands] = { bands[0], bands[1], bands[2] };
    const Float4 bandsB[numBands] = { bands[3], bands[4], bands[5] };
    a.finishFour (ioA, bandsA, weightsA);
    b.finishFour (ioB, bandsB, weightsB);
}

float MultibandDrive::process (float x)
{
    // The ramps advance on every call, bypassed or not, so they keep time with the samples.
    const float e = enableRamp.next();
    const float mx = mixRamp.next();
    // The bands run while enabled or while the fade-out is still audible.
    if (e * mx > 1.0e-7f || enabled)
    {
        float bands[numBands];
        splitBands (x, bands[lowBand], bands[midBand], bands[highBand]);
        DriveShaper* const lanes[numBands] = { &shapers[0], &shapers[1], &shapers[2] };
        DriveShaper::processLanes<numBands> (lanes, bands);
        const float sum = bands[0] + bands[1] + bands[2];
        // Dry/wet crossfade by the product of the two ramps, as in finishFour.
        const float y = x + e * mx * (sum - x);
        if (!enabled && ! enableRamp.isRamping() && needsReset)
            reset();
        return y;
    }
    // Off and faded: a pending clear runs and the input passes dry.
    if (needsReset)
        reset();
    return x;
}
} // namespace vantrel::dsp
