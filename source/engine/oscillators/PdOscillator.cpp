#include "engine/oscillators/PdOscillator.h"

#include "engine/DspPrimitives.h"
#include "engine/oscillators/PdWaveform.h"

namespace vantrel::dsp
{
PdOscillator::PdOscillator() noexcept : gains (waveLoudnessGains())
{
    settings.gain = gains[0];
    prepare (rate);
}

void PdOscillator::prepare (double oversampledRate) noexcept
{
    rate = oversampledRate > 0.0 ? oversampledRate : 176400.0;
    crossfadeLength = fadeLengthSamples (rate, 0.005);
    dcwEnvelope.setSampleRate (rate);
    clear();
}

void PdOscillator::clear() noexcept
{
    phase = 0.0f;
    increment = 0.0f;
    effectiveDcw = 0.0f;
    wrapped = false;
    wrapFraction = 0.0f;
    held = 0.0f;
    switchRemaining = 0;
    hasQueuedWave = false;
    declickRemaining = 0;
    dcwEnvelope.reset();
}

void PdOscillator::copyStateFrom (const PdOscillator& other) noexcept
{
    const auto* ownSource = syncSource;
    const auto ownSync = syncEnabled;
    *this = other;
    syncSource = ownSource;
    syncEnabled = ownSync;
}

void PdOscillator::setWaveImmediately (int wave) noexcept
{
    settings.wave = wave;
    settings.gain = gains[std::clamp (wave, 0, numPdWaves - 1)];
    switchRemaining = 0;
    hasQueuedWave = false;
}

void PdOscillator::requestWave (int wave) noexcept
{
    if (switchRemaining > 0)
    {
        hasQueuedWave = wave != settings.wave;
        queuedWave = wave;
        return;
    }

    if (wave != settings.wave)
        beginWaveSwitch (wave);
}

void PdOscillator::beginWaveSwitch (int wave) noexcept
{
    switchFrom = settings;
    switchRemaining = crossfadeLength;
    settings.wave = wave;
    settings.gain = gains[std::clamp (wave, 0, numPdWaves - 1)];
}

void PdOscillator::resetPhase (float newPhase) noexcept
{
    declickPhase = phase;
    declickDcw = effectiveDcw;
    declickIncrement = increment;
    declickFrom = settings;
    declickRemaining = crossfadeLength;
    phase = fractionalPart (newPhase);
}

float PdOscillator::polyBlep (float t, float dt) noexcept
{
    if (dt <= 0.0f)
        return 0.0f;

    if (t < dt)
    {
        const float x = t / dt;
        return 2.0f * x - x * x - 1.0f;
    }

    if (t > 1.0f - dt)
    {
        const float x = (t - 1.0f) / dt;
        return x * x + 2.0f * x + 1.0f;
    }

    return 0.0f;
}

float PdOscillator::plainSample (const PdShape& shape, float p, float pw) noexcept
{
    if (shape.shape == pdPwm)
        return p < pw ? 1.0f : -1.0f;

    // The pulse width squeezes the first half of the cycle into the fraction pw.
    if (pw != 0.5f && (shape.shape <= pdHalfSine || shape.shape == pdResPulse))
        p = p < pw ? 0.5f * p / pw : 0.5f + 0.5f * (p - pw) / (1.0f - pw);

    return shape (p);
}

float PdOscillator::evaluate (const PdShape& shape, float p, float pw, float gain, bool usePolyBlep) const noexcept
{
    if (shape.shape == pdPwm && usePolyBlep)
    {
        // A +-1 pulse edge is a step of 2: the residual applies with coefficient 1. The pulse's DC
        // (2 pw - 1) is removed so width changes do not shift the level.
        const float naive = p < pw ? 1.0f : -1.0f;
        float t2 = p - pw;
        if (t2 < 0.0f)
            t2 += 1.0f;

        return (naive - (2.0f * pw - 1.0f) + polyBlep (p, increment) - polyBlep (t2, increment)) * gain;
    }

    return plainSample (shape, p, pw) * gain;
}

float PdOscillator::renderShape (int wave, float p, float dcw, float pw, float gain, bool usePolyBlep) const noexcept
{
    PdShape shape;
    shape.prepare (wave, dcw, 16.0f);
    return evaluate (shape, p, pw, gain, usePolyBlep);
}

float PdOscillator::plainShape (int wave, float p, float dcw, float pw) noexcept
{
    PdShape shape;
    shape.prepare (wave, dcw, 16.0f);
    return plainSample (shape, p, pw);
}

float PdOscillator::renderWave (float p, float dcw, const WaveSettings& s, bool usePolyBlep) const noexcept
{
    float v = renderShape (s.wave, p, dcw, s.pulseWidth, s.gain, usePolyBlep);

    if (s.morph > 0.0f && s.wave != pdPwm)
    {
        const int next = (s.wave + 1) % numPdWaves;
        const float u = renderShape (next, p, dcw, s.pulseWidth, gains[std::clamp (next, 0, numPdWaves - 1)], usePolyBlep);
        v += (u - v) * s.morph;
    }

    return v;
}

float PdOscillator::renderCurrentWave (float p) noexcept
{
    // The running wave (and the one it morphs toward) keep their prepared shapes while the
    // distortion amount stands still.
    mainShape.update (settings.wave, effectiveDcw, 16.0f);
    float v = evaluate (mainShape, p, settings.pulseWidth, settings.gain, true);

    if (settings.morph > 0.0f && settings.wave != pdPwm)
    {
        const int next = (settings.wave + 1) % numPdWaves;
        morphShape.update (next, effectiveDcw, 16.0f);
        const float u = evaluate (morphShape, p, settings.pulseWidth, gains[std::clamp (next, 0, numPdWaves - 1)], true);
        v += (u - v) * settings.morph;
    }

    return v;
}

bool PdOscillator::hasSameStateAs (const PdOscillator& o) const noexcept
{
    return phase == o.phase && increment == o.increment && held == o.held && effectiveDcw == o.effectiveDcw
           && dcwDepth == o.dcwDepth && settings.wave == o.settings.wave && settings.gain == o.settings.gain
           && settings.pulseWidth == o.settings.pulseWidth && settings.morph == o.settings.morph
           && switchRemaining == 0 && o.switchRemaining == 0 && declickRemaining == 0 && o.declickRemaining == 0
           && ! hasQueuedWave && ! o.hasQueuedWave && syncEnabled == o.syncEnabled && wrapped == o.wrapped
           && wrapFraction == o.wrapFraction && dcwEnvelope.hasSameStateAs (o.dcwEnvelope);
}

void PdOscillator::tickSilently() noexcept
{
    if (syncEnabled && syncSource != nullptr && syncSource->wrapped)
        phase = fractionalPart ((1.0f - std::clamp (syncSource->wrapFraction, 0.0f, 1.0f)) * increment);

    const float e = std::clamp (dcwEnvelope.next() * dcwDepth, 0.0f, 1.0f);
    effectiveDcw = std::min (std::clamp (1.0f - 60.0f * increment, 0.0f, 1.0f), e);

    if (switchRemaining > 0 && --switchRemaining == 0 && hasQueuedWave)
    {
        hasQueuedWave = false;
        beginWaveSwitch (queuedWave);
    }

    if (declickRemaining > 0)
    {
        declickPhase = fractionalPart (declickPhase + declickIncrement);
        --declickRemaining;
    }

    held = 0.0f;
    phase += increment;

    if (phase >= 1.0f)
    {
        wrapped = true;
        wrapFraction = increment > 0.0f ? std::clamp (1.0f - (phase - 1.0f) / increment, 0.0f, 1.0f) : 0.0f;
        phase -= floorFast (phase);
    }
    else
    {
        wrapped = false;
        wrapFraction = 0.0f;
    }
}

void PdOscillator::measureRestart (float edgePhase, float dcw, float& jump, float& slopeJump) const noexcept
{
    // The jump in value and in slope where the restart cuts the wave (at the partner's wrap).
    constexpr float eps = 1.0f / 16384.0f;
    const float before = renderWave (edgePhase, dcw, settings, false);
    const float after = renderWave (0.0f, dcw, settings, false);
    const float afterLater = renderWave (eps, dcw, settings, false);
    // The slope before the restart, measured on the side that stays within this cycle.
    const float slopeBefore = edgePhase >= eps ? before - renderWave (edgePhase - eps, dcw, settings, false)
                                               : renderWave (edgePhase + eps, dcw, settings, false) - before;
    jump = after - before;
    slopeJump = ((afterLater - after) - slopeBefore) / eps * increment;
}

void PdOscillator::planFour (const bool* partnerWrapped, const float* partnerFraction) noexcept
{
    plan.entryWrapped = wrapped;
    plan.entryFraction = wrapFraction;
    const float inc = increment;
    const float limit = std::clamp (1.0f - 60.0f * inc, 0.0f, 1.0f);
    const bool syncing = syncEnabled && partnerWrapped != nullptr;

    // An envelope that sits still (idle, or holding its sustain level) gives the same value at
    // every step without changing: one distortion amount for all four steps.
    const auto envelopeState = dcwEnvelope.getState();
    const bool steady = envelopeState == Adsr::State::idle
                        || (envelopeState == Adsr::State::sustain && dcwEnvelope.getValue() == dcwEnvelope.getParameters().sustain);
    const float steadyDcw = std::min (limit, std::clamp ((envelopeState == Adsr::State::idle ? 0.0f : dcwEnvelope.getValue()) * dcwDepth, 0.0f, 1.0f));

    auto nextDcw = [&] { return std::min (limit, std::clamp (dcwEnvelope.next() * dcwDepth, 0.0f, 1.0f)); };

    // The usual block: no restart from the partner and no wrap within the four steps. The phases
    // are the same running sum as step by step, and each array is stored whole, so the render
    // loads it as one vector without waiting for four separate stores.
    const bool partnerRestarts = syncing && (partnerWrapped[0] || partnerWrapped[1] || partnerWrapped[2] || partnerWrapped[3]);
    if (! partnerRestarts && inc >= 0.0f)
    {
        const float p1 = phase + inc, p2 = p1 + inc, p3 = p2 + inc, p4 = p3 + inc;

        if (p4 < 1.0f)
        {
            Float4 amounts = splat (steadyDcw);
            if (! steady)
            {
                const float d0 = nextDcw();
                const float d1 = nextDcw();
                const float d2 = nextDcw();
                const float d3 = nextDcw();
                amounts = Float4 { d0, d1, d2, d3 };
            }

            const Float4 phases { phase, p1, p2, p3 };
            std::memcpy (plan.phase, &phases, sizeof (phases));
            std::memcpy (plan.dcw, &amounts, sizeof (amounts));
            std::fill (plan.wrapFraction, plan.wrapFraction + 4, 0.0f);
            std::fill (plan.wrapped, plan.wrapped + 4, false);
            std::fill (plan.synced, plan.synced + 4, false);
            plan.anySync = false;
            phase = p4;
            effectiveDcw = amounts[3];
            wrapped = false;
            wrapFraction = 0.0f;
            return;
        }
    }

    // The running state lives in locals through the steps: the partner's flags and fractions
    // arrive through pointers, which would otherwise make every step reload and store it.
    float p = phase, dcw = effectiveDcw;
    bool anySync = false;

    for (int k = 0; k < 4; ++k)
    {
        bool synced = false;

        if (syncing && partnerWrapped[k])
        {
            const float c = std::clamp (partnerFraction[k], 0.0f, 1.0f);
            const float sinceWrap = (1.0f - c) * inc;
            plan.c[k] = c;
            plan.jump[k] = plan.slopeJump[k] = 0.0f;
            if (syncCorrection)
                measureRestart (fractionalPart (p - sinceWrap), dcw, plan.jump[k], plan.slopeJump[k]);
            p = fractionalPart (sinceWrap);
            synced = anySync = true;
        }

        dcw = steady ? steadyDcw : nextDcw();
        plan.synced[k] = synced;
        plan.dcw[k] = dcw;
        plan.phase[k] = p;

        p += inc;
        bool wraps = false;
        float fraction = 0.0f;

        if (p >= 1.0f)
        {
            wraps = true;
            fraction = inc > 0.0f ? std::clamp (1.0f - (p - 1.0f) / inc, 0.0f, 1.0f) : 0.0f;
            p -= floorFast (p);
        }

        plan.wrapped[k] = wraps;
        plan.wrapFraction[k] = fraction;
    }

    phase = p;
    effectiveDcw = dcw;
    wrapped = plan.wrapped[3];
    wrapFraction = plan.wrapFraction[3];
    plan.anySync = anySync;
}

Float4 PdOscillator::warpFour (int wave, Float4 phases) const noexcept
{
    const float pw = settings.pulseWidth;

    if (pw == 0.5f || ! (wave <= pdHalfSine || wave == pdResPulse))
        return phases;

    // The operations of the single step (divisions, not reciprocals), so the samples agree.
    return phases < pw ? 0.5f * phases / pw : 0.5f + 0.5f * (phases - pw) / (1.0f - pw);
}

Float4 PdOscillator::evaluateFour (const PdShape& shape, Float4 phases, float gain) const noexcept
{
    if (shape.shape == pdPwm)
    {
        Float4 out;
        for (int k = 0; k < 4; ++k)
            out[k] = evaluate (shape, phases[k], settings.pulseWidth, gain, true);
        return out;
    }

    const Float4 p = warpFour (shape.shape, phases);

   #if VANTREL_DSP_SSE2
    return (Float4) shape.evaluate4 ((__m128) p) * gain;
   #else
    Float4 out;
    shape.evaluateFour ((const float*) &p, (float*) &out);
    return out * gain;
   #endif
}

#if VANTREL_DSP_SSE2
Float4 PdOscillator::evaluateFour (int wave, Float4 dcw, Float4 phases, float gain) const noexcept
{
    if (wave == pdPwm)
    {
        // The pulse ignores the distortion amount.
        PdShape pulse;
        pulse.prepare (pdPwm, dcw[0], 16.0f);
        return evaluateFour (pulse, phases, gain);
    }

    return (Float4) PdShape::evaluate4 (wave, (__m128) dcw, 16.0f, (__m128) warpFour (wave, phases)) * gain;
}
#endif

void PdOscillator::renderFour (float* out) noexcept
{
    const bool constantDcw = plan.dcw[0] == plan.dcw[1] && plan.dcw[1] == plan.dcw[2] && plan.dcw[2] == plan.dcw[3];
    Float4 v;

    if (constantDcw)
    {
        // The usual case: one prepared shape (two while morphing) for all four steps, evaluated
        // side by side in registers.
        Float4 phases;
        std::memcpy (&phases, plan.phase, sizeof (phases));
        mainShape.update (settings.wave, plan.dcw[0], 16.0f);
        v = evaluateFour (mainShape, phases, settings.gain);

        if (settings.morph > 0.0f && settings.wave != pdPwm)
        {
            const int next = (settings.wave + 1) % numPdWaves;
            morphShape.update (next, plan.dcw[0], 16.0f);
            const Float4 u = evaluateFour (morphShape, phases, gains[std::clamp (next, 0, numPdWaves - 1)]);
            v += (u - v) * settings.morph;
        }
    }
   #if VANTREL_DSP_SSE2
    else if (settings.wave != pdPwm)
    {
        // A moving distortion amount: each step's shape prepared in its own lane.
        Float4 phases, dcw;
        std::memcpy (&phases, plan.phase, sizeof (phases));
        std::memcpy (&dcw, plan.dcw, sizeof (dcw));
        v = evaluateFour (settings.wave, dcw, phases, settings.gain);

        if (settings.morph > 0.0f)
        {
            const int next = (settings.wave + 1) % numPdWaves;
            const Float4 u = evaluateFour (next, dcw, phases, gains[std::clamp (next, 0, numPdWaves - 1)]);
            v += (u - v) * settings.morph;
        }
    }
   #endif
    else
    {
        for (int k = 0; k < 4; ++k)
        {
            effectiveDcw = plan.dcw[k];
            v[k] = renderCurrentWave (plan.phase[k]);
        }
        effectiveDcw = plan.dcw[3];
    }

    if (plan.anySync && syncCorrection)
    {
        for (int k = 0; k < 4; ++k)
        {
            if (! plan.synced[k])
                continue;

            const float c = plan.c[k], a = 1.0f - c;
            v[k] += -0.5f * plan.jump[k] * c * c + plan.slopeJump[k] * (c * c * c) * (1.0f / 6.0f);
            const float before = 0.5f * plan.jump[k] * a * a + plan.slopeJump[k] * (a * a * a) * (1.0f / 6.0f);
            if (k == 0)
                held += before;
            else
                v[k - 1] += before;
        }
    }

    // The output runs one step behind: the held sample, then the first three of these.
    const Float4 delayed { held, v[0], v[1], v[2] };
    std::memcpy (out, &delayed, sizeof (delayed));
    held = v[3];
}

void PdOscillator::skipRender() noexcept { held = 0.0f; }

float PdOscillator::tick() noexcept
{
    // 1. Hard sync: restart where the partner wrapped, measuring the jump in value and in slope at
    //    the restart instant for the band-limiting corrections below.
    bool synced = false;
    float c = 0.0f, jump = 0.0f, slopeJump = 0.0f;

    if (syncEnabled && syncSource != nullptr && syncSource->wrapped)
    {
        c = std::clamp (syncSource->wrapFraction, 0.0f, 1.0f);
        const float sinceWrap = (1.0f - c) * increment;

        if (syncCorrection)
            measureRestart (fractionalPart (phase - sinceWrap), effectiveDcw, jump, slopeJump);

        phase = fractionalPart (sinceWrap);
        synced = true;
    }

    // 2. Distortion amount: the envelope times the depth, removed progressively toward fs4 / 60.
    const float e = std::clamp (dcwEnvelope.next() * dcwDepth, 0.0f, 1.0f);
    const float limit = std::clamp (1.0f - 60.0f * increment, 0.0f, 1.0f);
    effectiveDcw = std::min (limit, e);

    // 3. The wave.
    float out = renderCurrentWave (phase);

    // 4. Wave switch crossfade.
    if (switchRemaining > 0)
    {
        const float old = renderWave (phase, effectiveDcw, switchFrom, true);
        const float w = smoothStep (1.0f - (float) switchRemaining / (float) crossfadeLength);
        out = old + w * (out - old);

        if (--switchRemaining == 0 && hasQueuedWave)
        {
            hasQueuedWave = false;
            beginWaveSwitch (queuedWave);
        }
    }

    // 5. Sync corrections: the polynomial band-limited step (half the jump on either side of the
    //    restart) and ramp (the change of slope), split between the held sample before the restart
    //    and this one after it. c is the part of the step before the restart.
    if (synced && syncCorrection)
    {
        const float a = 1.0f - c;
        out += -0.5f * jump * c * c + slopeJump * (c * c * c) * (1.0f / 6.0f);
        held += 0.5f * jump * a * a + slopeJump * (a * a * a) * (1.0f / 6.0f);
    }

    // 6. Declick after a phase reset: the old phase keeps running and fades out.
    if (declickRemaining > 0)
    {
        const float old = renderWave (declickPhase, declickDcw, declickFrom, false);
        declickPhase = fractionalPart (declickPhase + declickIncrement);
        const float w = smoothStep (1.0f - (float) declickRemaining / (float) crossfadeLength);
        out = old + w * (out - old);
        --declickRemaining;
    }

    const float result = held;
    held = out;

    // 7. Advance.
    phase += increment;

    if (phase >= 1.0f)
    {
        wrapped = true;
        wrapFraction = increment > 0.0f ? std::clamp (1.0f - (phase - 1.0f) / increment, 0.0f, 1.0f) : 0.0f;
        phase -= floorFast (phase);
    }
    else
    {
        wrapped = false;
        wrapFraction = 0.0f;
    }

    return result;
}
} // namespace vantrel::dsp
