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
        s.reset();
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

void MultibandDrive::setBandMode (int band, int modeChoice, int followMode, bool immediate)
{
    if (band < 0 || band >= numBands)
        return;
    int m;
    switch (modeChoice)
    {
        case 1: m = DriveShaper::soft; break;
        case 2: m = DriveShaper::diode; break;
        case 3: m = DriveShaper::fold; break;
        default: m = followMode; break;
    }
    auto& shaper = shapers[static_cast<size_t> (band)];
    if (immediate)
        shaper.setModeImmediate (m);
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
        const float sum = shapers[lowBand].process (l) + shapers[midBand].process (m) + shapers[highBand].process (h);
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
