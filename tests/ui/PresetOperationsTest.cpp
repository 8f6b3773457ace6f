// The editor's preset operations on a real processor: the unsaved mark, the unsaved-changes
// dialog, saving user presets, loading files and factory names, and the pattern lock. Dialogs are
// driven through their own buttons and fields.

#include "ui/rig/EditorRig.h"
#include "ui/rig/Lookup.h"
#include "widgets/harness/Input.h"

#include "processor/PresetIdentity.h"
#include "ui/ReplaceFile.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <iterator>

namespace vantrel::test
{
namespace
{
using widgets_test::pumpUntil;

/** The showing component with that accessible title, or null. */
juce::Component* findTitled (juce::Component& root, const juce::String& title)
{
    // Searches depth first with the root checked before its children, so a showing ancestor with
    // the title wins over a descendant, and siblings are tried in child order. A hidden component
    // with the title is skipped, but its children are still searched. The dialog lookups below
    // rely on this because they need the dialog itself, not a label inside it.
    if (root.getTitle() == title && root.isShowing())
        return &root;
    for (auto* child : root.getChildren())
        if (auto* found = findTitled (*child, title))
            return found;
    return nullptr;
}

/** The on-screen item of an open popup menu with that text, found through its accessible title. */
juce::Component* menuItemOnScreen (const juce::String& text)
{
    // The search is held in a std::function so the lambda can call itself by name; a plain auto
    // lambda cannot refer to itself. A component matches only when its accessibility handler
    // reports the menuItem role, its accessible title equals the text, and it is showing.
    std::function<juce::Component* (juce::Component&)> search = [&] (juce::Component& c) -> juce::Component*
    {
        if (auto* handler = c.getAccessibilityHandler();
            handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem && handler->getTitle() == text && c.isShowing())
            return &c;
        for (auto* child : c.getChildren())
            if (auto* found = search (*child))
                return found;
        return nullptr;
    };
    // Popup menus open as their own top-level desktop windows, outside the editor's component
    // tree, so every desktop component is searched rather than the editor content.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* found = search (*desktop.getComponent (i)))
            return found;
    return nullptr;
}

class PresetOperations : public EditorRig
{
protected:
    // The base rig is set up before the editor is opened. The editor is then placed in a window,
    // because findTitled and the button lookups only match components that are showing.
    void SetUp() override
    {
        EditorRig::SetUp();
        editor = openEditor();
        window = std::make_unique<EditorWindow> (*editor);
    }

    // Teardown runs in reverse order. The window was built from a reference to the editor, so it
    // is reset first and never outlives it, and the rig is torn down only after both are gone.
    void TearDown() override
    {
        window.reset();
        editor.reset();
        EditorRig::TearDown();
    }

    // Dialogs and toasts are searched under this content component. Popup menus and the file
    // chooser are searched on the desktop instead.
    juce::Component& content() { return editor->getContent(); }
    // The header's displayed name, including the " *" suffix that marks unsaved changes.
    juce::String shownName() { return editor->getHeader().getPresetName(); }

    // Runs the editor's timer callback directly, count times, so tests control exactly how many
    // refreshes happen instead of waiting on a real timer. Two ticks are enough for the unsaved
    // mark to follow the state, as the first test checks.
    void ticks (int count)
    {
        for (int i = 0; i < count; ++i)
            editor->timerCallback();
    }

    /** An edit of the cutoff, seen by the editor. */
    void makeDirty (float proportion = 0.3f)
    {
        // The value is normalised to 0..1. The assertion needs a value that differs from the
        // loaded one: the dirty flag compares the state with what was loaded, so writing back the
        // loaded value leaves it clean. A failed ASSERT here returns only from this helper, and
        // the calling test carries on.
        processor().apvts.getParameter ("filterCutoff")->setValueNotifyingHost (proportion);
        ticks (2);
        ASSERT_TRUE (processor().stateDirty.load());
    }

    // The normalised 0..1 value, which tests compare with 1e-6 tolerance against the proportion
    // they set.
    float cutoffProportion() { return processor().apvts.getParameter ("filterCutoff")->getValue(); }

    // Dialogs open asynchronously, so this waits for the button before pressing it. triggerClick
    // is a programmatic press; clickOnScreen below sends a real pointer click instead.
    void click (const juce::String& buttonText)
    {
        ASSERT_TRUE (pumpUntil ([&] { return findButton (content(), buttonText) != nullptr; })) << buttonText;
        findButton (content(), buttonText)->triggerClick();
    }

    bool dialogOpen (const juce::String& title) { return findTitled (content(), title) != nullptr; }

    /** Waits for the name prompt, types the name and presses Save. */
    void saveAs (const juce::String& name)
    {
        // The text is set with notification on, so the dialog sees the change as if it were typed.
        // After the prompt closes, 30 extra message pumps let queued follow-ups run before the
        // caller checks results, such as the replace question or the load that waited on the save.
        ASSERT_TRUE (pumpUntil ([&] { return dialogOpen ("Save preset"); }));
        // The first TextEditor inside the dialog is taken to be the name field.
        auto* field = overlays_test::findFirst<juce::TextEditor> (*findTitled (content(), "Save preset"));
        ASSERT_NE (field, nullptr);
        field->setText (name, true);
        click ("Save");
        ASSERT_TRUE (pumpUntil ([&] { return ! dialogOpen ("Save preset"); }));
        widgets_test::pumpMessages (30);
    }

    // Every save check is made against this folder under the rig's config home. A test may replace
    // it with a file, or delete it.
    juce::File userFolder() const { return configHome.getChildFile ("Vantrel").getChildFile ("User"); }

    /** Chooses an item of the header's MANAGE menu by real clicks, on a display without a window
        manager. */
    void chooseFromManageMenu (widgets_test::XInput& xinput, const juce::String& item)
    {
        // The menu opens from a real click on the MANAGE button. The item is then polled for until
        // its popup window is on screen.
        xinput.clickCentre (editor->getHeader().getManageButton());
        juce::Component* entry = nullptr;
        ASSERT_TRUE (pumpUntil ([&] { return (entry = menuItemOnScreen (item)) != nullptr; })) << item;
        // The menu ignores a release sooner than a quarter second after it opened, and takes it
        // only on the item it has highlighted under the pointer.
        const auto opened = juce::Time::getMillisecondCounter();
        xinput.moveTo (entry->getScreenBounds().getCentre());
        ASSERT_TRUE (pumpUntil ([&]
        {
            // The item is looked up afresh on every poll, so the pointer used for the state check
            // and the final click is always current.
            entry = menuItemOnScreen (item);
            return entry != nullptr && entry->getAccessibilityHandler()->getCurrentState().isSelected()
                && juce::Time::getMillisecondCounter() > opened + 300;
        })) << item;
        // Release lands on the highlighted item only once both conditions hold: the pointer is
        // over it, so it reports selected, and enough time has passed.
        xinput.click (entry->getScreenBounds().getCentre());
    }

    /** A real click on a dialog's button once it shows. */
    void clickOnScreen (widgets_test::XInput& xinput, const juce::String& buttonText)
    {
        // Unlike click, this sends a real pointer event to the button's centre. It then pumps
        // messages so the dialog's response can run.
        ASSERT_TRUE (pumpUntil ([&] { return findButton (content(), buttonText) != nullptr; })) << buttonText;
        xinput.clickCentre (*findButton (content(), buttonText));
        widgets_test::pumpMessages (30);
    }

    std::unique_ptr<ui::Editor> editor;
    std::unique_ptr<EditorWindow> window;
};

// Uses POSIX stat and returns -1 when the file cannot be read. A changed inode at the same path
// shows the file was replaced by a new file, not rewritten in place.
juce::int64 inodeOf (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (juce::int64) info.st_ino : -1;
}
} // namespace

// Restoring the original cutoff clears the mark again. This shows the mark reflects a difference
// from the loaded state, not simply that an edit happened.
TEST_F (PresetOperations, UnsavedMarkFollowsTheStateWithinTwoTicks)
{
    EXPECT_EQ (shownName(), "init clean");
    const auto original = cutoffProportion();
    processor().apvts.getParameter ("filterCutoff")->setValueNotifyingHost (0.3f);
    ticks (2);
    EXPECT_EQ (shownName(), "init clean *");
    processor().apvts.getParameter ("filterCutoff")->setValueNotifyingHost (original);
    ticks (2);
    EXPECT_EQ (shownName(), "init clean");
}

// Real pointer clicks go to the focused window, so focus is asserted first. The factory position
// is 1-based while the host program index is 0-based. For example, position 2 shows "02 / 100", is
// manifest entry [1], and is program 1.
TEST_F (PresetOperations, NavigatorClicksStepThroughTheFactoryPresets)
{
    REQUIRE_X_INPUT();
    ASSERT_TRUE (window->isFocused());
    auto& navigator = editor->getHeader().getPresetNavigator();
    const auto clickOn = [&] (juce::Component& c, juce::Point<int> local)
    { xinput->click (widgets_test::TestWindow::screenPointOf (c, local)); };

    clickOn (navigator.getNextButton(), navigator.getNextButton().getLocalBounds().getCentre());
    ASSERT_TRUE (pumpUntil ([&] { return editor->getFactoryPresetPosition() == 2; }));
    EXPECT_EQ (navigator.getCounterText(), "02 / 100");
    const auto* second = flattenPresetManifest (processor().getFactoryManifest())[1];
    // A factory preset's source key is "factory:" followed by its XML file name from the manifest.
    EXPECT_EQ (processor().getPresetSource(), "factory:" + second->xml);
    EXPECT_EQ (shownName(), second->displayName);
    EXPECT_EQ (processor().getCurrentProgram(), 1) << "the host's program follows";
    clickOn (navigator.getPreviousButton(), navigator.getPreviousButton().getLocalBounds().getCentre());
    ASSERT_TRUE (pumpUntil ([&] { return editor->getFactoryPresetPosition() == 1; }));
    EXPECT_EQ (processor().getCurrentProgram(), 0);
    // Previous on the first preset reloads it: there is no wrap-around.
    clickOn (navigator.getPreviousButton(), navigator.getPreviousButton().getLocalBounds().getCentre());
    // Nothing is expected to change, so there is no condition to wait for; a fixed number of pumps
    // gives any load a chance to show.
    widgets_test::pumpMessages (100);
    EXPECT_EQ (editor->getFactoryPresetPosition(), 1);
    EXPECT_EQ (shownName(), "init clean");

    // A click on the name opens the quick picker under it.
    clickOn (navigator, navigator.getNameArea().getCentre());
    EXPECT_TRUE (pumpUntil ([&] { return editor->getQuickPicker().isOpen(); }));
}

// The rename editor opens with the stored name, without the " *" suffix. After a cancel or a
// commit, one tick restores the mark. A committed name changes the processor's preset name at
// once, and the sound stays marked as changed.
TEST_F (PresetOperations, RenameStartsFromTheStoredNameAndKeepsTheMarkOutOfIt)
{
    makeDirty();
    auto& navigator = editor->getHeader().getPresetNavigator();

    // Cancelled: the mark comes back once the editor has closed.
    ASSERT_TRUE (runMenuItem (editor->buildPresetActionsMenu(), "Rename preset"));
    ASSERT_NE (navigator.getNameEditor(), nullptr);
    EXPECT_EQ (navigator.getNameEditor()->getText(), "init clean");
    navigator.cancelPresetNameEdit();
    ticks (1);
    EXPECT_EQ (shownName(), "init clean *");

    ASSERT_TRUE (runMenuItem (editor->buildPresetActionsMenu(), "Rename preset"));
    navigator.getNameEditor()->setText ("Night bass");
    navigator.commitPresetNameEdit();
    EXPECT_EQ (processor().getPresetName(), "Night bass");
    ticks (1);
    EXPECT_EQ (shownName(), "Night bass *");
}

namespace
{
/** Renames the current preset through the header's name editor, as MANAGE > Rename preset does. */
void renameThroughHeader (ui::Editor& editor, const juce::String& name)
{
    // A failed ASSERT here returns only from this helper, so callers check results afterwards.
    // Committing a name may open the replace question, which callers answer themselves.
    ASSERT_TRUE (runMenuItem (editor.buildPresetActionsMenu(), "Rename preset"));
    auto& navigator = editor.getHeader().getPresetNavigator();
    ASSERT_NE (navigator.getNameEditor(), nullptr);
    navigator.getNameEditor()->setText (name);
    navigator.commitPresetNameEdit();
}

/** The user presets the browser lists, as "name" with " (current)" and " (favourite)" marks. */
juce::StringArray listedUserPresets (ui::Editor& editor)
{
    // "__user__" is the category whose rows are the user presets. The marks are appended in a
    // fixed order, current first, so "X (current) (favourite)" compares exactly.
    juce::StringArray listed;
    for (const auto& row : editor.getPresetCatalogue().rowsForCategory ("__user__"))
        listed.add (row.entry->displayName + (row.current ? " (current)" : "") + (row.favourite ? " (favourite)" : ""));
    return listed;
}
} // namespace

// The favourite is recorded by full path. The test checks that the favourite follows the file on
// rename and that the old path loses it.
TEST_F (PresetOperations, RenamingAUserPresetRenamesItsFileAndKeepsItsMarkAndFavourite)
{
    makeDirty (0.3f);
    ASSERT_TRUE (runMenuItem (editor->buildPresetActionsMenu(), "Save preset as..."));
    saveAs ("Bass Two");
    const auto two = userFolder().getChildFile ("Bass Two.xml");
    ASSERT_TRUE (two.existsAsFile());
    const auto stored = two.loadFileAsString();
    editor->getPresetCatalogue().setFavourite (two.getFullPathName(), true);

    // With edits: the file moves with the sound it stores, and the edits keep their mark.
    makeDirty (0.6f);
    renameThroughHeader (*editor, "Bass Deux");
    const auto deux = userFolder().getChildFile ("Bass Deux.xml");
    EXPECT_FALSE (two.exists());
    ASSERT_TRUE (deux.existsAsFile());
    // Only the display name changes in the renamed file; its other content is what was saved at
    // 0.3. The unsaved 0.6 edit is not written by a rename, and the sound stays dirty.
    EXPECT_EQ (deux.loadFileAsString(), stored.replace ("displayName=\"Bass Two\"", "displayName=\"Bass Deux\""));
    EXPECT_EQ (processor().getPresetName(), "Bass Deux");
    EXPECT_EQ (userPresetFileForKey (processor().getPresetSource(), userFolder()), deux);
    EXPECT_TRUE (processor().stateDirty.load());
    ticks (2);
    EXPECT_EQ (shownName(), "Bass Deux *");
    // The catalogue is polled rather than read once. Its one row must be the renamed preset,
    // marked both current and favourite.
    EXPECT_TRUE (pumpUntil ([&] { return listedUserPresets (*editor) == juce::StringArray { "Bass Deux (current) (favourite)" }; }))
        << listedUserPresets (*editor).joinIntoString (", ");
    EXPECT_FALSE (editor->getPresetCatalogue().isFavourite (two.getFullPathName()));

    // Saved, then renamed: still clean. A later Save writes the renamed file, no second one.
    ASSERT_TRUE (runMenuItem (editor->buildPresetActionsMenu(), "Save preset"));
    // After a Save the sound is clean, and a rename of a preset that matches its file keeps it
    // clean. The next Save then writes to "Bass Trois.xml", leaving a single file in the folder.
    ASSERT_TRUE (pumpUntil ([&] { return ! processor().stateDirty.load(); }));
    renameThroughHeader (*editor, "Bass Trois");
    ticks (2);
    EXPECT_FALSE (processor().stateDirty.load());
    EXPECT_EQ (shownName(), "Bass Trois");
    makeDirty (0.7f);
    ASSERT_TRUE (runMenuItem (editor->buildPresetActionsMenu(), "Save preset"));
    ASSERT_TRUE (pumpUntil ([&] { return ! processor().stateDirty.load(); }));
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);
    EXPECT_TRUE (userFolder().getChildFile ("Bass Trois.xml").existsAsFile());
}

TEST_F (PresetOperations, RenamingOntoAnotherPresetsNameAsksAsSaveAsDoes)
{
    makeDirty (0.3f);
    ASSERT_TRUE (runMenuItem (editor->buildPresetActionsMenu(), "Save preset as..."));
    saveAs ("Lead");
    const auto lead = userFolder().getChildFile ("Lead.xml");
    const auto leadText = lead.loadFileAsString();
    makeDirty (0.6f);
    ASSERT_TRUE (runMenuItem (editor->buildPresetActionsMenu(), "Save preset as..."));
    saveAs ("Bass Two");

    // Each row answers the replace question differently. Rows run in order and depend on each
    // other: Keep both moves the preset to "Lead 2", and Replace then moves it onto "Lead.xml".
    // That leaves one file at the end.
    struct Answer
    {
        const char* button;
        const char* renamedTo; // the current preset's name and file name afterwards
        bool leadReplaced;
    };
    const Answer answers[] = { { "Cancel", "Bass Two", false }, { "Keep both", "Lead 2", false }, { "Replace", "Lead", true } };
    for (const auto& answer : answers)
    {
        SCOPED_TRACE (answer.button);
        const auto before = userPresetFileForKey (processor().getPresetSource(), userFolder());
        renameThroughHeader (*editor, "Lead");
        ASSERT_TRUE (pumpUntil ([&] { return dialogOpen ("Replace preset?"); }));
        // Nothing is written while the question is open, so "Lead.xml" still holds its saved text.
        EXPECT_EQ (lead.loadFileAsString(), leadText);
        click (answer.button);
        ASSERT_TRUE (pumpUntil ([&] { return ! dialogOpen ("Replace preset?"); }));
        widgets_test::pumpMessages (30);

        EXPECT_EQ (processor().getPresetName(), answer.renamedTo);
        const auto now = userPresetFileForKey (processor().getPresetSource(), userFolder());
        EXPECT_EQ (now.getFileName(), juce::String (answer.renamedTo) + ".xml");
        // The old file survives only when the preset did not move. For Cancel, "Bass Two.xml"
        // exists and now equals before. After Keep both, "Bass Two.xml" is gone and now is "Lead
        // 2.xml". After Replace, "Lead 2.xml" is gone and now is "Lead.xml".
        EXPECT_EQ (before.exists(), now == before);
        EXPECT_EQ (lead.loadFileAsString() != leadText, answer.leadReplaced);
        EXPECT_FALSE (processor().stateDirty.load());
    }
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);
    EXPECT_EQ (juce::parseXML (lead)->getStringAttribute ("displayName"), "Lead");
}

// Renaming a factory sound does not write a file; it only marks the sound changed. The first Save
// then writes a new user file named after the new name.
TEST_F (PresetOperations, RenamingAFactorySoundMarksItChangedUntilSaved)
{
    ASSERT_FALSE (processor().stateDirty.load());
    renameThroughHeader (*editor, "Night bass");
    EXPECT_TRUE (processor().stateDirty.load());

    // An edit taken back leaves the parameters as loaded: the new name still counts as a change.
    const auto proportion = cutoffProportion();
    makeDirty (0.3f);
    processor().apvts.getParameter ("filterCutoff")->setValueNotifyingHost (proportion);
    ticks (2);
    EXPECT_TRUE (processor().stateDirty.load());
    EXPECT_EQ (shownName(), "Night bass *");
    // The user folder is either missing or empty, so no file was written before the Save.
    EXPECT_FALSE (userFolder().exists() && userFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories) > 0);

    ASSERT_TRUE (runMenuItem (editor->buildPresetActionsMenu(), "Save preset"));
    ASSERT_TRUE (pumpUntil ([&] { return ! processor().stateDirty.load(); }));
    EXPECT_TRUE (userFolder().getChildFile ("Night bass.xml").existsAsFile());
}

// Each block opens the unsaved-changes dialog by asking for the next or previous factory preset,
// then takes one way out. Cancel, and Save As cancelled at the prompt, both leave position 1 and
// the 0.3 edit. A completed Save As saves first and then loads the next preset.
TEST_F (PresetOperations, UnsavedChangesDialogGuardsEveryReplacement)
{
    makeDirty();

    // Cancel: nothing changes.
    editor->getHeader().onNextPreset();
    ASSERT_TRUE (pumpUntil ([&] { return dialogOpen ("Unsaved changes"); }));
    auto* dialog = findTitled (content(), "Unsaved changes");
    ASSERT_NE (dialog->getAccessibilityHandler(), nullptr);
    EXPECT_EQ (dialog->getAccessibilityHandler()->getDescription(), "Unsaved changes to \"init clean\" will be lost.");
    click ("Cancel");
    ASSERT_TRUE (pumpUntil ([&] { return ! dialogOpen ("Unsaved changes"); }));
    EXPECT_EQ (editor->getFactoryPresetPosition(), 1);
    EXPECT_NEAR (cutoffProportion(), 0.3f, 1.0e-6f);
    EXPECT_TRUE (processor().stateDirty.load());

    // Save As, then Cancel in the name prompt: nothing saved, nothing loaded.
    editor->getHeader().onNextPreset();
    // click waits for the Save As button, and so for the dialog itself, before pressing it.
    click ("Save As");
    ASSERT_TRUE (pumpUntil ([&] { return dialogOpen ("Save preset"); }));
    click ("Cancel");
    ASSERT_TRUE (pumpUntil ([&] { return ! dialogOpen ("Save preset"); }));
    widgets_test::pumpMessages (30);
    EXPECT_FALSE (userFolder().getChildFile ("init clean.xml").exists());
    EXPECT_EQ (editor->getFactoryPresetPosition(), 1);
    EXPECT_TRUE (processor().stateDirty.load());

    // Save As with a name: saved, said so, then the next preset loads.
    editor->getHeader().onNextPreset();
    click ("Save As");
    saveAs ("Night bass");
    EXPECT_TRUE (userFolder().getChildFile ("Night bass.xml").existsAsFile());
    EXPECT_TRUE (toastTexts (content()).contains ("Preset saved: Night bass"));
    EXPECT_EQ (editor->getFactoryPresetPosition(), 2);
    EXPECT_TRUE (isFactoryPresetKey (processor().getPresetSource()));
    EXPECT_FALSE (processor().stateDirty.load());

    // Discard with the box ticked: stored, and later replacements do not ask.
    makeDirty (0.4f);
    editor->getHeader().onPreviousPreset();
    ASSERT_TRUE (pumpUntil ([&] { return findButton (content(), "Don't show again") != nullptr; }));
    // The box is set with notification rather than clicked, so the dialog sees the new state
    // before Discard is pressed.
    findButton (content(), "Don't show again")->setToggleState (true, juce::sendNotification);
    click ("Discard");
    ASSERT_TRUE (pumpUntil ([&] { return editor->getFactoryPresetPosition() == 1; }));
    EXPECT_EQ (storedSetting ("suppressUnsavedChangesWarning"), "1");
    makeDirty (0.5f);
    editor->getHeader().onNextPreset();
    // Once the warning is suppressed, the step happens without any pumping and no dialog opens.
    EXPECT_EQ (editor->getFactoryPresetPosition(), 2);
    EXPECT_FALSE (dialogOpen ("Unsaved changes"));
}

// "Wob?" is stored as "Wob_.xml", while the display name keeps the "?". The file must start with
// the XML declaration, with no byte-order mark. It must use only CRLF line ends: once every CRLF
// is removed, no lone LF may remain.
TEST_F (PresetOperations, SavesGoToTheUserFolderWithoutReplacingOtherNames)
{
    makeDirty();
    ASSERT_TRUE (runMenuItem (editor->buildPresetActionsMenu(), "Save preset as..."));
    saveAs ("Wob?");

    const auto first = userFolder().getChildFile ("Wob_.xml");
    ASSERT_TRUE (first.existsAsFile());
    EXPECT_EQ (processor().getPresetSource(), "user:" + first.getFullPathName());
    EXPECT_EQ (shownName(), "Wob?");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (first.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("<?xml")) << "no byte-order mark";
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMS");
    EXPECT_EQ (xml->getStringAttribute ("displayName"), "Wob?");
    // The root tag is PARAMS. The state-version attribute written with each save must read "7".
    EXPECT_EQ (xml->getStringAttribute ("vantrelStateVersion"), "7");

    // A name that sanitises alike goes beside it; the same name again replaces the file by rename.
    auto& session = editor->getEditorSession();
    // "Wob*" sanitises to the same "Wob_" as "Wob?", so this save goes to "Wob_ 2.xml". The first
    // file's bytes stay exactly as they were.
    ASSERT_TRUE (session.saveUserPreset ("Wob*"));
    EXPECT_TRUE (userFolder().getChildFile ("Wob_ 2.xml").existsAsFile());
    juce::MemoryBlock after;
    ASSERT_TRUE (first.loadFileAsData (after));
    EXPECT_EQ (after, bytes);

    // Saving "Wob?" again targets "Wob_.xml". The new inode shows the content went into a new file
    // renamed over the old one. The count of two shows no temporary file was left beside them.
    const auto inode = inodeOf (first);
    ASSERT_TRUE (session.saveUserPreset ("Wob?"));
    EXPECT_NE (inodeOf (first), inode);
    const auto files = userFolder().findChildFiles (juce::File::findFilesAndDirectories, false);
    EXPECT_EQ (files.size(), 2) << "a temporary file was left";
}

// The file reader ignores errors and returns the bytes read, so a missing file compares as empty.
TEST_F (PresetOperations, SavingOntoAnotherPresetsNameAsksFirst)
{
    REQUIRE_X_INPUT();
    const auto file = userFolder().getChildFile ("Second Bass.xml");
    const auto bytesOf = [] (const juce::File& f)
    {
        juce::MemoryBlock bytes;
        f.loadFileAsData (bytes);
        return bytes;
    };
    const auto saveAsFromMenu = [&] (const juce::String& name)
    {
        chooseFromManageMenu (*xinput, "Save preset as...");
        saveAs (name);
    };

    // A new name: saved at once. Plain Save of the current user preset replaces it without a word.
    makeDirty (0.3f);
    saveAsFromMenu ("Second Bass");
    ASSERT_TRUE (file.existsAsFile());
    const auto first = bytesOf (file);
    makeDirty (0.4f);
    chooseFromManageMenu (*xinput, "Save preset");
    ASSERT_TRUE (pumpUntil ([&] { return ! processor().stateDirty.load(); }));
    EXPECT_FALSE (dialogOpen ("Replace preset?"));
    const auto saved = bytesOf (file);
    EXPECT_NE (saved, first);

    // Save as onto that name asks, and nothing is written before the answer.
    struct Answer
    {
        const char* button;
        const char* savedAs; // nullptr: nothing saved
        bool replaced;
        const char* offered; // the name Keep both would save under
    };
    // Rows run in order. Keep both takes "Second Bass 2", so Replace is offered "Second Bass 3".
    // The file's bytes change only under Replace.
    const Answer answers[] = { { "Cancel", nullptr, false, "Second Bass 2" },
                               { "Keep both", "Second Bass 2", false, "Second Bass 2" },
                               { "Replace", "Second Bass", true, "Second Bass 3" } };
    auto before = saved;
    for (const auto& answer : answers)
    {
        SCOPED_TRACE (answer.button);
        // makeDirty asserts the sound becomes dirty. Cancel leaves the sound dirty at 0.5, so
        // makeDirty(0.5) still holds for Keep both. Keep both leaves it clean at 0.5, so Replace
        // needs 0.6, which also differs from the 0.4 in the file and so changes its bytes.
        makeDirty (answer.replaced ? 0.6f : 0.5f);
        saveAsFromMenu ("Second Bass");
        ASSERT_TRUE (pumpUntil ([&] { return dialogOpen ("Replace preset?"); }));
        EXPECT_EQ (findTitled (content(), "Replace preset?")->getAccessibilityHandler()->getDescription(),
                   "A preset named \"Second Bass\" already exists. Replace it, or keep both and save this one as \""
                       + juce::String (answer.offered) + "\".");
        EXPECT_EQ (bytesOf (file), before);
        clickOnScreen (*xinput, answer.button);
        ASSERT_TRUE (pumpUntil ([&] { return ! dialogOpen ("Replace preset?"); }));

        // The sound stays dirty exactly when nothing was saved. That is the Cancel row, whose
        // savedAs is null.
        EXPECT_EQ (processor().stateDirty.load(), answer.savedAs == nullptr);
        EXPECT_EQ (bytesOf (file) != before, answer.replaced);
        if (answer.savedAs != nullptr)
        {
            EXPECT_EQ (processor().getPresetName(), answer.savedAs);
            const auto savedFile = userPresetFileForKey (processor().getPresetSource(), userFolder());
            EXPECT_EQ (savedFile.getFileName(), juce::String (answer.savedAs) + ".xml");
            EXPECT_EQ (juce::parseXML (savedFile)->getStringAttribute ("displayName"), answer.savedAs);
        }
        before = bytesOf (file);
    }
    EXPECT_EQ (userFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);

    // Plain Save under a name whose file is another preset (renamed to it) asks too.
    processor().setPresetName ("Second Bass 2");
    makeDirty (0.7f);
    const auto other = userFolder().getChildFile ("Second Bass 2.xml");
    const auto otherBytes = bytesOf (other);
    chooseFromManageMenu (*xinput, "Save preset");
    clickOnScreen (*xinput, "Cancel");
    ASSERT_TRUE (pumpUntil ([&] { return ! dialogOpen ("Replace preset?"); }));
    EXPECT_EQ (bytesOf (other), otherBytes);
    EXPECT_EQ (bytesOf (file), before);

    // From the unsaved-changes dialog: cancelling the question drops the replacement too.
    editor->getHeader().onNextPreset();
    clickOnScreen (*xinput, "Save As");
    saveAs ("Second Bass");
    clickOnScreen (*xinput, "Cancel");
    widgets_test::pumpMessages (60);
    EXPECT_EQ (bytesOf (file), before);
    EXPECT_TRUE (processor().stateDirty.load());
    EXPECT_FALSE (isFactoryPresetKey (processor().getPresetSource()));
}

// "Pad" is saved directly first, so the Save as below meets an existing name and asks.
TEST_F (PresetOperations, KeepBothTakesANameFreeWhenTheAnswerComesAndWritesOverNothing)
{
    ASSERT_TRUE (editor->getEditorSession().saveUserPreset ("Pad").wasOk());
    makeDirty();
    ASSERT_TRUE (runMenuItem (editor->buildPresetActionsMenu(), "Save preset as..."));
    saveAs ("Pad");
    ASSERT_TRUE (pumpUntil ([&] { return dialogOpen ("Replace preset?"); }));

    // Another instance saves "Pad 2", the name offered, while the question is open.
    const auto theirs = userFolder().getChildFile ("Pad 2.xml");
    auto preset = processor().createPresetXml();
    preset->setAttribute ("displayName", "Pad 2");
    ASSERT_TRUE (preset->writeTo (theirs));
    const auto theirBytes = theirs.loadFileAsString();

    click ("Keep both");
    ASSERT_TRUE (pumpUntil ([&] { return ! processor().stateDirty.load(); }));
    EXPECT_EQ (theirs.loadFileAsString(), theirBytes);
    EXPECT_EQ (processor().getPresetName(), "Pad 3");
    EXPECT_EQ (userPresetFileForKey (processor().getPresetSource(), userFolder()), userFolder().getChildFile ("Pad 3.xml"));

    // A file that appears at the name between the look and the write is left as it is too.
    const auto text = juce::String ("<PARAMS/>");
    // writeNewFile refuses a path that already exists and leaves its content alone. Three files
    // remain: Pad, Pad 2 and Pad 3.
    const auto result = ui::writeNewFile (theirs, text.toRawUTF8(), (size_t) text.length());
    EXPECT_EQ (result.getErrorMessage(), "a file of that name appeared meanwhile");
    EXPECT_EQ (theirs.loadFileAsString(), theirBytes);
    EXPECT_EQ (userFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3) << "a temporary file was left";
}

TEST_F (PresetOperations, KeepBothWritesOverNothingOnFileSystemsWithoutARenameThatNeverReplaces)
{
    // NFS, SMB and many FUSE file systems refuse that rename; some have no hard links either.
    struct FileSystem
    {
        const char* description;
        int linkRefusal; // 0: hard links work
    };
    const FileSystem fileSystems[] = { { "hard links", 0 }, { "no hard links", EPERM } };
    auto& calls = ui::newFilePlacementForTesting();
    // newFilePlacementForTesting returns a reference to the hooks used to place new files.
    // Restorer copies them when constructed and writes the copy back when destroyed, so the hooks
    // are reset even when an ASSERT ends the test early. Each row starts from that copy again.
    const struct Restorer
    {
        ~Restorer() { ui::newFilePlacementForTesting() = own; }
        const ui::NewFilePlacement own = ui::newFilePlacementForTesting();
    } restorer;
    const auto& own = restorer.own;
    const juce::String theirs ("another instance's preset");
    auto& session = editor->getEditorSession();

    for (const auto& fileSystem : fileSystems)
    {
        SCOPED_TRACE (fileSystem.description);
        calls = own;
        // The folder is deleted before each row, so each row starts with only "Pad.xml".
        ASSERT_TRUE (userFolder().deleteRecursively());
        ASSERT_TRUE (session.saveUserPreset ("Pad").wasOk());

        // Another instance takes the name just before this one puts its file there, once.
        juce::File taken;
        // Only on its first call, while takenName is still empty, does this write another
        // instance's file at the target name. Every call then fails with the given errno and
        // returns -1. Rename-without-replace always fails, so the saves below succeed only by a
        // route that does not use it.
        const auto refused = [] (int error, const char* to, juce::File& takenName, const juce::String& text)
        {
            if (takenName == juce::File())
            {
                takenName = juce::File (juce::CharPointer_UTF8 (to));
                EXPECT_TRUE (takenName.replaceWithText (text));
            }
            errno = error;
            return -1;
        };
        calls.renameWithoutReplacing = [&] (const char*, const char* to) { return refused (EINVAL, to, taken, theirs); };
        // In the second row, hard links fail as well with EPERM, so neither that rename nor a link
        // is available.
        if (fileSystem.linkRefusal != 0)
            calls.link = [&] (const char*, const char*)
            {
                errno = fileSystem.linkRefusal;
                return -1;
            };

        // Save as: "Pad 2" offered, taken meanwhile; saved as "Pad 3".
        makeDirty (cutoffProportion() < 0.5f ? 0.7f : 0.3f);
        ASSERT_TRUE (runMenuItem (editor->buildPresetActionsMenu(), "Save preset as..."));
        saveAs ("Pad");
        click ("Keep both");
        ASSERT_TRUE (pumpUntil ([&] { return ! processor().stateDirty.load(); })) << toastTexts (content()).joinIntoString ("|");
        EXPECT_EQ (processor().getPresetName(), "Pad 3");
        EXPECT_EQ (taken, userFolder().getChildFile ("Pad 2.xml"));
        EXPECT_EQ (taken.loadFileAsString(), theirs);

        // Rename onto "Pad": "Pad 4" offered, taken meanwhile; the preset moves to "Pad 5".
        taken = juce::File();
        renameThroughHeader (*editor, "Pad");
        click ("Keep both");
        ASSERT_TRUE (pumpUntil ([&] { return processor().getPresetName() == "Pad 5"; })) << toastTexts (content()).joinIntoString ("|");
        EXPECT_EQ (userPresetFileForKey (processor().getPresetSource(), userFolder()), userFolder().getChildFile ("Pad 5.xml"));
        EXPECT_EQ (juce::parseXML (userFolder().getChildFile ("Pad 5.xml"))->getStringAttribute ("displayName"), "Pad 5");
        EXPECT_EQ (taken, userFolder().getChildFile ("Pad 4.xml"));
        EXPECT_EQ (taken.loadFileAsString(), theirs);

        juce::StringArray names;
        for (const auto& file : userFolder().findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (file.getFileName());
        // The sort is case-sensitive and by character value. "Pad " with a space sorts before
        // "Pad." with a dot, so "Pad.xml" comes last.
        names.sort (false);
        EXPECT_EQ (names.joinIntoString ("|"), "Pad 2.xml|Pad 4.xml|Pad 5.xml|Pad.xml") << "a temporary file was left";
    }
}

TEST_F (PresetOperations, NamesTheFileSystemCannotTakeAreSavedUnderNamesItCan)
{
    auto& session = editor->getEditorSession();
    const auto repeated = [] (const char* utf8, int times) { return juce::String::repeatedString (juce::String::fromUTF8 (utf8), times); };
    // The strings are built to exceed the usual 255-byte file-name limit in several byte widths,
    // or to be names made only of dots, slashes or spaces.
    const juce::String names[] = {
        repeated ("Bass ", 62),                 // 310 characters
        repeated ("\xc3\xa4", 200),             // 200 characters of 2 bytes
        repeated ("\xe9\x9f\xb3", 200),         // 200 characters of 3 bytes
        repeated ("x\xf0\x9f\x8e\xb9", 100),    // 4-byte characters, never cut in half
        "..x", ".hidden", "/", "...", "  .  ", "../../escape",
    };
    for (const auto& name : names)
    {
        SCOPED_TRACE (name.substring (0, 24) + " (" + juce::String (name.length()) + " characters)");
        // The "2" variant often truncates to the same file name as the first. It then lands beside
        // it as a numbered " 2" file, which is why the prefix check strips " 2.xml" before ".xml".
        for (const auto& variant : { name, name + "2" }) // the second one a numbered file beside the first
        {
            const auto result = session.saveUserPreset (variant);
            ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
            // For a user preset, the id held in the source key is the file's full path.
            const auto file = juce::File (presetIdFromKey (processor().getPresetSource()));
            EXPECT_TRUE (file.existsAsFile());
            EXPECT_EQ (file.getParentDirectory(), userFolder());
            const auto fileName = file.getFileName();
            EXPECT_LE (fileName.getNumBytesAsUTF8(), 255u) << fileName;
            EXPECT_FALSE (fileName.startsWithChar ('.')) << fileName;
            // With a limit of 10000, sanitiseFileName gives the untruncated form. The stored file
            // name, minus " 2.xml" or ".xml", must be a prefix of it. upToLastOccurrenceOf returns
            // the whole string when the marker is absent, so either ending is handled.
            EXPECT_TRUE (ui::EditorSession::sanitiseFileName (variant, 10000)
                             .startsWith (fileName.upToLastOccurrenceOf (" 2.xml", false, false).upToLastOccurrenceOf (".xml", false, false)))
                << fileName;
            // The display name keeps the full variant even when the file name had to be cut or
            // changed.
            EXPECT_EQ (juce::parseXML (file)->getStringAttribute ("displayName"), variant);
            EXPECT_EQ (processor().getPresetName(), variant);
        }
    }
    // Each name and its variant in files of their own.
    EXPECT_EQ (userFolder().getNumberOfChildFiles (juce::File::findFiles, "*.xml"), 2 * (int) std::size (names));
}

TEST_F (PresetOperations, FailedSavesSayWhyAndChangeNothing)
{
    // A plain file where the user preset folder belongs (permissions mean nothing to root).
    ASSERT_TRUE (userFolder().getParentDirectory().createDirectory());
    // A file is used instead of a folder without write permission, because a run as root would
    // ignore the permission.
    ASSERT_TRUE (userFolder().replaceWithText ("not a folder"));
    makeDirty();
    const auto source = processor().getPresetSource();

    ASSERT_TRUE (runMenuItem (editor->buildPresetActionsMenu(), "Save preset"));
    EXPECT_TRUE (toastTexts (content()).contains ("Could not save preset: a file stands where a folder belongs"))
        << toastTexts (content()).joinIntoString ("|");
    EXPECT_TRUE (processor().stateDirty.load());
    EXPECT_EQ (processor().getPresetSource(), source);
    EXPECT_EQ (userFolder().loadFileAsString(), "not a folder");

    // From the unsaved-changes dialog the replacement is dropped.
    editor->getHeader().onNextPreset();
    click ("Save As");
    saveAs ("Night bass");
    EXPECT_TRUE (toastTexts (content()).contains ("Could not save preset: a file stands where a folder belongs"));
    EXPECT_EQ (editor->getFactoryPresetPosition(), 1);
    EXPECT_NEAR (cutoffProportion(), 0.3f, 1.0e-6f);

    // The file to replace turned into a folder while the question was open.
    ASSERT_TRUE (userFolder().deleteFile());
    auto& session = editor->getEditorSession();
    ASSERT_TRUE (session.saveUserPreset ("Night bass").wasOk());
    const auto file = userFolder().getChildFile ("Night bass.xml");
    makeDirty (0.4f);
    ASSERT_TRUE (runMenuItem (editor->buildPresetActionsMenu(), "Save preset as..."));
    saveAs ("Night bass");
    ASSERT_TRUE (pumpUntil ([&] { return dialogOpen ("Replace preset?"); }));
    // The preset's file is swapped for a folder with content while the question is open. Replace
    // must then fail with a message and leave that folder and its file alone.
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (file.getChildFile ("inside.txt").create().wasOk());
    click ("Replace");
    ASSERT_TRUE (pumpUntil ([&] { return toastTexts (content()).contains ("Could not save preset: a folder stands where the file belongs"); }))
        << toastTexts (content()).joinIntoString ("|");
    EXPECT_TRUE (file.getChildFile ("inside.txt").existsAsFile());
    EXPECT_TRUE (processor().stateDirty.load());

    // A write that fails half way (a file size limit stands in for a full disk) leaves the
    // preset it would have replaced as it was, and no temporary file.
    ASSERT_TRUE (file.deleteRecursively());
    ASSERT_TRUE (session.saveUserPreset ("Night bass").wasOk());
    const auto before = file.loadFileAsString();
    makeDirty (0.5f);
    {
        // Exceeding RLIMIT_FSIZE sends SIGXFSZ, which by default ends the process. With it
        // ignored, the write fails with an error instead. A 64-byte limit makes the preset write
        // fail part way through.
        const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit previous {};
        ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previous), 0);
        rlimit small = previous;
        small.rlim_cur = 64;
        ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);
        const auto result = session.saveUserPreset ("Night bass");
        // The limit and the handler are restored right after the call and before any check, so
        // later writes by the test run are not cut short.
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
        EXPECT_EQ (result.getErrorMessage(), "the file is too large for the file system");
    }
    EXPECT_EQ (file.loadFileAsString(), before);
    // After the failed write the folder holds only "Night bass.xml", with its old content.
    EXPECT_EQ (userFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    EXPECT_TRUE (processor().stateDirty.load());
}

// The temporary file's path serves only as a unique new directory. The "impostor" file placed in
// it must not be read when the bare factory name is loaded.
TEST_F (PresetOperations, FilesLoadByAbsolutePathOnlyAndBadFilesChangeNothing)
{
    // A bare factory name never resolves against the working directory.
    juce::TemporaryFile elsewhere;
    ASSERT_TRUE (elsewhere.getFile().createDirectory());
    const auto previousDirectory = juce::File::getCurrentWorkingDirectory();
    elsewhere.getFile().setAsCurrentWorkingDirectory();
    ASSERT_TRUE (juce::File ("init_clean.xml").replaceWithText (R"(<PARAMS displayName="impostor"/>)"));
    // A bare name is taken as a factory key, so the display shows the factory name "init clean",
    // not the impostor's.
    editor->loadPresetByXmlFile ("init_clean.xml");
    EXPECT_EQ (processor().getPresetSource(), "factory:init_clean.xml");
    EXPECT_EQ (shownName(), "init clean");
    // The same for a preset the browser reports as loaded.
    editor->getBrowseView().onPresetLoaded ("init_clean.xml");
    EXPECT_EQ (processor().getPresetSource(), "factory:init_clean.xml");
    EXPECT_EQ (shownName(), "init clean");
    previousDirectory.setAsCurrentWorkingDirectory();

    // A user file without a display name shows its file name.
    ASSERT_TRUE (userFolder().createDirectory());
    const auto plain = userFolder().getChildFile ("Plain pad.xml");
    // The preset XML is written without setting a display name, so the shown name falls back to
    // the file name without ".xml".
    auto preset = processor().createPresetXml();
    ASSERT_TRUE (preset->writeTo (plain));
    editor->loadPresetByXmlFile (plain.getFullPathName());
    EXPECT_EQ (processor().getPresetSource(), "user:" + plain.getFullPathName());
    EXPECT_EQ (shownName(), "Plain pad");

    // Files that are no preset: a clear message, the sound and its identity kept.
    makeDirty();
    const auto fifo = userFolder().getChildFile ("pipe.xml");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto help = userFolder().getChildFile ("help.xml");
    ASSERT_TRUE (help.replaceWithText ("<help><topic/></help>"));
    const auto text = userFolder().getChildFile ("notes.xml");
    ASSERT_TRUE (text.replaceWithText ("just words"));
    const auto huge = userFolder().getChildFile ("huge.xml");
    // Each repeated element is 29 characters, so the file is about 1.7 MB. It is well formed with
    // a PARAMS root, yet it is expected to be refused like the others.
    ASSERT_TRUE (huge.replaceWithText ("<PARAMS>" + juce::String::repeatedString ("<PARAM id=\"drive\" value=\"1\"/>", 60000) + "</PARAMS>"));
    // Each bad file must leave the previous source and the 0.3 edit in place, with a toast naming
    // the failure.
    for (const auto& bad : { fifo, help, text, huge })
    {
        editor->loadPresetByXmlFile (bad.getFullPathName());
        EXPECT_TRUE (toastTexts (content()).contains ("Could not read preset file")) << bad.getFileName();
        EXPECT_EQ (processor().getPresetSource(), "user:" + plain.getFullPathName()) << bad.getFileName();
        EXPECT_NEAR (cutoffProportion(), 0.3f, 1.0e-6f) << bad.getFileName();
    }
}

TEST_F (PresetOperations, FileChooserLoadsTheChosenPreset)
{
    ASSERT_TRUE (userFolder().createDirectory());
    const auto chosen = userFolder().getChildFile ("Chosen.xml");
    auto preset = processor().createPresetXml();
    preset->setAttribute ("displayName", "Chosen one");
    ASSERT_TRUE (preset->writeTo (chosen));

    // The chooser shows as a FileChooserDialogBox among the desktop windows, so it is found by
    // polling those with dynamic_cast. It must open in the user folder.
    ASSERT_TRUE (runMenuItem (editor->buildPresetActionsMenu(), "Load preset from file..."));
    juce::FileChooserDialogBox* box = nullptr;
    ASSERT_TRUE (pumpUntil ([&]
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents() && box == nullptr; ++i)
            box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Desktop::getInstance().getComponent (i));
        return box != nullptr;
    }));
    auto* browser = overlays_test::findFirst<juce::FileBrowserComponent> (*box);
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot(), userFolder());
    // The file name is typed into the browser and Open is pressed programmatically. The load then
    // happens asynchronously, so the source key is polled for.
    browser->setFileName (chosen.getFileName());
    auto* open = findButton (*box, "Open");
    ASSERT_NE (open, nullptr);
    open->triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return processor().getPresetSource() == "user:" + chosen.getFullPathName(); }));
    EXPECT_EQ (shownName(), "Chosen one");
}

// Each loop run puts the changed pattern and the two pattern parameters back first, so both runs
// start alike. Locked first: the init preset keeps them. Unlocked: they return to the init values.
// In both runs the source is the init preset and the state counts as clean.
TEST_F (PresetOperations, PatternLockKeepsThePatternThroughTheInitPreset)
{
    const auto initPattern = processor().getPatternRecord();
    auto pattern = initPattern;
    pattern.stepCount = 7;
    pattern.steps[3].note = 41;
    // The plain value is converted to the 0..1 range before it is set. The read below returns the
    // plain value again, such as 50 for patternRoot.
    const auto set = [&] (const char* id, float plain)
    {
        auto* parameter = processor().apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    };
    const auto plain = [&] (const char* id) { return processor().apvts.getRawParameterValue (id)->load(); };
    const auto initRoot = plain ("patternRoot"), initDivision = plain ("patternSyncDiv");

    for (const bool locked : { true, false })
    {
        processor().setPatternRecord (pattern);
        set ("patternRoot", 50.0f);
        set ("patternSyncDiv", 2.0f);
        processor().patternLock = locked;
        editor->loadInitPreset();
        EXPECT_EQ (processor().getPatternRecord() == pattern, locked);
        EXPECT_EQ (plain ("patternRoot"), locked ? 50.0f : initRoot);
        EXPECT_EQ (plain ("patternSyncDiv"), locked ? 2.0f : initDivision);
        EXPECT_EQ (processor().getPresetSource(), "factory:init_clean.xml");
        EXPECT_FALSE (processor().stateDirty.load());
    }

    // A host's program change keeps it too.
    processor().setPatternRecord (pattern);
    processor().patternLock = true;
    // A host program change to index 1, the second factory preset, leaves the locked pattern alone
    // too.
    processor().setCurrentProgram (1);
    EXPECT_TRUE (processor().getPatternRecord() == pattern);
}
} // namespace vantrel::test

namespace vantrel::test
{
// This test uses the base fixture, so each row opens its own editor and window. Each row leaves a
// dialog open over an edited sound. The editor is then closed. Later pumps must not load, save or
// reset anything: the init source, the 0.3 cutoff and the absent user file show that nothing ran.
TEST_F (EditorRig, ClosingTheEditorWithADialogOpenRunsNothingLater)
{
    struct Row
    {
        const char* name;
        std::function<void (ui::Editor&)> open;
    };
    const Row rows[] = {
        { "unsaved changes", [] (ui::Editor& e) { e.stepPreset (2); } },
        { "name prompt", [] (ui::Editor& e) { e.savePresetAsThen ([] { FAIL() << "ran after the editor went"; }); } },
        { "init question", [] (ui::Editor& e) { e.confirmLoadInitPreset(); } },
        { "file chooser", [] (ui::Editor& e) { e.loadPresetFromFile(); } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto editor = openEditor();
        auto window = std::make_unique<EditorWindow> (*editor);
        processor().apvts.getParameter ("filterCutoff")->setValueNotifyingHost (0.3f);
        row.open (*editor);
        widgets_test::pumpMessages (60);
        // As a host closes it: off the screen, then deleted.
        window.reset();
        editor.reset();
        widgets_test::pumpMessages (60);
        EXPECT_EQ (processor().getPresetSource(), "factory:init_clean.xml");
        EXPECT_NEAR (processor().apvts.getParameter ("filterCutoff")->getValue(), 0.3f, 1.0e-6f);
        EXPECT_FALSE (configHome.getChildFile ("Vantrel").getChildFile ("User").getChildFile ("init clean.xml").exists());
    }
}
// The preset is given a name with no file behind it, then the display is refreshed, so the rename
// editor starts from "Night bass".
TEST_F (PresetOperations, NameEditorsFromTheManageMenuTakeTypingAtOnce)
{
    REQUIRE_X_INPUT();
    ASSERT_TRUE (window->isFocused());
    processor().setPresetIdentity ("Night bass", "");
    editor->refreshPresetDisplay();

    // Typing goes straight to the name, replacing the selected text, with no wait once the editor
    // is there.
    const auto choose = [&] (const juce::String& item) { chooseFromManageMenu (*xinput, item); };

    choose ("Rename preset");
    auto& navigator = editor->getHeader().getPresetNavigator();
    ASSERT_TRUE (pumpUntil ([&] { return navigator.getNameEditor() != nullptr; }));
    // Typing starts as soon as the editor exists. The whole result must be "Deep", so the stored
    // name must have been selected and replaced, not appended to.
    xinput->typeText ("Deep");
    EXPECT_TRUE (pumpUntil ([&] { return navigator.getNameEditor() != nullptr && navigator.getNameEditor()->getText() == "Deep"; }))
        << (navigator.getNameEditor() != nullptr ? navigator.getNameEditor()->getText() : juce::String ("closed"));
    xinput->tapKey (widgets_test::XInput::escapeKey);
    ASSERT_TRUE (pumpUntil ([&] { return navigator.getNameEditor() == nullptr; }));

    choose ("Save preset as...");
    juce::TextEditor* field = nullptr;
    // The prompt's field must hold keyboard focus before the typing, since the real key events go
    // to the focused component.
    ASSERT_TRUE (pumpUntil ([&]
    {
        auto* prompt = dialogOpen ("Save preset") ? findTitled (content(), "Save preset") : nullptr;
        field = prompt != nullptr ? overlays_test::findFirst<juce::TextEditor> (*prompt) : nullptr;
        return field != nullptr && field->hasKeyboardFocus (false);
    }));
    xinput->typeText ("Deep");
    EXPECT_TRUE (pumpUntil ([&] { return field->getText() == "Deep"; })) << field->getText();
    click ("Cancel");
}
// Saving and restoring the state stands in for the standalone closing and starting again. The
// restored state keeps its unsaved edit, so the mark returns and stepping presets asks first.
TEST_F (PresetOperations, AReopenedSessionWithUnsavedChangesShowsTheMarkAndAsksBeforeReplacing)
{
    // The standalone closed with an edited sound and started again: its state comes back.
    makeDirty();
    juce::MemoryBlock session;
    processor().getStateInformation (session);
    ASSERT_TRUE (processor().loadInitPreset());
    ticks (2);
    ASSERT_EQ (shownName(), "init clean");
    // Restoring the saved state brings back the 0.3 cutoff. After two ticks the mark shows again,
    // although the init preset was loaded cleanly in between.
    processor().setStateInformation (session.getData(), (int) session.getSize());
    ticks (2);
    EXPECT_EQ (shownName(), "init clean *");
    EXPECT_NEAR (cutoffProportion(), 0.3f, 1.0e-6f);

    editor->getHeader().onNextPreset();
    ASSERT_TRUE (pumpUntil ([&] { return dialogOpen ("Unsaved changes"); }));
    click ("Cancel");
    ASSERT_TRUE (pumpUntil ([&] { return ! dialogOpen ("Unsaved changes"); }));
    EXPECT_EQ (editor->getFactoryPresetPosition(), 1);
    EXPECT_NEAR (cutoffProportion(), 0.3f, 1.0e-6f);
}
} // namespace vantrel::test
