#pragma once

#include "processor/PresetIdentity.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

/** The number of user presets the editor's figures are measured with. */
constexpr int benchUserPresetCount = 10000;

/** The editor's own user folder, filled once with benchUserPresetCount presets: the program's main
    points the configuration home at a scratch folder first. */
inline const juce::File& benchUserFolder()
{
    static const juce::File folder = vantrel::defaultUserPresetFolder();
    static const bool written = []
    {
        folder.createDirectory();
        const juce::StringArray words { "growl", "dark", "reese", "sub", "wide", "acid", "pluck", "glass", "wobble", "warm" };
        for (int i = 0; i < benchUserPresetCount; ++i)
        {
            const auto name = words[i % words.size()] + " " + words[(i / 10) % words.size()] + " " + juce::String (i);
            folder.getChildFile ("user " + juce::String (i) + ".xml")
                .replaceWithText ("<PARAMS displayName=\"" + name + "\" tags=\"bass, " + words[(i / 7) % words.size()]
                                  + "\"><description>A " + words[(i / 3) % words.size()] + " line for the low end.</description>"
                                  + "<PARAM id=\"filterCutoff\" value=\"0.5\"/></PARAMS>");
        }
        return true;
    }();
    juce::ignoreUnused (written);
    return folder;
}

/** Points the configuration home (where the user folder lies) and the settings at a scratch
    folder for the program's run, never the user's own; the folder goes at the end. A plug-in
    loaded by the program reads the same variables. */
class ScratchConfigurationHome
{
public:
    ScratchConfigurationHome()
    {
        const auto home = scratch.getFile();
        home.getChildFile ("settings").createDirectory();
        setenv ("XDG_CONFIG_HOME", home.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
        setenv ("CORVEL_SETTINGS_HOME", home.getChildFile ("settings").getFullPathName().toRawUTF8(), 1);
    }

    ~ScratchConfigurationHome() { scratch.getFile().deleteRecursively(); }

private:
    const juce::TemporaryFile scratch;
};
