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
    const int steps = tone::fadeLength (r);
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

float MultibandDrive::process (float x)
{
    const float e = enableRamp.next();
    const float mx = mixRamp.next();
    if (e * mx > 1.0e-7f || enabled)
    {
        float l, rest, m, h;
        low.split (x, l, rest);
        high.split (rest, m, h);
        // The mid and high bands carry the high crossover's phase; give the low
        // band the same so the three still add up to a flat response.
        l = high.allPass (l);
        float bands[numBands] = { l, m, h };
        DriveShaper* const lanes[numBands] = { &shapers[0], &shapers[1], &shapers[2] };
        DriveShaper::processLanes<numBands> (lanes, bands);
        const float sum = bands[0] + bands[1] + bands[2];
        const float y = x + e * mx * (sum - x);
        if (!enabled && enableRamp.finished() && needsReset)
            reset();
        return y;
    }
    if (needsReset)
        reset();
    return x;
}
} // namespace vantrel::dsp
