// Renders the editor with each page and each overlay into PNG files, for review and for the
// README. The editor runs over a fresh processor with its own empty settings folder, so what is
// drawn does not depend on the user's preferences (and nothing of theirs is written).
//
//   vantrel_screenshots <output folder> [--scale S] [--verify] [--theme ID] [--theme-file FILE] [--light]
//
// --verify checks what it wrote: every file at the design size times the scale, no two alike.
// --theme and --light show a built-in theme or the light appearance (the file names say which);
// --theme-file imports a theme file as the user would (the files are named "custom").

#include "processor/ModulationRouting.h"
#include "processor/PluginProcessor.h"
#include "ui/Editor.h"
#include "ui/pages/sound/CardSettingsPanel.h"
#include "ui/pages/sound/CentrePanel.h"
#include "ui/pages/sound/DriveCard.h"
#include "ui/pages/sound/EnvelopeCard.h"
#include "ui/pages/sound/EnvelopesPanel.h"
#include "ui/pages/sound/FilterResponseStrip.h"
#include "ui/pages/sound/OscRelationHub.h"
#include "ui/pages/matrix/SlotModel.h"
#include "ui/pages/sound/SingleCanvasView.h"
#include "ui/pages/sound/VoiceFilterPanel.h"
#include "corvel/widgets/MenuFrom.h"
#include "corvel/widgets/Toast.h"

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
    soundFrameVoicing, // the same with sub, noise and LFO on and the drive settings open
    soundVoiceCards, // the canvas with a shaped filter and envelopes and DCW B
    soundFrameHub, // the canvas in LINKED, with the relation hub's voicing pop-out open
    compareMenu,
    manageMenu,
    longPresetName,
    quickPicker,
    performTargets, // the Perform page in target-edit mode
    patternNotes,   // the Pattern page with a random phrase written
    matrixRoutes, // the Matrix page with a slot in every state, slot 3 selected
    matrixEmpty,  // the Matrix page with every slot cleared
    tutorialFirstStep, // the tutorial's card over the Sound page's card canvas
    tutorialSecondStep,
    replacePresetDialog, // closed with its Cancel button after the picture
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
    { "page-sound-voicing", MainPage::sound, OverlayKind::none, Extra::soundFrameVoicing },
    { "page-sound-hub", MainPage::sound, OverlayKind::none, Extra::soundFrameHub },
    { "page-perform", MainPage::perform, OverlayKind::none },
    { "page-pattern", MainPage::pattern, OverlayKind::none },
    { "page-perform-targets", MainPage::perform, OverlayKind::none, Extra::performTargets },
    { "page-pattern-notes", MainPage::pattern, OverlayKind::none, Extra::patternNotes },
    { "page-effects", MainPage::effects, OverlayKind::none },
    { "page-matrix", MainPage::matrix, OverlayKind::none },
    { "page-matrix-routes", MainPage::matrix, OverlayKind::none, Extra::matrixRoutes },
    { "page-matrix-empty", MainPage::matrix, OverlayKind::none, Extra::matrixEmpty },
    { "overlay-browse", MainPage::sound, OverlayKind::browse },
    { "overlay-settings", MainPage::sound, OverlayKind::settings },
    { "overlay-help", MainPage::sound, OverlayKind::help },
    { "menu-compare", MainPage::sound, OverlayKind::none, Extra::compareMenu },
    { "menu-manage", MainPage::sound, OverlayKind::none, Extra::manageMenu },
    { "header-long-name", MainPage::sound, OverlayKind::none, Extra::longPresetName },
    { "picker-quick", MainPage::sound, OverlayKind::none, Extra::quickPicker },
    { "tutorial-step-1", MainPage::sound, OverlayKind::none, Extra::tutorialFirstStep },
    { "tutorial-step-2", MainPage::sound, OverlayKind::none, Extra::tutorialSecondStep },
    { "page-sound-voice", MainPage::sound, OverlayKind::none, Extra::soundVoiceCards }, // shapes the sound
    { "dialog-replace-preset", MainPage::sound, OverlayKind::none, Extra::replacePresetDialog },
    { "dialog-unsaved-changes", MainPage::sound, OverlayKind::none, Extra::unsavedChangesDialog },
};

/** The preset name a shot changed, to put back after its picture. */
juce::String nameBeforeShot;

void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (400); }

// Sources switched on for the voicing shot (and back to their defaults after it).
const std::pair<const char*, float> voicingValues[] = {
    { "subLevel", -6.0f }, { "noiseLevel", -24.0f }, { "lfo1Depth", 0.6f }, { "lfo1Sync", 1.0f }, { "drive", 9.0f },
};

/** A menu inside the editor rather than in a window of its own, so that it is drawn with it. The
    editor is not on the desktop: its own coordinates stand for the screen's. */
void showInside (vantrel::ui::Editor& editor, juce::PopupMenu menu, juce::Component& anchor)
{
    corvel::widgets::showMenuFrom (anchor, std::move (menu),
                                   juce::PopupMenu::Options()
                                       .withTargetScreenArea (editor.getLocalArea (&anchor, anchor.getLocalBounds()))
                                       .withParentComponent (&editor.getContent()));
}

/** Opens what the shot shows beyond its page and overlay. */
void openExtra (vantrel::ui::Editor& editor, VantrelAudioProcessor& processor, Extra extra)
{
    switch (extra)
    {
        case Extra::none:
        case Extra::soundVoiceCards:
        case Extra::soundFrameHub:
            return;
        case Extra::soundFrameVoicing:
            for (const auto& [id, value] : voicingValues)
                vantrel::setParameterPlainValue (processor.apvts, id, value);
            settle();
            if (auto* canvas = dynamic_cast<vantrel::ui::views::SingleCanvasView*> (editor.getWorkspace().getPageComponent (0)))
                if (auto* drive = dynamic_cast<vantrel::ui::widgets::DriveCard*> (canvas->getCard (vantrel::ui::views::SingleCanvasView::drive)))
                    drive->getSettings().open();
            break;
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
        case Extra::performTargets:
            if (auto* page = dynamic_cast<vantrel::ui::widgets::MacrosSlideOut*> (editor.getWorkspace().getPageComponent (1)))
                page->setShowsTargets (true);
            break;
        case Extra::patternNotes:
            if (auto* page = dynamic_cast<vantrel::ui::widgets::PlayOverlay*> (editor.getWorkspace().getPageComponent (2)))
            {
                juce::Random random (27);
                page->randomisePattern (random);
            }
            break;
        case Extra::matrixRoutes:
        case Extra::matrixEmpty:
        {
            auto& tree = processor.apvts;
            const auto set = [&] (const juce::String& id, float value) { vantrel::setParameterPlainValue (tree, id, value); };
            if (extra == Extra::matrixEmpty)
            {
                for (int slot = 1; slot <= 8; ++slot)
                    for (const auto& id : vantrel::ui::matrix::slotParameterIds (slot))
                        set (id, 0.0f);
                break;
            }
            // LFO 1 down on cutoff and a second target; a draft; a source without a route; exp curve
            // alone; one on target 2 alone.
            set ("mod2Source", 5), set ("mod2Target1Dest", 1), set ("mod2Target1Depth", 0.42f), set ("matrix2Mode", 1);
            set ("mod2Target2Dest", 2), set ("mod2Target2Depth", 0.3f);
            set ("mod3Source", 13), set ("mod3Target1Dest", 4);
            set ("mod4Source", 8);
            set ("matrix5Curve", 1);
            set ("mod6Source", 11), set ("mod6Target2Dest", 7), set ("mod6Target2Depth", 0.2f), set ("matrix6Mode", 2);
            editor.getKnobRegistry().setSelectedSlot (3);
            break;
        }
        case Extra::tutorialFirstStep:
            editor.startTutorial ("modulate-filter-cutoff");
            break;
        case Extra::tutorialSecondStep:
            editor.startTutorial ("modulate-filter-cutoff");
            editor.refreshTutorialCoachBounds(); // any refresh after the first step shows the second
            break;
        case Extra::replacePresetDialog:
        {
            // A user preset of the name, then a save of another sound under it; the shot puts the
            // name back after the picture.
            const auto name = processor.getPresetName();
            const auto source = processor.getPresetSource();
            editor.getEditorSession().saveUserPreset ("Second Bass");
            processor.setPresetIdentity ("Second Bass", source);
            nameBeforeShot = name;
            editor.saveCurrentPreset (false);
            break;
        }
        case Extra::unsavedChangesDialog:
            processor.apvts.getParameter ("filterCutoff")->setValueNotifyingHost (0.4f);
            editor.timerCallback();
            editor.stepPreset (2);
            break;
    }
    settle();
}


/** The canvas's previews read their parameters on timers that run only while they show on screen;
    the editor here is not on the desktop, so they read once before the picture. */
void prepareVoiceCards (VantrelAudioProcessor& processor, vantrel::ui::views::SingleCanvasView& frame, bool shaped)
{
    using vantrel::ui::views::SingleCanvasView;
    auto* filter = dynamic_cast<vantrel::ui::widgets::VoiceFilterPanel*> (frame.getCard (SingleCanvasView::voiceFilter));
    auto* envelopes = dynamic_cast<vantrel::ui::widgets::EnvelopesPanel*> (frame.getCard (SingleCanvasView::envelopes));
    if (filter == nullptr || envelopes == nullptr)
        return;
    if (shaped)
    {
        const std::pair<const char*, float> values[] = { { "filterCutoff", 0.45f }, { "filterReso", 0.6f },
                                                         { "filterEnvAmount", 0.75f }, { "filterModel", 0.34f },
                                                         { "ampAttack", 0.3f }, { "ampSustain", 0.6f } };
        for (const auto& [id, value] : values)
            processor.apvts.getParameter (id)->setValueNotifyingHost (value);
        envelopes->showDcwCard (2);
    }
    settle();
    filter->getResponseStrip().refreshResponse();
    for (int oscillator : { 1, 2 })
        envelopes->getDcwCard (oscillator).getRow().readParameters();
    envelopes->getAmpCard().getRow().readParameters();
    envelopes->getFilterCard().getRow().readParameters();
}

int visibleCallOuts (vantrel::ui::Editor& editor)
{
    int count = 0;
    for (auto* child : editor.getContent().getChildren())
        if (auto* box = dynamic_cast<juce::CallOutBox*> (child); box != nullptr && box->isVisible())
            ++count;
    return count;
}

/** Closes what a shot opened in a call-out (a card's settings, the hub's voicing), so that it never
    shows in the next shot. */
void closeCallOuts (vantrel::ui::Editor& editor)
{
    if (visibleCallOuts (editor) == 0)
        return;
    for (auto* child : editor.getContent().getChildren())
        if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
            box->dismiss();
    settle();
}

juce::Button* findButton (juce::Component& root, const juce::String& text)
{
    if (auto* button = dynamic_cast<juce::Button*> (&root); button != nullptr && button->getButtonText() == text)
        return button;
    for (auto* child : root.getChildren())
        if (auto* found = findButton (*child, text))
            return found;
    return nullptr;
}

juce::Component* findTitled (juce::Component& root, const juce::String& title)
{
    if (root.getTitle() == title)
        return &root;
    for (auto* child : root.getChildren())
        if (auto* found = findTitled (*child, title))
            return found;
    return nullptr;
}

/** Answers the dialog of that title with one of its buttons. */
void answerDialog (vantrel::ui::Editor& editor, const juce::String& title, const juce::String& buttonText)
{
    if (auto* dialog = findTitled (editor.getContent(), title))
        if (auto* button = findButton (*dialog, buttonText))
            button->triggerClick();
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
    juce::File themeFile;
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
    juce::MemoryBlock freshState;
    processor.getStateInformation (freshState);
    juce::Array<juce::Image> images;
    int overlappingShots = 0;
    {
        vantrel::ui::Editor editor (processor);
        editor.setDisplayScale (scale);
        if (look.light)
            editor.getSettingsPanel().onAppearanceModeChanged ("light");
        editor.selectTheme (look.themeId);
        if (look.themeFile != juce::File())
        {
            editor.importThemeFile (look.themeFile);
            if (editor.getThemeName() != "custom")
            {
                std::cerr << "cannot import " << look.themeFile.getFullPathName() << "\n";
                return 1;
            }
            // The import's toast would stand in every shot.
            for (int i = editor.getContent().getNumChildComponents(); --i >= 0;)
                if (auto* toast = dynamic_cast<corvel::widgets::Toast*> (editor.getContent().getChildComponent (i)))
                    delete toast;
        }
        auto suffix = juce::approximatelyEqual (scale, 1.0f) ? juce::String() : "@" + juce::String (scale);
        const auto themeId = editor.getThemeName();
        if (themeId != "dark" || look.light)
            suffix = "-" + themeId + (look.light ? "-light" : "") + suffix;

        for (const auto& shot : shots)
        {
            editor.setActivePage (shot.page);
            editor.setOverlay (shot.overlay);
            auto* canvas = dynamic_cast<vantrel::ui::views::SingleCanvasView*> (editor.getWorkspace().getPageComponent (0));
            const bool hub = shot.extra == Extra::soundFrameHub;
            if (hub)
                vantrel::setParameterPlainValue (processor.apvts, "oscRelation", 1.0f);
            if (shot.page == MainPage::sound && canvas != nullptr)
                prepareVoiceCards (processor, *canvas, shot.extra == Extra::soundVoiceCards);
            if (hub && canvas != nullptr)
            {
                settle();
                if (auto* centre = dynamic_cast<vantrel::ui::widgets::CentrePanel*> (canvas->getCard (vantrel::ui::views::SingleCanvasView::centre)))
                    centre->getHub().showVoicingPanel(); // drawn at once, as the menus are
            }
            openExtra (editor, processor, shot.extra);
            const auto image = render (editor);
            if (visibleCallOuts (editor) > 1)
            {
                std::cerr << shot.name << " shows call-outs over each other\n";
                ++overlappingShots;
            }
            juce::PopupMenu::dismissAllActiveMenus();
            closeCallOuts (editor);
            if (shot.extra == Extra::replacePresetDialog)
            {
                answerDialog (editor, "Replace preset?", "Cancel");
                processor.setPresetName (nameBeforeShot);
                editor.refreshPresetDisplay();
            }
            if (hub)
            {
                vantrel::setParameterPlainValue (processor.apvts, "oscRelation", 0.0f);
                settle();
            }
            if (shot.extra == Extra::soundFrameVoicing)
                for (const auto& voicing : voicingValues)
                    if (auto* parameter = processor.apvts.getParameter (voicing.first))
                        parameter->setValueNotifyingHost (parameter->getDefaultValue());
            editor.endTutorial (false);
            if (shot.extra == Extra::matrixRoutes || shot.extra == Extra::matrixEmpty)
            {
                processor.setStateInformation (freshState.getData(), (int) freshState.getSize());
                editor.getKnobRegistry().setSelectedSlot (1);
                settle();
            }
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
    int failures = overlappingShots;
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
        std::cerr << "usage: vantrel_screenshots <output folder> [--scale S] [--verify] [--theme ID] [--theme-file FILE] [--light]\n";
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
        else if (argument == "--theme-file" && i + 1 < argc)
            look.themeFile = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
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
