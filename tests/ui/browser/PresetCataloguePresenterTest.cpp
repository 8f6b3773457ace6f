// The preset catalogue over a scratch user presetFolder: order, tags, categories, favourites kept in the
// settings file, the index (files re-read only when they change, large folders read in the
// background) and folders full of files that are no presets.

#include "ui/rig/EditorRig.h"

#include "tests/common/MessagePump.h"

#include "processor/PresetIdentity.h"
#include "ui/browser/PresetCataloguePresenter.h"
#include "ui/settings/SettingsStore.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vantrel::test
{
namespace
{
using ui::presenters::PresetCataloguePresenter;
using ui::presenters::UserFolderAccess;

/** The real listing and reads of the user folder, counted, with the worker held at the first file
    of one phase (listing the folder, or reading the files) until it has been asked to stop. */
class HeldFolder
{
public:
    enum Phase
    {
        listing,
        reading
    };

    explicit HeldFolder (Phase phase) : heldIn (phase) {}

    UserFolderAccess access()
    {
        return { [this] (const juce::File& folder, const std::atomic<bool>& stop, const UserFolderAccess::Found& found)
                 {
                     real.list (folder, stop, [&] (const juce::File& file)
                     {
                         step (listing, stop);
                         return found (file);
                     });
                 },
                 [this] (const juce::File& file, const std::atomic<bool>& stop)
                 {
                     step (reading, stop);
                     return real.read (file, stop);
                 } };
    }

    /** Whether the worker got to the file it is held at. */
    bool reachedHold() { return held.get_future().wait_for (std::chrono::minutes (1)) == std::future_status::ready; }

    /** Files of each phase the worker took up, and those it took up once asked to stop. */
    int touched[2] {}, touchedAfterStop[2] {};

private:
    void step (Phase phase, const std::atomic<bool>& stop)
    {
        ++touched[phase];
        if (stop.load())
            ++touchedAfterStop[phase];
        if (phase == heldIn && touched[phase] == 1)
        {
            held.set_value();
            while (! stop.load())
                std::this_thread::yield();
        }
    }

    const UserFolderAccess real;
    const Phase heldIn;
    std::promise<void> held;
};

class PresetCatalogue : public EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        presetFolder = configHome.getChildFile ("Vantrel").getChildFile ("User");
        ASSERT_TRUE (presetFolder.createDirectory());
    }

    juce::File writePreset (const juce::String& fileName, const juce::String& attributes = {}, const juce::String& children = {})
    {
        const auto file = presetFolder.getChildFile (fileName);
        EXPECT_TRUE (file.replaceWithText ("<PARAMS " + attributes + ">" + children + "</PARAMS>"));
        return file;
    }

    static std::vector<juce::String> names (const std::vector<const PresetEntry*>& entries)
    {
        std::vector<juce::String> result;
        for (const auto* entry : entries)
            result.push_back (entry->displayName);
        return result;
    }

    static int countOf (const PresetCataloguePresenter& presenter, const juce::String& id)
    {
        for (const auto& row : presenter.categories())
            if (row.id == id)
                return row.count;
        return -1;
    }

    PresetManifest manifest = loadPresetManifest();
    juce::File presetFolder;
};

TEST_F (PresetCatalogue, UserPresetsSortNaturallyWithTheirNamesAndTags)
{
    writePreset ("Pad 10.xml");
    writePreset ("pad 2.xml");
    writePreset ("Acid.xml");
    writePreset ("zz.xml", R"(displayName="Growl" tags="bass; dark;")",
                 R"(<description>  dark and wide </description><tags><tag name="wide"/><tag>sub</tag></tags>)");
    ASSERT_TRUE (presetFolder.getChildFile ("sub").getChildFile ("Hidden.xml").create().wasOk());
    ASSERT_TRUE (presetFolder.getChildFile ("Notes.txt").replaceWithText ("<PARAMS/>"));

    PresetCataloguePresenter presenter (manifest, presetFolder);
    EXPECT_EQ (names (presenter.entriesForCategory ("__user__")), (std::vector<juce::String> { "Acid", "Growl", "pad 2", "Pad 10" }));

    const auto* growl = presenter.entriesForCategory ("__user__")[1];
    EXPECT_EQ (growl->description, "dark and wide");
    EXPECT_EQ (growl->tags, (std::vector<juce::String> { "bass", "dark", "", "wide", "sub" }));
    EXPECT_EQ (presenter.categoryLabelFor (growl), "USER");

    const auto factoryCount = countManifestPresets (manifest);
    ASSERT_GT (factoryCount, 0);
    EXPECT_EQ (countOf (presenter, "__all__"), factoryCount + 4);
    EXPECT_EQ ((int) presenter.allEntries().size(), factoryCount + 4);
    EXPECT_EQ (countOf (presenter, "__user__"), 4);
    const auto& first = manifest.categories.front();
    EXPECT_EQ (presenter.entriesForCategory (first.id).size(), first.presets.size());
    EXPECT_EQ (presenter.categoryLabelFor (presenter.entriesForCategory (first.id).front()), first.name);
    EXPECT_TRUE (presenter.entriesForCategory ("no such category").empty());

    // The search reads the index: tags, descriptions and text across the joining space.
    EXPECT_EQ (names (presenter.search ("__user__", " REESE ")), std::vector<juce::String>());
    EXPECT_EQ (names (presenter.search ("__user__", " SUB ")), std::vector<juce::String> { "Growl" });
    EXPECT_EQ (names (presenter.search ("__user__", "growl dark")), std::vector<juce::String> { "Growl" });
    EXPECT_EQ (presenter.search ("__all__", "").size(), presenter.allEntries().size());
    EXPECT_EQ (names (presenter.search ("__user__", "zz.xml")), std::vector<juce::String> { "Growl" }) << "file names";
    EXPECT_EQ (names (presenter.search ("__user__", presetFolder.getParentDirectory().getFileName())),
               std::vector<juce::String>()) << "the folders on the way to the presets are no preset's text";

    struct KeyCase { const char* key; juce::String id; };
    const auto userPath = presetFolder.getChildFile ("Acid.xml").getFullPathName();
    for (const auto& [key, id] : { KeyCase { "factory:init_clean.xml", "init_clean.xml" },
                                   KeyCase { nullptr, userPath },
                                   KeyCase { "init_clean.xml", "" },
                                   KeyCase { "Factory:init_clean.xml", "" } })
    {
        presenter.setCurrentPresetKey (key != nullptr ? juce::String (key) : "user:" + userPath);
        EXPECT_EQ (presenter.currentPresetId(), id) << presenter.getCurrentPresetKey();
    }
    presenter.setCurrentPresetKey ("user:" + userPath);
    const auto rows = presenter.rowsForCategory ("__user__");
    EXPECT_TRUE (rows.front().current && rows.front().isUser);
    EXPECT_FALSE (rows.back().current);
}

TEST_F (PresetCatalogue, FavouritesLiveInTheSettingsFileAndAppearOnceTheStoreOpens)
{
    const auto acid = writePreset ("Acid.xml").getFullPathName();
    const auto settingsPath = configHome.getChildFile ("favourites.settings");
    const auto factoryId = manifest.categories.front().presets.front().xml;
    {
        ui::SettingsStore earlier (settingsPath);
        earlier.setValue ("fav_" + factoryId, true);
    }

    PresetCataloguePresenter presenter (manifest, presetFolder);
    // No store yet: nothing is a favourite and nothing is written.
    EXPECT_FALSE (presenter.isFavourite (factoryId));
    presenter.setFavourite (acid, true);
    EXPECT_FALSE (presenter.isFavourite (acid));

    int changes = 0;
    presenter.onCatalogueChanged = [&] { ++changes; };
    auto store = std::make_shared<ui::SettingsStore> (settingsPath);
    presenter.setSettingsStore (store);
    EXPECT_EQ (changes, 1);
    EXPECT_TRUE (presenter.isFavourite (factoryId));
    EXPECT_EQ (countOf (presenter, "__favourites__"), 1);

    presenter.setFavourite (acid, true);
    EXPECT_TRUE (presenter.isFavourite (acid));
    EXPECT_EQ (countOf (presenter, "__favourites__"), 2);
    EXPECT_EQ (names (presenter.entriesForCategory ("__favourites__")).back(), "Acid");
    EXPECT_TRUE (ui::SettingsStore (settingsPath).getBool ("fav_" + acid, false));

    presenter.setFavourite (acid, false);
    EXPECT_EQ (countOf (presenter, "__favourites__"), 1);
    EXPECT_EQ (ui::SettingsStore (settingsPath).getValue ("fav_" + acid).toString(), "0");

    // A store already gone is never reached.
    store.reset();
    presenter.setFavourite (factoryId, false);
    EXPECT_TRUE (ui::SettingsStore (settingsPath).getBool ("fav_" + factoryId, false));
}

TEST_F (PresetCatalogue, FilesAreReReadOnlyWhenTheyChangeAndLargeFoldersInTheBackground)
{
    const auto stable = writePreset ("stable file.xml", R"(displayName="Stable")");
    PresetCataloguePresenter presenter (manifest, presetFolder);
    const auto before = presenter.getGeneration();

    // Same size and time: the record is kept, the file is not read again.
    const auto path = std::filesystem::path (stable.getFullPathName().toStdString());
    const auto stamp = std::filesystem::last_write_time (path);
    const auto size = stable.getSize();
    ASSERT_TRUE (stable.replaceWithText (juce::String ("<PARAMS><PARAM id=").paddedRight (' ', (int) size)));
    ASSERT_EQ (stable.getSize(), size);
    std::filesystem::last_write_time (path, stamp);
    presenter.rescanUserPresets();
    EXPECT_GT (presenter.getGeneration(), before);
    EXPECT_EQ (names (presenter.entriesForCategory ("__user__")), std::vector<juce::String> { "Stable" });

    // A changed time: read again, and now it is damaged.
    std::filesystem::last_write_time (path, stamp + std::chrono::seconds (5));
    presenter.rescanUserPresets();
    const auto rows = presenter.rowsForCategory ("__user__");
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_FALSE (rows[0].entry->available);
    EXPECT_EQ (rows[0].problem, "Damaged preset file");

    // Many new files: listed by name at once, read by the worker, handed over later.
    for (int i = 0; i < PresetCataloguePresenter::filesReadInline + 20; ++i)
        writePreset ("Many " + juce::String (i) + ".xml", "displayName=\"Read " + juce::String (i) + "\"");
    int changes = 0;
    presenter.onCatalogueChanged = [&] { ++changes; };
    presenter.rescanUserPresets();
    const auto listed = presenter.entriesForCategory ("__user__");
    ASSERT_EQ ((int) listed.size(), PresetCataloguePresenter::filesReadInline + 21);
    presenter.finishIndexingNow();
    EXPECT_EQ (changes, 1);
    EXPECT_FALSE (presenter.isIndexing());
    const auto read = presenter.search ("__user__", "read 3");
    ASSERT_FALSE (read.empty());
    EXPECT_TRUE (read.front()->available);
    EXPECT_EQ (presenter.search ("__user__", "read ").size(), listed.size() - 1); // every name came from its file
}

TEST_F (PresetCatalogue, AFirstListingInTheBackgroundKeepsTheConstructorOffTheFolder)
{
    const std::vector<juce::String> all { "Early 0", "Early 1", "Early 2" };
    for (int i = 0; i < 3; ++i)
        writePreset ("early " + juce::String (i) + ".xml", "displayName=\"Early " + juce::String (i) + "\"");
    constexpr auto background = PresetCataloguePresenter::FirstListing::inBackground;

    {
        PresetCataloguePresenter presenter (manifest, presetFolder, background);
        int changes = 0;
        presenter.onCatalogueChanged = [&] { ++changes; };
        // What the worker lists reaches the index only through the message thread.
        EXPECT_TRUE (presenter.entriesForCategory ("__user__").empty());
        presenter.finishIndexingNow();
        EXPECT_GE (changes, 1);
        EXPECT_EQ (names (presenter.entriesForCategory ("__user__")), all);
        for (const auto* entry : presenter.entriesForCategory ("__user__"))
            EXPECT_TRUE (entry->available);
    }
    {
        // A rescan while the worker still lists takes its place: every file once.
        PresetCataloguePresenter presenter (manifest, presetFolder, background);
        presenter.rescanUserPresets();
        EXPECT_EQ (names (presenter.entriesForCategory ("__user__")), all);
        presenter.finishIndexingNow();
        EXPECT_EQ (names (presenter.entriesForCategory ("__user__")), all);
    }
    {
        // The message thread gets to the listing only after the worker has read every file: the
        // one hand-over takes both, and nothing waits for a second that never comes.
        PresetCataloguePresenter presenter (manifest, presetFolder, background);
        for (int i = 0; i < 1000 && presenter.isIndexing(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        ASSERT_FALSE (presenter.isIndexing());
        ASSERT_TRUE (runPostedMessages());
        EXPECT_EQ (names (presenter.entriesForCategory ("__user__")), all);
        for (const auto* entry : presenter.entriesForCategory ("__user__"))
            EXPECT_TRUE (entry->available);
    }
}

TEST_F (PresetCatalogue, AClosingCatalogueStopsItsWorkerWithinOneFile)
{
    // A large folder, as a slow network share: the editor closes while the worker is at its first
    // file, in the listing (before the names are handed over) or in the reads that follow.
    constexpr int fileCount = 200;
    for (int i = 0; i < fileCount; ++i)
        writePreset ("many " + juce::String (i) + ".xml");
    for (const auto phase : { HeldFolder::listing, HeldFolder::reading })
    {
        SCOPED_TRACE (phase == HeldFolder::listing ? "closed while listing" : "closed while reading");
        HeldFolder slowFolder (phase);
        auto presenter = std::make_unique<PresetCataloguePresenter> (manifest, presetFolder,
                                                                     PresetCataloguePresenter::FirstListing::inBackground,
                                                                     slowFolder.access());
        ASSERT_TRUE (slowFolder.reachedHold());
        if (phase == HeldFolder::reading)
        {
            // The names show, in order, while the files are read.
            ASSERT_TRUE (runPostedMessages());
            std::vector<juce::String> inOrder;
            for (int i = 0; i < fileCount; ++i)
                inOrder.push_back ("many " + juce::String (i));
            EXPECT_EQ (names (presenter->entriesForCategory ("__user__")), inOrder);
        }
        presenter.reset(); // returns once the worker has stopped
        EXPECT_LE (slowFolder.touchedAfterStop[HeldFolder::listing] + slowFolder.touchedAfterStop[HeldFolder::reading], 1);
        if (phase == HeldFolder::listing)
            EXPECT_EQ (slowFolder.touched[HeldFolder::reading], 0) << "nothing is read of a listing cut short";
        else
            EXPECT_EQ (slowFolder.touched[HeldFolder::listing], fileCount);
    }
}

TEST_F (PresetCatalogue, AListingOfMoreThanOneSortedRunIsMergedInTheListedOrder)
{
    // Listings of sorted runs of 256 merged once and twice over (the merges go from one buffer to
    // the other and back), listed in the folder's own order. Numbers sort as numbers and case
    // does not count, so a plain comparison puts many of these elsewhere ("Pad 10" before
    // "pad 9", "Pad" before "acid"); names cut from their trailing spaces are equal and come out
    // side by side, every file once.
    for (const int count : { 400, 700 })
    {
        SCOPED_TRACE (count);
        const auto folder = presetFolder.getChildFile (juce::String (count));
        ASSERT_TRUE (folder.createDirectory());
        std::vector<juce::String> fileNames;
        for (int i = 0; i < count; ++i)
            fileNames.push_back ((i % 3 == 0 ? "pad " : i % 3 == 1 ? "Pad " : "acid ") + juce::String (i));
        for (const auto* twin : { "Twin", "Twin ", "Twin  ", "Twin   " })
            fileNames.push_back (twin);
        for (const auto& name : fileNames)
            ASSERT_TRUE (folder.getChildFile (name + ".xml").replaceWithText ("<PARAMS/>"));

        std::vector<juce::String> expected;
        for (const auto& name : fileNames)
            expected.push_back (name.trim());
        auto plain = expected;
        std::sort (plain.begin(), plain.end());
        std::stable_sort (expected.begin(), expected.end(), [] (const auto& a, const auto& b) { return a.compareNatural (b, false) < 0; });
        ASSERT_NE (plain, expected) << "the names must sort differently by natural and plain order";

        // The listing the worker sorted, as it shows before the files are read (the reads sort again).
        HeldFolder slowFolder (HeldFolder::reading);
        PresetCataloguePresenter presenter (manifest, folder, PresetCataloguePresenter::FirstListing::inBackground, slowFolder.access());
        ASSERT_TRUE (slowFolder.reachedHold());
        ASSERT_TRUE (runPostedMessages());
        const auto listed = presenter.entriesForCategory ("__user__");
        const auto listedNames = names (listed);
        for (size_t i = 0; i < std::min (listedNames.size(), expected.size()); ++i)
            ASSERT_EQ (listedNames[i], expected[i]) << "at " << i;
        ASSERT_EQ (listedNames.size(), expected.size());
        std::set<juce::String> files;
        for (const auto* entry : listed)
            files.insert (juce::File (entry->xml).getFileNameWithoutExtension());
        EXPECT_EQ (files, std::set<juce::String> (fileNames.begin(), fileNames.end()));
    }
}

TEST_F (PresetCatalogue, HostileFilesAreMarkedOrSkippedAndOddNamesLoad)
{
    ASSERT_TRUE (presetFolder.getChildFile ("damaged.xml").replaceWithText ("<PARAMS><PARAM id="));
    ASSERT_TRUE (presetFolder.getChildFile ("bomb.xml").replaceWithText (
        R"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol"><!ENTITY lol2 "&lol;&lol;&lol;&lol;">]><PARAMS displayName="&lol2;"/>)"));
    ASSERT_TRUE (presetFolder.getChildFile ("theme.xml").replaceWithText ("<THEME/>"));
    {
        const auto sparse = presetFolder.getChildFile ("sparse.xml");
        ASSERT_TRUE (sparse.create().wasOk());
        std::filesystem::resize_file (sparse.getFullPathName().toStdString(), (std::uintmax_t) 2 << 30);
    }
    ASSERT_EQ (::mkfifo (presetFolder.getChildFile ("pipe.xml").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", presetFolder.getChildFile ("zero.xml").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (presetFolder.getChildFile ("x.xml").createDirectory());
    ASSERT_EQ (::symlink (presetFolder.getChildFile ("gone").getFullPathName().toRawUTF8(), presetFolder.getChildFile ("y.xml").getFullPathName().toRawUTF8()), 0);
    const auto odd = juce::String::fromUTF8 ("Qu\"o'te\tta\nb \xc3\xa9t\xc3\xa9.xml");
    ASSERT_TRUE (processor().createPresetXml()->writeTo (presetFolder.getChildFile (odd)));
    writePreset ("long.xml", "displayName=\"" + juce::String::repeatedString ("n", 100000) + "\" tags=\"a&#9;b\"");

    PresetCataloguePresenter presenter (manifest, presetFolder);
    std::map<juce::String, juce::String> problems;
    const PresetEntry* oddEntry = nullptr;
    for (const auto& row : presenter.rowsForCategory ("__user__"))
    {
        const auto file = juce::File (row.entry->xml).getFileName();
        problems[file] = row.problem;
        EXPECT_EQ (row.entry->available, row.problem.isEmpty()) << file;
        EXPECT_FALSE (row.entry->displayName.containsAnyOf ("\t\n")) << file;
        EXPECT_LE (row.entry->displayName.length(), 256) << file;
        if (file == odd)
            oddEntry = row.entry;
        if (file == "long.xml")
        {
            EXPECT_EQ (row.entry->tags, std::vector<juce::String> { "ab" });
        }
    }
    EXPECT_EQ (problems, (std::map<juce::String, juce::String> { { "damaged.xml", "Damaged preset file" },
                                                                { "bomb.xml", "Damaged preset file" },
                                                                { "theme.xml", "Not a preset" },
                                                                { "sparse.xml", "File too large" },
                                                                { odd, "" },
                                                                { "long.xml", "" } }));

    // The odd name loads through the editor's operation, as the browser will load it.
    ASSERT_NE (oddEntry, nullptr);
    auto editor = openEditor();
    editor->loadPresetByXmlFile (oddEntry->xml);
    EXPECT_EQ (processor().getPresetSource(), "user:" + oddEntry->xml);

    // As the user presetFolder itself, a presetFolder named x.xml holds nothing and a dangling link is no presetFolder.
    for (const auto& name : { "x.xml", "y.xml" })
    {
        PresetCataloguePresenter rootless (manifest, presetFolder.getChildFile (name));
        EXPECT_TRUE (rootless.entriesForCategory ("__user__").empty()) << name;
    }
}
} // namespace
} // namespace vantrel::test
