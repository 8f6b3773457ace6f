#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace vantrel::test
{
/** Points the editor's settings file at an empty folder of its own for the scope, so an editor
    opened by a test starts from the defaults and leaves nothing for the next one. */
class ScratchSettings
{
public:
    ScratchSettings()
    {
        folder.getFile().createDirectory();
        if (const auto* old = std::getenv ("CORVEL_SETTINGS_HOME"))
            previous = old;
        setenv ("CORVEL_SETTINGS_HOME", folder.getFile().getFullPathName().toRawUTF8(), 1);
    }

    ~ScratchSettings()
    {
        if (previous.isNotEmpty())
            setenv ("CORVEL_SETTINGS_HOME", previous.toRawUTF8(), 1);
        else
            unsetenv ("CORVEL_SETTINGS_HOME");
        folder.getFile().deleteRecursively();
    }

private:
    juce::TemporaryFile folder;
    juce::String previous;
};
} // namespace vantrel::test
