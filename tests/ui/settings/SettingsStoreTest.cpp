#include <gtest/gtest.h>

#include "processor/PresetIdentity.h"
#include "processor/ProductFolder.h"
#include "ui/settings/SettingsStore.h"

#include <juce_data_structures/juce_data_structures.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <vector>

using vantrel::ui::SettingsStore;

namespace
{
const char* const environmentNames[] = { "HOME", "XDG_CONFIG_HOME", "CORVEL_SETTINGS_HOME" };

/** Each test in a fresh temporary folder that is also HOME, with XDG_CONFIG_HOME and
    CORVEL_SETTINGS_HOME unset; the environment is put back afterwards. */
class SettingsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto* name : environmentNames)
            if (const auto* value = std::getenv (name))
                savedEnvironment[name] = value;

        // A folder of its own even when several test programs run at once.
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("vantrel-settings-XXXXXX").getFullPathName().toStdString();
        ASSERT_NE (mkdtemp (pattern.data()), nullptr);
        root = juce::File (pattern);
        setEnvironment ("HOME", root.getFullPathName());
        setEnvironment ("XDG_CONFIG_HOME", std::nullopt);
        setEnvironment ("CORVEL_SETTINGS_HOME", std::nullopt);
    }

    void TearDown() override
    {
        for (const auto* name : environmentNames)
        {
            const auto saved = savedEnvironment.find (name);
            setEnvironment (name, saved != savedEnvironment.end() ? std::optional<juce::String> (saved->second)
                                                                  : std::nullopt);
        }
        // The framework keeps each lock's file in the shared temporary folder: those of this test's
        // settings files go with them.
        for (const auto& file : root.findChildFiles (juce::File::findFiles, true))
            lockFileOf (file).deleteFile();
        root.deleteRecursively();
    }

    /** Where the framework keeps the lock that saves of the file take turns on. */
    static juce::File lockFileOf (const juce::File& settingsFile)
    {
        const juce::File folder (juce::File ("/var/tmp").isDirectory() ? "/var/tmp" : "/tmp");
        return folder.getChildFile (SettingsStore::lockNameFor (settingsFile));
    }

    static void setEnvironment (const char* name, const std::optional<juce::String>& value)
    {
        if (value.has_value())
            setenv (name, value->toRawUTF8(), 1);
        else
            unsetenv (name);
    }

    /** The file's keys, read as a strict XML parser reads them; a failure when it is no valid
        settings document. */
    static std::map<juce::String, juce::String> keysInFile (const juce::File& file)
    {
        std::map<juce::String, juce::String> keys;
        const auto document = juce::parseXML (file);
        if (document == nullptr || ! document->hasTagName ("PROPERTIES"))
        {
            ADD_FAILURE() << "not a settings document: " << file.getFullPathName();
            return keys;
        }
        for (auto* element : document->getChildWithTagNameIterator ("VALUE"))
            keys[element->getStringAttribute ("name")] = element->getStringAttribute ("val");
        return keys;
    }

    juce::File settingsFile() const { return root.getChildFile ("settings").getChildFile ("Vantrel.settings"); }

    /** A settings document of these VALUE lines, written as the settings file. */
    void writeSettingsValues (const char* valueLines) const
    {
        settingsFile().getParentDirectory().createDirectory();
        settingsFile().replaceWithText (juce::String (R"(<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
)") + valueLines + "</PROPERTIES>");
    }

    juce::File root;
    std::map<juce::String, juce::String> savedEnvironment;
};

//==============================================================================
TEST_F (SettingsStoreTest, FileAndProductFoldersFollowTheEnvironment)
{
    struct Case
    {
        const char* corvelSettingsHome; // nullptr: unset; "@" stands for the test folder
        const char* xdgConfigHome;
        const char* settingsFolder; // below the test folder
        const char* productFolder;  // of user presets and themes
    };
    const Case cases[] = {
        { nullptr, nullptr, ".config/Vantrel", ".config/Vantrel" },
        { nullptr, "@/xdg", "xdg/Vantrel", "xdg/Vantrel" },
        { nullptr, "xdg", ".config/Vantrel", ".config/Vantrel" }, // relative: ignored
        { nullptr, "~/xdg", ".config/Vantrel", ".config/Vantrel" },
        { nullptr, "", ".config/Vantrel", ".config/Vantrel" },
        { "@/own", nullptr, "own", ".config/Vantrel" },
        { "@/own", "@/xdg", "own", "xdg/Vantrel" },
        { "", "@/xdg", "xdg/Vantrel", "xdg/Vantrel" },         // empty: ignored
        { "own", nullptr, ".config/Vantrel", ".config/Vantrel" }, // relative: ignored
        { "./own", "@/xdg", "xdg/Vantrel", "xdg/Vantrel" },
    };

    const auto expand = [this] (const char* text) -> std::optional<juce::String>
    {
        if (text == nullptr)
            return std::nullopt;
        return juce::String (text).replace ("@", root.getFullPathName());
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("CORVEL_SETTINGS_HOME=") + (c.corvelSettingsHome ? c.corvelSettingsHome : "(unset)")
                      + " XDG_CONFIG_HOME=" + (c.xdgConfigHome ? c.xdgConfigHome : "(unset)"));
        setEnvironment ("CORVEL_SETTINGS_HOME", expand (c.corvelSettingsHome));
        setEnvironment ("XDG_CONFIG_HOME", expand (c.xdgConfigHome));

        const auto expected = root.getChildFile (c.settingsFolder).getChildFile ("Vantrel.settings");
        EXPECT_EQ (SettingsStore::settingsFileLocation().getFullPathName(), expected.getFullPathName());
        EXPECT_EQ (vantrel::ui::openSettingsFile ("Vantrel", "settings")->getFile(), expected);
        EXPECT_EQ (vantrel::ui::openSettingsFile ("Vantrel", ".settings")->getFile(), expected);

        const auto productFolder = root.getChildFile (c.productFolder);
        EXPECT_EQ (vantrel::productDataFolder(), productFolder);
        EXPECT_EQ (vantrel::defaultUserPresetFolder(), productFolder.getChildFile ("User"));
        EXPECT_EQ (vantrel::themesFolder(), productFolder.getChildFile ("Themes"));
    }
}

TEST_F (SettingsStoreTest, OneStorePerFileInAProcessLivingWithItsLastOwner)
{
    auto first = vantrel::ui::openSettingsFile ("Vantrel", "settings");
    auto second = vantrel::ui::openSettingsFile ("Vantrel", "settings");
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first.get(), second.get());
    EXPECT_NE (vantrel::ui::openSettingsFile ("Other", "settings").get(), first.get());

    const std::weak_ptr<SettingsStore> watch = first;
    first.reset();
    EXPECT_FALSE (watch.expired());
    second.reset();
    EXPECT_TRUE (watch.expired());

    EXPECT_EQ (vantrel::ui::openSettingsFile ("", "settings"), nullptr);
}

TEST_F (SettingsStoreTest, WritersKeepEachOthersKeys)
{
    setEnvironment ("CORVEL_SETTINGS_HOME", settingsFile().getParentDirectory().getFullPathName());

    // A key written by a program that uses juce::PropertiesFile, whose value is itself XML.
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile framework (settingsFile(), options);
        framework.setValue ("audioSetup", "<DEVICESETUP deviceType=\"ALSA\"/>");
        ASSERT_TRUE (framework.saveIfNeeded());
    }

    auto processStore = vantrel::ui::openSettingsFile ("Vantrel", "settings");
    SettingsStore otherProcess (settingsFile());

    processStore->setValue ("displayScale", 1.25);
    otherProcess.setValue ("fav_x", true);
    processStore->setValue ("activePage", 3);

    auto keys = keysInFile (settingsFile());
    EXPECT_EQ (keys["displayScale"], "1.25");
    EXPECT_EQ (keys["fav_x"], "1");
    EXPECT_EQ (keys["activePage"], "3");
    EXPECT_TRUE (keys.count ("audioSetup"));

    // Each sees the other's keys after its own next save.
    EXPECT_TRUE (processStore->getBool ("fav_x", false));
    EXPECT_FALSE (otherProcess.containsKey ("activePage"));
    otherProcess.removeValue ("fav_x");
    EXPECT_EQ (otherProcess.getInt ("activePage", 0), 3);
    EXPECT_DOUBLE_EQ (otherProcess.getDouble ("displayScale", 1.0), 1.25);

    // A removal removes only that key, and a stale copy of it is not written back.
    processStore->setValue ("showTooltips", false);
    keys = keysInFile (settingsFile());
    EXPECT_FALSE (keys.count ("fav_x"));
    EXPECT_FALSE (processStore->containsKey ("fav_x"));
    EXPECT_EQ (keys.size(), 4u);

    // The framework's own reader takes the file as it is.
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile framework (settingsFile(), options);
    EXPECT_DOUBLE_EQ (framework.getDoubleValue ("displayScale"), 1.25);
    EXPECT_EQ (framework.getIntValue ("activePage"), 3);
    EXPECT_FALSE (framework.getBoolValue ("showTooltips", true));
    EXPECT_EQ (framework.getXmlValue ("audioSetup")->getStringAttribute ("deviceType"), "ALSA");
}

TEST_F (SettingsStoreTest, AValueSetIsInTheFileWhateverAnotherWriterPutThereMeanwhile)
{
    settingsFile().getParentDirectory().createDirectory();
    const auto inFile = [this] (const char* key) { return keysInFile (settingsFile())[key]; };
    const auto fileIdentity = [this]
    {
        struct stat info {};
        return ::stat (settingsFile().getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : (ino_t) 0;
    };

    // Two programs on one file: each sets the key the other set last, to what it held before.
    struct Way
    {
        const char* description;
        std::function<void (SettingsStore&, const char*)> set;
    };
    const Way ways[] = { { "at once", [] (SettingsStore& store, const char* mode) { store.setValue ("appearanceMode", mode); } },
                         { "coalesced", [] (SettingsStore& store, const char* mode)
                           {
                               store.setValueCoalesced ("appearanceMode", mode);
                               store.flush();
                           } } };
    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.description);
        SettingsStore first (settingsFile()), second (settingsFile());
        way.set (first, "light");
        way.set (second, "dark");
        way.set (first, "light");
        EXPECT_EQ (inFile ("appearanceMode"), "light");
        way.set (second, "dark");
        EXPECT_EQ (inFile ("appearanceMode"), "dark");
    }

    // Setting what the file holds writes nothing: not when another writer set the same, nor while
    // the file is as the store left it, nor once another writer has changed other keys of it.
    SettingsStore first (settingsFile()), second (settingsFile()); // both read "dark"
    first.setValue ("appearanceMode", "light");
    auto before = fileIdentity();
    second.setValue ("appearanceMode", "light");
    EXPECT_EQ (fileIdentity(), before);
    first.setValue ("appearanceMode", "light");
    EXPECT_EQ (fileIdentity(), before);

    second.setValue ("displayScale", 1.25);
    before = fileIdentity();
    first.setValue ("appearanceMode", "light");
    first.setValueCoalesced ("appearanceMode", "light");
    first.flush();
    EXPECT_EQ (fileIdentity(), before);
    EXPECT_EQ (inFile ("appearanceMode"), "light");
    EXPECT_EQ (inFile ("displayScale"), "1.25");
    EXPECT_DOUBLE_EQ (first.getDouble ("displayScale", 1.0), 1.25) << "the file read again is the store's view";
}

TEST_F (SettingsStoreTest, AValueSetIsWrittenOverAnotherWritersFileThatLooksUnchanged)
{
    // On a file system whose times are whole seconds, a file another writer put in place within
    // the same second, on the inode it freed and reused, of the same size, looks to stat() exactly
    // like the one the store last wrote. Here the other writer rewrites the file in place and sets
    // its times back: what it holds is all that tells the two apart.
    writeSettingsValues (R"(<VALUE name="displayScale" val="1.25"/>
)");
    SettingsStore store (settingsFile());
    ASSERT_DOUBLE_EQ (store.getDouble ("displayScale", 1.0), 1.25);

    const auto path = settingsFile().getFullPathName().toStdString();
    struct stat before {};
    ASSERT_EQ (::stat (path.c_str(), &before), 0);
    const auto other = settingsFile().loadFileAsString().replace ("1.25", "0.75");
    const auto fd = ::open (path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE (fd, 0);
    ASSERT_EQ (::write (fd, other.toRawUTF8(), other.getNumBytesAsUTF8()), (ssize_t) other.getNumBytesAsUTF8());
    const timespec times[] = { before.st_atim, before.st_mtim };
    ASSERT_EQ (::futimens (fd, times), 0);
    ::close (fd);
    struct stat after {};
    ASSERT_EQ (::stat (path.c_str(), &after), 0);
    ASSERT_EQ (after.st_ino, before.st_ino);
    ASSERT_EQ (after.st_size, before.st_size);
    ASSERT_EQ (after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ (after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    store.setValue ("displayScale", 1.25);
    EXPECT_EQ (keysInFile (settingsFile())["displayScale"], "1.25");
}

TEST_F (SettingsStoreTest, TypedReadsFallBackOnValuesOfAnotherType)
{
    writeSettingsValues (R"(  <VALUE name="number" val=" 1.5 "/>
  <VALUE name="whole" val="4"/>
  <VALUE name="text" val="abc"/>
  <VALUE name="notANumber" val="nan"/>
  <VALUE name="infinite" val="inf"/>
  <VALUE name="huge" val="1e999"/>
  <VALUE name="numberPrefix" val="2abc"/>
  <VALUE name="yes" val="true"/>
  <VALUE name="off" val="0"/>
  <VALUE name="empty" val=""/>
)");
    const SettingsStore store (settingsFile());

    struct Case
    {
        const char* key;
        double asDouble;
        int asInt;
        int asBool; // -1: the fallback
    };
    const Case cases[] = {
        { "number", 1.5, -7, -1 },    { "whole", 4.0, 4, -1 },         { "text", -7.0, -7, -1 },
        { "notANumber", -7.0, -7, -1 }, { "infinite", -7.0, -7, -1 }, { "huge", -7.0, -7, -1 },
        { "numberPrefix", -7.0, -7, -1 }, { "yes", -7.0, -7, 1 },    { "off", 0.0, 0, 0 },
        { "empty", -7.0, -7, -1 },    { "missing", -7.0, -7, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        EXPECT_EQ (store.getDouble (c.key, -7.0), c.asDouble);
        EXPECT_EQ (store.getInt (c.key, -7), c.asInt);
        EXPECT_EQ (store.getBool (c.key, true), c.asBool == -1 ? true : c.asBool == 1);
        EXPECT_EQ (store.getBool (c.key, false), c.asBool == -1 ? false : c.asBool == 1);
    }
    EXPECT_EQ (store.getString ("text", "x"), "abc");
    EXPECT_EQ (store.getString ("missing", "x"), "x");
    EXPECT_TRUE (store.getValue ("missing").isVoid());
}

TEST_F (SettingsStoreTest, KeysWithAPrefixAreFoundAllAndAlone)
{
    // Neighbours on either side of the prefix in character order ("^" and "`" are the characters
    // just before and after "_"), a key that is the prefix itself and one past ASCII.
    writeSettingsValues (R"(  <VALUE name="fav" val="1"/>
  <VALUE name="fav^" val="1"/>
  <VALUE name="fav_" val="1"/>
  <VALUE name="fav_b" val="1"/>
  <VALUE name="fav_&#252;" val="0"/>
  <VALUE name="fav`" val="1"/>
  <VALUE name="favourite" val="1"/>
  <VALUE name="a_fav_" val="1"/>
  <VALUE name="fav_a" val="1"/>
)");
    const SettingsStore store (settingsFile());
    const std::vector<juce::String> expected { "fav_", "fav_a", "fav_b", "fav_" + juce::String::charToString ((juce::juce_wchar) 0xfc) };
    EXPECT_EQ (store.keysStartingWith ("fav_"), expected);
    EXPECT_TRUE (store.keysStartingWith ("zz").empty());
}

TEST_F (SettingsStoreTest, UnreadableFileIsKeptAsideWholeAndWhatCanBeReadIsKept)
{
    const juce::String validDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES><VALUE name="displayScale" val="1.25"/><VALUE name="activePage" val="2"/></PROPERTIES>)";

    // A valid document that is too large to be a settings file.
    juce::String oversized = "<PROPERTIES><VALUE name=\"displayScale\" val=\"1.25\"/><VALUE name=\"big\" val=\"";
    oversized << juce::String::repeatedString ("x", 1100 * 1024) << "\"/></PROPERTIES>";

    const auto text = [] (juce::String t) { return [t] (const juce::File& f) { f.replaceWithText (t); }; };
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> spoil;
        std::map<juce::String, juce::String> readable; // the keys still read from it
        bool keptAside;
    };
    const Case cases[] = {
        { "garbage", text ("this is not a settings file"), {}, true },
        { "no closing tag", text (validDocument.upToLastOccurrenceOf ("</PROPERTIES>", false, false)),
          { { "displayScale", "1.25" }, { "activePage", "2" } }, true },
        { "cut inside a value", text (validDocument.dropLastCharacters (20)), { { "displayScale", "1.25" } }, true },
        { "other root", text ("<PARAMS><VALUE name=\"displayScale\" val=\"1.25\"/></PARAMS>"), {}, true },
        { "binary", [] (const juce::File& f)
          {
              const unsigned char bytes[] = { 0x3c, 0x50, 0x52, 0xff, 0xfe, 0x00, 0x81, 0x3e, 0x0a };
              f.replaceWithData (bytes, sizeof (bytes));
          },
          {}, true },
        { "oversized", text (oversized), {}, true },
        { "folder", [] (const juce::File& f)
          {
              f.createDirectory();
              f.getChildFile ("kept.txt").replaceWithText ("the user's");
          },
          {}, true },
        { "empty", [] (const juce::File& f) { f.create(); }, {}, false }, // nothing to lose
    };

    // Every copy kept so far, with its bytes: none is ever replaced by a later one.
    std::map<juce::File, juce::MemoryBlock> keptCopies;
    const auto folder = settingsFile().getParentDirectory();
    folder.createDirectory();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        settingsFile().deleteRecursively();
        c.spoil (settingsFile());
        juce::MemoryBlock original;
        settingsFile().loadFileAsData (original);

        SettingsStore store (settingsFile());
        for (const auto& key : { "displayScale", "activePage", "big" })
            EXPECT_EQ (store.getString (key, "(missing)"), c.readable.count (key) ? c.readable.at (key) : "(missing)") << key;

        store.setValue ("showTooltips", false);
        auto expected = c.readable;
        expected["showTooltips"] = "0";
        EXPECT_EQ (keysInFile (settingsFile()), expected);

        const auto aside = store.takeKeptAsideFile();
        EXPECT_EQ (store.takeKeptAsideFile(), juce::File()) << "told once";
        EXPECT_EQ (aside != juce::File(), c.keptAside);
        if (aside == juce::File())
            continue;
        EXPECT_EQ (aside.getParentDirectory(), folder);
        EXPECT_TRUE (aside.getFileName().startsWith ("Vantrel.settings.unreadable-")) << aside.getFileName();
        EXPECT_EQ (keptCopies.count (aside), 0u) << "an earlier copy was replaced";
        if (juce::String (c.name) == "folder")
            EXPECT_EQ (aside.getChildFile ("kept.txt").loadFileAsString(), "the user's");
        else
        {
            juce::MemoryBlock kept;
            ASSERT_TRUE (aside.loadFileAsData (kept));
            EXPECT_EQ (kept, original);
            keptCopies[aside] = original;
        }
    }

    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1 + (int) keptCopies.size() + 1);
    for (const auto& [copy, bytes] : keptCopies)
    {
        juce::MemoryBlock now;
        ASSERT_TRUE (copy.loadFileAsData (now));
        EXPECT_EQ (now, bytes) << copy.getFileName();
    }
}

TEST_F (SettingsStoreTest, PipeInPlaceIsNeverOpened)
{
    // Opening a named pipe blocks until something writes to it. A writer stands ready here, with
    // a valid document, so that a store that opened the pipe would read keys instead of hanging.
    settingsFile().getParentDirectory().createDirectory();
    const auto path = settingsFile().getFullPathName().toStdString();
    ASSERT_EQ (mkfifo (path.c_str(), 0600), 0);
    std::thread writer ([&path]
    {
        const char document[] = "<PROPERTIES><VALUE name=\"displayScale\" val=\"1.25\"/></PROPERTIES>";
        const auto fd = open (path.c_str(), O_WRONLY);
        if (fd >= 0)
        {
            [[maybe_unused]] const auto written = write (fd, document, sizeof (document) - 1);
            close (fd);
        }
    });

    SettingsStore store (settingsFile());

    // Releases the writer when the store did not open the pipe.
    const auto fd = open (path.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    close (fd);

    ASSERT_FALSE (store.containsKey ("displayScale"));
    store.setValue ("activePage", 2);
    EXPECT_EQ (keysInFile (settingsFile()).at ("activePage"), "2");
}

TEST_F (SettingsStoreTest, FileSpoiltWhileOpenKeepsWhatTheStoreHad)
{
    settingsFile().getParentDirectory().createDirectory();
    SettingsStore store (settingsFile());
    store.setValue ("displayScale", 1.25);

    settingsFile().replaceWithText ("<PROPERTIES><VALUE name=");
    store.setValue ("activePage", 2);

    const auto keys = keysInFile (settingsFile());
    EXPECT_EQ (keys.at ("displayScale"), "1.25");
    EXPECT_EQ (keys.at ("activePage"), "2");
}

TEST_F (SettingsStoreTest, ChangeThatCouldNotBeWrittenIsWrittenWithTheNextOne)
{
    // A file where the settings folder should be makes every write fail.
    const auto blocker = root.getChildFile ("blocked");
    blocker.replaceWithText ("not a folder");
    const auto file = blocker.getChildFile ("Vantrel.settings");
    SettingsStore store (file);

    store.setValue ("displayScale", 1.25);
    EXPECT_FALSE (file.exists());
    EXPECT_DOUBLE_EQ (store.getDouble ("displayScale", 1.0), 1.25);

    blocker.deleteFile();
    store.setValue ("activePage", 2);
    const auto keys = keysInFile (file);
    EXPECT_EQ (keys.at ("displayScale"), "1.25");
    EXPECT_EQ (keys.at ("activePage"), "2");
}

TEST_F (SettingsStoreTest, ReaderAlwaysFindsACompleteFileAndNoTemporaryIsLeft)
{
    // Values large enough that a file written in place would be seen half-written.
    const auto filler = juce::String::repeatedString ("0123456789", 6000);
    auto store = vantrel::ui::openSettingsFile ("Vantrel", "settings");
    store->setValue ("activePage", 0);
    store->setValue ("filler", filler);
    std::atomic<bool> writing { true };
    std::atomic<int> reads { 0 }, incomplete { 0 };
    std::thread reader ([&]
    {
        while (writing.load() || reads.load() == 0)
        {
            const auto document = juce::parseXML (store->getFile().loadFileAsString());
            if (document == nullptr || document->getNumChildElements() != 2)
                ++incomplete;
            ++reads;
        }
    });

    for (int i = 0; i < 200; ++i)
        store->setValue ("filler", filler + juce::String (i));
    writing = false;
    reader.join();

    EXPECT_GT (reads.load(), 0);
    EXPECT_EQ (incomplete.load(), 0);
    EXPECT_EQ (store->getFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (SettingsStoreTest, CoalescedWritesWaitForStillnessOrFlush)
{
    settingsFile().getParentDirectory().createDirectory();
    double nowMs = 0.0;
    auto store = std::make_unique<SettingsStore> (settingsFile());
    store->setClockForTesting ([&nowMs] { return nowMs; });

    const auto onDisk = [this] (const char* key) -> juce::String
    {
        if (! settingsFile().existsAsFile())
            return "(no file)";
        const auto keys = keysInFile (settingsFile());
        const auto found = keys.find (key);
        return found != keys.end() ? found->second : "(missing)";
    };

    store->setValueCoalesced ("displayScale", 1.1);
    EXPECT_DOUBLE_EQ (store->getDouble ("displayScale", 1.0), 1.1); // readable at once
    nowMs = 299.0;
    store->writeCoalescedIfStill();
    EXPECT_EQ (onDisk ("displayScale"), "(no file)");

    store->setValueCoalesced ("displayScale", 1.2); // still moving: the wait starts again
    nowMs = 500.0;
    store->writeCoalescedIfStill();
    EXPECT_EQ (onDisk ("displayScale"), "(no file)");

    nowMs = 599.0;
    store->writeCoalescedIfStill();
    EXPECT_EQ (onDisk ("displayScale"), "1.2");

    // Written once: nothing is left to write.
    settingsFile().deleteFile();
    nowMs = 5000.0;
    store->writeCoalescedIfStill();
    EXPECT_FALSE (settingsFile().exists());

    store->setValueCoalesced ("displayScale", 1.3);
    store->flush();
    EXPECT_EQ (onDisk ("displayScale"), "1.3");

    store->setValueCoalesced ("displayScale", 1.4);
    store.reset(); // closing writes what is left
    EXPECT_EQ (onDisk ("displayScale"), "1.4");
}

} // namespace

namespace
{
/** Runs the call with every file descriptor but one in use, as in a host near its limit: the
    next open succeeds (the lock between processes takes it), the one after fails. */
void withOneDescriptorLeft (const std::function<void()>& call)
{
    rlimit previous {};
    ASSERT_EQ (getrlimit (RLIMIT_NOFILE, &previous), 0);
    const auto lowestFree = ::dup (0);
    ASSERT_GE (lowestFree, 0);
    ::close (lowestFree);
    auto tight = previous;
    tight.rlim_cur = static_cast<rlim_t> (lowestFree) + 1;
    ASSERT_EQ (setrlimit (RLIMIT_NOFILE, &tight), 0);
    call();
    ASSERT_EQ (setrlimit (RLIMIT_NOFILE, &previous), 0);
}
} // namespace

TEST_F (SettingsStoreTest, AFileThatCannotBeOpenedNowIsLeftAsItIsAndLosesNoKey)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime opens files of its own while it checks the code under test, so it
    // cannot run with every descriptor taken; the plain build runs this case.
    GTEST_SKIP() << "needs the descriptors the sanitizer runtime takes";
#endif
    settingsFile().getParentDirectory().createDirectory();
    {
        SettingsStore writer (settingsFile());
        writer.setValue ("fav_factory:init_clean.xml", true);
        writer.setValue ("themeName", "graphite");
    }
    const auto healthy = settingsFile().loadFileAsString();
    const auto onlyTheFileIsThere = [this]
    {
        EXPECT_EQ (settingsFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
            << "a file was kept aside or a temporary left";
    };

    // Opened and saved to while no descriptor is left for the file: nothing moves, nothing is
    // written, and the user is told the settings could not be saved, not that they were damaged.
    std::unique_ptr<SettingsStore> store;
    withOneDescriptorLeft ([&]
    {
        store = std::make_unique<SettingsStore> (settingsFile());
        store->setValue ("activePage", 2);
    });
    EXPECT_EQ (settingsFile().loadFileAsString(), healthy);
    onlyTheFileIsThere();
    EXPECT_EQ (store->takeKeptAsideFile(), juce::File());
    EXPECT_TRUE (store->takeSaveFailure());

    // The next save reads the file again: every key stays, the change joins them.
    store->setValue ("displayScale", 1.25);
    const auto keys = keysInFile (settingsFile());
    EXPECT_EQ (keys.at ("fav_factory:init_clean.xml"), "1");
    EXPECT_EQ (keys.at ("themeName"), "graphite");
    EXPECT_EQ (keys.at ("activePage"), "2");
    EXPECT_EQ (keys.at ("displayScale"), "1.25");
    EXPECT_EQ (store->getString ("themeName", {}), "graphite");
    onlyTheFileIsThere();
    EXPECT_FALSE (store->takeSaveFailure());
}

TEST_F (SettingsStoreTest, AnotherProgramSavingAnotherFileNeverHoldsASaveUp)
{
    // Another process holds the lock of one settings file (as a program in the middle of saving
    // it does); a store of another file saves at once, and a store of that file waits its turn.
    const auto busyFile = root.getChildFile ("busy").getChildFile ("Vantrel.settings");
    const auto freeFile = root.getChildFile ("free").getChildFile ("Vantrel.settings");
    ASSERT_TRUE (busyFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (freeFile.getParentDirectory().createDirectory());
    const auto lockPath = lockFileOf (busyFile).getFullPathName().toStdString();

    int held[2], done[2];
    ASSERT_EQ (pipe (held), 0);
    ASSERT_EQ (pipe (done), 0);
    const auto child = fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        // Only calls that are safe between fork and exit in a process with other threads.
        close (held[0]);
        close (done[1]);
        const int fd = open (lockPath.c_str(), O_RDWR | O_CREAT, 0644);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const char ok = (fd >= 0 && fcntl (fd, F_SETLK, &lock) == 0) ? 1 : 0;
        [[maybe_unused]] const auto told = write (held[1], &ok, 1);
        char ignored;
        [[maybe_unused]] const auto heard = read (done[0], &ignored, 1);
        _exit (0);
    }
    char locked = 0;
    ASSERT_EQ (read (held[0], &locked, 1), 1);
    ASSERT_EQ (locked, 1) << "the other program could not take the lock of " << lockPath;

    SettingsStore freeStore (freeFile);
    freeStore.setValue ("displayScale", 1.25);
    EXPECT_TRUE (freeFile.existsAsFile()) << "a save of another file waited on the lock";

    SettingsStore busyStore (busyFile);
    busyStore.setValue ("displayScale", 1.5);
    EXPECT_FALSE (busyFile.existsAsFile()) << "a save went past another program saving the same file";

    close (done[1]);
    int status = 0;
    waitpid (child, &status, 0);
    close (held[0]);
    close (held[1]);
    close (done[0]);
    busyStore.flush();
    EXPECT_TRUE (busyFile.existsAsFile()) << "the change was not written once the lock was free";
}

TEST_F (SettingsStoreTest, ASaveThatCannotReachTheFileIsToldOnceUntilOneDoes)
{
    const auto blocker = root.getChildFile ("blocked");
    const auto file = blocker.getChildFile ("Vantrel.settings");
    SettingsStore store (file);
    const auto block = [&] { ASSERT_TRUE (blocker.replaceWithText ("not a folder")); };

    block();
    store.setValue ("displayScale", 1.25);
    EXPECT_TRUE (store.takeSaveFailure());
    store.setValue ("activePage", 2);
    EXPECT_FALSE (store.takeSaveFailure()) << "told again while still failing";

    ASSERT_TRUE (blocker.deleteFile());
    store.setValue ("showTooltips", false);
    EXPECT_FALSE (store.takeSaveFailure());
    EXPECT_EQ (keysInFile (file).size(), 3u);

    ASSERT_TRUE (file.getParentDirectory().deleteRecursively());
    block();
    store.setValue ("activePage", 3);
    EXPECT_TRUE (store.takeSaveFailure()) << "a new failure after a save that worked";
}

