#include "processor/ProductFolder.h"

namespace vantrel
{
juce::File absolutePathFromEnvironment (const char* variableName)
{
    const auto value = juce::SystemStats::getEnvironmentVariable (variableName, {});
    // The framework also takes "~" for absolute; only a path from the root is.
    if (! value.startsWithChar ('/'))
        return {};
    return juce::File (value);
}

juce::File productDataFolder()
{
    auto configFolder = absolutePathFromEnvironment ("XDG_CONFIG_HOME");
    if (configFolder == juce::File())
        configFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
    return configFolder.getChildFile ("Vantrel");
}

juce::File themesFolder() { return productDataFolder().getChildFile ("Themes"); }

} // namespace vantrel
