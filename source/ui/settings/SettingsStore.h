#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel::ui
{
/** The user's editor preferences: one file of keys and text values, in the XML form that
    juce::PropertiesFile reads (<PROPERTIES><VALUE name=".." val=".."/></PROPERTIES>).

    Several writers share the file: every editor of this process (through the one store that
    openSettingsFile hands out) and other processes running the product. So a save never writes
    the whole in-memory set: under a lock between processes it re-reads the file, replaces or
    removes only the keys this store changed since its last save, keeps every other key as it
    stands in the file, and writes the result to a temporary file flushed to the disk and renamed
    into place (neither a crash nor a power loss leaves a torn file). The file is untrusted: one
    whose contents cannot be read as settings (not a regular file, too large, not valid XML of this
    form) gives the keys that can still be read from it (each whole VALUE element of a damaged
    document), and before the next save writes anything it is kept aside whole under a new name
    beside it. A file that is there but cannot be opened now (no descriptor left, no permission)
    is not damaged: it stays as it is, and nothing is written over it until it can be read again.
    A save that does not reach the file keeps its changes for the next one.

    Message thread only. */
class SettingsStore : private juce::Timer
{
public:
    /** A store over that file, loaded at once (a missing or unreadable file gives no keys). */
    explicit SettingsStore (juce::File file);

    /** Writes any change still waiting. */
    ~SettingsStore() override;

    /** "Vantrel.settings" in the folder $CORVEL_SETTINGS_HOME names when it holds an absolute
        path (an empty or relative value is ignored), else in the product's data folder. */
    static juce::File settingsFileLocation();

    juce::File getFile() const { return file; }

    //==============================================================================
    /** The stored text of a key, or the fallback when the key is missing. */
    juce::var getValue (const juce::String& key, const juce::var& fallback = {}) const;
    bool containsKey (const juce::String& key) const;
    /** The keys that begin with the prefix, in order. */
    std::vector<juce::String> keysStartingWith (const juce::String& prefix) const;

    /** Typed reads: a missing key, or a value that is not of that type, gives the fallback. Numbers
        must be plain decimal text ("nan", "inf" and "1.5abc" are not); booleans are "1", "0",
        "true" or "false". */
    double getDouble (const juce::String& key, double fallback) const;
    int getInt (const juce::String& key, int fallback) const;
    bool getBool (const juce::String& key, bool fallback) const;
    juce::String getString (const juce::String& key, const juce::String& fallback) const;

    //==============================================================================
    /** Stores the value's text and saves: the file holds it when the call returns, whatever
        another writer put there before. A file that holds every change already (as read when
        saving) is left as it is. */
    void setValue (const juce::String& key, const juce::var& value);

    /** For continuous gestures (slider drags, resizing by the corner): the value is readable at
        once and reaches the file once it has been still for `coalescingDelayMs`, or on flush. */
    void setValueCoalesced (const juce::String& key, const juce::var& value);

    /** Removes the key and saves. */
    void removeValue (const juce::String& key);

    /** Saves every change not yet in the file. The editor calls it when it closes. */
    void flush();

    static constexpr double coalescingDelayMs = 300.0;

    /** The name an unreadable settings file was kept under by a save, once: the first caller gets
        it (to tell the user), later callers an invalid File until another file is kept aside. */
    juce::File takeKeptAsideFile();

    /** True, once, when a save has not reached the file since the last one that did (the
        settings cannot be saved): the first caller tells the user, later callers get false until a
        save has succeeded and another then fails. */
    bool takeSaveFailure();

    //==============================================================================
    /** Saves the coalesced changes when they have been still long enough by the store's clock
        (what the store's timer does when it fires). */
    void writeCoalescedIfStill();

    /** The name of the lock that programs saving this file take turns on: one a file, so stores
        of different files (the tests' scratch files, say) never wait on each other. */
    static juce::String lockNameFor (const juce::File& file);

    /** Replaces the clock (milliseconds) that measures how long coalesced values have been still. */
    void setClockForTesting (std::function<double()> millisecondClock);

private:
    void timerCallback() override;
    void change (const juce::String& key, std::optional<juce::String> value);
    void save();
    void saveFailed (const juce::String& why);

    const juce::File file;
    juce::InterProcessLock processLock;
    std::map<juce::String, juce::String> values;                     // as this store sees the file
    std::map<juce::String, std::optional<juce::String>> unsavedChanges; // key -> new text, or removed
    std::function<double()> clock;
    double lastCoalescedChangeMs = 0.0;
    juce::File keptAside;
    enum class SaveFailure
    {
        none,
        unreported,
        reported
    } saveFailure = SaveFailure::none;

    JUCE_DECLARE_NON_COPYABLE (SettingsStore)
};

/** The one store of this process for the settings file of that application name and suffix
    (suffix "settings" or ".settings" both give "<name>.settings"): every editor shares it, and it
    lives as long as its last owner. Null only when the file's place cannot be known. */
std::shared_ptr<SettingsStore> openSettingsFile (const juce::String& applicationName, const juce::String& suffix);

} // namespace vantrel::ui
