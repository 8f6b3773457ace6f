#pragma once

#include <juce_core/juce_core.h>

/** Where the product keeps the user's own files: the settings file, user presets and themes. */
namespace vantrel
{
/** "Vantrel" in the user's configuration folder: $XDG_CONFIG_HOME when it holds an absolute path
    (a relative one is ignored, as the XDG rules say), else ~/.config. Not created. */
juce::File productDataFolder();

/** The "Themes" folder beside the user presets (not created). */
juce::File themesFolder();

/** An environment variable's value when it holds an absolute path; an invalid File when the
    variable is unset, empty or relative (which would resolve against the working directory). */
juce::File absolutePathFromEnvironment (const char* variableName);

} // namespace vantrel
