#pragma once

#include "engine/DspPrimitives.h"

#include <vector>

namespace vantrel::dsp
{

// Stereo or ping-pong feedback delay of the master rack. The repeats pass a tone
// low-pass, a 120 Hz high-pass and a tanh saturator inside the loop, so the first echo
// is the plain delayed input and later ones darken and stay bounded.
class StereoDelay
{
public:
    struct Settings
    {
        bool enabled = false;
        bool pingPong = false;
        float timeSeconds = 0.25f;
        float feedback = 0.4f;
        float toneHz = 6000.0f;
        float mix = 0.3f;
    };

    // Beats of the tempo divisions "1/4", "1/4t", "1/8", "1/8t", "1/16", "1/16t", "1/32";
    // any other index counts as one beat.
    static float beatsForDivision (int divisionIndex) noexcept;

    // The delay time in seconds the settings ask for, before the line-length limit.
    static float timeSecondsFor (bool sync, int divisionIndex, float tempoBpm, float timeMs) noexcept;

    void prepare (double sampleRate);
    void reset() noexcept;
    void setParameters (const Settings& settings) noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

private:
    void updateCoefficients() noexcept;
    template <bool Draining>
    void run (float* left, float* right, int numSamples) noexcept;
    void clearLines() noexcept;

    double fs = 44100.0;
    std::vector<float> lineL, lineR;
    int lineLength = 0;
    int mask = 0;
    int writeIndex = 0;

    float targetTime = 0.0f;  // samples
    float currentTime = 0.0f; // samples
    bool snapTime = true;

    float glideCoeff = 0.001f;
    float toneCoeff = 0.5f;
    float highPassCoeff = 0.99f;
    float toneHz = 6000.0f;

    float lowPass[2] {};
    float highPassIn[2] {};
    float highPassOut[2] {};

    float feedback = 0.4f;
    bool enabled = false;
    bool pingPong = false;
    float mix = 0.3f;

    EffectRamp enableRamp, mixRamp;

    // While switched off the loop keeps ringing until it has died away; after that the
    // lines are cleared and the delay costs nothing until it is switched on again.
    bool dormant = true;
    int quietSamples = 0;
};

} // namespace vantrel::dsp
