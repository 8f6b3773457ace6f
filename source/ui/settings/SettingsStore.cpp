#include "ui/settings/SettingsStore.h"

#include "ui/RegularFile.h"
#include "ui/ReplaceFile.h"

#include "processor/ProductFolder.h"
#include "processor/StateFormat.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>
#include <unistd.h>

namespace vantrel::ui
{
namespace
{
// Far above what the preferences and a few thousand favourites take.
constexpr std::int64_t maxSettingsFileBytes = 1024 * 1024;

// Another writer holds the lock only while it writes a small file.
constexpr int lockTimeoutMs = 2000;

const char* const fileTag = "PROPERTIES";
const char* const valueTag = "VALUE";
const char* const nameAttribute = "name";
const char* const valueAttribute = "val";

struct FileContents
{
    std::map<juce::String, juce::String> values;
    juce::String problem; // empty when the file was read (or is missing or empty)
    /** What stands there is no settings file (damaged, too large, a folder): kept aside before a
        write. Otherwise a problem is one of reaching the file now, which says nothing of what it
        holds: it stays where it is, and nothing is written over it. */
    bool damaged = false;
};

void addValue (const juce::XmlElement& element, std::map<juce::String, juce::String>& values)
{
    const auto name = element.getStringAttribute (nameAttribute);
    if (name.isEmpty())
        return;
    // juce::PropertiesFile stores a value that is itself XML as a child element.
    const auto* child = element.getFirstChildElement();
    values[name] = child != nullptr ? child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                    : element.getStringAttribute (valueAttribute);
}

/** What a damaged settings document still holds: each VALUE element that parses on its own, up
    to the next one (a truncated file loses only its last, cut one). Only text that is UTF-8 and
    opens a settings document is looked at. */
std::map<juce::String, juce::String> recoverValues (const juce::MemoryBlock& bytes)
{
    std::map<juce::String, juce::String> values;
    const auto* data = static_cast<const char*> (bytes.getData());
    if (bytes.isEmpty() || ! juce::CharPointer_UTF8::isValidString (data, static_cast<int> (bytes.getSize())))
        return values;

    const auto text = juce::String::fromUTF8 (data, static_cast<int> (bytes.getSize()));
    const auto documentStart = text.indexOf ("<" + juce::String (fileTag));
    if (documentStart < 0)
        return values;

    const auto elementOpening = "<" + juce::String (valueTag);
    for (auto start = text.indexOf (documentStart, elementOpening); start >= 0;)
    {
        const auto next = text.indexOf (start + 1, elementOpening);
        auto piece = text.substring (start, next >= 0 ? next : text.length());
        if (const auto closing = piece.indexOf ("</" + juce::String (fileTag)); closing >= 0)
            piece = piece.substring (0, closing);
        if (const auto element = state::parseXmlSafely (piece.trim()); element != nullptr && element->hasTagName (valueTag))
            addValue (*element, values);
        start = next;
    }
    return values;
}

FileContents readSettingsFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    juce::String problem;
    switch (readRegularFile (file, static_cast<size_t> (maxSettingsFileBytes), bytes, problem))
    {
        case FileRead::missing: return {};
        case FileRead::unopened: return { {}, problem, false };
        case FileRead::refused:
        case FileRead::tooLarge: return { {}, problem, true };
        case FileRead::done: break;
    }
    if (bytes.isEmpty())
        return {}; // nothing to read and nothing to lose

    const auto document = state::parseUtf8XmlSafely (bytes.getData(), bytes.getSize());
    if (document == nullptr || ! document->hasTagName (fileTag))
        return { recoverValues (bytes), "is not a settings file", true };

    FileContents contents;
    for (auto* element : document->getChildWithTagNameIterator (valueTag))
        addValue (*element, contents.values);
    return contents;
}

void logProblem (const juce::String& message) { juce::Logger::writeToLog ("settings: " + message); }

/** Whatever stands at the file's place and cannot be read as settings (a damaged file, a folder,
    a file too large) is renamed to "<name>.unreadable-<date>" beside it, never over an earlier
    one, so that writing the settings loses none of it. The name it got, or an invalid File when
    it could not be moved (then nothing may be written). */
juce::File keepAside (const juce::File& file)
{
    const auto stem = file.getFileName() + ".unreadable-" + juce::Time::getCurrentTime().formatted ("%Y-%m-%d");
    for (int n = 1; n <= 1000; ++n)
    {
        const auto aside = file.getSiblingFile (n == 1 ? stem : stem + "-" + juce::String (n));
        std::error_code error;
        if (std::filesystem::symlink_status (aside.getFullPathName().toStdString(), error).type()
            != std::filesystem::file_type::not_found)
            continue;
        std::filesystem::rename (file.getFullPathName().toStdString(), aside.getFullPathName().toStdString(), error);
        if (error)
            return {};
        return aside;
    }
    return {};
}

double realClockMs() { return juce::Time::getMillisecondCounterHiRes(); }

} // namespace

juce::String SettingsStore::lockNameFor (const juce::File& file)
{
    // One lock a file and user: programs saving the same file take turns, while a store of another
    // file (another settings folder, a test's scratch file) never waits on them. A single lock for
    // all of a user's files let a program that saved one file often starve a save of another for
    // the whole timeout.
    return "vantrel-settings-" + juce::String (static_cast<juce::int64> (getuid())) + "-"
           + juce::String::toHexString (static_cast<juce::int64> (file.getFullPathName().hashCode64()));
}

//==============================================================================
SettingsStore::SettingsStore (juce::File fileToUse)
    : file (std::move (fileToUse)), processLock (lockNameFor (file)), clock (realClockMs)
{
    auto contents = readSettingsFile (file);
    if (contents.damaged)
        logProblem (file.getFullPathName() + " " + contents.problem + "; it is kept aside when the settings are next saved");
    else if (contents.problem.isNotEmpty())
        logProblem (file.getFullPathName() + " " + contents.problem + "; its keys are read again when the settings are next saved");
    values = std::move (contents.values);
}

SettingsStore::~SettingsStore() { flush(); }

juce::File SettingsStore::settingsFileLocation()
{
    auto folder = absolutePathFromEnvironment ("CORVEL_SETTINGS_HOME");
    if (folder == juce::File())
        folder = productDataFolder();
    return folder.getChildFile ("Vantrel.settings");
}

//==============================================================================
juce::var SettingsStore::getValue (const juce::String& key, const juce::var& fallback) const
{
    const auto found = values.find (key);
    return found != values.end() ? juce::var (found->second) : fallback;
}

bool SettingsStore::containsKey (const juce::String& key) const { return values.count (key) != 0; }

std::vector<juce::String> SettingsStore::keysStartingWith (const juce::String& prefix) const
{
    // Keys are ordered character by character, so those with the prefix stand together.
    std::vector<juce::String> keys;
    for (auto it = values.lower_bound (prefix); it != values.end() && it->first.startsWith (prefix); ++it)
        keys.push_back (it->first);
    return keys;
}

double SettingsStore::getDouble (const juce::String& key, double fallback) const
{
    return state::numberFrom (getValue (key)).value_or (fallback);
}

int SettingsStore::getInt (const juce::String& key, int fallback) const
{
    const auto number = state::numberFrom (getValue (key));
    if (! number.has_value() || *number != std::floor (*number)
        || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int> (*number);
}

bool SettingsStore::getBool (const juce::String& key, bool fallback) const
{
    const auto text = getString (key, {}).trim();
    if (text == "1" || text.equalsIgnoreCase ("true"))
        return true;
    if (text == "0" || text.equalsIgnoreCase ("false"))
        return false;
    return fallback;
}

juce::String SettingsStore::getString (const juce::String& key, const juce::String& fallback) const
{
    const auto found = values.find (key);
    return found != values.end() ? found->second : fallback;
}

//==============================================================================
void SettingsStore::setValue (const juce::String& key, const juce::var& value)
{
    // Whether the file holds the value already is read from the file itself, which the save reads
    // again anyway: it writes nothing when it does, so an editor opening with the settings it has
    // just read leaves the file as it is. Neither the value this store last saw nor what stat()
    // says of the file can tell: another writer may have put a file in place since that matches
    // the last one's device, inode (freed and reused), size and times (whole seconds on some file
    // systems) and holds another value.
    change (key, value.toString());
    save();
}

void SettingsStore::setValueCoalesced (const juce::String& key, const juce::var& value)
{
    change (key, value.toString());
    lastCoalescedChangeMs = clock();
    startTimer (static_cast<int> (coalescingDelayMs));
}

void SettingsStore::removeValue (const juce::String& key)
{
    change (key, std::nullopt);
    save();
}

void SettingsStore::flush() { save(); }

juce::File SettingsStore::takeKeptAsideFile() { return std::exchange (keptAside, {}); }

bool SettingsStore::takeSaveFailure()
{
    if (saveFailure != SaveFailure::unreported)
        return false;
    saveFailure = SaveFailure::reported;
    return true;
}

void SettingsStore::saveFailed (const juce::String& why)
{
    logProblem (why + "; the change is written with the next one");
    if (saveFailure == SaveFailure::none)
        saveFailure = SaveFailure::unreported;
}

void SettingsStore::change (const juce::String& key, std::optional<juce::String> value)
{
    if (value.has_value())
        values[key] = *value;
    else
        values.erase (key);
    unsavedChanges[key] = std::move (value);
}

void SettingsStore::writeCoalescedIfStill()
{
    if (unsavedChanges.empty())
        return;

    const auto stillForMs = clock() - lastCoalescedChangeMs;
    if (stillForMs >= coalescingDelayMs)
        save();
    else
        startTimer (juce::jmax (1, static_cast<int> (std::ceil (coalescingDelayMs - stillForMs))));
}

void SettingsStore::timerCallback() { writeCoalescedIfStill(); }

void SettingsStore::setClockForTesting (std::function<double()> millisecondClock)
{
    clock = std::move (millisecondClock);
}

void SettingsStore::save()
{
    stopTimer();
    if (unsavedChanges.empty())
        return;

    if (! processLock.enter (lockTimeoutMs))
    {
        logProblem ("another program holds " + file.getFullPathName() + "; the change is written with the next one");
        return;
    }

    // Keys as they stand in the file now, with this store's changes on top. A file that cannot be
    // reached now is left as it is and nothing is written: writing without its keys would lose
    // them. A damaged file is kept aside first, whole; this store's own view of it (with whatever
    // could be read of it when it was loaded) is the best there is.
    auto contents = readSettingsFile (file);
    if (contents.problem.isNotEmpty() && ! contents.damaged)
    {
        processLock.exit();
        saveFailed (file.getFullPathName() + " " + contents.problem);
        return;
    }
    if (contents.damaged)
    {
        const auto aside = keepAside (file);
        if (aside == juce::File())
        {
            processLock.exit();
            saveFailed (file.getFullPathName() + " " + contents.problem + " and cannot be moved aside; it is left as it is");
            return;
        }
        logProblem (file.getFullPathName() + " " + contents.problem + "; kept as " + aside.getFileName());
        keptAside = aside;
        contents.values = values;
    }

    auto& merged = contents.values;
    auto fileChanges = contents.damaged;
    for (const auto& [key, value] : unsavedChanges)
    {
        if (! value.has_value())
            fileChanges = merged.erase (key) != 0 || fileChanges;
        else if (const auto [slot, added] = merged.try_emplace (key, *value); added || slot->second != *value)
        {
            slot->second = *value;
            fileChanges = true;
        }
    }

    // A file that holds every change already (another writer put the same there) stays as it is.
    auto written = juce::Result::ok();
    if (fileChanges)
    {
        juce::XmlElement document (fileTag);
        for (const auto& [key, value] : merged)
        {
            auto* element = document.createNewChildElement (valueTag);
            element->setAttribute (nameAttribute, key);
            element->setAttribute (valueAttribute, value);
        }

        written = file.getParentDirectory().createDirectory();
        if (written.wasOk())
        {
            const auto text = document.toString();
            written = replaceFileContents (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
        }
    }
    processLock.exit();

    values = std::move (merged);
    if (written.failed())
    {
        saveFailed ("could not write " + file.getFullPathName() + ": " + written.getErrorMessage());
        return;
    }
    unsavedChanges.clear();
    saveFailure = SaveFailure::none;
}

//==============================================================================
std::shared_ptr<SettingsStore> openSettingsFile (const juce::String& applicationName, const juce::String& suffix)
{
    if (applicationName.isEmpty() || applicationName.containsChar ('/'))
        return {};

    const auto fileName = applicationName + (suffix.startsWithChar ('.') ? suffix : "." + suffix);
    const auto file = SettingsStore::settingsFileLocation().getSiblingFile (fileName);

    // Every editor of the process shares one store per file, so they never write against each other.
    static std::map<juce::String, std::weak_ptr<SettingsStore>> openStores;
    for (auto it = openStores.begin(); it != openStores.end();)
        it = it->second.expired() ? openStores.erase (it) : std::next (it);

    auto& entry = openStores[file.getFullPathName()];
    auto store = entry.lock();
    if (store == nullptr)
    {
        store = std::make_shared<SettingsStore> (file);
        entry = store;
    }
    return store;
}

} // namespace vantrel::ui
