#pragma once

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

/** For programs that paint only into images: the framework opens the default display (":0") when
    DISPLAY is unset, and a display that goes away mid-run ends the program. A name that is no
    display name keeps it off every display. */
inline void stayOffTheDisplay()
{
    setenv ("DISPLAY", "offscreen", 1);
}

/** The main of a benchmark program that opens editors: the framework's GUI is set up, and the
    editors' settings go to a temporary folder, so a run leaves the user's alone. */
inline int runEditorBenchmarks (int argc, char** argv)
{
    const juce::TemporaryFile settingsHome;
    settingsHome.getFile().createDirectory();
    setenv ("CORVEL_SETTINGS_HOME", settingsHome.getFile().getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    settingsHome.getFile().deleteRecursively();
    return 0;
}
