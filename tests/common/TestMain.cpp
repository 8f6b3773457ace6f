#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

// Every test program runs with the framework initialised (message manager, fonts), as it is
// inside a host or the standalone application.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto result = RUN_ALL_TESTS();
    return result;
}
