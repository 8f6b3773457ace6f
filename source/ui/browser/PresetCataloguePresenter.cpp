#include "ui/browser/PresetCataloguePresenter.h"

#include "processor/PresetIdentity.h"
#include "ui/PresetFile.h"
#include "ui/browser/PresetSummary.h"
#include "ui/settings/SettingsStore.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <utility>
#include <sys/stat.h>

namespace vantrel::ui::presenters
{
namespace
{
const juce::String allId { "__all__" }, favouritesId { "__favourites__" }, userId { "__user__" };
const juce::String userLabel { "USER" };
constexpr int maxTextLength = 256;

juce::String favouriteKey (juce::StringRef id) { return "fav_" + juce::String (id); }

void appendTags (std::vector<juce::String>& tags, const juce::String& text)
{
    for (const auto& piece : juce::StringArray::fromTokens (text.replace (";", ","), ",", {}))
        tags.push_back (cleanPresetText (piece));
}

struct FileStamp
{
    bool regular = false;
    juce::int64 size = 0, modified = 0;
};

/** Follows links; anything but a regular file (a folder, pipe, device, dangling link) is not a
    preset and is skipped without being opened. */
FileStamp stampOf (const juce::File& file)
{
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return {};
    return { true, (juce::int64) info.st_size,
             (juce::int64) info.st_mtim.tv_sec * 1000000000 + (juce::int64) info.st_mtim.tv_nsec };
}

/** The order the user presets are listed in: by name, numbers as numbers, any case. */
bool listedBefore (const UserPresetRecord& a, const UserPresetRecord& b)
{
    return a.entry.displayName.compareNatural (b.entry.displayName, false) < 0;
}

/** Sorts a listing as listedBefore has it unless a stop is asked for meanwhile: runs of a few
    hundred records sorted in place, then merged in pairs from one buffer into the other, with a
    look at the stop request before each sort and each merge. A close so waits for one of them at
    most; the longest is the last merge, one comparison per record (ten thousand names take tens of
    milliseconds of comparisons in all, the reading of hundreds of files). Returns false once it
    has seen the stop: the listing is then part sorted and some of its records have been moved out
    of it (null there) into a buffer that is dropped, so it is of no use but to be thrown away. */
bool sortUnlessStopped (std::vector<std::unique_ptr<UserPresetRecord>>& listing, const std::atomic<bool>& stop)
{
    constexpr size_t run = 256;
    const auto size = listing.size();
    const auto before = [] (const auto& a, const auto& b) { return listedBefore (*a, *b); };
    const auto at = [size] (auto& records, size_t index) { return records.begin() + (std::ptrdiff_t) std::min (index, size); };
    for (size_t from = 0; from < size; from += run)
    {
        if (stop.load())
            return false;
        std::sort (at (listing, from), at (listing, from + run), before);
    }

    std::vector<std::unique_ptr<UserPresetRecord>> buffer (size);
    auto *in = &listing, *out = &buffer;
    for (size_t width = run; width < size; width *= 2, std::swap (in, out))
        for (size_t from = 0; from < size; from += 2 * width)
        {
            if (stop.load())
                return false;
            const auto middle = at (*in, from + width), end = at (*in, from + 2 * width);
            std::merge (std::make_move_iterator (at (*in, from)), std::make_move_iterator (middle),
                        std::make_move_iterator (middle), std::make_move_iterator (end), at (*out, from), before);
        }
    if (in != &listing)
        listing.swap (buffer);
    return true;
}

UserPresetRecord placeholderFor (const juce::File& file, const FileStamp& stamp)
{
    UserPresetRecord record;
    record.entry.xml = file.getFullPathName();
    record.entry.displayName = cleanPresetText (file.getFileNameWithoutExtension());
    record.entry.available = false;
    record.pending = true;
    record.size = stamp.size;
    record.modified = stamp.modified;
    record.searchText = presetSearchText (record.entry);
    return record;
}
} // namespace

void UserFolderAccess::listFolder (const juce::File& folder, const std::atomic<bool>&, const Found& found)
{
    std::error_code error;
    for (std::filesystem::directory_iterator it (folder.getFullPathName().toStdString(), error), end; ! error && it != end; it.increment (error))
        if (const auto name = it->path().filename().string(); name.size() > 4 && name.compare (name.size() - 4, 4, ".xml") == 0)
            if (! found (folder.getChildFile (juce::String::fromUTF8 (name.c_str()))))
                return;
}

juce::String cleanPresetText (const juce::String& text)
{
    juce::String clean;
    clean.preallocateBytes ((size_t) juce::jmin (text.length(), maxTextLength) + 1);
    int length = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty() && length < maxTextLength;)
    {
        const auto c = p.getAndAdvance();
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0))
            continue;
        clean += c;
        ++length;
    }
    return clean.trim();
}

juce::String presetSearchText (const PresetEntry& entry)
{
    // A user preset's id is its full path: only its file name is the musician's text, or a search
    // for a folder or account name would find every user preset.
    const auto id = juce::File::isAbsolutePath (entry.xml) ? juce::File (entry.xml).getFileName() : entry.xml;
    auto text = entry.displayName + " " + entry.description + " " + id;
    for (const auto& [label, value] : entry.signature)
        text << " " << label << " " << value;
    for (const auto& action : entry.tryThis)
        text << " " << action;
    for (const auto& tag : entry.tags)
        text << " " << tag;
    return text.toLowerCase();
}

juce::String shownPresetDescription (const PresetEntry& entry, bool isUser)
{
    if (entry.description.isNotEmpty() || isUser)
        return entry.description;
    return entry.xml;
}

juce::String shownPresetAuthor (const juce::String& author, bool isUser)
{
    if (author.isNotEmpty())
        return author;
    return isUser ? "User" : "Factory";
}

UserPresetRecord readUserPresetEntry (const juce::File& file)
{
    const auto stamp = stampOf (file);
    auto record = placeholderFor (file, stamp);
    record.pending = false;
    auto& entry = record.entry;

    auto check = checkPresetFile (file);
    if (check.root == nullptr)
    {
        record.problem = check.problem;
        const auto summary = analysePreset (&entry, nullptr);
        record.terms = summary.terms;
        record.searchText = presetSearchText (entry) + presetAnalysisText (summary);
        return record;
    }

    const auto& root = *check.root;
    entry.available = true;
    if (root.hasAttribute ("displayName"))
        entry.displayName = cleanPresetText (root.getStringAttribute ("displayName"));
    if (const auto* description = root.getChildByName ("description"))
        entry.description = cleanPresetText (description->getAllSubText());
    if (const auto tags = root.getStringAttribute ("tags"); tags.isNotEmpty())
        appendTags (entry.tags, tags);
    if (const auto* tags = root.getChildByName ("tags"))
    {
        if (tags->getChildByName ("tag") == nullptr)
            appendTags (entry.tags, tags->getAllSubText());
        for (const auto* tag : tags->getChildWithTagNameIterator ("tag"))
            entry.tags.push_back (cleanPresetText (tag->getStringAttribute ("name", tag->getAllSubText())));
    }
    if (const auto* preview = root.getChildByName ("preview"))
        entry.previewSrc = cleanPresetText (preview->getStringAttribute ("src"));
    const auto summary = analysePreset (&entry, &root);
    record.terms = summary.terms;
    record.searchText = presetSearchText (entry) + presetAnalysisText (summary);
    return record;
}

//==============================================================================
PresetCataloguePresenter::PresetCataloguePresenter (const PresetManifest& m, juce::File folder, FirstListing firstListing,
                                                    UserFolderAccess folderAccess)
    : manifest (m), userFolder (std::move (folder)), access (std::move (folderAccess))
{
    for (const auto& category : manifest.categories)
        for (const auto& entry : category.presets)
        {
            factoryRecords.push_back ({ &entry, &category, presetSearchText (entry), {} });
            factoryCategoryByEntry.emplace (&entry, &category);
        }
    if (firstListing == FirstListing::inBackground)
        startListingWorker();
    else
        rescanUserPresets();
}

PresetCataloguePresenter::~PresetCataloguePresenter()
{
    stopWorker();
    cancelPendingUpdate();
}

template <typename Visit>
bool PresetCataloguePresenter::listUserFolder (Visit&& visit)
{
    if (! userFolder.isDirectory())
        return true;
    // One file at a time, each looked at as it is listed: a stop waits for one file, not for the
    // rest of a large (or network) folder.
    auto stopped = false;
    access.list (userFolder, workerCancelled, [&] (const juce::File& file)
    {
        if ((stopped = workerCancelled.load()))
            return false;
        if (const auto stamp = stampOf (file); stamp.regular)
            visit (file, stamp);
        return true;
    });
    return ! stopped;
}

juce::File PresetCataloguePresenter::defaultUserFolder() { return defaultUserPresetFolder(); }

void PresetCataloguePresenter::setSettingsStore (std::weak_ptr<SettingsStore> store)
{
    settings = std::move (store);
    refreshFavourites();
    if (onCatalogueChanged)
        onCatalogueChanged();
}

void PresetCataloguePresenter::rescanUserPresets()
{
    // Records still being read keep their place in the next listing; what the worker has read so
    // far is taken first so that it is not read twice.
    stopWorker();
    takeWorkerResults();

    std::map<juce::String, std::unique_ptr<UserPresetRecord>> known;
    for (auto& record : userPresets)
        known[record->entry.xml] = std::move (record);
    userPresets.clear();

    std::vector<juce::File> toRead;
    listUserFolder ([&] (const juce::File& file, const FileStamp& stamp)
    {
        const auto found = known.find (file.getFullPathName());
        if (found != known.end() && ! found->second->pending
            && found->second->size == stamp.size && found->second->modified == stamp.modified)
        {
            userPresets.push_back (std::move (found->second));
            return;
        }
        userPresets.push_back (std::make_unique<UserPresetRecord> (placeholderFor (file, stamp)));
        toRead.push_back (file);
    });

    if ((int) toRead.size() <= filesReadInline)
    {
        for (auto& record : userPresets)
            if (record->pending)
                *record = access.read (juce::File (record->entry.xml), workerCancelled);
    }
    else
    {
        startWorker (std::move (toRead));
    }

    sortUserPresets();
    refreshFavourites();
    ++generation;
}

void PresetCataloguePresenter::startWorker (std::vector<juce::File> files)
{
    workerCancelled = false;
    workerRunning = true;
    worker = std::thread ([this, files = std::move (files)]
    {
        readEntriesOnWorker (files);
    });
}

void PresetCataloguePresenter::readEntriesOnWorker (const std::vector<juce::File>& files)
{
    for (const auto& file : files)
    {
        if (workerCancelled.load())
            break;
        auto record = access.read (file, workerCancelled);
        const std::lock_guard<std::mutex> lock (workerLock);
        workerResults.push_back (std::move (record));
    }
    workerRunning = false;
    triggerAsyncUpdate();
}

void PresetCataloguePresenter::startListingWorker()
{
    workerCancelled = false;
    workerRunning = true;
    worker = std::thread ([this]
    {
        std::vector<juce::File> files;
        std::vector<std::unique_ptr<UserPresetRecord>> listing;
        const auto listed = listUserFolder ([&] (const juce::File& file, const FileStamp& stamp)
        {
            listing.push_back (std::make_unique<UserPresetRecord> (placeholderFor (file, stamp)));
            files.push_back (file);
        });
        // Made and sorted here, off the message thread: the listing is taken over as the
        // editor's window first paints, and thousands of names sorted there would hold it back.
        // A close meanwhile (a rescan takes the worker's place) wants none of it.
        if (! listed || ! sortUnlessStopped (listing, workerCancelled))
        {
            workerRunning = false;
            return;
        }
        {
            const std::lock_guard<std::mutex> lock (workerLock);
            workerListing = std::move (listing);
            workerListed = true;
        }
        // The names show while the files are read.
        triggerAsyncUpdate();

        readEntriesOnWorker (files);
    });
}

void PresetCataloguePresenter::stopWorker()
{
    workerCancelled = true;
    if (worker.joinable())
        worker.join();
    workerRunning = false;
    workerCancelled = false; // the message thread's own listing goes to the end
}

void PresetCataloguePresenter::finishIndexingNow()
{
    if (worker.joinable())
        worker.join();
    handleUpdateNowIfNeeded();
}

void PresetCataloguePresenter::handleAsyncUpdate()
{
    if (worker.joinable() && ! workerRunning.load())
        worker.join();
    takeWorkerResults();
    if (onCatalogueChanged)
        onCatalogueChanged();
}

void PresetCataloguePresenter::takeWorkerResults()
{
    std::vector<UserPresetRecord> results;
    std::vector<std::unique_ptr<UserPresetRecord>> listing;
    bool listed = false;
    {
        const std::lock_guard<std::mutex> lock (workerLock);
        listing.swap (workerListing);
        std::swap (listed, workerListed);
        // The listing is taken alone while the worker still reads: the files read by then would
        // need every name sorted again on the message thread, as the editor's window first
        // paints. They come with the rest when the worker has finished (it says so then).
        if (! listed || ! workerRunning.load())
            results.swap (workerResults);
    }
    if (listed)
    {
        // Only a presenter that has not listed the folder yet starts the listing worker, and any
        // rescan stops it first and takes this over: nothing is listed twice.
        jassert (userPresets.empty());
        userPresets = std::move (listing);
    }
    if (results.empty() && ! listed)
        return;

    if (! results.empty())
    {
        std::unordered_map<juce::String, UserPresetRecord*> pending;
        for (auto& record : userPresets)
            if (record->pending)
                pending.emplace (record->entry.xml, record.get());
        for (auto& result : results)
            if (const auto found = pending.find (result.entry.xml); found != pending.end())
                *found->second = std::move (result);
        sortUserPresets();
    }
    else
    {
        indexUserPresets(); // a listing alone comes sorted from the worker
    }
    refreshFavourites();
    ++generation;
}

void PresetCataloguePresenter::sortUserPresets()
{
    std::sort (userPresets.begin(), userPresets.end(), [] (const auto& a, const auto& b) { return listedBefore (*a, *b); });
    indexUserPresets();
}

void PresetCataloguePresenter::indexUserPresets()
{
    userByEntry.clear();
    userByEntry.reserve (userPresets.size());
    for (const auto& record : userPresets)
        userByEntry.emplace (&record->entry, record.get());
}

void PresetCataloguePresenter::refreshFavourites()
{
    favourites.clear();
    const auto store = settings.lock();
    if (store == nullptr)
        return;
    // From the few favourite keys, not from a look-up per preset among thousands. A key whose
    // preset is gone names nothing the catalogue lists, and a file made again under its name is
    // a favourite again, as before.
    const auto prefix = favouriteKey ({});
    for (const auto& key : store->keysStartingWith (prefix))
        if (store->getBool (key, false))
            favourites.insert (key.substring (prefix.length()));
}

//==============================================================================
template <typename Visit>
void PresetCataloguePresenter::visitCategory (juce::StringRef categoryId, Visit&& visit) const
{
    const juce::String id (categoryId);
    const bool all = id == allId, favouritesOnly = id == favouritesId, userOnly = id == userId;
    const ManifestCategory* category = nullptr;
    if (! (all || favouritesOnly || userOnly))
    {
        for (const auto& c : manifest.categories)
            if (c.id == id)
            {
                category = &c;
                break;
            }
        if (category == nullptr)
            return;
    }

    if (! userOnly)
        for (const auto& record : factoryRecords)
            if ((all || (favouritesOnly && favourites.count (record.entry->xml) > 0) || record.category == category))
                visit (*record.entry, record.searchText);
    if (all || userOnly || favouritesOnly)
        for (const auto& record : userPresets)
            if (! favouritesOnly || favourites.count (record->entry.xml) > 0)
                visit (record->entry, record->searchText);
}

std::vector<const PresetEntry*> PresetCataloguePresenter::allEntries() const { return entriesForCategory (allId); }

std::vector<const PresetEntry*> PresetCataloguePresenter::entriesForCategory (juce::StringRef categoryId) const
{
    std::vector<const PresetEntry*> entries;
    visitCategory (categoryId, [&] (const PresetEntry& entry, const juce::String&) { entries.push_back (&entry); });
    return entries;
}

void PresetCataloguePresenter::analyseFactoryPresets() const
{
    if (std::exchange (factoryAnalysed, true))
        return;
    for (auto& record : factoryRecords)
    {
        const auto summary = analysePreset (record.entry);
        record.terms = summary.terms;
        record.searchText << presetAnalysisText (summary);
    }
}

std::vector<juce::String> PresetCataloguePresenter::termsFor (const PresetEntry* entry) const
{
    if (const auto* record = userRecordFor (entry))
        return record->terms;
    analyseFactoryPresets();
    for (const auto& record : factoryRecords)
        if (record.entry == entry)
            return record.terms;
    return {};
}

std::vector<const PresetEntry*> PresetCataloguePresenter::search (juce::StringRef categoryId, const juce::String& query) const
{
    analyseFactoryPresets();
    const auto needle = query.trim().toLowerCase();
    std::vector<const PresetEntry*> entries;
    visitCategory (categoryId, [&] (const PresetEntry& entry, const juce::String& text)
    {
        if (needle.isEmpty() || text.contains (needle))
            entries.push_back (&entry);
    });
    return entries;
}

std::vector<PresetCategoryRow> PresetCataloguePresenter::categories() const
{
    const auto userCount = (int) userPresets.size();
    std::vector<PresetCategoryRow> rows;
    rows.push_back ({ allId, "ALL", (int) factoryRecords.size() + userCount });
    rows.push_back ({ favouritesId, "FAVOURITES", (int) entriesForCategory (favouritesId).size() });
    rows.push_back ({ userId, userLabel, userCount });
    for (const auto& category : manifest.categories)
        rows.push_back ({ category.id, category.name, (int) category.presets.size() });
    return rows;
}

std::vector<PresetRow> PresetCataloguePresenter::rowsForCategory (juce::StringRef categoryId) const
{
    const auto current = currentPresetId();
    std::vector<PresetRow> rows;
    for (const auto* entry : entriesForCategory (categoryId))
    {
        PresetRow row;
        row.entry = entry;
        row.categoryLabel = categoryLabelFor (entry);
        row.favourite = isFavourite (entry->xml);
        row.current = current.isNotEmpty() && current == entry->xml;
        row.isUser = row.categoryLabel == userLabel;
        row.problem = problemFor (entry);
        rows.push_back (std::move (row));
    }
    return rows;
}

const UserPresetRecord* PresetCataloguePresenter::userRecordFor (const PresetEntry* entry) const
{
    const auto found = userByEntry.find (entry);
    return found != userByEntry.end() ? found->second : nullptr;
}

bool PresetCataloguePresenter::isUserEntry (const PresetEntry* entry) const { return entry != nullptr && userRecordFor (entry) != nullptr; }

juce::String PresetCataloguePresenter::problemFor (const PresetEntry* entry) const
{
    if (const auto* record = userRecordFor (entry))
        return record->problem;
    return {};
}

juce::String PresetCataloguePresenter::categoryLabelFor (const PresetEntry* entry) const
{
    if (entry == nullptr)
        return {};
    if (isUserEntry (entry))
        return userLabel;
    const auto found = factoryCategoryByEntry.find (entry);
    return found != factoryCategoryByEntry.end() ? found->second->name : juce::String();
}

bool PresetCataloguePresenter::isFavourite (juce::StringRef id) const { return favourites.count (juce::String (id)) > 0; }

void PresetCataloguePresenter::setFavourite (juce::StringRef id, bool favourite)
{
    const auto store = settings.lock();
    if (store == nullptr)
        return;
    const juce::String key (id);
    if (store->getBool (favouriteKey (key), false) != favourite || ! store->containsKey (favouriteKey (key)))
        store->setValue (favouriteKey (key), favourite);
    if (favourite)
        favourites.insert (key);
    else
        favourites.erase (key);
}

void PresetCataloguePresenter::presetMoved (juce::StringRef fromId, juce::StringRef toId)
{
    if (! isFavourite (fromId))
        return;
    setFavourite (toId, true);
    setFavourite (fromId, false);
}

juce::String PresetCataloguePresenter::currentPresetId() const
{
    if (currentKey.startsWith ("factory:") || currentKey.startsWith ("user:"))
        return presetIdFromKey (currentKey);
    return {};
}
} // namespace vantrel::ui::presenters
