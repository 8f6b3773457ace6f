#pragma once

#include "ui/EditorSession.h"
#include "ui/Header.h"
#include "ui/HelpPanel.h"
#include "ui/KeyboardFocusKeeper.h"
#include "ui/MainPage.h"
#include "ui/NoAudioOutputNotice.h"
#include "ui/SettingsPanel.h"
#include "ui/StatusFooter.h"
#include "ui/WorkspaceHost.h"
#include "ui/browser/BrowseView.h"
#include "ui/browser/PresetCataloguePresenter.h"
#include "ui/browser/PresetQuickPicker.h"
#include "ui/learning/Catalogue.h"
#include "ui/pages/cards/KnobRegistry.h"
#include "ui/pages/cards/MatrixParameters.h"
#include "ui/theme/LookAndFeel.h"

#include "corvel/widgets/CommandButton.h"
#include "corvel/widgets/Toast.h"

#include "processor/PresetManifest.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include <functional>
#include <future>
#include <memory>
#include <vector>

class VantrelAudioProcessor;

namespace vantrel::ui
{
class SettingsStore;

/** The plug-in's editor: one window at a design size of 1368 x 904 units, scaled as a whole
    between 0.75 and 1.5 and kept at the design aspect. It owns every component of the user
    interface, switches the five pages and the overlays, handles the keyboard shortcuts and
    refreshes the processor's read-outs on a 20 Hz timer. */
class Editor : public juce::AudioProcessorEditor,
               public juce::DragAndDropContainer,
               public juce::DarkModeSettingListener,
               public juce::Timer
{
public:
    static constexpr int designWidth = 1368;
    static constexpr int designHeight = 904;
    static constexpr float minScale = 0.75f;
    static constexpr float maxScale = 1.5f;

    /** Shows the host's tips 500 ms after the pointer rests, always above the editor's content. */
    class TooltipLayer : public juce::TooltipWindow
    {
    public:
        explicit TooltipLayer (juce::Component* parent);
        void visibilityChanged() override;
    };

    /** Keeps a proposed size on the design aspect and snaps it to a scale of the design size, no
        larger than the largest scale its owner allows (the window stays on its screen). */
    class SnapScaleConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        /** The largest scale allowed now; unset: the size limits alone. */
        std::function<float()> largestScale;

        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                          const juce::Rectangle<int>& limits, bool stretchingTop, bool stretchingLeft,
                          bool stretchingBottom, bool stretchingRight) override;
    };

    /** The guided tutorial's card: it dims the editor, rings the control the step is about and
        explains the step. Outside the card the mouse reaches the controls underneath, so the user
        can do what the step asks while the card shows. Covers the whole content. */
    class CoachOverlay : public juce::Component
    {
    public:
        static constexpr int cardWidth = 300, cardHeight = 128;

        CoachOverlay();
        ~CoachOverlay() override;

        /** Shows a step: its text, the control to ring (content coordinates; empty: no ring and a
            centred card) and whether "Assign for me" is offered. */
        void setStep (const juce::String& text, juce::Rectangle<int> target, bool showAssign);
        const juce::String& getStepText() const noexcept { return stepText; }
        juce::Rectangle<int> getTarget() const noexcept { return target; }
        /** Beside the target (above it while the middle of the editor lies above it), kept 24
            units inside the overlay; centred without a target. */
        juce::Rectangle<int> cardBounds() const;

        juce::Button& getCancelButton() noexcept { return cancelButton; }
        juce::Button& getAssignButton() noexcept { return assignButton; }

        bool hitTest (int x, int y) override;
        void resized() override;
        bool keyPressed (const juce::KeyPress& key) override;
        void paint (juce::Graphics& g) override;

        std::function<void()> onCancel, onAssign;

    private:
        corvel::widgets::CommandButton cancelButton, assignButton;
        juce::String stepText;
        juce::Rectangle<int> target;
        bool showAssign = false;
    };

    explicit Editor (VantrelAudioProcessor& processor);
    ~Editor() override;

    void setActivePage (MainPage page);
    MainPage getActivePage() const noexcept { return activePage; }
    void setOverlay (OverlayKind kind);
    OverlayKind getOverlay() const noexcept { return activeOverlay; }
    void closeOverlays();
    void openSettingsPanel();

    /** Clamps to 0.75..1.5, stores it and resizes the window to the design size at that scale.
        A continuous gesture (a slider being dragged) coalesces its writes to the settings file. */
    void setDisplayScale (float scale, bool continuousGesture = false);
    /** A scale the user chose while the editor is open: shown at the largest zoom step up to it
        that fits the screen, with a toast when that is smaller, and stored as shown. */
    void chooseDisplayScale (float scale, bool coalesce = false);
    float getDisplayScale() const noexcept { return displayScale; }
    void setTooltipsEnabled (bool enabled);
    bool hasTooltipLayer() const noexcept { return tooltipLayer != nullptr; }
    juce::Component* getTooltipLayer() const noexcept { return tooltipLayer.get(); }
    void setSuppressUnsavedChangesWarning (bool suppress);

    bool isDebugGridVisible() const noexcept { return debugGridVisible; }

    //==============================================================================
    // Presets: every replacement of the sound that starts here asks first while it has unsaved
    // changes; every load keeps the pattern while the processor's pattern lock is on.

    /** The header's counter and name, with " *" while the sound has unsaved changes. */
    void refreshPresetDisplay();
    /** Loads the factory preset at that 1-based position (clamped to the list), behind the
        unsaved-changes question. */
    void stepPreset (int targetPosition);
    void loadPresetByIndex (int position);
    /** An absolute path loads that user file; anything else is a factory preset's file name. */
    void loadPresetByXmlFile (const juce::String& id);
    void confirmLoadInitPreset();
    void loadInitPreset();
    /** A file chooser in the user preset folder, then loads the chosen file. */
    void loadPresetFromFile();
    void saveCurrentPreset (bool askForName);
    /** Asks for a name and saves; the action runs only after a successful save. */
    void savePresetAsThen (std::function<void()> action);
    /** Runs the action now while the sound is saved (or the question is switched off), else
        after "Unsaved changes" is answered with Discard or a successful Save As. */
    void requestPresetReplacement (std::function<void()> action);
    void selectFactoryPreset (const juce::String& xml);
    /** The name to show for a user file's absolute path or a factory preset's file name. */
    juce::String presetDisplayNameFor (const juce::String& id) const;
    int getFactoryPresetPosition() const noexcept { return factoryPresetPosition; }

    /** The header's menus (built fresh each time; the show functions open them asynchronously). */
    juce::PopupMenu buildCompareMenu();
    juce::PopupMenu buildPresetActionsMenu();
    void showCompareMenu (juce::Component& anchor);
    void showPresetActionsMenu (juce::Component& anchor);
    /** Opens the navigator's name editor on the stored name (without the unsaved mark). */
    void beginPresetRename();
    /** Renames the current preset (its file too, for a user preset) and lists it at once. */
    void renameCurrentPreset (const juce::String& name);

    /** Chooses the palette from the theme settings (a built-in theme, the stored custom theme,
        else the built-in dark one), adjusts it and re-colours the editor. */
    void applyTheme();
    /** The settings panel's theme choice: a built-in id, or "custom". */
    void selectTheme (const juce::String& themeId);
    /** "light" false, "dark" true, anything else the operating system's dark mode. */
    bool resolveDarkAppearance() const;
    /** Imports theme text: on success applies and stores it ("custom") and toasts; on failure
        toasts the reason and changes nothing. */
    void applyImportedThemeJson (const juce::String& json, const juce::String& displayName);
    /** applyImportedThemeJson of a theme file's text under its name (nothing for a missing file). */
    void importThemeFile (const juce::File& file);
    /** The settings panel's import button: a file chooser in the themes folder (made with its
        template when missing); the chosen file goes through importThemeFile. */
    void chooseThemeJson();
    /** The custom theme of the default accent turned to that OKLCH hue (degrees). Follows a
        slider, so the settings file gets it once the value has been still. */
    void setCustomAccentHue (float hue);
    /** The accent of the stored custom theme (C8F500 when there is none). */
    juce::Colour customAccentColour() const;
    void applyThemeToSubtree (juce::Component& component);
    const juce::String& getThemeName() const noexcept { return themeName; }
    /** Shows on every wired knob whether it is modulated and where the modulation pushes it. */
    void refreshModulationIndicators();

    /** Starts (or restarts) the guided tutorial of that id on the Sound page; the one tutorial
        the editor runs routes LFO 1 to the filter cutoff. With no matrix slot to take the route
        it only says the matrix is full. */
    void startTutorial (const juce::String& tutorialId);
    /** Hides the card; with restoreFocus the keyboard focus goes back to where it was at the start. */
    void endTutorial (bool restoreFocus);
    bool isTutorialRunning() const noexcept { return tutorialId.isNotEmpty(); }
    int getTutorialStep() const noexcept { return tutorialStep; }
    /** Puts the current step on the card, with the control it is about. */
    void refreshTutorialCoachBounds();
    /** How the tutorial waits before its second step: a timer the editor owns unless a test
        steps its own clock (an empty function restores the timer). */
    using DelayedCall = std::function<void (int milliseconds, std::function<void()> call)>;
    void setTutorialDelayedCall (DelayedCall call) { tutorialDelayedCall = std::move (call); }

    // The parts of the window, for the tests and the screenshot tool.
    juce::Component& getContent() noexcept { return content; }
    Header& getHeader() noexcept { return header; }
    widgets::StatusFooter& getFooter() noexcept { return footer; }
    widgets::SettingsPanel& getSettingsPanel() noexcept { return settingsPanel; }
    widgets::HelpPanel& getHelpPanel() noexcept { return helpPanel; }
    views::WorkspaceHost& getWorkspace() noexcept { return *workspace; }
    views::BrowseView& getBrowseView() noexcept { return *browseView; }
    presenters::PresetCataloguePresenter& getPresetCatalogue() noexcept { return presenter; }
    views::PresetQuickPicker& getQuickPicker() noexcept { return *quickPicker; }
    CoachOverlay& getCoachOverlay() noexcept { return *coachOverlay; }
    KnobRegistry& getKnobRegistry() noexcept { return knobRegistry; }
    EditorSession& getEditorSession() noexcept { return editorSession; }
    bool isOpenGLAttached() const noexcept { return openGLAttached; }

    /** Stands for the desktop's displays: each rectangle is one display's whole and user area,
        the first is the primary one. Tests use it for small or several displays; an empty list
        restores the real ones. */
    static void setDisplayAreasForTesting (std::vector<juce::Rectangle<int>> areas);

    /** The user area of the display the editor is on (the one holding most of it), or of the
        primary display while it is not on screen. */
    juce::Rectangle<int> screenArea() const;
    /** The largest scale at which the window, where it stands, keeps inside its display's user
        area: the whole window with room for its title bar, and its corner no further than the
        area's edge. At least the smallest scale. */
    float largestScaleOnScreen() const;

    /** The largest zoom step no larger than the wanted scale at which a window of the design
        size, with room for its title bar, fits the area (0.75 when none does). */
    static float scaleFittingArea (float wanted, juce::Rectangle<int> area);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&) override;
    void darkModeSettingChanged() override;
    void timerCallback() override;

    /** How long a toast stays unless its caller says otherwise. */
    static constexpr int defaultToastMs = 1600;
    /** Long enough to read a file name. */
    static constexpr int settingsNoticeMs = 6000;
    /** A toast over the scaled content (so it scales with the editor). */
    void showToast (const juce::String& text, corvel::widgets::Toast::Tone tone, int durationMs = defaultToastMs);

private:
    void wireCallbacks();
    void assignTutorialRoute();
    /** Focus to the remembered component while it still shows, else to the active page; forgets it. */
    void giveFocusBack (juce::Component::SafePointer<juce::Component>& remembered);
    /** What to do when nothing opened that folder for the user: a toast with its path. */
    std::function<void()> whenFolderNotOpened (const juce::File& folder);
    /** Focus to the open overlay, else to the active page. */
    void focusWhatShows();
    void finishTutorialOnRoute();
    void readSettings();
    void storeDisplayScale (bool coalesce);
    /** Sizes the window for the scale; a window of the desktop's own (the standalone's) that
        now reaches past its display's user area is moved back inside it. */
    void applyDisplayScale (float scale);
    void keepWindowOnScreen();
    /** Marks the settings panel's scale tabs that fit the screen. */
    void updateScaleAvailability();
    /** Once the window shows on a display: the scale it opened at is fitted to that display. */
    void fitToTheDisplayShownOn();
    void storeAppearanceAdjust();
    void stepZoom (bool up);
    void layoutChildren();
    void storeThemeSelection (const juce::String& themeId, const juce::String& themeJson);
    void finishThemeChange (bool syncWidgetTheme, bool ownPalette);
    /** The name a save offers: the preset's own, or "untitled". */
    juce::String presetNameToSave() const;
    void promptForPresetName (const juce::String& initialName, std::function<void (juce::String)> commit);
    /** Loads a user preset file; a file that is no preset shows why and changes nothing. */
    bool loadUserPresetFile (const juce::File& file);
    void presetLoaded();
    void presetSaved();
    /** Saves under the name, first asking "Replace preset?" when the name's file exists (unless it
        is the current user preset saved again on purpose); afterSave gets the name saved under.
        A failure shows why; cancelling saves nothing and drops afterSave. */
    void savePresetAskingBeforeReplacing (const juce::String& name, bool savingTheCurrentPreset,
                                          std::function<void (const juce::String&)> afterSave);
    const vantrel::PresetEntry* factoryEntryAt (int position) const;
    int factoryPresetCount() const;
    bool unsavedChangesWarningSuppressed() const;

    VantrelAudioProcessor& processor;
    KnobRegistry knobRegistry;
    matrix::MatrixParameters modulationMatrix;
    EditorSession editorSession;
    LookAndFeel lookAndFeel;
    vantrel::PresetManifest manifest;
    presenters::PresetCataloguePresenter presenter;
    learning::Catalogue catalogue;
    std::unique_ptr<TooltipLayer> tooltipLayer;
    juce::Component content;
    Header header;
    widgets::StatusFooter footer;
    widgets::SettingsPanel settingsPanel;
    widgets::HelpPanel helpPanel;
    std::unique_ptr<views::WorkspaceHost> workspace;
    std::unique_ptr<views::BrowseView> browseView;
    std::unique_ptr<views::PresetQuickPicker> quickPicker;
    std::unique_ptr<CoachOverlay> coachOverlay;
    MainPage activePage = MainPage::sound;
    OverlayKind activeOverlay = OverlayKind::none;
    juce::Component::SafePointer<juce::Component> focusBeforeOverlay, focusBeforeTutorial;
    juce::String tutorialId;
    int tutorialStep = 0;
    int tutorialRun = 0; // each start has its own number: a delayed step of an earlier run does nothing
    DelayedCall tutorialDelayedCall;
    int factoryPresetPosition = 1;
    bool lastDirtyFlag = false;
    float displayScale = 1.0f;
    // The scale the settings ask for, and the one the window opened at: a window that opened
    // fitted to the primary display is fitted again to the display it first shows on.
    float preferredScale = 1.0f, openingScale = 1.0f;
    bool fittedToItsDisplay = false;

    // The background rendered once per size and ground colour: a radial gradient over the whole
    // window costs far more than copying it. The opening size's is rendered on a worker while
    // the host puts the window up, so the first paint only copies it.
    struct BackgroundCache
    {
        juce::Image image;
        juce::Rectangle<int> bounds;
        juce::uint32 colour = 0;
    } backgroundCache;
    std::future<BackgroundCache> backgroundBeingRendered;
    /** Touches nothing but its arguments, so it may run on any thread. */
    static BackgroundCache renderBackground (juce::Rectangle<int> bounds, juce::Colour ground);

    bool showTooltips = true;
    bool debugGridVisible = false;
    juce::String themeName { "dark" };
    juce::String appearanceMode { "dark" };
    float appearanceBrightness = 0.0f;
    float appearanceContrast = 1.0f;
    std::shared_ptr<SettingsStore> settingsFile;
    SnapScaleConstrainer constrainer;
    juce::OpenGLContext openGLContext;
    bool openGLAttached = false;
    std::unique_ptr<juce::FileChooser> fileChooser;
    bool renamingPreset = false;
    std::unique_ptr<KeyboardFocusKeeper> focusKeeper;
    NoAudioOutputNotice noAudioNotice { processor, [this] (const juce::String& text)
                                        { showToast (text, corvel::widgets::Toast::warning, settingsNoticeMs); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};

/** True when the variable is set to 1, true, yes or on (any case, white space around ignored). */
bool environmentFlag (const char* name);
} // namespace vantrel::ui
