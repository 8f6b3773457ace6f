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

void MultibandDrive::processPair (MultibandDrive& a, MultibandDrive& b, float& xa, float& xb)
{
    // Side by side only while both run the bands; fading out, or off, each goes its own way.
    if (!(a.enabled && b.enabled))
    {
        xa = a.process (xa);
        xb = b.process (xb);
        return;
    }
    const float ea = a.enableRamp.next(), eb = b.enableRamp.next();
    const float ma = a.mixRamp.next(), mb = b.mixRamp.next();

    const Double2 x{ static_cast<double> (xa), static_cast<double> (xb) };
    Double2 l, rest, m, h;
    BandSplitter::splitPair (a.low, b.low, x, l, rest);
    BandSplitter::splitPair (a.high, b.high, rest, m, h);
    l = BandSplitter::allPassPair (a.high, b.high, l);

    float bandsA[numBands] = { static_cast<float> (l[0]), static_cast<float> (m[0]), static_cast<float> (h[0]) };
    float bandsB[numBands] = { static_cast<float> (l[1]), static_cast<float> (m[1]), static_cast<float> (h[1]) };
    DriveShaper* const lanesA[numBands] = { &a.shapers[0], &a.shapers[1], &a.shapers[2] };
    DriveShaper* const lanesB[numBands] = { &b.shapers[0], &b.shapers[1], &b.shapers[2] };
    DriveShaper::processLanes<numBands> (lanesA, bandsA);
    DriveShaper::processLanes<numBands> (lanesB, bandsB);
    xa = xa + ea * ma * (bandsA[0] + bandsA[1] + bandsA[2] - xa);
    xb = xb + eb * mb * (bandsB[0] + bandsB[1] + bandsB[2] - xb);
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
