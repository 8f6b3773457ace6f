#include "engine/filters/VoiceFilter.h"

#include "engine/effects/ToneMath.h"

#include <algorithm>
#include <cmath>

namespace vantrel::dsp
{
namespace
{
// One trapezoidal one-pole low-pass step: v = (in - s) G, y = v + s, s = y + v.
inline double onePole (double in, double& s, double G) noexcept
{
    const double v = (in - s) * G;
    const double y = v + s;
    s = y + v;
    return y;
}

inline double tanhD (double x) noexcept
{
    return static_cast<double> (tone::fastTanh (static_cast<float> (x)));
}
} // namespace

float VoiceFilter::envelopeDepth (float amount, float velocityScale, float amountOffset) noexcept
{
    return std::clamp ((amount * velocityScale + amountOffset) / 48.0f, -1.0f, 1.0f);
}

float VoiceFilter::cutoffHz (float baseHz, float depth, float envelope, float offsetSemitones) noexcept
{
    // log2(B / 20) / log2(1000): 0 at 20 Hz, 1 at 20 kHz.
    const double base = std::clamp (static_cast<double> (baseHz), 20.0, 20000.0);
    const double position =
        static_cast<double> (depth) * static_cast<double> (envelope) + std::log2 (base / 20.0) / std::log2 (1000.0);
    const double hz = 20.0 * std::pow (1000.0, std::clamp (position, 0.0, 1.0))
                      * std::exp2 (static_cast<double> (offsetSemitones) / 12.0);
    return static_cast<float> (std::clamp (hz, 20.0, 20000.0));
}

VoiceFilter::VoiceFilter()
{
    setResonance (0.0f);
}

void VoiceFilter::prepare (double newRate)
{
    rate = newRate > 0.0 ? newRate : 44100.0;
    length = tone::fadeLength (rate);
    remaining = 0;
    queuedModel = -1;
    previousModel = model;
    // 2 pi x 30 Hz / rate: the diode model's low-frequency loss.
    diodeLowCoefficient = std::clamp (188.49556 / rate, 0.0, 1.0);
    sharedStale = true;
    phaseStale = true;
    const float r = lastResonance;
    lastResonance = -1.0f;
    setResonance (r);
    clearState();
}

void VoiceFilter::clearState()
{
    ladderChain = {};
    diodeChain = {};
    stateChain = {};
    diodeLow = 0.0;
    phaseLastOutput = 0.0;
    phaseZ.fill (0.0);
    remaining = 0;
    queuedModel = -1;
    previousModel = model;
}

void VoiceFilter::startCrossfade (int newModel)
{
    previousModel = model;
    model = newModel;
    remaining = length;
}

void VoiceFilter::setModel (int newModel)
{
    if (remaining > 0)
    {
        queuedModel = newModel == model ? -1 : newModel;
        return;
    }
    if (newModel != model)
        startCrossfade (newModel);
}

void VoiceFilter::setModelImmediate (int newModel)
{
    model = newModel;
    previousModel = newModel;
    remaining = 0;
    queuedModel = -1;
}

void VoiceFilter::setCutoff (float hz)
{
    if (std::abs (hz - lastCutoff) < 0.001f)
        return;
    lastCutoff = hz;
    sharedStale = true;
    phaseStale = true;
}

void VoiceFilter::setResonance (float r)
{
    r = std::clamp (r, 0.0f, 1.0f);
    if (std::abs (r - lastResonance) < 1.0e-6f)
        return;
    lastResonance = r;
    kLadder = 3.95 * r;
    kDiode = 4.2 * r;
    kState = 0.95 * r;
    kPhase = 0.95 * r;
}

void VoiceFilter::setPhaseMix (float mix) noexcept
{
    phaseMix = std::clamp (mix, 0.0f, 1.0f);
}

void VoiceFilter::setPhaseNotch (float notch) noexcept
{
    phaseNotch = std::clamp (notch, 0.0f, 1.0f);
}

void VoiceFilter::setPhaseStereoOffset (float octaves)
{
    octaves = std::clamp (octaves, -1.0f, 1.0f);
    if (std::abs (octaves - stereoOffset) < 1.0e-5f)
        return;
    stereoOffset = octaves;
    phaseStale = true;
}

void VoiceFilter::updateSharedCoefficients()
{
    const double fc = std::clamp (static_cast<double> (lastCutoff), 20.0, 0.45 * rate);
    g = std::tan (tone::pi * fc / rate);
    ++tangentCount;
    G = g / (1.0 + g);
    G2 = G * G;
    G3 = G2 * G;
    invOnePlusG = 1.0 / (1.0 + g);
    sharedStale = false;
}

void VoiceFilter::updatePhaseCoefficients()
{
    phaseCutoff = std::clamp (static_cast<double> (lastCutoff), 20.0, 0.45 * rate);
    // Six all-pass corners spread geometrically from half to twice the cutoff,
    // the whole spread shifted by the stereo offset.
    const double s = std::exp2 (static_cast<double> (stereoOffset));
    const double c = 0.5 * phaseCutoff * s;
    const double base = std::pow (2.0 * phaseCutoff * s / std::max (1.0, c), 0.2);
    double f = c;
    for (int k = 0; k < 6; ++k)
    {
        const double fk = std::clamp (f, 20.0, 0.45 * rate);
        const double t = std::tan (tone::pi * fk / rate);
        phaseA[static_cast<size_t> (k)] = (1.0 - t) / (1.0 + t);
        f *= base;
    }
    tangentCount += 6;
    phaseStale = false;
}

double VoiceFilter::ladderFeedbackEstimate (const OnePoleChain& c) const noexcept
{
    return (G3 * c.s[0] + G2 * c.s[1] + G * c.s[2] + c.s[3]) * invOnePlusG;
}

float VoiceFilter::processModel (int whichModel, float xf)
{
    const double x = xf;
    switch (whichModel)
    {
        case ladder:
        {
            if (sharedStale)
                updateSharedCoefficients();
            auto& s = ladderChain.s;
            const double S = ladderFeedbackEstimate (ladderChain);
            double y = (1.0 + 0.5 * kLadder) * x - kLadder * tanhD (S);
            y = onePole (y, s[0], G);
            y = onePole (y, s[1], G);
            y = onePole (y, s[2], G);
            y = onePole (y, s[3], G);
            return static_cast<float> (y);
        }
        case diode:
        {
            if (sharedStale)
                updateSharedCoefficients();
            auto& s = diodeChain.s;
            const double S = ladderFeedbackEstimate (diodeChain);
            // The diode ladder's feedback clips its negative half earlier.
            const double f = S >= 0.0 ? tanhD (S) : 0.85 * tanhD (S / 0.85);
            double y = x - kDiode * f;
            y = onePole (y, s[0], G);
            y = onePole (y, s[1], G);
            y = onePole (y, s[2], G);
            y = onePole (y, s[3], G);
            diodeLow += (y - diodeLow) * diodeLowCoefficient;
            return static_cast<float> ((y - 0.6 * diodeLow) * 0.95);
        }
        case state:
        {
            if (sharedStale)
                updateSharedCoefficients();
            auto& s = stateChain.s;
            double y = x - kState * tanhD (s[3]);
            y = onePole (y, s[0], G);
            y = onePole (y, s[1], G);
            y = onePole (y, s[2], G);
            y = onePole (y, s[3], G);
            return static_cast<float> (0.85 * y);
        }
        case phase:
        {
            if (phaseStale)
                updatePhaseCoefficients();
            double u = x - kPhase * phaseLastOutput;
            for (size_t k = 0; k < 6; ++k)
            {
                const double a = phaseA[k];
                const double y = phaseZ[k] - a * u;
                phaseZ[k] = a * y + u;
                u = y;
            }
            phaseLastOutput = u;
            return static_cast<float> (x + static_cast<double> (phaseMix * phaseNotch) * (u - x));
        }
        default: return xf;
    }
}

float VoiceFilter::process (float x)
{
    if (remaining <= 0)
        return processModel (model, x);

    const double theta = (1.0 - static_cast<double> (remaining) / static_cast<double> (length)) * 0.5 * tone::pi;
    const float c = processModel (model, x);
    const float d = processModel (previousModel, x);
    --remaining;
    if (remaining == 0 && queuedModel >= 0)
    {
        const int next = queuedModel;
        queuedModel = -1;
        if (next != model)
            startCrossfade (next);
    }
    return static_cast<float> (d * std::cos (theta) + c * std::sin (theta));
}
} // namespace vantrel::dsp
