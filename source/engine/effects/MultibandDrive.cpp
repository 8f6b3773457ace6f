#include "engine/effects/MultibandDrive.h"

#include <algorithm>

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
    const double r = rate > 0.0 ? rate : 44100.0;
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
    if (enabled && needsReset)
        reset();
    enableRamp.setTarget (enabled ? 1.0f : 0.0f);
    if (!enabled)
        needsReset = true;
}

void MultibandDrive::setMix (float newMix)
{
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
    if (band >= 0 && band < numBands)
        shapers[static_cast<size_t> (band)].setDriveDb (std::clamp (db, 0.0f, DriveShaper::maxDriveDb));
}

int MultibandDrive::resolveBandMode (int modeChoice, int followMode) noexcept
{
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
    if (immediate)
        shaper.setModeImmediately (m);
    else
        shaper.setMode (m);
}

bool MultibandDrive::nextWeights (float (&weights)[4]) noexcept
{
    bool active = enabled;
    for (float& w : weights)
    {
        const float e = enableRamp.next();
        w = e * mixRamp.next();
        active = active || w > 1.0e-7f;
    }
    if (! active && needsReset)
        reset();
    return active;
}

void MultibandDrive::finishFour (float* io, float (&bands)[numBands][4], const float (&weights)[4])
{
    DriveShaper* const group[numBands] = { &shapers[0], &shapers[1], &shapers[2] };
    DriveShaper::processFourGroup (group, bands);
    for (int k = 0; k < 4; ++k)
        io[k] = io[k] + weights[k] * (bands[0][k] + bands[1][k] + bands[2][k] - io[k]);
    if (! enabled && ! enableRamp.isRamping() && needsReset)
        reset();
}

void MultibandDrive::processFour (float* io)
{
    float weights[4];
    if (! nextWeights (weights))
        return;

    float bands[numBands][4];
    for (int k = 0; k < 4; ++k)
    {
        double l, rest, m, h;
        low.split (io[k], l, rest);
        high.split (rest, m, h);
        // The mid and high bands carry the high crossover's phase; give the low band the same so
        // the three still add up to a flat response.
        bands[lowBand][k] = static_cast<float> (high.allPass (l));
        bands[midBand][k] = static_cast<float> (m);
        bands[highBand][k] = static_cast<float> (h);
    }
    finishFour (io, bands, weights);
}

void MultibandDrive::processFourPair (MultibandDrive& a, MultibandDrive& b, float* ioA, float* ioB)
{
    // Side by side only while both run the bands; fading out, or off, each goes its own way.
    if (! (a.enabled && b.enabled))
    {
        a.processFour (ioA);
        b.processFour (ioB);
        return;
    }

    float weightsA[4], weightsB[4];
    a.nextWeights (weightsA);
    b.nextWeights (weightsB);
    float bandsA[numBands][4], bandsB[numBands][4];
    for (int k = 0; k < 4; ++k)
    {
        const Double2 x { static_cast<double> (ioA[k]), static_cast<double> (ioB[k]) };
        Double2 l, rest, m, h;
        BandSplitter::splitPair (a.low, b.low, x, l, rest);
        BandSplitter::splitPair (a.high, b.high, rest, m, h);
        l = BandSplitter::allPassPair (a.high, b.high, l);
        bandsA[lowBand][k] = static_cast<float> (l[0]);
        bandsA[midBand][k] = static_cast<float> (m[0]);
        bandsA[highBand][k] = static_cast<float> (h[0]);
        bandsB[lowBand][k] = static_cast<float> (l[1]);
        bandsB[midBand][k] = static_cast<float> (m[1]);
        bandsB[highBand][k] = static_cast<float> (h[1]);
    }
    a.finishFour (ioA, bandsA, weightsA);
    b.finishFour (ioB, bandsB, weightsB);
}

float MultibandDrive::process (float x)
{
    const float e = enableRamp.next();
    const float mx = mixRamp.next();
    if (e * mx > 1.0e-7f || enabled)
    {
        double l, rest, m, h;
        low.split (x, l, rest);
        high.split (rest, m, h);
        // The mid and high bands carry the high crossover's phase; give the low
        // band the same so the three still add up to a flat response.
        l = high.allPass (l);
        float bands[numBands] = { static_cast<float> (l), static_cast<float> (m), static_cast<float> (h) };
        DriveShaper* const lanes[numBands] = { &shapers[0], &shapers[1], &shapers[2] };
        DriveShaper::processLanes<numBands> (lanes, bands);
        const float sum = bands[0] + bands[1] + bands[2];
        const float y = x + e * mx * (sum - x);
        if (!enabled && ! enableRamp.isRamping() && needsReset)
            reset();
        return y;
    }
    if (needsReset)
        reset();
    return x;
}
} // namespace vantrel::dsp
