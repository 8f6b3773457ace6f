/*
 * A per-voice filter with four models sharing one cutoff and resonance: a ladder, a diode ladder
 * and a state model, each built on four trapezoidal one-poles, plus a six-stage all-pass phase
 * model. Coefficients are recomputed lazily, only when a stale flag is set. The one-pole chains
 * are solved without iteration: the chain's output is first estimated from the memories alone, and
 * that estimate, passed through tanh, is fed back. A model change crossfades over 5 ms with
 * equal-power weights, and a change asked for during a crossfade is held in a single queue slot.
 * processPair runs a left and right filter side by side through PairRun when both are steady on
 * the same model.
 */
#include "engine/filters/VoiceFilter.h"

#include "engine/effects/ToneMath.h"

#include <algorithm>
#include <cmath>

namespace vantrel::dsp
{
namespace
{
inline double tanhD (double x) noexcept
{
    // Passes through float, so this tanh has float precision only.
    return static_cast<double> (fastTanh (static_cast<float> (x)));
}
} // namespace

VoiceFilter::VoiceFilter()
{
    setResonance (0.0f);
}

void VoiceFilter::prepare (double newRate)
{
    rate = newRate > 0.0 ? newRate : 44100.0;
    length = fadeLengthSamples (rate, 0.005);
    remaining = 0;
    queuedModel = -1;
    previousModel = model;
    // 2 pi x 30 Hz / rate: the diode model's low-frequency loss.
    diodeLowCoefficient = std::clamp (188.49556 / rate, 0.0, 1.0);
    sharedStale = true;
    phaseStale = true;
    const float r = lastResonance;
    // resonance is clamped to 0..1, so -1 always differs and setResonance recomputes the gains for
    // the new state.
    lastResonance = -1.0f;
    setResonance (r);
    // Clearing also ends any crossfade in progress.
    clear();
}

void VoiceFilter::clear()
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
    // Both models run for length samples while process fades from previousModel to model.
    remaining = length;
}

void VoiceFilter::setModel (int newModel)
{
    if (remaining > 0)
    {
        // Only the latest request is kept; asking for the current model cancels a queued change.
        queuedModel = newModel == model ? -1 : newModel;
        return;
    }
    if (newModel != model)
        startCrossfade (newModel);
}

// Switches without a fade and drops any queued model.
void VoiceFilter::setModelImmediately (int newModel)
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
    // Both coefficient sets are recomputed on their next use, not here.
    sharedStale = true;
    phaseStale = true;
}

void VoiceFilter::setResonance (float r)
{
    r = std::clamp (r, 0.0f, 1.0f);
    if (std::abs (r - lastResonance) < 1.0e-6f)
        return;
    lastResonance = r;
    // Full resonance gives ladder feedback 3.95, diode 4.2, and 0.95 for the state and phase
    // models.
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
    // Bilinear prewarp: 1000 Hz at 44100 Hz gives g of about 0.0714 and G of about 0.0667. The
    // clamp keeps the argument below pi/2, the range of tanHalfTurn.
    g = tone::tanHalfTurn (tone::pi * fc / rate);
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
    // The top-to-bottom ratio is 4, so base is 4^0.2, about 1.32. A 1000 Hz cutoff gives corners
    // near 500, 660, 871, 1149, 1516 and 2000 Hz.
    const double base = std::pow (2.0 * phaseCutoff * s / std::max (1.0, c), 0.2);
    double f = c;
    for (int k = 0; k < 6; ++k)
    {
        // Each corner is clamped on its own, so with a high cutoff and a positive offset the upper
        // corners gather at 0.45 of the rate.
        const double fk = std::clamp (f, 20.0, 0.45 * rate);
        const double t = tone::tanHalfTurn (tone::pi * fk / rate);
        // The first-order all-pass coefficient for this corner, the same form as
        // allPassCoefficient.
        phaseA[static_cast<size_t> (k)] = (1.0 - t) / (1.0 + t);
        f *= base;
    }
    tangentCount += 6;
    phaseStale = false;
}

void VoiceFilter::ChainRun::begin (const OnePoleChain& c, double Gv, double invOnePlusGv) noexcept
{
    // Each trapezoidal one-pole gives y = G in + s / (1 + g), so the k-th stage's output is
    // G^k u + S_k, with S_k built from the memories alone. S_4 is the estimate of the chain's
    // output before the new input arrives, which the ladder and diode models feed back.
    S[0] = c.s[0] * invOnePlusGv;
    S[1] = Gv * S[0] + c.s[1] * invOnePlusGv;
    S[2] = Gv * S[1] + c.s[2] * invOnePlusGv;
    S[3] = Gv * S[2] + c.s[3] * invOnePlusGv;
}

// This must follow begin on the same chain with no change in between, since S was built from the
// memories finish now overwrites.
double VoiceFilter::ChainRun::finish (OnePoleChain& c, double u, double Gv, double G2v, double G3v) const noexcept
{
    // All four outputs at once from the chain's input; each memory becomes 2 y - s.
    const double y1 = Gv * u + S[0];
    const double y2 = G2v * u + S[1];
    const double y3 = G3v * u + S[2];
    const double y4 = G3v * Gv * u + S[3];
    c.s[0] = 2.0 * y1 - c.s[0];
    c.s[1] = 2.0 * y2 - c.s[1];
    c.s[2] = 2.0 * y3 - c.s[2];
    c.s[3] = 2.0 * y4 - c.s[3];
    return y4;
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
            ChainRun run;
            run.begin (ladderChain, G, invOnePlusG);
            // The input gain 1 + k/2 offsets part of the level the feedback takes away: at full
            // resonance the linear DC gain is 2.975 / 4.95, about 0.6, rather than about 0.2.
            const double u = (1.0 + 0.5 * kLadder) * x - kLadder * tanhD (run.S[3]);
            return static_cast<float> (run.finish (ladderChain, u, G, G2, G3));
        }
        case diode:
        {
            if (sharedStale)
                updateSharedCoefficients();
            ChainRun run;
            run.begin (diodeChain, G, invOnePlusG);
            const double S = run.S[3];
            // The diode ladder's feedback clips its negative half earlier.
            const double f = S >= 0.0 ? tanhD (S) : 0.85 * tanhD (S / 0.85);
            const double y = run.finish (diodeChain, x - kDiode * f, G, G2, G3);
            // A 30 Hz one-pole tracks the lows; subtracting 0.6 of it leaves DC at 0.4 x 0.95 =
            // 0.38 of y.
            diodeLow += (y - diodeLow) * diodeLowCoefficient;
            return static_cast<float> ((y - 0.6 * diodeLow) * 0.95);
        }
        case state:
        {
            if (sharedStale)
                updateSharedCoefficients();
            ChainRun run;
            run.begin (stateChain, G, invOnePlusG);
            // Unlike the ladder and diode models, this model feeds back the stored last memory,
            // not the estimate S[3].
            const double u = x - kState * tanhD (stateChain.s[3]);
            return static_cast<float> (0.85 * run.finish (stateChain, u, G, G2, G3));
        }
        case phase:
        {
            if (phaseStale)
                updatePhaseCoefficients();
            // The output is fed back one sample late through six first-order all-passes; each
            // stage computes y = z - a u and then z = a y + u.
            double u = x - kPhase * phaseLastOutput;
            for (size_t k = 0; k < 6; ++k)
            {
                const double a = phaseA[k];
                const double y = phaseZ[k] - a * u;
                phaseZ[k] = a * y + u;
                u = y;
            }
            phaseLastOutput = u;
            // The blend amount is phaseMix x phaseNotch; with both at 0.5, a quarter of the
            // all-pass output is mixed in.
            return static_cast<float> (x + static_cast<double> (phaseMix * phaseNotch) * (u - x));
        }
        // An unknown model index passes the input unchanged.
        default: return xf;
    }
}

VoiceFilter::OnePoleChain& VoiceFilter::chainOf (int lowpassModel) noexcept
{
    // Any model other than diode or state maps to the ladder chain.
    return lowpassModel == diode ? diodeChain : (lowpassModel == state ? stateChain : ladderChain);
}

VoiceFilter::PairRun::PairRun (VoiceFilter& left, VoiceFilter& right) noexcept : a (left), b (right), m (left.model)
{
    // Pairing needs both filters out of any crossfade, on the same model, with a known index;
    // otherwise processPair falls back to process on each.
    valid = a.remaining <= 0 && b.remaining <= 0 && b.model == m && m >= 0 && m < numModels;
    if (! valid)
        return;

    if (m == phase)
    {
        // Stale coefficients are brought up to date before they are copied into the pair.
        for (auto* f : { &a, &b })
            if (f->phaseStale)
                f->updatePhaseCoefficients();
        for (size_t i = 0; i < 6; ++i)
        {
            s[i] = Double2 { a.phaseZ[i], b.phaseZ[i] };
            coeff[i] = Double2 { a.phaseA[i], b.phaseA[i] };
        }
        k = Double2 { a.kPhase, b.kPhase };
        last = Double2 { a.phaseLastOutput, b.phaseLastOutput };
        amount = Double2 { static_cast<double> (a.phaseMix * a.phaseNotch), static_cast<double> (b.phaseMix * b.phaseNotch) };
        return;
    }

    for (auto* f : { &a, &b })
        if (f->sharedStale)
            f->updateSharedCoefficients();
    ca = &a.chainOf (m);
    cb = &b.chainOf (m);
    for (size_t i = 0; i < 4; ++i)
        s[i] = Double2 { ca->s[i], cb->s[i] };
    G = Double2 { a.G, b.G };
    G2 = Double2 { a.G2, b.G2 };
    G3 = Double2 { a.G3, b.G3 };
    // G4 = G3 x G, matching the G3v x Gv in the scalar finish.
    G4 = G3 * G;
    inv = Double2 { a.invOnePlusG, b.invOnePlusG };
    k = m == ladder ? Double2 { a.kLadder, b.kLadder } : (m == diode ? Double2 { a.kDiode, b.kDiode } : Double2 { a.kState, b.kState });
    inputGain = m == ladder ? 1.0 + 0.5 * k : Double2 { 1.0, 1.0 };
    low = Double2 { a.diodeLow, b.diodeLow };
    // The 30 Hz low-pass state is loaded for every low-pass model but only moves in the diode
    // model; store writes it back unchanged for the others.
    lowCoefficient = Double2 { a.diodeLowCoefficient, b.diodeLowCoefficient };
}

Double2 VoiceFilter::PairRun::process (Double2 x) noexcept
{
    if (m == phase)
    {
        Double2 u = x - k * last;
        for (size_t i = 0; i < 6; ++i)
        {
            const Double2 y = s[i] - coeff[i] * u;
            s[i] = coeff[i] * y + u;
            u = y;
        }
        last = u;
        return x + amount * (u - x);
    }

    // Each trapezoidal one-pole gives y = G in + s / (1 + g), so the k-th stage's output is
    // G^k u + S_k, with S_k built from the memories alone: the chain's output estimate S_4 is
    // known before its input is.
    Double2 S[4];
    S[0] = s[0] * inv;
    S[1] = G * S[0] + s[1] * inv;
    S[2] = G * S[1] + s[2] * inv;
    S[3] = G * S[2] + s[3] * inv;

    Double2 u;
    if (m == state)
    {
        // Uses the stored memory, as the scalar state model does.
        u = x - k * fastTanh2 (s[3]);
    }
    else if (m == diode)
    {
        // The diode ladder's feedback clips its negative half earlier.
        const auto negative = S[3] < 0.0;
        // As in processModel, the negative branch is chosen separately for each channel.
        const Double2 t = fastTanh2 (negative ? S[3] / 0.85 : S[3]);
        u = x - k * (negative ? 0.85 * t : t);
    }
    else
    {
        u = inputGain * x - k * fastTanh2 (S[3]);
    }

    // All four outputs at once from the chain's input; each memory becomes 2 y - s.
    const Double2 y1 = G * u + S[0];
    const Double2 y2 = G2 * u + S[1];
    const Double2 y3 = G3 * u + S[2];
    const Double2 y4 = G4 * u + S[3];
    s[0] = 2.0 * y1 - s[0];
    s[1] = 2.0 * y2 - s[1];
    s[2] = 2.0 * y3 - s[2];
    s[3] = 2.0 * y4 - s[3];

    if (m == ladder)
        return y4;
    if (m == diode)
    {
        low += (y4 - low) * lowCoefficient;
        return (y4 - 0.6 * low) * 0.95;
    }
    return 0.85 * y4;
}

void VoiceFilter::PairRun::store() noexcept
{
    // The copies made in the constructor are written back here; without this the step would be
    // lost.
    if (! valid)
        return;
    if (m == phase)
    {
        for (size_t i = 0; i < 6; ++i)
        {
            a.phaseZ[i] = s[i][0];
            b.phaseZ[i] = s[i][1];
        }
        a.phaseLastOutput = last[0];
        b.phaseLastOutput = last[1];
        return;
    }
    for (size_t i = 0; i < 4; ++i)
    {
        ca->s[i] = s[i][0];
        cb->s[i] = s[i][1];
    }
    a.diodeLow = low[0];
    b.diodeLow = low[1];
}

void VoiceFilter::processPair (VoiceFilter& a, VoiceFilter& b, float& xa, float& xb)
{
    PairRun run (a, b);
    if (! run.isValid())
    {
        xa = a.process (xa);
        xb = b.process (xb);
        return;
    }
    const Double2 out = run.process (Double2 { static_cast<double> (xa), static_cast<double> (xb) });
    run.store();
    xa = static_cast<float> (out[0]);
    xb = static_cast<float> (out[1]);
}

float VoiceFilter::process (float x)
{
    if (remaining <= 0)
        return processModel (model, x);

    // theta runs from 0 to pi/2 over the fade, and cos squared plus sin squared is 1, so the power
    // stays level. With length 220 and remaining 110, theta is pi/4 and both weights are about
    // 0.707.
    const double theta = (1.0 - static_cast<double> (remaining) / static_cast<double> (length)) * 0.5 * tone::pi;
    const float c = processModel (model, x);
    // Both models run during the fade, so each keeps its own memories moving.
    const float d = processModel (previousModel, x);
    --remaining;
    if (remaining == 0 && queuedModel >= 0)
    {
        const int next = queuedModel;
        queuedModel = -1;
        // A queued model starts a new fade from the model just reached.
        if (next != model)
            startCrossfade (next);
    }
    return static_cast<float> (d * std::cos (theta) + c * std::sin (theta));
}
} // namespace vantrel::dsp
