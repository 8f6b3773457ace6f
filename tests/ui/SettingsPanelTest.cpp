// The settings overlay: its layout, what its setters show, what its controls report, the file drop,
// and the editor's answers (reveal hooks, toasts, theme import, coalesced writes of slider gestures).

#include "rig/EditorRig.h"
#include "rig/Lookup.h"

#include "processor/ProductFolder.h"
#include "ui/SettingsPanel.h"
#include "ui/settings/SettingsStore.h"
#include "ui/theme/PaletteGenerator.h"

#include "widgets/harness/Input.h"

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vantrel::test
{
namespace
{
using widgets_test::pumpUntil;
using widgets_test::TestWindow;

// Returns the file's inode number, or -1 when stat fails. The tests compare it before and after a
// change to see whether a new file was put at the settings path. A missing file gives -1, which
// never equals a real inode.
juce::int64 inodeOf (const juce::File& file)
{
    // Zero-initialised; st_ino is read only when stat returned 0.
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (juce::int64) info.st_ino : -1;
}

/** A panel of the editor's size whose callbacks write what they were given into `reports`. */
struct RecordingPanel
{
    // Owned by value, and every callback below captures this object's `this`, so a RecordingPanel
    // must stay where it was built and never be copied or moved.
    ui::widgets::SettingsPanel panel;
    juce::StringArray reports;

    RecordingPanel()
    {
        // The same 440 by 776 the editor gives the panel, so layout checks made on a bare panel
        // match the editor's.
        panel.setBounds (0, 0, 440, 776);
        // Each callback records "kind value" text. For example, onScaleChanged (1.25f) records
        // "scale 1.25", which is what a click on the third scale tab is expected to give.
        auto report = [this] (const juce::String& text) { reports.add (text); };
        panel.onScaleChanged = [report] (float v) { report ("scale " + juce::String (v)); };
        // The bool is cast to int, so false is recorded as "tooltips 0" rather than as a word.
        panel.onTooltipsChanged = [report] (bool v) { report ("tooltips " + juce::String ((int) v)); };
        panel.onThemeSelected = [report] (juce::String id) { report ("theme " + id); };
        panel.onAppearanceModeChanged = [report] (juce::String mode) { report ("mode " + mode); };
        panel.onAccentHueChanged = [report] (float v) { report ("hue " + juce::String (v)); };
        panel.onBrightnessChanged = [report] (float v) { report ("brightness " + juce::String (v)); };
        panel.onContrastChanged = [report] (float v) { report ("contrast " + juce::String (v)); };
        panel.onThemeFileDropped = [report] (const juce::File& f) { report ("drop " + f.getFileName()); };
    }

    // Collects the button text of every toggled tab among four scale tabs. It is empty when the
    // scale matches none of them, as with 1.1.
    juce::StringArray litScaleTabs()
    {
        juce::StringArray lit;
        for (int i = 0; i < 4; ++i)
            if (panel.getScaleTab (i).getToggleState())
                lit.add (panel.getScaleTab (i).getButtonText());
        return lit;
    }
};
} // namespace

TEST_F (EditorRig, SettingsPanelLaysOutItsHeaderViewportAndBodyRows)
{
    auto editor = openEditor();
    editor->openSettingsPanel();
    auto& panel = editor->getSettingsPanel();
    // The close button's x of 376 is 440 - 16 - 48: a 48 px square 16 px in from the right edge.
    // The viewport is 440 - 2 * 16 = 408 wide and 776 - 104 - 16 = 656 high.
    EXPECT_EQ (panel.getBounds().getWidth(), 440);
    EXPECT_EQ (panel.getBounds().getHeight(), 776);
    EXPECT_EQ (panel.getCloseButton().getBounds(), juce::Rectangle<int> (376, 16, 48, 48));
    EXPECT_EQ (panel.getViewport().getBounds(), juce::Rectangle<int> (16, 104, 408, 656));
    // The body is 1040 high, taller than the 656 px viewport, so the panel scrolls. It is 8 px
    // narrower than the viewport.
    EXPECT_EQ (panel.getBody().getBounds(), juce::Rectangle<int> (0, 0, 400, 1040));
    EXPECT_EQ (panel.getScaleTab (0).getBounds(), juce::Rectangle<int> (16, 72, 89, 48));
    EXPECT_EQ (panel.getTooltipsTab (true).getBounds(), juce::Rectangle<int> (16, 152, 182, 48));
    EXPECT_EQ (panel.getModeTab (0).getBounds(), juce::Rectangle<int> (16, 280, 120, 48));
    // HUE is shown only for the custom theme.
    EXPECT_FALSE (panel.getHueSlider().isVisible());

    EXPECT_EQ (panel.getProductLabel().getText(), "Vantrel 0.1.0");
    // The framework label shows the library's own version string, not a fixed text.
    EXPECT_EQ (panel.getFrameworkLabel().getText(), juce::SystemStats::getJUCEVersion());
    EXPECT_TRUE (panel.getFrameworkLabel().getText().startsWith ("JUCE v"));
    // The tagline has a row of its own under the versions, inside the body.
    EXPECT_EQ (panel.getTaglineLabel().getY(), panel.getProductLabel().getBottom());
    // Below the tagline at least 16 px of body remain.
    EXPECT_LE (panel.getTaglineLabel().getBottom(), panel.getBody().getHeight() - 16);

    panel.setThemeId ("custom");
    // Choosing custom adds 80 px to the body (1040 to 1120) for the hue row. 9001 is the id the
    // theme box gives Custom.
    EXPECT_EQ (panel.getBody().getHeight(), 1120);
    EXPECT_TRUE (panel.getHueSlider().isVisible());
    EXPECT_FALSE (panel.getHueSlider().getBounds().isEmpty());
    EXPECT_EQ (panel.getThemeBox().getSelectedId(), 9001);
}

TEST_F (EditorRig, SettingsPanelSettersShowValuesWithoutReporting)
{
    // Every setter below changes only what is shown. The reports are checked empty at the end,
    // with their text listed if any came through.
    RecordingPanel r;
    auto& panel = r.panel;
    // On a fresh panel no scale tab is lit and no theme is selected (id 0).
    EXPECT_TRUE (r.litScaleTabs().isEmpty());
    EXPECT_EQ (panel.getThemeBox().getSelectedId(), 0);

    // A scale matching no tab lights none. 1.25 lights exactly the "125%" tab.
    panel.setScale (1.1f);
    EXPECT_TRUE (r.litScaleTabs().isEmpty());
    panel.setScale (1.25f);
    EXPECT_EQ (r.litScaleTabs(), juce::StringArray ("125%"));

    panel.setAppearanceMode ("light");
    EXPECT_TRUE (panel.getModeTab (1).getToggleState());
    panel.setAppearanceMode ("Dark"); // exact comparison: anything else is AUTO
    EXPECT_TRUE (panel.getModeTab (0).getToggleState());
    EXPECT_FALSE (panel.getModeTab (1).getToggleState() || panel.getModeTab (2).getToggleState());

    // The tooltip tabs are a radio pair: lighting "off" clears "on".
    panel.setTooltipsEnabled (false);
    EXPECT_TRUE (panel.getTooltipsTab (false).getToggleState());
    EXPECT_FALSE (panel.getTooltipsTab (true).getToggleState());

    panel.setThemeId ("custom");
    EXPECT_EQ (panel.getThemeBox().getSelectedId(), 9001);
    EXPECT_EQ (panel.getThemeBox().getText(), "Custom");
    EXPECT_TRUE (panel.getHueSlider().isVisible() && panel.getCustomAccentLabel().isVisible());
    // An unknown id clears the selection to 0 and shows the "Theme" placeholder. It also hides HUE
    // and shrinks the body back to 1040.
    panel.setThemeId ("no-such-theme");
    EXPECT_EQ (panel.getThemeBox().getSelectedId(), 0);
    EXPECT_EQ (panel.getThemeBox().getTextWhenNothingSelected(), "Theme");
    EXPECT_FALSE (panel.getHueSlider().isVisible());
    EXPECT_EQ (panel.getBody().getHeight(), 1040);

    // The hue slider takes the colour's hue.
    panel.setCustomAccent (juce::Colour (200, 245, 0));
    EXPECT_NEAR (panel.getHueSlider().getValue(), 122.0, 0.51); // the default accent's hue, 122.1
    // The arguments are brightness then contrast, as the two checks below read them back.
    panel.setAppearanceAdjust (0.05f, 1.1f);
    EXPECT_NEAR (panel.getBrightnessSlider().getValue(), 0.05, 1e-6);
    EXPECT_NEAR (panel.getContrastSlider().getValue(), 1.1, 1e-6);
    EXPECT_TRUE (r.reports.isEmpty()) << r.reports.joinIntoString (", ");

    // Each case sets a slider silently and gives the text its chip must show. Brightness is shown
    // as a signed percent, with zero unsigned. The expected texts are UTF-8 bytes, so they are
    // compared through fromUTF8.
    struct Case { juce::Slider& slider; double value; const char* text; };
    const Case cases[] { { panel.getBrightnessSlider(), 0.05, "+5%" }, { panel.getBrightnessSlider(), -0.03, "-3%" },
                         { panel.getBrightnessSlider(), 0.0, "0%" }, { panel.getContrastSlider(), 1.0, "1.00\xc3\x97" },
                         { panel.getHueSlider(), 100.0, "100\xc2\xb0" } };
    for (const auto& c : cases)
    {
        c.slider.setValue (c.value, juce::dontSendNotification);
        // A reference dynamic_cast throws std::bad_cast if a slider is not an InlineChipSlider, so
        // the test fails there rather than comparing garbage.
        EXPECT_EQ (dynamic_cast<corvel::widgets::InlineChipSlider&> (c.slider).getValueText(), juce::String::fromUTF8 (c.text));
    }
}

TEST_F (EditorRig, SettingsPanelControlsReportWithoutChangingTheirOwnState)
{
    REQUIRE_X_INPUT();
    RecordingPanel r;
    r.panel.setThemeId ("custom");
    // The window is the panel's size and the panel sits at 0,0, so screen points computed from a
    // control land on that control.
    TestWindow window (440, 776);
    window.addAndMakeVisible (r.panel);
    r.panel.setBounds (0, 0, 440, 776);
    ASSERT_TRUE (window.showAndWait());

    // Maps a control's centre to screen coordinates for the synthetic pointer.
    auto centreOf = [] (juce::Component& c) { return TestWindow::screenPointOf (c, c.getLocalBounds().getCentre()); };
    xinput->click (centreOf (r.panel.getScaleTab (2)));
    // Real clicks arrive through the event queue, so messages are pumped until the report appears
    // instead of being checked at once.
    ASSERT_TRUE (pumpUntil ([&] { return r.reports.size() == 1; }));
    EXPECT_EQ (r.reports[0], "scale 1.25");
    EXPECT_TRUE (r.litScaleTabs().isEmpty()); // lit only when the editor answers

    xinput->click (centreOf (r.panel.getModeTab (2)));
    ASSERT_TRUE (pumpUntil ([&] { return r.reports.size() == 2; }));
    EXPECT_EQ (r.reports[1], "mode dark");
    // The mode tab reports "dark" but stays unlit until the editor calls setAppearanceMode back.
    EXPECT_FALSE (r.panel.getModeTab (2).getToggleState());

    xinput->click (centreOf (r.panel.getTooltipsTab (false)));
    ASSERT_TRUE (pumpUntil ([&] { return r.reports.size() == 3; }));
    EXPECT_EQ (r.reports[2], "tooltips 0");
    EXPECT_TRUE (r.panel.getTooltipsTab (false).getToggleState()); // a radio pair toggles itself
    EXPECT_FALSE (r.panel.getTooltipsTab (true).getToggleState());

    // Alt-click on HUE returns it to 100 degrees.
    auto& hue = r.panel.getHueSlider();
    widgets_test::pumpMessages (400); // not a double-click of the last click
    // Alt is held only around this click, so later input is unmodified.
    xinput->pressKey (widgets_test::XInput::altKey);
    xinput->click (TestWindow::screenPointOf (hue, { 20, hue.getHeight() / 2 }));
    xinput->releaseKey (widgets_test::XInput::altKey);
    ASSERT_TRUE (pumpUntil ([&] { return r.reports.contains ("hue 100"); })) << r.reports.joinIntoString (", ");
    // The slider itself is at 100, not just the report.
    EXPECT_EQ (hue.getValue(), 100.0);

    // The earlier reports are cleared so the check below counts only the theme box.
    r.reports.clear();
    // The box already shows Custom from the setThemeId ("custom") above, so this is no change and
    // reports nothing. setThemeId ("dark") then moves the selection without reporting, so choosing
    // Custom again reports exactly once.
    r.panel.getThemeBox().setSelectedId (9001, juce::sendNotificationSync);
    r.panel.setThemeId ("dark");
    r.panel.getThemeBox().setSelectedId (9001, juce::sendNotificationSync);
    EXPECT_EQ (r.reports, juce::StringArray ("theme custom"));
    EXPECT_FALSE (hue.isVisible()); // shown when the editor answers with setThemeId
}

TEST_F (EditorRig, SettingsPanelTakesTheFirstJsonFileOfADrop)
{
    RecordingPanel r;
    // The extension match ignores case and only the first JSON file counts: b.JSON is taken and
    // c.json dropped.
    const juce::StringArray mixed { "/tmp/a.txt", "/tmp/b.JSON", "/tmp/c.json" };
    EXPECT_TRUE (r.panel.isInterestedInFileDrag (mixed));
    r.panel.filesDropped (mixed, 10, 10);
    EXPECT_EQ (r.reports, juce::StringArray ("drop b.JSON"));

    // A drop with no JSON file is refused, and dropping it anyway reports nothing, so the count
    // stays at one.
    const juce::StringArray textOnly { "/tmp/a.txt" };
    EXPECT_FALSE (r.panel.isInterestedInFileDrag (textOnly));
    r.panel.filesDropped (textOnly, 10, 10);
    EXPECT_EQ (r.reports.size(), 1);
}

TEST_F (EditorRig, ADroppedThemeFileIsImportedAndAVanishedOneChangesNothing)
{
    auto editor = openEditor();
    editor->openSettingsPanel();
    auto& panel = editor->getSettingsPanel();

    // The file does not exist. The theme stays dark and no toast appears, not even an error.
    const auto gone = home.getChildFile ("gone.json");
    panel.filesDropped ({ gone.getFullPathName() }, 10, 10);
    EXPECT_EQ (editor->getThemeName(), "dark");
    EXPECT_TRUE (toastTexts (editor->getContent()).isEmpty());

    const auto file = home.getChildFile ("Sunset.json");
    // The theme file is written with a dark accent, which the import is expected to lighten.
    ASSERT_TRUE (file.replaceWithText (ui::theme::writeCustomThemeJson (juce::Colour (230, 90, 40))));
    // notes.txt comes first but is skipped, as it is not JSON. The theme file after it is
    // imported.
    panel.filesDropped ({ home.getChildFile ("notes.txt").getFullPathName(), file.getFullPathName() }, 10, 10);
    EXPECT_EQ (editor->getThemeName(), "custom");
    // The import is stored in the settings file, not only applied.
    EXPECT_EQ (storedSetting ("themeName"), "custom");
    EXPECT_EQ (panel.getThemeBox().getSelectedId(), 9001);
    // The accent is too dark for its palette to read, so the import lightens it and says so.
    EXPECT_TRUE (toastTexts (editor->getContent()).contains ("Theme applied: Sunset, accent lightened to #ff8f6b"));
}

TEST_F (EditorRig, SettingsPanelFolderAndDialogButtonsReachTheEditor)
{
    auto editor = openEditor();
    editor->openSettingsPanel();
    auto& panel = editor->getSettingsPanel();

    juce::Array<juce::File> revealed;
    // The reveal hook records each folder instead of opening it. It is cleared before any check,
    // so a failed assertion cannot leave it set for later tests.
    ui::EditorSession::setRevealFunction ([&] (const juce::File& shown) { revealed.add (shown); });
    panel.getThemesFolderButton().onClick();
    panel.getOpenPresetFolderButton().onClick();
    ui::EditorSession::setRevealFunction ({});
    ASSERT_EQ (revealed.size(), 2);
    EXPECT_EQ (revealed[0], themesFolder());
    // Revealing the themes folder also puts a template file into it.
    EXPECT_TRUE (themesFolder().getChildFile ("custom-theme-template.json").existsAsFile());
    EXPECT_EQ (revealed[1], configHome.getChildFile ("Vantrel").getChildFile ("User"));

    // The flag is written to the settings file and the editor reopened, so the new editor reads it
    // from disk before the reset button clears it.
    writeSettings ({ { "suppressUnsavedChangesWarning", "1" } });
    editor.reset();
    editor = openEditor();
    editor->getSettingsPanel().getResetDialogWarningsButton().onClick();
    EXPECT_EQ (storedSetting ("suppressUnsavedChangesWarning"), "0");
    EXPECT_TRUE (toastTexts (editor->getContent()).contains ("Dialog warnings reset"));
}

/** The processes whose parent is this one, running or defunct. */
static std::vector<int> childProcesses()
{
    // Lists every process whose parent is this process, read from /proc.
    std::vector<int> children;
    const auto self = (int) ::getpid();
    // Entries that are not processes have no readable stat line and are skipped by the getline
    // check.
    for (const auto& entry : std::filesystem::directory_iterator ("/proc"))
    {
        std::ifstream file (entry.path() / "stat");
        std::string stat;
        if (! std::getline (file, stat))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and brackets, so read after the last ")".
        std::istringstream rest (stat.substr (stat.rfind (')') + 1));
        std::string state;
        int parent = 0;
        if (rest >> state >> parent && parent == self)
            children.push_back (std::stoi (entry.path().filename().string()));
    }
    // Sorted so the == comparison with the earlier list does not depend on directory order.
    std::sort (children.begin(), children.end());
    return children;
}

// Without a file manager nothing opens a folder: the user is told where it is, and the opener's
// process is waited for, so none stays behind defunct.
TEST_F (EditorRig, AFolderNothingOpensIsNamedInAToastAndItsOpenerIsReaped)
{
    struct Case
    {
        const char* name;
        const char* script; // the opener on the path; null: none installed
        bool toasts;
    };
    const Case cases[] = {
        { "no opener installed", nullptr, true },
        { "an opener that finds no file manager", "#!/bin/sh\nexit 3\n", true },
        { "an opener that opens it", "#!/bin/sh\nexit 0\n", false },
    };
    // The baseline: any child beyond these after a case is an opener not yet waited for.
    const auto childrenBefore = childProcesses();
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A folder of its own for each case's path: an opener is never rewritten once run.
        const auto bin = home.getChildFile ("bin" + juce::String (++n));
        ASSERT_TRUE (bin.createDirectory());
        if (c.script != nullptr)
        {
            const auto opener = bin.getChildFile ("xdg-open");
            // Plain "\n" line ends, since this call defaults to "\r\n", which would put a carriage
            // return on the "#!/bin/sh" line.
            ASSERT_TRUE (opener.replaceWithText (c.script, false, false, "\n"));
            ASSERT_TRUE (opener.setExecutePermission (true));
        }
        // PATH names only this case's folder. The opener found is the script above, or nothing
        // when the folder is empty.
        const ScopedEnvironment path ("PATH", bin.getFullPathName().toRawUTF8());
        auto editor = openEditor();
        auto& panel = editor->getSettingsPanel();
        panel.getThemesFolderButton().onClick();
        panel.getOpenPresetFolderButton().onClick();
        // Each toast names the folder's full path, so the user can find it without a file manager.
        const juce::StringArray expected { "No file manager: " + themesFolder().getFullPathName(),
                                           "No file manager: " + configHome.getChildFile ("Vantrel").getChildFile ("User").getFullPathName() };
        const auto told = [&]
        {
            const auto texts = toastTexts (editor->getContent());
            return texts.contains (expected[0]) && texts.contains (expected[1]);
        };
        if (c.toasts)
            EXPECT_TRUE (pumpUntil (told, 5000)) << toastTexts (editor->getContent()).joinIntoString ("|");
        // Once every opener has ended and been waited for, this process has no child it did
        // not have before: a process left defunct stays its child until it is waited for.
        EXPECT_TRUE (pumpUntil ([&] { return childProcesses() == childrenBefore; }, 5000))
            << "an opener's process was left unreaped";
        // Checked after the opener has been reaped, so a toast it caused would already be shown.
        if (! c.toasts)
            EXPECT_EQ (toastTexts (editor->getContent()), juce::StringArray()) << toastTexts (editor->getContent()).joinIntoString ("|");
    }
}

// Brightness, contrast and hue follow the slider live, but the settings file gets them only once
// the value has been still, or when the editor closes: a drag must not rewrite the file at every
// step.
TEST_F (EditorRig, ARealBrightnessDragLeavesTheSettingsFileAloneUntilItIsStill)
{
    REQUIRE_X_INPUT();
    for (const bool closeEarly : { false, true })
    {
        SCOPED_TRACE (closeEarly ? "editor closed 100 ms after the drag" : "value still for 500 ms");
        auto editor = openEditor();
        // A handle on the settings file, used only to replace its clock and to trigger the
        // stillness check by hand.
        auto store = ui::openSettingsFile ("Vantrel", "settings");
        ASSERT_NE (store, nullptr);
        double nowMs = 0.0;
        // Stillness is judged on nowMs, which the test moves forward itself, so wall-clock pauses
        // in pumping cannot cause or prevent a write.
        store->setClockForTesting ([&nowMs] { return nowMs; });
        // Optional: the window must go before the editor it shows.
        std::optional<EditorWindow> window (std::in_place, *editor);
        ASSERT_TRUE (window->isFocused());
        editor->openSettingsPanel();
        auto& slider = editor->getSettingsPanel().getBrightnessSlider();
        // Scrolled so the slider lies 100 px below the viewport's top, where the pointer can reach
        // it.
        editor->getSettingsPanel().getViewport().setViewPosition (0, slider.getY() - 100);

        // The file's inode before the drag. A write that puts a new file in place changes it.
        const auto inode = inodeOf (settingsFile());
        ASSERT_GT (inode, 0);
        const auto before = storedSetting ("appearanceBrightness");
        const auto from = TestWindow::screenPointOf (slider, { 10, slider.getHeight() / 2 });
        xinput->moveTo (from);
        widgets_test::pumpMessages (30);
        xinput->pressButton();
        for (int step = 1; step <= 20; ++step) // 20 steps of 50 ms: a one-second drag
        {
            nowMs += 50.0;
            xinput->moveTo (from.translated (step * (slider.getWidth() - 30) / 20, 0));
            widgets_test::pumpMessages (50);
            // No step of the drag may replace the file.
            EXPECT_EQ (inodeOf (settingsFile()), inode) << "step " << step;
        }
        xinput->releaseButton();
        widgets_test::pumpMessages (30);
        const auto dragged = slider.getValue();
        EXPECT_GT (dragged, 0.05);
        // The dragged value is in the editor but not yet in the file.
        EXPECT_EQ (storedSetting ("appearanceBrightness"), before);

        if (closeEarly)
        {
            // Only 100 ms of stillness: the check writes nothing, and closing the editor must
            // store the value instead.
            nowMs += 100.0;
            store->writeCoalescedIfStill();
            EXPECT_EQ (inodeOf (settingsFile()), inode);
            window.reset();
            editor.reset();
        }
        else
        {
            // 500 ms of stillness is enough for the check to write the value.
            nowMs += 500.0;
            store->writeCoalescedIfStill();
        }
        EXPECT_NEAR (storedSetting ("appearanceBrightness").getDoubleValue(), dragged, 1e-6);
        // The store goes first, then the window before the editor, so the next iteration starts
        // fresh.
        store.reset();
        window.reset();
        editor.reset();
    }
}

TEST_F (EditorRig, ContrastAndHueChangesAreWrittenOnceStill)
{
    auto editor = openEditor();
    auto store = ui::openSettingsFile ("Vantrel", "settings");
    double nowMs = 0.0;
    store->setClockForTesting ([&nowMs] { return nowMs; });
    editor->openSettingsPanel();
    auto& panel = editor->getSettingsPanel();
    panel.setThemeId ("custom");

    struct Case { juce::Slider& slider; const char* key; double from, to; };
    const Case cases[] { { panel.getContrastSlider(), "appearanceContrast", 0.9, 1.15 },
                         { panel.getHueSlider(), "themeJson", 10.0, 250.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        const auto inode = inodeOf (settingsFile());
        const auto before = storedSetting (c.key);
        // Eleven changes 20 ms apart. Each check comes right after a change, so the value is never
        // still and the file keeps its inode and old value.
        for (int step = 0; step <= 10; ++step)
        {
            nowMs += 20.0;
            c.slider.setValue (c.from + (c.to - c.from) * step / 10.0, juce::sendNotificationSync);
            store->writeCoalescedIfStill();
        }
        EXPECT_EQ (inodeOf (settingsFile()), inode);
        EXPECT_EQ (storedSetting (c.key), before);
        // 300 ms after the last change the value counts as still and is written. A hue change is
        // stored in themeJson.
        nowMs += 300.0;
        store->writeCoalescedIfStill();
        EXPECT_NE (storedSetting (c.key), before);
    }
    EXPECT_NEAR (storedSetting ("appearanceContrast").getDoubleValue(), 1.15, 1e-6);
    // Within one degree of 250, as HUE is read back through the stored theme.
    EXPECT_NEAR (panel.getHueSlider().getValue(), 250.0, 1.0);
    EXPECT_EQ (editor->getThemeName(), "custom");
    store.reset();
}
} // namespace vantrel::test

namespace vantrel::test
{
// The wheel over the panel scrolls it, whichever slider passes under the pointer; a slider takes
// the wheel only once clicked. A slider moved keeps the panel where it was scrolled to.
TEST_F (EditorRig, TheWheelScrollsTheSettingsPanelUntilASliderIsClicked)
{
    REQUIRE_X_INPUT();
    auto editor = openEditor();
    std::optional<EditorWindow> window (std::in_place, *editor);
    ASSERT_TRUE (window->isFocused());
    editor->openSettingsPanel();
    auto& panel = editor->getSettingsPanel();
    panel.setThemeId ("custom");
    auto& viewport = panel.getViewport();
    const auto contrastStored = storedSetting ("appearanceContrast");

    // A positive count scrolls down and a negative one up, one notch per 20 ms, then events are
    // let settle.
    const auto turn = [&] (int notches)
    {
        for (int i = 0; i < std::abs (notches); ++i)
        {
            xinput->wheel (notches < 0);
            widgets_test::pumpMessages (20);
        }
        widgets_test::pumpMessages (60);
    };
    // The three slider values, compared before and after wheeling to prove none moved.
    const auto values = [&] { return std::vector<double> { panel.getHueSlider().getValue(), panel.getBrightnessSlider().getValue(),
                                                           panel.getContrastSlider().getValue() }; };

    struct Case
    {
        const char* name;
        juce::Slider& slider;
    };
    const Case cases[] = { { "HUE", panel.getHueSlider() }, { "BRIGHTNESS", panel.getBrightnessSlider() }, { "CONTRAST", panel.getContrastSlider() } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The slider under the pointer, the panel scrolled part way, so that it can go both ways.
        viewport.setViewPosition (0, c.slider.getY() - 200);
        widgets_test::pumpMessages (30);
        xinput->moveTo (TestWindow::screenPointOf (c.slider, c.slider.getLocalBounds().getCentre()));
        widgets_test::pumpMessages (30);
        const auto before = values();
        const auto top = viewport.getViewPositionY();
        turn (2);
        const auto down = viewport.getViewPositionY();
        EXPECT_GT (down, top) << "the panel scrolls down";
        EXPECT_EQ (values(), before) << "no slider moved";
        turn (-2);
        EXPECT_LT (viewport.getViewPositionY(), down) << "and up";
        EXPECT_EQ (values(), before) << "no slider moved";
    }
    // Wheeling over CONTRAST never changed it, so nothing new was stored.
    EXPECT_EQ (storedSetting ("appearanceContrast"), contrastStored);

    // Clicked, the slider under the pointer takes the wheel and the panel stays.
    auto& contrast = panel.getContrastSlider();
    viewport.setViewPosition (0, contrast.getY() - 200);
    widgets_test::pumpMessages (30);
    xinput->clickCentre (contrast);
    widgets_test::pumpMessages (60);
    // The value after the click is the reference, since the click itself may set the slider.
    const auto clicked = contrast.getValue();
    const auto top = viewport.getViewPositionY();
    turn (3);
    EXPECT_NE (contrast.getValue(), clicked);
    EXPECT_EQ (viewport.getViewPositionY(), top);

    // A real drag of HUE, far down the panel, leaves the panel where it is.
    auto& hue = panel.getHueSlider();
    viewport.setViewPosition (0, hue.getY() - 100);
    widgets_test::pumpMessages (30);
    const auto scrolled = viewport.getViewPositionY();
    // Scrolled away from the top, so a jump back to the top during the drag would show.
    ASSERT_GT (scrolled, 0);
    const auto hueBefore = hue.getValue();
    const auto from = TestWindow::screenPointOf (hue, { 20, hue.getHeight() / 2 });
    xinput->moveTo (from);
    xinput->pressButton();
    for (int step = 1; step <= 5; ++step)
    {
        xinput->moveTo (from.translated (step * 30, 0));
        widgets_test::pumpMessages (30);
    }
    xinput->releaseButton();
    widgets_test::pumpMessages (60);
    EXPECT_NE (hue.getValue(), hueBefore);
    EXPECT_EQ (viewport.getViewPositionY(), scrolled);
    // The window goes before the editor it shows.
    window.reset();
}
} // namespace vantrel::test
