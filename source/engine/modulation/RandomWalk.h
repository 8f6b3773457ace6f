#pragma once

#include <juce_core/juce_core.h>

namespace vantrel::dsp
{
/** A smoothed random walk at the host rate: a new target in -1..1 at every period, approached by
    a one-pole. Drives the smooth-random source and the oscillator drift. */
class RandomWalk
{
public:
    void prepare (double sampleRate, double periodSeconds, double timeConstantSeconds, juce::int64 newSeed) noexcept
    {
        period = std::max (1, (int) (sampleRate * periodSeconds + 0.5));
        coefficient = (float) (1.0 - std::exp (-1.0 / (sampleRate * timeConstantSeconds)));
        seed = newSeed;
        reset();
    }

    /** Re-seeds the generator and clears the walk; the next sample draws a new target. */
    void reset() noexcept
    {
        random.setSeed (seed);
        value = target = 0.0f;
        counter = 0;
    }

    float next() noexcept
    {
        if (counter < 1)
        {
            target = 2.0f * random.nextFloat() - 1.0f;
            counter = period;
        }

        --counter;
        value += (target - value) * coefficient;
        return value;
    }

    float getValue() const noexcept { return value; }

private:
    juce::Random random { 0 };
    juce::int64 seed = 0;
    float value = 0.0f, target = 0.0f, coefficient = 1.0f;
    int counter = 0, period = 1;
};
} // namespace vantrel::dsp
