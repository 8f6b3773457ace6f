#pragma once

#include "engine/effects/ToneMath.h"

#include <algorithm>
#include <cmath>

namespace vantrel::dsp
{
// One channel of the voice's post EQ at the host rate: a tilt made of a low
// shelf at 200 Hz (-tilt) and a high shelf at 2500 Hz (+tilt), and a peaking
// notch (-18 dB x depth, Q 4).
class PostEq
{
public:
    PostEq();

    // Host rate; clears the memories and recomputes the coefficients.
    void prepare (double sampleRate);
    void clear() noexcept;

    // Switching on fades in over 5 ms from cleared memories; switching off
    // fades to dry over 5 ms, after which the memories clear.
    void setEnabled (bool shouldBeEnabled) noexcept
    {
        if (shouldBeEnabled != enabled)
            switchEnabled (shouldBeEnabled);
    }
    bool isEnabled() const noexcept { return enabled; }
    // Tilt in dB, -12..12; changes under 0.001 dB are ignored.
    void setTilt (float db) noexcept
    {
        db = std::clamp (db, -12.0f, 12.0f);
        if (std::abs (db - tilt) < 0.001f)
            return;
        tilt = db;
        updateTilt();
    }
    // Notch centre in Hz (10 .. 0.45 x rate when applied); changes under
    // 0.01 Hz are ignored.
    void setNotchFrequency (float hz) noexcept
    {
        if (std::abs (hz - notchHz) < 0.01f)
            return;
        notchHz = hz;
        updateNotch();
    }
    // Notch depth 0..1; changes under 0.001 are ignored.
    void setNotchDepth (float depth) noexcept
    {
        depth = std::clamp (depth, 0.0f, 1.0f);
        if (std::abs (depth - notchDepth) < 0.001f)
            return;
        notchDepth = depth;
        updateNotch();
    }

    // All settings of one host sample at once (inline: it runs per sample and channel, and does
    // work only when a setting moved).
    void setParameters (bool shouldBeEnabled, float tiltDb, float notchFrequency, float depth) noexcept
    {
        setEnabled (shouldBeEnabled);
        setTilt (tiltDb);
        setNotchFrequency (notchFrequency);
        setNotchDepth (depth);
    }

    float process (float x) noexcept;

    // One sample of a left and a right channel (the voice's pair): the same results as process on
    // each, whatever their states; the sections both channels run are computed side by side.
    static void processPair (PostEq& left, PostEq& right, float& xl, float& xr) noexcept;

private:
    void switchEnabled (bool shouldBeEnabled) noexcept;
    void updateTilt() noexcept;
    void updateNotch() noexcept;
    // The start of a sample: the wet ramp's next value; false when the EQ is silent (the input
    // passes dry).
    bool beginSample (float& w) noexcept;
    bool shelvesRun() const noexcept { return std::abs (tilt) > 0.01f; }
    bool notchRuns() const noexcept { return notchDepth > 0.001f; }
    // The shelves and the notch, each where it has something to do.
    double sectionsOf (float x) noexcept;
    // The clear after a finished fade-out, and the mix.
    float finishSample (float x, double y, float w) noexcept;

    double rate = 44100.0;
    bool enabled = false;
    bool needsClear = false;
    float tilt = 0.0f;
    float notchHz = 800.0f;
    float notchDepth = 0.0f;
    tone::Biquad lowShelf, highShelf, peak;
    EffectRamp wet;
};
} // namespace vantrel::dsp
