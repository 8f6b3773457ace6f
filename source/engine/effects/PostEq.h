#pragma once

#include "engine/effects/ToneMath.h"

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
    void setEnabled (bool shouldBeEnabled);
    bool isEnabled() const noexcept { return enabled; }
    // Tilt in dB, -12..12; changes under 0.001 dB are ignored.
    void setTilt (float db);
    // Notch centre in Hz (10 .. 0.45 x rate when applied); changes under
    // 0.01 Hz are ignored.
    void setNotchFrequency (float hz);
    // Notch depth 0..1; changes under 0.001 are ignored.
    void setNotchDepth (float depth);

    // All settings of one host sample at once.
    void setParameters (bool shouldBeEnabled, float tiltDb, float notchFrequency, float depth);

    float process (float x);

private:
    void updateTilt();
    void updateNotch();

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
