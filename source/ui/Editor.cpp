/*
 * The plugin's main editor window. All controls sit in one content component of fixed design size,
 * and the whole editor zooms by putting a scale transform on that component and sizing the window
 * from the same scale, kept within what the screen can hold. A settings store keeps the scale,
 * tooltips, theme, appearance, active page and dialog warnings between sessions, and every read
 * and write skips a missing store. The browse, settings and help overlays are switched only
 * through setOverlay, which remembers and later restores keyboard focus. A 20 Hz timer fits the
 * window to its display once, refreshes meters, macros and notices, and redraws the preset display
 * when the dirty state changes.
 */
#include "ui/Editor.h"

#include "processor/PluginProcessor.h"
#include "ui/OpenGLSupport.h"
#include "ui/TokenPalette.h"
#include "ui/pages/cards/ModulationIndicators.h"
#include "ui/settings/SettingsStore.h"
#include "ui/theme/ThemeFiles.h"
#include "ui/theme/ThemePalette.h"
#include "ui/theme/Typography.h"

#include "corvel/widgets/SectionFrame.h"
#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Toast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace vantrel::ui
{
namespace
{
// These rectangles are in the content's design coordinates, before the scale transform. The
// header, workspace and footer stack down the page (16–48, 64–840, 856–888), and the settings and
// help panels overlay the workspace's right part while sharing its right edge at 1352.
const juce::Rectangle<int> headerBounds { 16, 16, 1336, 32 };
const juce::Rectangle<int> footerBounds { 16, 856, 1336, 32 };
const juce::Rectangle<int> workspaceBounds { 16, 64, 1336, 776 };
const juce::Rectangle<int> settingsPanelBounds { 912, 64, 440, 776 };
const juce::Rectangle<int> helpPanelBounds { 932, 64, 420, 776 };


// These must stay in ascending order, because stepZoom walks them forwards and backwards and
// scaleFittingArea takes the first smaller one that fits when it walks down.
constexpr std::array<float, 4> zoomSteps { 0.75f, 1.0f, 1.25f, 1.5f };

// Room a desktop window needs beyond its content for the title bar and borders, and below and
// beside it for the bottom and side borders alone.
constexpr int windowFrameWidth = 16;
constexpr int windowFrameHeight = 48;
constexpr int windowBorder = 8;

// The function-local static is shared by every editor in the process. While it is non-empty it
// replaces the desktop's real displays (see setDisplayAreasForTesting).
std::vector<juce::Rectangle<int>>& displayAreasOverride()
{
    static std::vector<juce::Rectangle<int>> areas;
    return areas;
}

// Whole is compared with the window to find which display holds it. User is the part windows may
// occupy, and it is what fitting and keeping on screen use.
struct DisplayArea
{
    juce::Rectangle<int> whole, user;
    bool primary = false;
};

// With injected areas, each rectangle serves as both whole and user area and only the first counts
// as primary. Otherwise the desktop's displays are listed as they are.
std::vector<DisplayArea> displayAreas()
{
    std::vector<DisplayArea> areas;
    if (const auto& injected = displayAreasOverride(); ! injected.empty())
    {
        for (size_t i = 0; i < injected.size(); ++i)
            areas.push_back ({ injected[i], injected[i], i == 0 });
        return areas;
    }
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        areas.push_back ({ display.totalArea, display.userArea, display.isMain });
    return areas;
}

// Rounds to the nearest pixel, e.g. scaled (1000, 1.25f) is 1250 and scaled (1001, 1.25f) is 1251.
int scaled (int designSize, float scale) { return juce::roundToInt ((float) designSize * scale); }

// Every scale the editor applies or stores passes through here, so it always lies in [minScale,
// maxScale].
float clampScale (float scale) { return juce::jlimit (Editor::minScale, Editor::maxScale, scale); }

// Averages the width and height ratios, so a size slightly off the aspect ratio still gives one
// scale. For example, a width at 1.2 times the design and a height at 1.0 times gives 1.1, which
// is then clamped.
float meanScaleOf (int width, int height)
{
    return clampScale (((float) width / (float) Editor::designWidth + (float) height / (float) Editor::designHeight) * 0.5f);
}

/** A path as short as the user knows it: the home folder as "~". */
juce::String pathForUser (const juce::File& file)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // A file outside the home folder keeps its full path.
    return file.isAChildOf (home) ? "~/" + file.getRelativePathFrom (home) : file.getFullPathName();
}

// Scales come out of float arithmetic and rounding, so exact comparison would treat 1.1 and a
// value a rounding step away as different.
bool sameScale (float a, float b)
{
    return juce::approximatelyEqual (a, b);
}
} // namespace

// Trims the value and accepts 1, true, yes or on in any case: " YES " gives true, while "2", an
// empty value or an unset variable gives false.
bool environmentFlag (const char* name)
{
    const auto* raw = std::getenv (name);
    if (raw == nullptr)
        return false;
    const auto value = juce::String::fromUTF8 (raw).trim();
    for (const auto* word : { "1", "true", "yes", "on" })
        if (value.equalsIgnoreCase (word))
            return true;
    return false;
}

//==============================================================================
Editor::TooltipLayer::TooltipLayer (juce::Component* parent) : juce::TooltipWindow (parent, 500) {}

// A tooltip that appears is brought above any overlay shown since the layer was made. Passing
// false keeps it from taking keyboard focus.
void Editor::TooltipLayer::visibilityChanged()
{
    if (isVisible())
        toFront (false);
}

//==============================================================================
void Editor::SnapScaleConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                                const juce::Rectangle<int>& limits, bool stretchingTop,
                                                bool stretchingLeft, bool stretchingBottom, bool stretchingRight)
{
    // The base class applies the size limits and the fixed aspect ratio first. The result is then
    // replaced by a size derived from a single scale.
    ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, stretchingTop, stretchingLeft, stretchingBottom,
                                             stretchingRight);
    auto f = (double) meanScaleOf (bounds.getWidth(), bounds.getHeight());
    // largestScale is optional. When set, it caps the snapped size at what the current screen
    // allows.
    if (largestScale)
        f = std::min (f, (double) largestScale());
    // Ties go to even, so a size exactly between two pixels snaps the same way each time.
    const auto w = (int) std::nearbyint (designWidth * f);
    // Width and height both come from the same scale, so the aspect ratio is exact rather than
    // whatever the base class's rounding left.
    const auto h = (int) std::nearbyint (designHeight * f);
    auto x = bounds.getX(), y = bounds.getY();
    // When only the left edge is dragged, the right edge stays put: with a previous right of 1400
    // and a new width of 1200, x becomes 200. The top edge is handled the same way.
    if (stretchingLeft && ! stretchingRight)
        x = previous.getRight() - w;
    if (stretchingTop && ! stretchingBottom)
        y = previous.getBottom() - h;
    bounds = { x, y, w, h };
}

//==============================================================================
void Editor::setDisplayAreasForTesting (std::vector<juce::Rectangle<int>> areas) { displayAreasOverride() = std::move (areas); }

// Returns the user area of the chosen display, or an empty rectangle when there are no displays.
// Callers treat an empty rectangle as no limit.
juce::Rectangle<int> Editor::screenArea() const
{
    const auto areas = displayAreas();
    if (areas.empty())
        return {};
    // The display holding most of the window, as the desktop picks one for a rectangle; the
    // primary one before the window is on screen or when it lies on none.
    const DisplayArea* chosen = nullptr;
    if (isShowing())
    {
        const auto window = getScreenBounds();
        // Because most starts at zero, a window that overlaps no display leaves chosen null and
        // falls back to the primary display.
        auto most = 0;
        for (const auto& area : areas)
        {
            const auto common = area.whole.getIntersection (window);
            if (const auto size = common.getWidth() * common.getHeight(); size > most)
            {
                most = size;
                chosen = &area;
            }
        }
    }
    // Without a break, the last display marked primary wins. If none is marked, the first display
    // is used.
    if (chosen == nullptr)
        for (const auto& area : areas)
            if (area.primary)
                chosen = &area;
    return (chosen != nullptr ? *chosen : areas.front()).user;
}

// Gives the largest scale whose window, frame included, fits both the display and the room between
// the window's current corner and the display's edge.
float Editor::largestScaleOnScreen() const
{
    const auto area = screenArea();
    // No known screen means no cap: maxScale.
    if (area.isEmpty())
        return maxScale;
    // Subtracts the title bar and borders first. On a user area 1000 high, the height ratio is
    // (1000 − 48) divided by the design height.
    auto largest = std::min ((float) (area.getWidth() - windowFrameWidth) / (float) designWidth,
                             (float) (area.getHeight() - windowFrameHeight) / (float) designHeight);
    if (isShowing())
    {
        // The corner stops at the area's edge, wherever the window stands; a window already
        // reaching past it (moved there) is not made smaller for that.
        const auto topLeft = getScreenPosition();
        const auto toTheEdge = std::min ((float) (area.getRight() - windowBorder - topLeft.x) / (float) designWidth,
                                         (float) (area.getBottom() - windowBorder - topLeft.y) / (float) designHeight);
        // Taking the maximum with displayScale keeps the current scale allowed even when the
        // window's corner already sits too far right or down to leave room for it.
        largest = std::min (largest, std::max (toTheEdge, displayScale));
    }
    return clampScale (largest);
}

// Returns wanted when it fits, otherwise the largest zoom step below it that fits, otherwise
// minScale.
float Editor::scaleFittingArea (float wanted, juce::Rectangle<int> area)
{
    wanted = clampScale (wanted);
    // An empty area means the screen is unknown, so the clamped wanted value is used unchanged.
    if (area.isEmpty())
        return wanted;
    const auto fits = [&area] (float s)
    {
        return scaled (designWidth, s) + windowFrameWidth <= area.getWidth()
            && scaled (designHeight, s) + windowFrameHeight <= area.getHeight();
    };
    if (fits (wanted))
        return wanted;
    // The steps are walked from largest to smallest. For a wanted 1.4 that does not fit, 1.25 is
    // tried next, then 1.0, then 0.75.
    for (auto it = zoomSteps.rbegin(); it != zoomSteps.rend(); ++it)
        if (*it < wanted && fits (*it))
            return *it;
    // minScale is returned even if it does not fit either, so the result is never below the
    // limits.
    return minScale;
}

Editor::Editor (VantrelAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      knobRegistry (p),
      modulationMatrix (p),
      editorSession (p),
      manifest (p.getFactoryManifest()),
      // The window shows without waiting for a large user folder to be listed; its names arrive
      // while the editor is already up.
      presenter (manifest, presenters::PresetCataloguePresenter::defaultUserFolder(),
                 presenters::PresetCataloguePresenter::FirstListing::inBackground),
      header (p),
      footer (p.apvts),
      helpPanel (catalogue)
{
    learning::loadLearningCatalogue (catalogue);
    // The look and feel is set before any child is added and cleared again in the destructor.
    setLookAndFeel (&lookAndFeel);

    // OpenGL only where the display renders it in hardware: without a framebuffer configuration
    // the framework's render thread would crash, and through a rasteriser on the processor every
    // repaint re-composites the whole window. Such displays get software painting.
    if (editorsPaintWithOpenGL())
    {
        openGLContext.setComponentPaintingEnabled (true);
        openGLContext.attachTo (*this);
        // Recorded so the destructor detaches only a context that was attached.
        openGLAttached = true;
    }

    // Every visible part lives inside content. Its size stays at the design size and only its
    // transform changes with the scale.
    addAndMakeVisible (content);
    editorSession.setQuestionParent (&content);
    content.addAndMakeVisible (header);
    content.addAndMakeVisible (footer);

    // The pages get what they need from the editor when they are made: they never look it up.
    PageServices pageServices;
    // The toast callback captures this, so pages made with these services rely on the editor
    // outliving them.
    pageServices.showToast = [this] (const juce::String& text, corvel::widgets::Toast::Tone tone, int durationMs)
    { showToast (text, tone, durationMs); };
    pageServices.overlayParent = &content;
    workspace = std::make_unique<views::WorkspaceHost> (processor, pageServices);
    browseView = std::make_unique<views::BrowseView> (processor, presenter);
    quickPicker = std::make_unique<views::PresetQuickPicker> (presenter);
    coachOverlay = std::make_unique<CoachOverlay>();

    // Only the workspace starts visible. The overlays are added hidden and setOverlay shows at
    // most one of the browser, settings and help. The coach overlay, added last, sits above the
    // rest.
    content.addAndMakeVisible (*workspace);
    content.addChildComponent (*browseView);
    content.addChildComponent (*quickPicker);
    content.addChildComponent (settingsPanel);
    content.addChildComponent (helpPanel);
    content.addChildComponent (*coachOverlay);

    // The store may be null, and every later read and write checks for that. readSettings must run
    // before the theme and the scale are applied, since both use what it loads.
    settingsFile = openSettingsFile ("Vantrel", "settings");
    presenter.setSettingsStore (settingsFile);
    readSettings();

    // Removed again in the destructor. darkModeSettingChanged only acts in the auto appearance
    // mode.
    juce::Desktop::getInstance().addDarkModeSettingListener (this);
    applyTheme();
    setTooltipsEnabled (showTooltips);
    debugGridVisible = environmentFlag ("VANTREL_DEBUG_GRID");

    // The limits and the ratio come from the design size at minScale and maxScale, so a resize can
    // never produce a scale outside that range.
    constrainer.setSizeLimits (scaled (designWidth, minScale), scaled (designHeight, minScale),
                               scaled (designWidth, maxScale), scaled (designHeight, maxScale));
    constrainer.setFixedAspectRatio ((double) designWidth / (double) designHeight);
    setConstrainer (&constrainer);
    setResizable (true, true);

    // A window larger than the screen would open with its title bar out of reach: this open
    // uses the largest zoom step that fits, and the stored preference stays as it is.
    constrainer.largestScale = [this] { return largestScaleOnScreen(); };
    // preferredScale keeps the stored choice, while displayScale may be lowered to fit the screen.
    // openingScale lets fitToTheDisplayShownOn tell whether anything resized the window since it
    // opened.
    preferredScale = displayScale;
    displayScale = scaleFittingArea (displayScale, screenArea());
    openingScale = displayScale;
    setSize (scaled (designWidth, displayScale), scaled (designHeight, displayScale));
    content.setBounds (0, 0, designWidth, designHeight);
    content.setTransform (juce::AffineTransform::scale (displayScale));
    try
    {
        // The background is rendered on another thread at the size just set, and paint collects
        // it. std::async throws std::system_error when it cannot start a thread.
        if (! getLocalBounds().isEmpty())
            backgroundBeingRendered = std::async (std::launch::async, renderBackground, getLocalBounds(), tokens().bgGround);
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the first paint renders it.
    }

    // The callbacks dereference the workspace, browser, picker and coach overlay, so they are
    // wired only once all of these exist.
    wireCallbacks();

    // Reselects the factory preset only when the processor's current source is a factory key.
    if (const auto source = processor.getPresetSource(); isFactoryPresetKey (source))
        selectFactoryPreset (presetIdFromKey (source));
    // Seeding the last flag from the processor means the timer redraws the preset display only
    // when the state actually changes.
    lastDirtyFlag = processor.stateDirty.load();
    refreshPresetDisplay();

    settingsPanel.setTooltipsEnabled (showTooltips);
    settingsPanel.setThemeId (themeName);
    settingsPanel.setCustomAccent (customAccentColour());
    settingsPanel.setAppearanceMode (appearanceMode);
    settingsPanel.setAppearanceAdjust (appearanceBrightness, appearanceContrast);

    const auto storedView = processor.activeView.load();
    // The page stored in the settings file wins. The processor's activeView is used only as the
    // default, or when there is no store.
    const auto page = settingsFile != nullptr ? settingsFile->getInt ("activePage", storedView) : storedView;
    setActivePage (mainPageFromStored (page));
    // With no overlay open yet, this gives focus to the active page.
    setOverlay (OverlayKind::none);

    // The focus keeper is made last and reset first in the destructor, so its callback never meets
    // a half-built or half-torn-down editor.
    focusKeeper = std::make_unique<KeyboardFocusKeeper> (*this, [this] { focusWhatShows(); });
    startTimerHz (20);
}

Editor::~Editor()
{
    // The keeper and the timer are stopped before anything they call into is taken apart.
    focusKeeper.reset();
    stopTimer();
    if (openGLAttached)
        openGLContext.detach();

    juce::Desktop::getInstance().removeDarkModeSettingListener (this);
    setLookAndFeel (nullptr);

    // The registry's callbacks capture this. They are cleared before withdrawing so nothing calls
    // back into the editor being destroyed.
    knobRegistry.onRevealInMatrix = nullptr;
    knobRegistry.onDestinationPulse = nullptr;
    knobRegistry.exitRoutingMode();
    knobRegistry.withdraw();

    // A resize still settling has not reached the file yet.
    if (settingsFile != nullptr)
        settingsFile->flush();

    // The constrainer is a member, so the base class's pointer to it is cleared before the member
    // goes away.
    setConstrainer (nullptr);
}

void Editor::readSettings()
{
    if (settingsFile == nullptr)
        return;
    // A missing key takes the default: scale 1.0, tooltips on, dark theme and mode, brightness 0
    // and contrast 1. Brightness is kept within ±0.1 and contrast within 0.8–1.2, the same ranges
    // the settings panel's callbacks use.
    displayScale = clampScale ((float) settingsFile->getDouble ("displayScale", 1.0));
    showTooltips = settingsFile->getBool ("showTooltips", true);
    themeName = settingsFile->getString ("themeName", "dark");
    appearanceMode = settingsFile->getString ("appearanceMode", "dark");
    appearanceBrightness = juce::jlimit (-0.1f, 0.1f, (float) settingsFile->getDouble ("appearanceBrightness", 0.0));
    appearanceContrast = juce::jlimit (0.8f, 1.2f, (float) settingsFile->getDouble ("appearanceContrast", 1.0));
}

void Editor::wireCallbacks()
{
    settingsPanel.onClose = [this] { closeOverlays(); };
    settingsPanel.onScaleChanged = [this] (float value) { chooseDisplayScale (value, true); };
    settingsPanel.onTooltipsChanged = [this] (bool value) { setTooltipsEnabled (value); };
    settingsPanel.onThemeSelected = [this] (const juce::String& id) { selectTheme (id); };
    settingsPanel.onThemeFileDropped = [this] (const juce::File& file) { importThemeFile (file); };
    settingsPanel.onAppearanceModeChanged = [this] (const juce::String& mode)
    {
        // Any value other than light or dark becomes auto, e.g. "system" is stored as "auto", and
        // darkModeSettingChanged then follows the desktop setting.
        appearanceMode = (mode == "light" || mode == "dark") ? mode : juce::String ("auto");
        if (settingsFile != nullptr)
            settingsFile->setValue ("appearanceMode", appearanceMode);
        settingsPanel.setAppearanceMode (appearanceMode);
        applyTheme();
    };
    settingsPanel.onBrightnessChanged = [this] (float value)
    {
        appearanceBrightness = juce::jlimit (-0.1f, 0.1f, value);
        storeAppearanceAdjust();
        applyTheme();
    };
    settingsPanel.onContrastChanged = [this] (float value)
    {
        appearanceContrast = juce::jlimit (0.8f, 1.2f, value);
        storeAppearanceAdjust();
        applyTheme();
    };
    // Restores the defaults readSettings falls back to and stores them like any other adjustment.
    settingsPanel.onResetAppearance = [this]
    {
        appearanceBrightness = 0.0f;
        appearanceContrast = 1.0f;
        storeAppearanceAdjust();
        applyTheme();
    };
    settingsPanel.onResetDialogWarnings = [this]
    {
        setSuppressUnsavedChangesWarning (false);
        showToast ("Dialog warnings reset", corvel::widgets::Toast::info);
    };
    settingsPanel.onOpenPresetFolder = [this] { editorSession.revealUserPresetFolder (whenFolderNotOpened (editorSession.userPresetFolder())); };
    settingsPanel.onAccentHueChanged = [this] (float hue) { setCustomAccentHue (hue); };
    settingsPanel.onImportTheme = [this] { chooseThemeJson(); };
    settingsPanel.onOpenThemesFolder = [this]
    {
        // Writes a template into the themes folder and reveals that folder. The user is shown its
        // path in a toast when no file manager opens it.
        const auto folder = editorSession.writeThemeTemplate (theme::writeTemplateJson());
        EditorSession::revealToUser (folder, whenFolderNotOpened (folder));
    };

    helpPanel.onClose = [this] { closeOverlays(); };
    helpPanel.onStartTutorial = [this] (const juce::String& id) { startTutorial (id); };
    coachOverlay->onCancel = [this] { endTutorial (true); };
    coachOverlay->onAssign = [this] { assignTutorialRoute(); };

    // The button toggles the picker: a second press closes it. Opening first closes any overlay
    // and anchors the picker to the navigator in content coordinates (the navigator's bounds
    // within the header, shifted by the header's position).
    header.onBrowsePresets = [this]
    {
        if (quickPicker == nullptr)
            return;
        if (quickPicker->isOpen())
        {
            quickPicker->close();
            return;
        }
        closeOverlays();
        presenter.setCurrentPresetKey (processor.getPresetSource());
        quickPicker->setAnchorBounds (header.getNavigatorBounds() + header.getPosition());
        quickPicker->open();
    };
    header.onOpenSettings = [this] { openSettingsPanel(); };
    header.onCompareMenu = [this] (juce::Component& anchor) { showCompareMenu (anchor); };
    header.onManageMenu = [this] (juce::Component& anchor) { showPresetActionsMenu (anchor); };
    header.onPreviousPreset = [this] { stepPreset (factoryPresetPosition - 1); };
    header.onNextPreset = [this] { stepPreset (factoryPresetPosition + 1); };
    header.getPresetNavigator().onRename = [this] (const juce::String& name)
    {
        // The flag is also cleared by the timer when the name editor disappears without this
        // callback.
        renamingPreset = false;
        renameCurrentPreset (name);
    };
    header.getPresetNavigator().setOnManageRequested ([this] (juce::Component& anchor) { showPresetActionsMenu (anchor); });

    browseView->onClose = [this] { closeOverlays(); };
    browseView->confirmPresetReplacement = [this] (std::function<void()> action) { requestPresetReplacement (std::move (action)); };
    // An absolute path is a user file and is keyed as one. Anything else is a factory id and also
    // moves the factory position to that preset.
    browseView->onPresetLoaded = [this] (const juce::String& id)
    {
        // The browser has applied the preset; only the identity is recorded here. User entries
        // are absolute paths; any other id names an embedded preset, never a file.
        const bool isFile = juce::File::isAbsolutePath (id);
        if (! isFile)
            selectFactoryPreset (id);
        processor.setPresetIdentity (presetDisplayNameFor (id), isFile ? userPresetKey (juce::File (id)) : factoryPresetKey (id));
        presetLoaded();
    };
    quickPicker->onPresetChosen = [this] (const juce::String& chosen)
    {
        // Surrounding spaces are ignored, and an empty id does nothing.
        const auto id = chosen.trim();
        if (id.isEmpty())
            return;
        // The action captures a SafePointer rather than this, so if it runs after the editor is
        // deleted it does nothing.
        juce::Component::SafePointer<Editor> safe (this);
        requestPresetReplacement ([safe, id]
        {
            if (safe != nullptr)
                safe->loadPresetByXmlFile (id);
        });
    };
    browseView->onPresetUnreadable = [this] { showToast ("Could not read preset file", corvel::widgets::Toast::warning); };
    // The quick picker is told of every change. The browser is told only while visible, because it
    // refreshes when setOverlay opens it.
    presenter.onCatalogueChanged = [this]
    {
        if (quickPicker != nullptr)
            quickPicker->catalogueChanged();
        // A hidden browser fetches its results when it opens (the overlay refreshes it first):
        // the folder's first listing, arriving as the window shows, does not search for it.
        if (browseView != nullptr && browseView->isVisible())
            browseView->catalogueChanged();
    };
    // The picker is closed first, and then the browse overlay opens in its place.
    quickPicker->onOpenFullBrowser = [this]
    {
        if (quickPicker->isOpen())
            quickPicker->close();
        setOverlay (OverlayKind::browse);
    };

    // The destination index is ignored: any reveal closes the overlays and shows the matrix page.
    knobRegistry.onRevealInMatrix = [this] (int)
    {
        closeOverlays();
        setActivePage (MainPage::matrix);
    };
    // On the matrix page the pulse is left alone; elsewhere the editor repaints.
    knobRegistry.onDestinationPulse = [this] (int)
    {
        if (activePage != MainPage::matrix)
            repaint();
    };
    workspace->matrixPage.onShowMe = [this] { startTutorial ("modulate-filter-cutoff"); };

    footer.onPageSelected = [this] (MainPage page)
    {
        closeOverlays();
        setActivePage (page);
    };
    footer.onHelp = [this] { setOverlay (OverlayKind::help); };
    // The third argument is 0 when a gesture begins, 1 while it moves and 2 when it ends. Begin
    // and end resend the macro's current value.
    footer.onMacroGestureBegin = [this] (int macro) { processor.setMacroValue (macro, processor.getMacroValue (macro), 0); };
    footer.onMacroValueChanged = [this] (int macro, float value) { processor.setMacroValue (macro, value, 1); };
    footer.onMacroGestureEnd = [this] (int macro) { processor.setMacroValue (macro, processor.getMacroValue (macro), 2); };
}

//==============================================================================
void Editor::setActivePage (MainPage page)
{
    if (quickPicker != nullptr && quickPicker->isOpen())
        quickPicker->close();
    // A running tutorial ends on a move to any page other than sound.
    if (isTutorialRunning() && page != MainPage::sound)
        endTutorial (false);

    // The page is recorded in the workspace, the help panel, the footer, the processor and the
    // settings file. On the next open, the file's copy takes priority.
    activePage = page;
    workspace->setPage (static_cast<int> (page));
    helpPanel.setPage (page);
    footer.setActivePage (page);
    footer.setHelpPage (page);
    processor.activeView.store (static_cast<int> (page));

    if (settingsFile != nullptr)
        settingsFile->setValue ("activePage", static_cast<int> (page));

    refreshTutorialCoachBounds();
    // The tooltip layer is raised again after a page change, so it stays above whatever the page
    // brought forward.
    if (tooltipLayer != nullptr)
        tooltipLayer->toFront (false);
    repaint();
}

void Editor::setOverlay (OverlayKind kind)
{
    const bool wasOpen = activeOverlay != OverlayKind::none;
    if (kind != OverlayKind::none)
    {
        if (quickPicker->isOpen())
            quickPicker->close();
        // Focus is remembered only when an overlay opens from none. Going straight from settings
        // to help and then closing still returns focus to what had it before settings opened.
        if (! wasOpen)
            focusBeforeOverlay = juce::Component::getCurrentlyFocusedComponent();
    }

    activeOverlay = kind;

    // The browser is given the current preset key and refreshed before it becomes visible.
    if (kind == OverlayKind::browse)
    {
        presenter.setCurrentPresetKey (processor.getPresetSource());
        browseView->refreshCatalogue();
    }

    // Each overlay is shown only when it is the kind asked for, so at most one shows and none
    // hides all three.
    browseView->setVisible (kind == OverlayKind::browse);
    settingsPanel.setVisible (kind == OverlayKind::settings);
    helpPanel.setVisible (kind == OverlayKind::help);
    helpPanel.setPage (activePage);

    switch (kind)
    {
        case OverlayKind::browse:
            browseView->toFront (true);
            break;
        case OverlayKind::settings:
            settingsPanel.toFront (false);
            // Each time settings open, the panel is synced from the editor's current values,
            // including the largest scale the screen allows.
            settingsPanel.setScale (displayScale);
            updateScaleAvailability();
            settingsPanel.setTooltipsEnabled (showTooltips);
            settingsPanel.setThemeId (themeName);
            settingsPanel.setCustomAccent (customAccentColour());
            settingsPanel.setAppearanceMode (appearanceMode);
            settingsPanel.setAppearanceAdjust (appearanceBrightness, appearanceContrast);
            settingsPanel.grabKeyboardFocus();
            break;
        case OverlayKind::help:
            helpPanel.toFront (true);
            break;
        case OverlayKind::none:
            // Closing after an overlay was open returns the remembered focus. With none open,
            // focus goes to the active page.
            if (wasOpen)
                giveFocusBack (focusBeforeOverlay);
            else
                workspace->focusActivePage();
            break;
    }

    settingsPanel.setBounds (settingsPanelBounds);
    helpPanel.setBounds (helpPanelBounds);
    if (tooltipLayer != nullptr)
        tooltipLayer->toFront (false);
    repaint();
}

void Editor::closeOverlays() { setOverlay (OverlayKind::none); }

void Editor::giveFocusBack (juce::Component::SafePointer<juce::Component>& remembered)
{
    // The remembered component gets focus back only if it still exists and is showing; otherwise
    // the active page takes it. The memory is cleared in every case.
    if (auto* previous = remembered.getComponent(); previous != nullptr && previous->isShowing())
        previous->grabKeyboardFocus();
    else
        workspace->focusActivePage();
    remembered = nullptr;
}

// Called by the focus keeper to put focus on whichever layer is on top.
void Editor::focusWhatShows()
{
    switch (activeOverlay)
    {
        case OverlayKind::settings: settingsPanel.grabKeyboardFocus(); break;
        case OverlayKind::help: helpPanel.grabKeyboardFocus(); break;
        case OverlayKind::browse: browseView->grabKeyboardFocus(); break;
        case OverlayKind::none: workspace->focusActivePage(); break;
    }
}

void Editor::openSettingsPanel() { setOverlay (OverlayKind::settings); }

// The returned callback shows the folder's path in a toast, and only while the editor still
// exists.
std::function<void()> Editor::whenFolderNotOpened (const juce::File& folder)
{
    // Without a file manager the user still learns where the folder is.
    return [safe = juce::Component::SafePointer<Editor> (this), path = folder.getFullPathName()]
    {
        if (safe != nullptr)
            safe->showToast ("No file manager: " + path, corvel::widgets::Toast::warning, settingsNoticeMs);
    };
}

// Applies the clamped scale without fitting it to the screen and without a toast.
// chooseDisplayScale is the path that checks the screen.
void Editor::setDisplayScale (float scale, bool continuousGesture)
{
    applyDisplayScale (clampScale (scale));
    storeDisplayScale (continuousGesture);
}

void Editor::chooseDisplayScale (float scale, bool coalesce)
{
    const auto wanted = clampScale (scale);
    const auto fitting = scaleFittingArea (wanted, screenArea());
    applyDisplayScale (fitting);
    // What shows is what opens next time: a scale the screen could not hold was never seen.
    storeDisplayScale (coalesce);
    updateScaleAvailability();
    // The 0.001 margin ignores float noise. Asking for 1.5 when only 1.25 fits gives "150% does
    // not fit this screen: showing 125%".
    if (fitting < wanted - 0.001f)
        showToast (juce::String (juce::roundToInt (wanted * 100.0f)) + "% does not fit this screen: showing "
                       + juce::String (juce::roundToInt (fitting * 100.0f)) + "%",
                   corvel::widgets::Toast::info);
}

void Editor::applyDisplayScale (float scale)
{
    // displayScale is set before setSize, so resized finds the size equal to scaled() of this
    // scale and keeps it rather than recomputing a rounded one.
    displayScale = scale;
    setSize (scaled (designWidth, displayScale), scaled (designHeight, displayScale));
    content.setTransform (juce::AffineTransform::scale (displayScale));
    settingsPanel.setScale (displayScale);
    keepWindowOnScreen();
}

void Editor::keepWindowOnScreen()
{
    // Only a window of the desktop's own: a host embeds the editor in windows it places itself.
    auto* window = dynamic_cast<juce::TopLevelWindow*> (getTopLevelComponent());
    const auto area = screenArea();
    if (window == nullptr || ! window->isOnDesktop() || area.isEmpty())
        return;
    // The frame stays zero when the peer reports no frame size.
    juce::BorderSize<int> frame;
    if (auto* peer = window->getPeer())
        if (const auto size = peer->getFrameSizeIfPresent())
            frame = *size;
    const auto outer = frame.addedTo (window->getBounds());
    // constrainedWithin moves the outer rectangle inside the area. Only that shift is applied to
    // the window, and its size stays as it is.
    if (const auto inside = outer.constrainedWithin (area); inside != outer)
        window->setTopLeftPosition (window->getPosition() + (inside.getPosition() - outer.getPosition()));
}

void Editor::updateScaleAvailability()
{
    // Tells the panel the largest scale this screen can show, so it can offer no larger one.
    settingsPanel.setLargestScaleAvailable (scaleFittingArea (maxScale, screenArea()));
}

void Editor::fitToTheDisplayShownOn()
{
    // Runs once, on the first tick where the editor shows. The constructor had to fit against the
    // primary display, because the window was not yet on screen.
    if (fittedToItsDisplay || ! isShowing())
        return;
    fittedToItsDisplay = true;
    // Only a window still at the scale it opened at: a size the host or the user gave it since
    // stays as it is.
    if (! sameScale (displayScale, openingScale))
        return;
    // Fits the stored preference again on the display actually used. A preference of 1.5 opened at
    // 1.0 on a small primary display becomes 1.5 when the window appears on a larger one.
    if (const auto fitting = scaleFittingArea (preferredScale, screenArea()); ! sameScale (fitting, displayScale))
    {
        applyDisplayScale (fitting);
        updateScaleAvailability();
    }
}

void Editor::storeDisplayScale (bool coalesce)
{
    if (settingsFile == nullptr)
        return;
    // Continuous gestures such as window drags use the coalesced setter; single choices use the
    // plain one.
    if (coalesce)
        settingsFile->setValueCoalesced ("displayScale", (double) displayScale);
    else
        settingsFile->setValue ("displayScale", (double) displayScale);
}

void Editor::storeAppearanceAdjust()
{
    if (settingsFile != nullptr)
    {
        settingsFile->setValueCoalesced ("appearanceBrightness", (double) appearanceBrightness);
        settingsFile->setValueCoalesced ("appearanceContrast", (double) appearanceContrast);
    }
    settingsPanel.setAppearanceAdjust (appearanceBrightness, appearanceContrast);
}

void Editor::setTooltipsEnabled (bool enabled)
{
    // The layer exists only while tooltips are on. Enabling again keeps the existing layer, and
    // disabling destroys it.
    showTooltips = enabled;
    if (enabled && tooltipLayer == nullptr)
    {
        tooltipLayer = std::make_unique<TooltipLayer> (this);
        tooltipLayer->toFront (false);
    }
    else if (! enabled)
    {
        tooltipLayer.reset();
    }

    if (settingsFile != nullptr)
        settingsFile->setValue ("showTooltips", enabled);
    settingsPanel.setTooltipsEnabled (enabled);
}

void Editor::setSuppressUnsavedChangesWarning (bool suppress)
{
    if (settingsFile != nullptr)
        settingsFile->setValue ("suppressUnsavedChangesWarning", suppress);
}

void Editor::showToast (const juce::String& text, corvel::widgets::Toast::Tone tone, int durationMs)
{
    // The toast is shown on content, so it is scaled with the rest of the interface.
    corvel::widgets::Toast::show (content, text, tone, durationMs);
}

void Editor::refreshModulationIndicators()
{
    matrix::refreshModulationIndicators (knobRegistry, modulationMatrix, processor.engine.displayModSnapshot());
}

//==============================================================================
// The window's ground: a radial gradient from the lifted shade of the ground colour at the centre
// to its shaded one at the corners.
Editor::BackgroundCache Editor::renderBackground (juce::Rectangle<int> bounds, juce::Colour ground)
{
    Editor::BackgroundCache background;
    const auto [lifted, shaded] = theme::groundShades (ground);
    const auto centre = bounds.toFloat().getCentre();
    // The radius is half the diagonal, and the gradient's end point lies that far below the
    // centre, so the corners reach the shaded colour.
    const auto radius = std::hypot ((float) bounds.getWidth(), (float) bounds.getHeight()) * 0.5f;
    background.image = juce::Image (juce::Image::RGB, bounds.getWidth(), bounds.getHeight(), false, juce::SoftwareImageType());
    {
        juce::Graphics g (background.image);
        g.setGradientFill (juce::ColourGradient (lifted, centre, shaded, centre + juce::Point<float> (0.0f, radius), true));
        g.fillAll();
    }
    background.bounds = bounds;
    // Bounds and colour are stored so paint can tell whether this image is stale.
    background.colour = ground.getARGB();
    return background;
}

void Editor::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    if (bounds.isEmpty())
        return;

    const auto ground = tokens().bgGround;
    // A valid future is consumed once. get() waits if the render has not finished, and afterwards
    // the future is no longer valid.
    if (backgroundBeingRendered.valid())
        backgroundCache = backgroundBeingRendered.get();
    // A resize or a new ground colour makes the cache stale, and it is then rendered again here on
    // the painting thread.
    if (backgroundCache.bounds != bounds || backgroundCache.colour != ground.getARGB())
        backgroundCache = renderBackground (bounds, ground);
    // Areas covered by opaque children are clipped out before the image is drawn, so they are not
    // painted twice.
    corvel::widgets::SectionFrame::excludeOpaqueDescendants (g, *this);
    g.drawImageAt (backgroundCache.image, 0, 0);
}

void Editor::paintOverChildren (juce::Graphics& g)
{
    if (! debugGridVisible)
        return;

    // Fixed colours: the grid is a layout aid that must read the same under every theme.
    const juce::Colour fill (255, 213, 177), square (245, 82, 181), cell (124, 216, 255), label (242, 244, 232);

    juce::Graphics::ScopedSaveState saved (g);
    // The grid is drawn in design coordinates, so it lines up with content at any scale.
    g.addTransform (juce::AffineTransform::scale (displayScale));

    const auto area = workspaceBounds.toFloat();
    g.setColour (fill.withAlpha (0.12f));
    g.fillRect (area);

    const auto labelFont = typography::makeFont ({ typography::spec (typography::TextRole::body),
                                                   typography::typeface (typography::TypefaceRole::regular) })
                               .withHeight (12.0f);
    // A 112-pixel pitch from (16, 64) gives 12 columns ending at 1352 and 7 rows ending at 840,
    // the workspace's edges. Each cell is a 104-pixel square holding four 48-pixel squares at
    // offsets 0 and 56.
    for (int row = 0; row < 7; ++row)
    {
        for (int column = 0; column < 12; ++column)
        {
            const auto x = 16.0f + 112.0f * (float) column;
            const auto y = 64.0f + 112.0f * (float) row;
            if (x >= 1360.0f)
                break;
            g.setColour (square.withAlpha (0.36f));
            for (const auto offset : { juce::Point<float> (0, 0), { 56, 0 }, { 0, 56 }, { 56, 56 } })
                g.drawRect (juce::Rectangle<float> (x + offset.x, y + offset.y, 48.0f, 48.0f), 1.0f);
            g.setColour (cell.withAlpha (0.54f));
            g.drawRect (juce::Rectangle<float> (x, y, 104.0f, 104.0f), 2.0f);
            // Only the top row carries the column numbers 1 to 12.
            if (row == 0)
            {
                g.setColour (label.withAlpha (0.72f));
                g.setFont (labelFont);
                g.drawText (juce::String (column + 1), juce::Rectangle<float> (x, y, 104.0f, 24.0f),
                            juce::Justification::centred, false);
            }
        }
    }

    g.setColour (cell.withAlpha (0.7f));
    g.drawRect (area, 2.0f);
}

void Editor::resized()
{
    const auto width = getWidth(), height = getHeight();
    if (width <= 0 || height <= 0)
        return;

    // A size this editor set from its scale keeps that scale: recomputing it from the rounded
    // pixel size would drift (1.1 would come back as 1.09985).
    const bool sizeFromScale = width == scaled (designWidth, displayScale) && height == scaled (designHeight, displayScale);
    // A size from elsewhere, such as the host or a window drag, gives a new scale from the mean
    // ratio. That scale is stored as a coalesced value and shown in the settings panel.
    if (! sizeFromScale)
    {
        const auto s = meanScaleOf (width, height);
        if (! sameScale (s, displayScale))
        {
            displayScale = s;
            storeDisplayScale (true);
            settingsPanel.setScale (displayScale);
        }
    }

    content.setBounds (0, 0, designWidth, designHeight);
    content.setTransform (juce::AffineTransform::scale (displayScale));

    // The light source is set in window pixels, so it is placed again after every size change:
    // centred horizontally, near the top edge, with a falloff equal to the height.
    auto& light = corvel::paint::lightSource();
    light.enabled = true;
    light.x = (float) width * 0.5f;
    light.y = (float) height * 0.04f;
    light.falloff = (float) height;
    light.intensity = 1.0f;

    layoutChildren();
    refreshTutorialCoachBounds();
}

void Editor::layoutChildren()
{
    header.setBounds (headerBounds);
    footer.setBounds (footerBounds);
    workspace->setBounds (workspaceBounds);
    browseView->setBounds (workspaceBounds);
    quickPicker->setBounds (0, 0, designWidth, designHeight);
    quickPicker->setAnchorBounds (header.getNavigatorBounds() + header.getPosition());
    coachOverlay->setBounds (0, 0, designWidth, designHeight);
    settingsPanel.setBounds (settingsPanelBounds);
    helpPanel.setBounds (helpPanelBounds);
}

bool Editor::keyPressed (const juce::KeyPress& key)
{
    // Escape undoes one layer per press, in this order: the picker, then a running tutorial, then
    // an open overlay, then a page other than sound, then routing mode. With none of these active
    // it is not consumed.
    if (key == juce::KeyPress::escapeKey)
    {
        if (quickPicker->isOpen())
        {
            quickPicker->close();
            return true;
        }
        if (isTutorialRunning())
        {
            endTutorial (true);
            return true;
        }
        if (activeOverlay != OverlayKind::none)
        {
            closeOverlays();
            return true;
        }
        if (activePage != MainPage::sound)
        {
            if (knobRegistry.isInRoutingMode())
                knobRegistry.exitRoutingMode();
            setActivePage (MainPage::sound);
            return true;
        }
        if (knobRegistry.isInRoutingMode())
        {
            knobRegistry.exitRoutingMode();
            return true;
        }
    }

    const auto mods = key.getModifiers();
    if (! mods.isCtrlDown())
        return false;

    const auto code = key.getKeyCode();
    // Lower-case letters are folded to upper case, so Ctrl+z and Ctrl+Z match alike.
    const auto upper = code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
    const auto character = key.getTextCharacter();

    if (upper == 'Z' || upper == 'Y')
    {
        // Ctrl+Y and Ctrl+Shift+Z redo, and Ctrl+Z undoes. The key is consumed even when there was
        // nothing to undo, and the display is refreshed only when something changed.
        const bool redo = upper == 'Y' || mods.isShiftDown();
        if (redo ? editorSession.redo() : editorSession.undo())
            refreshPresetDisplay();
        return true;
    }
    // Both the key code and the typed character are checked, since keyboard layouts report these
    // keys differently.
    if (code == '+' || code == '=' || character == '+' || character == '=')
    {
        stepZoom (true);
        return true;
    }
    if (code == '-' || code == '_' || character == '-' || character == '_')
    {
        stepZoom (false);
        return true;
    }
    if (code == '0' || character == '0')
    {
        // Ctrl+0 asks for 100%, fitted to the screen like any other choice.
        chooseDisplayScale (1.0f, false);
        return true;
    }
    if (upper == 'G' && mods.isShiftDown())
    {
        debugGridVisible = ! debugGridVisible;
        repaint();
        return true;
    }
    return false;
}

void Editor::stepZoom (bool up)
{
    // Past the last step the limit itself is used. The 0.001 margin means a scale sitting on a
    // step moves to the next one: from 1.1, up gives 1.25 and down gives 1.0, and from 1.0 down
    // gives 0.75.
    auto next = up ? maxScale : minScale;
    if (up)
    {
        for (const auto step : zoomSteps)
            if (step > displayScale + 0.001f)
            {
                next = step;
                break;
            }
    }
    else
    {
        for (auto it = zoomSteps.rbegin(); it != zoomSteps.rend(); ++it)
            if (*it < displayScale - 0.001f)
            {
                next = *it;
                break;
            }
    }
    chooseDisplayScale (next, false);
}

// Any drag that ends clears the knobs' drop highlights, whether it was dropped or not.
void Editor::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&) { knobRegistry.clearDropHighlights(); }

void Editor::darkModeSettingChanged()
{
    // Only the auto mode follows the desktop's dark mode setting.
    if (appearanceMode == "auto")
        applyTheme();
}

void Editor::timerCallback()
{
    fitToTheDisplayShownOn();
    header.refreshBpm();
    header.setOutputLevel (processor.engine.outputLevelDb());
    refreshModulationIndicators();
    finishTutorialOnRoute();
    noAudioNotice.tick();

    footer.setSampleRate (processor.getSampleRate());
    footer.setCpuLoad (processor.cpuLoad.load (std::memory_order_relaxed));
    // Four macros are shown, and an empty name falls back to M1 to M4.
    for (int i = 0; i < 4; ++i)
    {
        footer.setMacroValue (i, processor.getMacroValue (i));
        const auto name = processor.getMacroName (i);
        footer.setMacroName (i, name.isNotEmpty() ? name : "M" + juce::String (i + 1));
    }

    // A settings file that could not be read was kept aside by the store: said once, by whichever
    // editor of the process ticks first.
    if (settingsFile != nullptr)
        if (const auto kept = settingsFile->takeKeptAsideFile(); kept != juce::File())
            showToast ("Settings unreadable, kept as " + kept.getFileName(), corvel::widgets::Toast::warning,
                       settingsNoticeMs);
    if (settingsFile != nullptr && settingsFile->takeSaveFailure())
        showToast ("Settings cannot be saved to " + pathForUser (settingsFile->getFile()), corvel::widgets::Toast::warning,
                   settingsNoticeMs);

    // The dirty state is checked again before it is read. The preset display is redrawn only when
    // the flag changes, or when the rename editor has closed without onRename clearing
    // renamingPreset.
    processor.recheckDirtyState();
    const auto dirty = processor.stateDirty.load();
    const bool renameClosed = renamingPreset && header.getPresetNavigator().getNameEditor() == nullptr;
    if (renameClosed)
        renamingPreset = false;
    if (dirty != lastDirtyFlag || renameClosed)
    {
        lastDirtyFlag = dirty;
        refreshPresetDisplay();
    }
}
} // namespace vantrel::ui
