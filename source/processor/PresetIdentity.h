#pragma once

#include <juce_core/juce_core.h>

/** Preset keys name the current preset: "factory:" + the embedded preset's file name
    ("factory:init_clean.xml") or "user:" + the full path of a user preset file. A key may come
    back from a host's saved state, so it is only a display value until it has been checked: a
    "user:" key leads to a file only when that file lies inside the user preset folder. */
namespace vantrel
{
juce::String factoryPresetKey (const juce::String& fileName);
juce::String userPresetKey (const juce::File& file);

bool isFactoryPresetKey (const juce::String& key);
bool isUserPresetKey (const juce::String& key);

/** The text after "factory:" or "user:"; empty for a key with neither prefix. */
juce::String presetIdFromKey (const juce::String& key);

/** The "User" folder in the product's data folder (not created). */
juce::File defaultUserPresetFolder();

/** The file a "user:" key names, with links and "." and ".." resolved, when it lies inside
    userFolder (also resolved); an invalid File otherwise, whatever the key says. Any file
    operation on the current user preset goes through this. */
juce::File userPresetFileForKey (const juce::String& key, const juce::File& userFolder = defaultUserPresetFolder());

} // namespace vantrel
