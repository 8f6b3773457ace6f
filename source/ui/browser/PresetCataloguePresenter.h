#pragma once

#include "processor/PresetManifest.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vantrel::ui
{
class SettingsStore;
}

namespace vantrel::ui::presenters
{
struct PresetCategoryRow
{
    juce::String id;
    juce::String label;
    int count = 0;
};

struct PresetRow
{
    const PresetEntry* entry = nullptr;
    juce::String categoryLabel;
    bool favourite = false;
    bool current = false;
    bool isUser = false;
    /** Why an unusable user file cannot be loaded; empty for a usable entry. */
    juce::String problem;
};

/** What the index holds of one user preset file. */
struct UserPresetRecord
{
    PresetEntry entry;
    /** "Damaged preset file", "Not a preset", "File too large", "File cannot be read"; empty when
        the file is usable (or not read yet). */
    juce::String problem;
    bool pending = false; // listed, not read yet: shows its file name, cannot be loaded
    juce::int64 size = 0;
    juce::int64 modified = 0;
    juce::String searchText;
    /** The summary's descriptor terms (upper case), for the descriptor filter. */
    std::vector<juce::String> terms;
};

/** Reads one user preset file into a record: names, description and tags from its root, or the
    file's name and the reason it cannot be used. Texts lose control characters and end at 256. */
UserPresetRecord readUserPresetEntry (const juce::File& file);

/** Text from a preset file: no control characters (a newline in a name would break a row),
    at most 256 characters. */
juce::String cleanPresetText (const juce::String& text);

/** How the catalogue reaches the user's files: the folder's listing and one file's read. Each is
    told when the worker has been asked to stop (the catalogue closing or listing again), so that a
    slow one may give up; the worker itself stops at the next file in any case. Tests put slow or
    counting ones in place of the real ones. */
struct UserFolderAccess
{
    using Found = std::function<bool (const juce::File&)>;
    /** Hands the folder's *.xml files to `found` one at a time, as the folder lists them (no look
        at the files themselves), until `found` returns false. */
    std::function<void (const juce::File& folder, const std::atomic<bool>& stop, const Found& found)> list = listFolder;
    std::function<UserPresetRecord (const juce::File& file, const std::atomic<bool>& stop)> read =
        [] (const juce::File& file, const std::atomic<bool>&) { return readUserPresetEntry (file); };

    static void listFolder (const juce::File& folder, const std::atomic<bool>& stop, const Found& found);
};

/** The description a results row and the detail panel show: the preset's own, else a factory
    preset's id; a user preset without one shows nothing, as its id is the file's full path. */
juce::String shownPresetDescription (const PresetEntry& entry, bool isUser);

/** Who made a preset, for the metadata line: its author, else "User" for the user's own preset
    and "Factory" for one that ships with the product. */
juce::String shownPresetAuthor (const juce::String& author, bool isUser);

/** The lower-case text a search query is looked for in. */
juce::String presetSearchText (const PresetEntry& entry);

/** The preset catalogue shared by the browse view and the quick picker: factory entries of the
    manifest and the user preset files, the categories with their counts, favourites (kept in the
    settings store) and which preset is current.

    User files are indexed once and re-read only when their size or modification time changes.
    A folder with many new files is read on a worker thread; until then those files show their
    names and cannot be loaded. Entry pointers of user presets stay valid until the next update of
    the index (a rescan or a finished background read); `onCatalogueChanged` tells the views to
    fetch their entries again. Message thread only, apart from the worker's file reads. */
class PresetCataloguePresenter : private juce::AsyncUpdater
{
public:
    /** How the user folder is first listed: at once, or (for an editor, which must not wait on
        a large folder before its window shows) wholly on the worker, whose listing is taken over
        on the message thread as soon as it is done and whose reads follow. */
    enum class FirstListing
    {
        now,
        inBackground
    };

    explicit PresetCataloguePresenter (const PresetManifest& manifest, juce::File userFolder = defaultUserFolder(),
                                       FirstListing firstListing = FirstListing::now, UserFolderAccess access = {});
    ~PresetCataloguePresenter() override;

    static juce::File defaultUserFolder();

    /** The store that keeps the favourites; the editor opens it after building the presenter.
        Only a weak reference is kept, so a store already destroyed is never reached. */
    void setSettingsStore (std::weak_ptr<SettingsStore> store);

    /** Lists the user folder again: unchanged files keep their records, the rest are read. */
    void rescanUserPresets();
    bool isIndexing() const noexcept { return workerRunning.load(); }
    /** Waits for the worker and takes over what it read (tests and benchmarks). */
    void finishIndexingNow();
    /** Goes up whenever user entry pointers change. */
    int getGeneration() const noexcept { return generation; }
    std::function<void()> onCatalogueChanged;

    std::vector<const PresetEntry*> allEntries() const;
    std::vector<PresetCategoryRow> categories() const;
    std::vector<const PresetEntry*> entriesForCategory (juce::StringRef categoryId) const;
    std::vector<PresetRow> rowsForCategory (juce::StringRef categoryId) const;
    /** The members of a category whose search text holds the query (trimmed, any case); all of
        them for an empty query. The search text holds the entry's texts and what its summary says
        it does (terms, blocks, routes). Reads only the index. */
    std::vector<const PresetEntry*> search (juce::StringRef categoryId, const juce::String& query) const;
    /** The entry's descriptor terms as its summary has them (indexed once). */
    std::vector<juce::String> termsFor (const PresetEntry* entry) const;

    juce::String categoryLabelFor (const PresetEntry* entry) const;
    /** Why a user entry cannot be loaded ("" when it can, or for factory entries). */
    juce::String problemFor (const PresetEntry* entry) const;
    bool isUserEntry (const PresetEntry* entry) const;

    bool isFavourite (juce::StringRef id) const;
    /** Returns once the settings file on disk holds the key (unless the store is unavailable). */
    void setFavourite (juce::StringRef id, bool favourite);

    /** A user preset moved to another file: its favourite goes with it. */
    void presetMoved (juce::StringRef fromId, juce::StringRef toId);

    /** The current preset's key ("factory:" or "user:" and its id). */
    void setCurrentPresetKey (juce::String key) { currentKey = std::move (key); }
    const juce::String& getCurrentPresetKey() const noexcept { return currentKey; }
    juce::String currentPresetId() const;

    const juce::File& getUserPresetFolder() const noexcept { return userFolder; }

    /** At most this many changed files are read at once on the message thread. */
    static constexpr int filesReadInline = 16;

private:
    struct FactoryRecord
    {
        const PresetEntry* entry = nullptr;
        const ManifestCategory* category = nullptr;
        juce::String searchText;
        std::vector<juce::String> terms;
    };
    /** Factory summaries need every embedded preset parsed: done once, at the first search. */
    void analyseFactoryPresets() const;
    mutable bool factoryAnalysed = false;

    void handleAsyncUpdate() override;
    void stopWorker();
    void startWorker (std::vector<juce::File> files);
    /** The worker lists the folder itself, hands the listing over, then reads every file. */
    void startListingWorker();
    /** Worker thread: reads each file's entry until cancelled, then hands the results over. */
    void readEntriesOnWorker (const std::vector<juce::File>& files);
    /** Each regular *.xml file of the user folder, with its size and time, as the folder lists
        them; stops early, returning false, once the worker is cancelled. */
    template <typename Visit>
    bool listUserFolder (Visit&& visit);
    void takeWorkerResults();
    /** Sorts the user records by name and indexes them by entry address. */
    void sortUserPresets();
    void indexUserPresets();
    void refreshFavourites();
    const UserPresetRecord* userRecordFor (const PresetEntry* entry) const;
    template <typename Visit>
    void visitCategory (juce::StringRef categoryId, Visit&& visit) const;

    const PresetManifest& manifest;
    const juce::File userFolder;
    const UserFolderAccess access;
    mutable std::vector<FactoryRecord> factoryRecords;
    std::vector<std::unique_ptr<UserPresetRecord>> userPresets;
    std::unordered_map<const PresetEntry*, const UserPresetRecord*> userByEntry;
    std::unordered_map<const PresetEntry*, const ManifestCategory*> factoryCategoryByEntry;
    std::weak_ptr<SettingsStore> settings;
    std::set<juce::String> favourites;
    juce::String currentKey;
    int generation = 0;

    std::thread worker;
    std::atomic<bool> workerRunning { false }, workerCancelled { false };
    std::mutex workerLock;
    std::vector<UserPresetRecord> workerResults; // guarded by workerLock
    std::vector<std::unique_ptr<UserPresetRecord>> workerListing; // guarded by workerLock
    bool workerListed = false;                   // guarded by workerLock: the listing waits

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetCataloguePresenter)
};
} // namespace vantrel::ui::presenters
