// Renders the editor with each page and each overlay into PNG files, for review and for the
// README. The editor runs over a fresh processor with its own empty settings folder, so what is
// drawn does not depend on the user's preferences (and nothing of theirs is written).
//
//   vantrel_screenshots <output folder> [--scale S] [--verify] [--theme ID] [--light]
//
// --verify checks what it wrote: every file at the design size times the scale, no two alike.
// --theme and --light show a built-in theme or the light appearance (the file names say which).

#include "processor/PluginProcessor.h"
#include "ui/Editor.h"
#include "ui/pages/sound/SingleCanvasView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

namespace
{
using vantrel::ui::MainPage;
using vantrel::ui::OverlayKind;

enum class Extra
{
    none,
    soundFrame, // the Sound page's card canvas over the workspace
    compareMenu,
    manageMenu,
    longPresetName,
    quickPicker,
    tutorialFirstStep, // the tutorial's card over the Sound page's card canvas
    tutorialSecondStep,
    unsavedChangesDialog // last: the dialog stays until the editor goes
};

struct Shot
{
    const char* name;
    MainPage page;
    OverlayKind overlay;
    Extra extra = Extra::none;
};

const Shot shots[] = {
    { "page-sound", MainPage::sound, OverlayKind::none },
    { "page-sound-frame", MainPage::sound, OverlayKind::none, Extra::soundFrame },
    { "page-perform", MainPage::perform, OverlayKind::none },
    { "page-pattern", MainPage::pattern, OverlayKind::none },
    { "page-effects", MainPage::effects, OverlayKind::none },
    { "page-matrix", MainPage::matrix, OverlayKind::none },
    { "overlay-browse", MainPage::sound, OverlayKind::browse },
    { "overlay-settings", MainPage::sound, OverlayKind::settings },
    { "overlay-help", MainPage::sound, OverlayKind::help },
    { "menu-compare", MainPage::sound, OverlayKind::none, Extra::compareMenu },
    { "menu-manage", MainPage::sound, OverlayKind::none, Extra::manageMenu },
    { "header-long-name", MainPage::sound, OverlayKind::none, Extra::longPresetName },
    { "picker-quick", MainPage::sound, OverlayKind::none, Extra::quickPicker },
    { "tutorial-step-1", MainPage::sound, OverlayKind::none, Extra::tutorialFirstStep },
    { "tutorial-step-2", MainPage::sound, OverlayKind::none, Extra::tutorialSecondStep },
    { "dialog-unsaved-changes", MainPage::sound, OverlayKind::none, Extra::unsavedChangesDialog },
};

void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (400); }

/** A menu inside the editor rather than in a window of its own, so that it is drawn with it. The
    editor is not on the desktop: its own coordinates stand for the screen's. */
void showInside (vantrel::ui::Editor& editor, juce::PopupMenu menu, juce::Component& anchor)
{
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetScreenArea (editor.getLocalArea (&anchor, anchor.getLocalBounds()))
                            .withParentComponent (&editor.getContent()));
}

/** Opens what the shot shows beyond its page and overlay. */
void openExtra (vantrel::ui::Editor& editor, VantrelAudioProcessor& processor, Extra extra)
{
    switch (extra)
    {
        case Extra::none:
        case Extra::soundFrame:
            return;
        // Drawn at once: with no window of the process focused, a menu's own timer closes it.
        case Extra::compareMenu:
            showInside (editor, editor.buildCompareMenu(), editor.getHeader().getCompareButton());
            return;
        case Extra::manageMenu:
            showInside (editor, editor.buildPresetActionsMenu(), editor.getHeader().getManageButton());
            return;
        case Extra::longPresetName:
            processor.setPresetName ("Sub-harmonic growl with a long descriptive name that runs on and on, and on past the counter");
            editor.refreshPresetDisplay();
            break;
        case Extra::quickPicker:
            editor.getHeader().onBrowsePresets();
            break;
        case Extra::tutorialFirstStep:
            editor.startTutorial ("modulate-filter-cutoff");
            break;
        case Extra::tutorialSecondStep:
            editor.startTutorial ("modulate-filter-cutoff");
            editor.refreshTutorialCoachBounds(); // any refresh after the first step shows the second
            break;
        case Extra::unsavedChangesDialog:
            processor.apvts.getParameter ("filterCutoff")->setValueNotifyingHost (0.4f);
            editor.timerCallback();
            editor.stepPreset (2);
            break;
    }
    settle();
}


juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

struct Look
{
    juce::String themeId { "dark" };
    bool light = false;
};

int run (const juce::File& folder, float scale, bool verify, const Look& look)
{
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    const juce::TemporaryFile settingsHome;
    settingsHome.getFile().createDirectory();
    setenv ("CORVEL_SETTINGS_HOME", settingsHome.getFile().getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", settingsHome.getFile().getFullPathName().toRawUTF8(), 1);

    VantrelAudioProcessor processor;
    juce::Array<juce::Image> images;
    {
        vantrel::ui::Editor editor (processor);
        editor.setDisplayScale (scale);
        if (look.light)
            editor.getSettingsPanel().onAppearanceModeChanged ("light");
        editor.selectTheme (look.themeId);
        auto suffix = juce::approximatelyEqual (scale, 1.0f) ? juce::String() : "@" + juce::String (scale);
        if (look.themeId != "dark" || look.light)
            suffix = "-" + look.themeId + (look.light ? "-light" : "") + suffix;

        for (const auto& shot : shots)
        {
            editor.setActivePage (shot.page);
            editor.setOverlay (shot.overlay);
            std::unique_ptr<vantrel::ui::views::SingleCanvasView> frame;
            const bool tutorial = shot.extra == Extra::tutorialFirstStep || shot.extra == Extra::tutorialSecondStep;
            if (shot.extra == Extra::soundFrame || tutorial)
            {
                frame = std::make_unique<vantrel::ui::views::SingleCanvasView> (processor);
                editor.getWorkspace().addAndMakeVisible (*frame);
                frame->setBounds (editor.getWorkspace().getLocalBounds());
                // The tutorial asks the card canvas where the cutoff knob is, not the stand-in page.
                auto* canvas = frame.get();
                editor.getWorkspace().setCutoffTargetForTesting ([canvas] { return canvas->cutoffTargetBounds(); });
            }
            openExtra (editor, processor, shot.extra);
            const auto image = render (editor);
            juce::PopupMenu::dismissAllActiveMenus();
            editor.endTutorial (false);
            editor.getWorkspace().setCutoffTargetForTesting ({});
            frame.reset();
            const auto file = folder.getChildFile (shot.name + suffix + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                return 1;
            }
            std::cout << file.getFullPathName() << "\n";
            images.add (image);
        }
        editor.closeOverlays();
    }
    settingsHome.getFile().deleteRecursively();

    if (! verify)
        return 0;

    const auto width = juce::roundToInt (vantrel::ui::Editor::designWidth * scale);
    const auto height = juce::roundToInt (vantrel::ui::Editor::designHeight * scale);
    int failures = 0;
    for (int i = 0; i < images.size(); ++i)
    {
        if (images[i].getWidth() != width || images[i].getHeight() != height)
        {
            std::cerr << shots[i].name << " is " << images[i].getWidth() << " x " << images[i].getHeight() << "\n";
            ++failures;
        }
        for (int j = 0; j < i; ++j)
            if (sameImage (images[i], images[j]))
            {
                std::cerr << shots[i].name << " looks exactly like " << shots[j].name << "\n";
                ++failures;
            }
    }
    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: vantrel_screenshots <output folder> [--scale S] [--verify] [--theme ID] [--light]\n";
        return 2;
    }

    float scale = 1.0f;
    bool verify = false;
    Look look;
    for (int i = 2; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        if (argument == "--scale" && i + 1 < argc)
            scale = juce::String (argv[++i]).getFloatValue();
        else if (argument == "--verify")
            verify = true;
        else if (argument == "--theme" && i + 1 < argc)
            look.themeId = argv[++i];
        else if (argument == "--light")
            look.light = true;
        else
        {
            std::cerr << "unknown argument " << argv[i] << "\n";
            return 2;
        }
    }
    if (scale < vantrel::ui::Editor::minScale || scale > vantrel::ui::Editor::maxScale)
    {
        std::cerr << "the scale must lie between 0.75 and 1.5\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    return run (folder, scale, verify, look);
}
