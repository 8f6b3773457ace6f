#pragma once

#include <algorithm>

namespace vantrel::dsp
{
/** Linear attack-decay-sustain-release envelope with the framework ADSR's curves and note-on
    behaviour (attack from the current value at the rate of a full 0-to-1 rise; decay to sustain;
    release from the value at note-off to 0 over the release time).

    Unlike the framework's, a parameter change never cuts the envelope: in release the new release
    time applies from the current value (the framework recomputes the release rate from the
    sustain level, which with sustain 0 ends the note in one sample), a lower sustain reached
    during decay simply ends the decay, and a moved sustain level is followed at a limited slope
    instead of in one jump. */
class Adsr
{
public:
    struct Parameters
    {
        float attack = 0.1f, decay = 0.1f, sustain = 1.0f, release = 0.1f;

        bool operator== (const Parameters& o) const noexcept
        {
            return attack == o.attack && decay == o.decay && sustain == o.sustain && release == o.release;
        }
        bool operator!= (const Parameters& o) const noexcept { return ! (*this == o); }
    };

    enum class State
    {
        idle,
        attack,
        decay,
        sustain,
        release
    };

    Adsr() noexcept { setSampleRate (44100.0); }

    void setSampleRate (double newRate) noexcept
    {
        rate = newRate > 0.0 ? newRate : 44100.0;
        sustainSlew = (float) (1.0 / (0.005 * rate)); // a full-scale sustain move takes 5 ms
        recalculateRates();
    }

    void setParameters (const Parameters& newParameters) noexcept
    {
        parameters = newParameters;
        parameters.sustain = std::clamp (parameters.sustain, 0.0f, 1.0f);
        recalculateRates();
    }

    const Parameters& getParameters() const noexcept { return parameters; }

    void noteOn() noexcept
    {
        if (attackRate > 0.0f)
        {
            state = State::attack;
        }
        else if (decayRate > 0.0f)
        {
            value = 1.0f;
            state = State::decay;
        }
        else
        {
            value = parameters.sustain;
            state = State::sustain;
        }
    }

    void noteOff() noexcept
    {
        if (state == State::idle)
            return;

        if (parameters.release > 0.0f)
        {
            state = State::release;
            releaseRate = releaseRateFromHere();
        }
        else
        {
            reset();
        }
    }

    void reset() noexcept
    {
        value = 0.0f;
        state = State::idle;
    }

    float next() noexcept
    {
        switch (state)
        {
            case State::idle:
                return 0.0f;

            case State::attack:
                value += attackRate;

                if (value >= 1.0f)
                {
                    value = 1.0f;
                    state = decayRate > 0.0f ? State::decay : State::sustain;
                }
                break;

            case State::decay:
                value -= decayRate;

                if (value <= parameters.sustain)
                {
                    // The normal end of the decay lands on the sustain level; a sustain raised above
                    // the envelope is approached by the sustain slope instead of a jump.
                    if (value + decayRate >= parameters.sustain)
                        value = parameters.sustain;

                    value = std::max (value, 0.0f);
                    state = State::sustain;
                }
                break;

            case State::sustain:
                if (value != parameters.sustain)
                    value = value < parameters.sustain ? std::min (value + sustainSlew, parameters.sustain)
                                                       : std::max (value - sustainSlew, parameters.sustain);
                break;

            case State::release:
                value -= releaseRate;

                if (value <= 0.0f)
                    reset();
                break;
        }

        return value;
    }

    bool hasSameStateAs (const Adsr& o) const noexcept
    {
        return value == o.value && state == o.state && parameters == o.parameters && rate == o.rate
               && releaseRate == o.releaseRate;
    }

    float getValue() const noexcept { return value; }
    State getState() const noexcept { return state; }
    bool isActive() const noexcept { return state != State::idle; }

private:
    float releaseRateFromHere() const noexcept
    {
        return (float) (value / (parameters.release * rate));
    }

    void recalculateRates() noexcept
    {
        auto rateFor = [this] (float distance, float seconds)
        { return seconds > 0.0f ? (float) (distance / (seconds * rate)) : -1.0f; };

        attackRate = rateFor (1.0f, parameters.attack);
        decayRate = rateFor (1.0f - parameters.sustain, parameters.decay);

        if (state == State::release)
        {
            if (parameters.release > 0.0f)
                releaseRate = std::max (releaseRateFromHere(), 1.0e-9f);
            else
                reset();
        }
        else if (state == State::attack && attackRate <= 0.0f)
        {
            state = decayRate > 0.0f ? State::decay : State::sustain;
        }
        else if (state == State::decay && decayRate <= 0.0f)
        {
            state = State::sustain;
        }
    }

    Parameters parameters;
    double rate = 44100.0;
    float value = 0.0f, attackRate = 0.0f, decayRate = 0.0f, releaseRate = 0.0f, sustainSlew = 0.0f;
    State state = State::idle;
};
} // namespace vantrel::dsp
