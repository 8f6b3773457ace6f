// What the editor keeps in the settings file: what it reads when it opens, what it writes, and
// that other writers of the same file keep their keys.

#include "ui/rig/EditorRig.h"
#include "ui/rig/Lookup.h"
#include "ui/settings/SettingsStore.h"
#include "widgets/harness/Input.h"

#include <sys/stat.h>

namespace vantrel::test
{
using ui::MainPage;

TEST_F (EditorRig, AFirstRunOpensWithDefaultsAndWritesTheFile)
{
    // Every value below comes from defaults or from the processor's state, since no file exists
    // yet.
    ASSERT_FALSE (settingsFile().exists());
    // With no stored page, the editor opens on the page the processor holds: 2 here, the pattern
    // page.
    processor().activeView.store (2);
    {
        auto editor = openEditor();
        EXPECT_FLOAT_EQ (editor->getDisplayScale(), 1.0f);
        EXPECT_TRUE (editor->hasTooltipLayer());
        EXPECT_FLOAT_EQ ((float) editor->getSettingsPanel().getBrightnessSlider().getValue(), 0.0f);
        EXPECT_FLOAT_EQ ((float) editor->getSettingsPanel().getContrastSlider().getValue(), 1.0f);
        EXPECT_EQ (editor->getActivePage(), MainPage::pattern); // the page of the processor's state
    }
    // The editor is gone by now. The first run has written the file with the page it opened on,
    // but not the default display scale.
    EXPECT_TRUE (settingsFile().existsAsFile());
    EXPECT_EQ (settingsFile().getParentDirectory(), configHome.getChildFile ("Vantrel"));
    EXPECT_EQ (storedSetting ("showTooltips"), "1");
    EXPECT_EQ (storedSetting ("activePage"), "2");
    EXPECT_EQ (storedSetting ("displayScale"), "");
}

TEST_F (EditorRig, AnEditorOpeningWithTheStoredSettingsWritesNothing)
{
    // Every write replaces the file with a new one: the same file afterwards was never written.
    writeSettings ({ { "showTooltips", "1" }, { "activePage", "3" }, { "fav_factory:init_clean.xml", "1" } });
    // The file's inode: every write replaces the file, so an equal inode means nothing was
    // written, and 0 means stat failed.
    const auto fileIdentity = [this]
    {
        struct stat info {};
        return ::stat (settingsFile().getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : (ino_t) 0;
    };
    const auto before = fileIdentity();
    ASSERT_NE (before, (ino_t) 0);
    {
        auto editor = openEditor();
        EXPECT_EQ (editor->getActivePage(), MainPage::effects);
        // Three timer ticks give any deferred save its chance to run.
        for (int i = 0; i < 3; ++i)
            editor->timerCallback();
        EXPECT_EQ (fileIdentity(), before);
    }
    EXPECT_EQ (fileIdentity(), before);

    // A change is written at once.
    auto editor = openEditor();
    editor->setActivePage (MainPage::matrix);
    EXPECT_NE (fileIdentity(), before);
    // Matrix is stored as 4.
    EXPECT_EQ (storedSetting ("activePage"), "4");
}

TEST_F (EditorRig, StoredValuesOutsideTheirRangesAreClampedOrMeanTheSoundPage)
{
    struct Row
    {
        const char* contrast;
        const char* brightness;
        const char* page;
        float expectedContrast, expectedBrightness;
        MainPage expectedPage;
    };
    // Numbers are clamped: contrast to 0.8..1.2 and brightness to -0.1..0.1. So 0.5 and 1.5 give
    // 0.8 and 1.2, and 0.5 and -0.5 give 0.1 and -0.1. A numeric page out of range, 9 or -1, gives
    // the sound page.
    const Row rows[] = { { "0.5", "0.5", "9", 0.8f, 0.1f, MainPage::sound },
                         { "1.5", "-0.5", "-1", 1.2f, -0.1f, MainPage::sound },
                         { "1.1", "0.05", "4", 1.1f, 0.05f, MainPage::matrix },
                         // Not numbers: the defaults, and the page of the processor's state.
                         { "high", "", "effects", 1.0f, 0.0f, MainPage::perform } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.page);
        // Set before each editor opens: page 1, the perform page, is what a non-numeric stored
        // page falls back to.
        processor().activeView.store (1);
        writeSettings ({ { "appearanceContrast", row.contrast }, { "appearanceBrightness", row.brightness },
                         { "activePage", row.page } });
        auto editor = openEditor();
        EXPECT_FLOAT_EQ ((float) editor->getSettingsPanel().getContrastSlider().getValue(), row.expectedContrast);
        EXPECT_FLOAT_EQ ((float) editor->getSettingsPanel().getBrightnessSlider().getValue(), row.expectedBrightness);
        EXPECT_EQ (editor->getActivePage(), row.expectedPage);
    }
}

TEST_F (EditorRig, ThePageChosenIsStoredAndTheNextEditorOpensThere)
{
    {
        auto editor = openEditor();
        // A real click on the footer tab stores the page as 3 and also writes it to the
        // processor's state.
        editor->getFooter().getTab (MainPage::effects).triggerClick();
        widgets_test::pumpUntil ([&] { return editor->getActivePage() == MainPage::effects; });
        EXPECT_EQ (storedSetting ("activePage"), "3");
        EXPECT_EQ (processor().activeView.load(), 3);
    }
    processor().activeView.store (0); // the file wins over the state's page
    auto editor = openEditor();
    EXPECT_EQ (editor->getActivePage(), MainPage::effects);
    // The effects page is not only chosen but its component is shown.
    EXPECT_TRUE (editor->getWorkspace().getPageComponent (3)->isVisible());
}

TEST_F (EditorRig, WritersOfOneFileKeepEachOthersKeys)
{
    auto first = openEditor();
    auto second = openEditor();
    // Another process's store on the same file.
    ui::SettingsStore otherProcess (settingsFile());

    // The calls interleave across three writers. Each write must merge into what is on disk rather
    // than rewrite the file from its own copy, or an earlier key would vanish.
    first->setDisplayScale (1.25f);
    otherProcess.setValue ("fav_x", true);
    second->setActivePage (MainPage::matrix);
    first->setTooltipsEnabled (false);
    otherProcess.setValue ("fav_y", true);

    // Values set as true read back as 1.
    EXPECT_EQ (storedSetting ("displayScale").getFloatValue(), 1.25f);
    EXPECT_EQ (storedSetting ("activePage"), "4");
    EXPECT_EQ (storedSetting ("showTooltips"), "0");
    EXPECT_EQ (storedSetting ("fav_x"), "1");
    EXPECT_EQ (storedSetting ("fav_y"), "1");
}

TEST_F (EditorRig, AGarbageFileGivesTheDefaultsAndIsRewritten)
{
    // A value element cut off after its last attribute still reads whole.
    const std::pair<const char*, float> contents[] = { { "not xml at all", 1.0f },
                                                       { "<PROPERTIES><VALUE name=\"displayScale\" val=\"1.5\"", 1.5f },
                                                       { "\x01\x02\xff", 1.0f } };
    // Unparseable text and raw bytes give the default scale of 1; an element cut off after its val
    // attribute still yields 1.5.
    for (const auto& [text, scale] : contents)
    {
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (settingsFile().replaceWithText (text));
        {
            auto editor = openEditor();
            EXPECT_FLOAT_EQ (editor->getDisplayScale(), scale);
            EXPECT_EQ (editor->getActivePage(), MainPage::sound);
        }
        // Once the editor closes, the file has been rewritten with page 0.
        EXPECT_EQ (storedSetting ("activePage"), "0") << text;
    }
}

TEST_F (EditorRig, ADamagedFileIsKeptAsideTheUserIsToldOnceAndItsReadableKeysStay)
{
    // Favourites, appearance and page, cut off before the closing tag.
    writeSettings ({ { "fav_factory:init_clean.xml", "1" }, { "appearanceContrast", "1.1" }, { "activePage", "4" } });
    const auto whole = settingsFile().loadFileAsString();
    // Everything before the last closing tag, with the tag itself dropped.
    const auto damaged = whole.upToLastOccurrenceOf ("</PROPERTIES>", false, false);
    ASSERT_TRUE (settingsFile().replaceWithText (damaged));

    // Two editors of one process share the store.
    auto first = openEditor();
    auto second = openEditor();
    EXPECT_FLOAT_EQ ((float) first->getSettingsPanel().getContrastSlider().getValue(), 1.1f);
    EXPECT_EQ (second->getActivePage(), MainPage::matrix);
    // Timer ticks on both editors: the damaged file must still be set aside only once.
    for (int i = 0; i < 3; ++i)
    {
        first->timerCallback();
        second->timerCallback();
    }

    const auto kept = settingsFile().getParentDirectory().findChildFiles (juce::File::findFiles, false,
                                                                         "Vantrel.settings.unreadable-*");
    // Exactly one copy with the unreadable prefix, holding the damaged text unchanged.
    ASSERT_EQ (kept.size(), 1);
    EXPECT_EQ (kept[0].loadFileAsString(), damaged);

    juce::StringArray notices;
    // Gathered across both editors, so exactly one of them shows the notice, naming the kept copy.
    for (auto* editor : { first.get(), second.get() })
        for (const auto& text : toastTexts (editor->getContent()))
            if (text.startsWith ("Settings unreadable"))
                notices.add (text);
    EXPECT_EQ (notices, juce::StringArray { "Settings unreadable, kept as " + kept[0].getFileName() });

    // Keys readable from the damaged file survive the rewrite, and showTooltips gets its default
    // of 1.
    EXPECT_EQ (storedSetting ("fav_factory:init_clean.xml"), "1");
    EXPECT_EQ (storedSetting ("appearanceContrast"), "1.1");
    EXPECT_EQ (storedSetting ("activePage"), "4");
    EXPECT_EQ (storedSetting ("showTooltips"), "1");
}

TEST_F (EditorRig, SettingsThatCannotBeSavedAreToldOnceInTheEditorWithTheirPlace)
{
    // A file where the settings folder belongs: no write can reach the settings file.
    const auto folder = settingsFile().getParentDirectory();
    // With the folder replaced by a plain file, no write can create the settings file.
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));

    const auto notices = [] (ui::Editor& editor)
    {
        juce::StringArray found;
        for (const auto& text : toastTexts (editor.getContent()))
            if (text.startsWith ("Settings cannot be saved"))
                found.add (text);
        return found;
    };
    auto first = openEditor();
    auto second = openEditor();
    // Only one editor shows the notice, with the settings file's full path; the second editor of
    // the same process stays silent.
    first->timerCallback();
    second->timerCallback();
    EXPECT_EQ (notices (*first), juce::StringArray { "Settings cannot be saved to " + settingsFile().getFullPathName() });
    EXPECT_TRUE (notices (*second).isEmpty()) << "told once";

    // Each change is tried again, and said no more while the saves keep failing.
    first->setTooltipsEnabled (false);
    // The save fails again and is retried, but no second notice appears.
    first->timerCallback();
    EXPECT_EQ (notices (*first).size(), 1);

    // Once the folder can be made, the next change writes them all.
    ASSERT_TRUE (folder.deleteFile());
    first->setTooltipsEnabled (true);
    EXPECT_EQ (storedSetting ("showTooltips"), "1");
    EXPECT_TRUE (storedSetting ("activePage").isNotEmpty());
}
} // namespace vantrel::test
