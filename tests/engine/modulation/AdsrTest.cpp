#include <gtest/gtest.h>

#include "engine/modulation/Adsr.h"

using namespace vantrel::dsp;

namespace
{
int samplesUntilIdle (Adsr& env, int limit)
{
    for (int i = 0; i < limit; ++i)
    {
        env.next();
        if (! env.isActive())
            return i + 1;
    }
    return limit;
}
} // namespace

TEST (Adsr, StagesTakeTheirTimes)
{
    Adsr env;
    env.setSampleRate (1000.0);
    env.setParameters ({ 0.1f, 0.2f, 0.5f, 0.3f });
    env.noteOn();

    int attack = 0;
    while (env.getState() == Adsr::State::attack && attack < 1000)
    {
        env.next();
        ++attack;
    }
    EXPECT_NEAR (attack, 100, 1); // 0.1 s
    EXPECT_EQ (env.getValue(), 1.0f);

    for (int i = 0; i < 100; ++i)
        env.next();
    EXPECT_NEAR (env.getValue(), 0.75f, 3.0e-3f); // half-way down the decay
    for (int i = 0; i < 101; ++i)
        env.next();
    EXPECT_EQ (env.getState(), Adsr::State::sustain);
    EXPECT_NEAR (env.next(), 0.5f, 1.0e-6f);

    env.noteOff();
    EXPECT_NEAR (samplesUntilIdle (env, 1000), 300, 1);
    EXPECT_EQ (env.next(), 0.0f);
}

// Moving the release time (a knob, or modulation applied at each chunk) while a sustain-0 note is
// releasing must keep the release going from where it is, never cut it in one sample.
TEST (Adsr, ParameterChangesDuringReleaseKeepReleasingSmoothly)
{
    Adsr env;
    env.setSampleRate (1000.0);
    env.setParameters ({ 0.001f, 0.05f, 0.0f, 0.5f });
    env.noteOn();
    for (int i = 0; i < 20; ++i)
        env.next();
    const float atRelease = env.getValue();
    ASSERT_GT (atRelease, 0.3f);

    env.noteOff();
    env.next();
    env.setParameters ({ 0.001f, 0.05f, 0.0f, 1.0f }); // longer release
    const float after = env.next();
    EXPECT_GT (after, atRelease * 0.99f);
    EXPECT_TRUE (env.isActive());
    // The remaining level now falls over the new time (about 1000 samples from here).
    EXPECT_NEAR (samplesUntilIdle (env, 5000), 1000, 5);

    // A sustain change during release changes nothing about the release.
    env.noteOn();
    for (int i = 0; i < 30; ++i)
        env.next();
    env.noteOff();
    const float level = env.next();
    env.setParameters ({ 0.001f, 0.05f, 0.7f, 1.0f });
    EXPECT_NEAR (env.next(), level - level / 1000.0f, 1.0e-4f);
}

TEST (Adsr, SustainMovesWithoutJumpsAndNoteOnStartsFromTheCurrentValue)
{
    Adsr env;
    env.setSampleRate (1000.0);
    env.setParameters ({ 0.01f, 0.01f, 0.2f, 0.1f });
    env.noteOn();
    for (int i = 0; i < 50; ++i)
        env.next();
    ASSERT_NEAR (env.getValue(), 0.2f, 1.0e-6f);

    env.setParameters ({ 0.01f, 0.01f, 0.9f, 0.1f });
    float previous = env.getValue();
    for (int i = 0; i < 20; ++i)
    {
        const float v = env.next();
        EXPECT_LE (v - previous, 0.21f); // a full-scale move takes 5 ms
        previous = v;
    }
    EXPECT_NEAR (env.getValue(), 0.9f, 1.0e-6f);

    // Retrigger: attack continues from the current value.
    env.noteOn();
    EXPECT_NEAR (env.next(), 1.0f, 1.0e-6f);
}
