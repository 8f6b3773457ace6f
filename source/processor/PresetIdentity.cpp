/*
 * Builds preset keys by putting a "factory:" or "user:" prefix before a file name or full path,
 * reads them back, and maps a "user:" key to a file only when its resolved path lies inside the
 * resolved user folder. Both paths go through std::filesystem::weakly_canonical before a
 * component-by-component prefix comparison, so links and ".." segments cannot carry the result
 * outside the folder.
 */
#include "processor/PresetIdentity.h"

#include "processor/ProductFolder.h"

#include <filesystem>

namespace vantrel
{
namespace
{
constexpr const char* factoryPrefix = "factory:";
constexpr const char* userPrefix = "user:";

std::filesystem::path canonicalPathOf (const juce::String& path, std::error_code& error)
{
    // The error_code overload reports failure through error instead of throwing, so each caller
    // checks error after every call.
    return std::filesystem::weakly_canonical (std::filesystem::path (path.toStdString()), error);
}
} // namespace

juce::String factoryPresetKey (const juce::String& fileName) { return factoryPrefix + fileName; }
juce::String userPresetKey (const juce::File& file) { return userPrefix + file.getFullPathName(); }

bool isFactoryPresetKey (const juce::String& key) { return key.startsWith (factoryPrefix); }
bool isUserPresetKey (const juce::String& key) { return key.startsWith (userPrefix); }

juce::String presetIdFromKey (const juce::String& key)
{
    if (isFactoryPresetKey (key))
        return key.fromFirstOccurrenceOf (factoryPrefix, false, false);
    // Only the prefix the key starts with is stripped, so "user:factory:x" yields "factory:x".
    if (isUserPresetKey (key))
        return key.fromFirstOccurrenceOf (userPrefix, false, false);
    return {};
}

juce::File defaultUserPresetFolder()
{
    return productDataFolder().getChildFile ("User");
}

juce::File userPresetFileForKey (const juce::String& key, const juce::File& userFolder)
{
    // A default-constructed userFolder makes every key unresolvable.
    if (! isUserPresetKey (key) || userFolder == juce::File())
        return {};

    const auto path = presetIdFromKey (key);
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};

    std::error_code error;
    const auto folder = canonicalPathOf (userFolder.getFullPathName(), error);
    if (error)
        return {};
    const auto candidate = canonicalPathOf (path, error);
    if (error)
        return {};

    // Inside means: every component of the folder, then at least one more.
    auto f = folder.begin();
    auto c = candidate.begin();
    // Example: folder /a/b and candidate /a/b/c.xml match on "/", "a" and "b", leaving c at
    // "c.xml"; candidate /a/bc/x fails at "bc" against "b".
    for (; f != folder.end(); ++f, ++c)
    {
        // A trailing separator shows up as an empty last component.
        if (f->empty() && std::next (f) == folder.end())
            break;
        if (c == candidate.end() || *f != *c)
            return {};
    }
    // A candidate equal to the folder itself, or one whose next component is empty, is not inside
    // it.
    if (c == candidate.end() || c->empty())
        return {};

    return juce::File (juce::String (candidate.string()));
}

} // namespace vantrel
