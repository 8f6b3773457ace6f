/*
 * Builds the settings panel: a fixed header with a subtitle and a close button over a scrolling
 * body that holds the display, appearance, presets and about sections. A click or value change on
 * a control calls one of the panel's std::function callbacks, any of which may be empty. The owner
 * pushes state back through the set methods, which change controls with dontSendNotification so
 * that pushing never calls back. resized lays out the frame and sizes the body. resizedBody places
 * the body's children and records in sectionTops the divider lines that paintBody draws.
 */
#include "ui/SettingsPanel.h"

#include "ui/TokenPalette.h"
#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/IconSet.h"
#include "ui/theme/Oklab.h"
#include "ui/theme/Recolour.h"
#include "ui/theme/Typography.h"

#include "corvel/widgets/SurfacePainter.h"

#include <cmath>

namespace vantrel::ui::widgets
{
namespace
{
// Radio groups make each row of tabs exclusive; all the tabs are children of the body, so the
// three ids must differ.
constexpr int scaleGroup = 7331;
constexpr int tooltipsGroup = 7332;
constexpr int modeGroup = 7333;
// Built-in themes take combo ids 1 to numBuiltInThemes, so this id must stay above that count.
constexpr int customItemId = 9001;
// scaleSteps and scaleTexts run in parallel and index scaleTabs; resizedBody lays out exactly four
// scale tabs.
constexpr float scaleSteps[] { 0.75f, 1.0f, 1.25f, 1.5f };
const char* const scaleTexts[] { "75%", "100%", "125%", "150%" };
// These ids go to onAppearanceModeChanged and are matched in setAppearanceMode; resizedBody lays
// out exactly three mode tabs.
const char* const modeIds[] { "auto", "light", "dark" };
const char* const modeTexts[] { "AUTO", "LIGHT", "DARK" };

constexpr int labelRow = 24;
constexpr int controlRow = 48;
constexpr int rowGap = 8;
constexpr int cellGap = 4;

// Only components that take a tooltip get one; every component gets the title and the description.
void describe (juce::Component& c, const juce::String& title, const juce::String& tooltip, const juce::String& description)
{
    c.setTitle (title);
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&c))
        client->setTooltip (tooltip);
    c.setDescription (description);
}

void setUpLabel (juce::Label& label, const juce::String& text, juce::Colour colour)
{
    configureThemedLabel (label, text.toRawUTF8(), typography::font (typography::TextRole::bodySmall), colour);
}

void setUpCommandButton (corvel::widgets::CommandButton& button, bool folderIcon)
{
    if (folderIcon)
        button.setIcon (makeIconPainter (IconId::folderOpen, 16), 16);
    button.setWantsKeyboardFocus (true);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

// A step of 0 leaves the slider continuous. The value is set without notification, so building the
// panel fires no callback, and a double-click returns the slider to reset.
void setUpSlider (corvel::widgets::InlineChipSlider& slider, double low, double high, double step, double initial,
                  double reset)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setVelocityBasedMode (false);
    slider.setSliderSnapsToMousePosition (true);
    slider.setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    slider.setRange (low, high, step);
    slider.setValue (initial, juce::dontSendNotification);
    slider.setDoubleClickReturnValue (true, reset);
}

/** Rows of a section body, taken from the top. */
struct RowCutter
{
    juce::Rectangle<int> area;

    // label takes up to 24 px with no gap and control takes up to 48 px then an 8 px gap if more
    // than 8 remains. For a 160 px display body: 24, 48+8, 24, 48 leaves 8, so no trailing gap is
    // cut.
    juce::Rectangle<int> label() { return area.removeFromTop (juce::jmin (labelRow, area.getHeight())); }

    juce::Rectangle<int> control()
    {
        auto row = area.removeFromTop (juce::jmin (controlRow, area.getHeight()));
        if (area.getHeight() > rowGap)
            area.removeFromTop (rowGap);
        return row;
    }

    juce::Rectangle<int> last() { return area.removeFromTop (juce::jmin (controlRow, area.getHeight())); }
};

/** Places the components in equal cells 4 apart; the last takes what remains. */
void layoutCells (juce::Rectangle<int> row, std::initializer_list<juce::Component*> cells)
{
    // cells must not be empty. A 303 px row with four cells gives (303 - 12) / 4 = 72 each, and
    // the last gets 303 - 3 × 76 = 75, absorbing the remainder.
    const auto count = (int) cells.size();
    const auto width = juce::jmax (0, (row.getWidth() - cellGap * (count - 1)) / count);
    auto index = 0;
    for (auto* cell : cells)
    {
        if (++index == count)
        {
            cell->setBounds (row);
            break;
        }
        cell->setBounds (row.removeFromLeft (juce::jmin (width, row.getWidth())));
        row.removeFromLeft (juce::jmin (cellGap, row.getWidth()));
    }
}

bool isThemeFile (const juce::String& path)
{
    // Only the extension is checked; the file is not opened here.
    return juce::File::createFileWithoutCheckingPath (path).hasFileExtension ("json");
}
} // namespace

float oklchHueDegrees (juce::Colour colour)
{
    const auto lab = theme::oklabFromColour (colour);
    // The OKLCh hue is the angle of (a, b) folded into 0 to 360: a = 0.1, b = -0.1 gives -45,
    // stored as 315. A grey with a = b = 0 gives 0.
    auto hue = std::atan2 (lab.b, lab.a) * 180.0 / juce::MathConstants<double>::pi;
    if (hue < 0.0)
        hue += 360.0;
    return (float) hue;
}

SettingsPanel::SettingsPanel()
    : body (std::make_unique<Body> (*this)),
      closeButton ("Close settings", makeIconPainter (IconId::close, 16))
{
    setOpaque (true);
    setWantsKeyboardFocus (true);
    setTitle ("Settings panel");

    const auto secondary = tokens().textSecondary;
    const auto tertiary = tokens().textTertiary;

    setUpLabel (subtitle, "Editor preferences and local files.", tertiary);
    describe (closeButton, "Close settings", "Close settings", "Close the settings panel.");
    // Each callback is tested before the call because the owner may leave any of them empty.
    closeButton.onClick = [this] { if (onClose) onClose(); };

    // DISPLAY
    setUpLabel (scaleLabel, "Scale", secondary);
    setUpLabel (scaleFitNote, "Larger sizes do not fit this screen", tertiary);
    scaleFitNote.setJustificationType (juce::Justification::centredRight);
    setUpLabel (tooltipsLabel, "Tooltips", secondary);
    for (size_t i = 0; i < std::size (scaleSteps); ++i)
    {
        auto tab = std::make_unique<corvel::widgets::Tab> (scaleTexts[i]);
        const auto text = juce::String (juce::roundToInt (scaleSteps[i] * 100.0f)) + "% editor scale";
        tab->setTitle (text);
        tab->setTooltip (text);
        tab->setRadioGroupId (scaleGroup, juce::dontSendNotification);
        // A click only reports the step; the tab lights when the owner answers through setScale.
        tab->setClickingTogglesState (false);
        tab->onClick = [this, scale = scaleSteps[i]] { if (onScaleChanged) onScaleChanged (scale); };
        scaleTabs.push_back (std::move (tab));
    }
    describe (tooltipsOnTab, "Show tooltips", "Show tooltips", {});
    describe (tooltipsOffTab, "Hide tooltips", "Hide tooltips", {});
    for (auto* tab : { &tooltipsOnTab, &tooltipsOffTab })
    {
        tab->setRadioGroupId (tooltipsGroup, juce::dontSendNotification);
        // Tooltip tabs light themselves on click, and the radio group unlights the other one.
        tab->setClickingTogglesState (true);
    }
    tooltipsOnTab.onClick = [this] { if (onTooltipsChanged) onTooltipsChanged (true); };
    tooltipsOffTab.onClick = [this] { if (onTooltipsChanged) onTooltipsChanged (false); };

    // APPEARANCE
    setUpLabel (modeLabel, "Mode", secondary);
    for (size_t i = 0; i < std::size (modeIds); ++i)
    {
        auto tab = std::make_unique<corvel::widgets::Tab> (modeTexts[i]);
        const auto text = juce::String (modeIds[i]) + " appearance mode";
        tab->setTitle (text);
        tab->setTooltip (text);
        tab->setRadioGroupId (modeGroup, juce::dontSendNotification);
        tab->setClickingTogglesState (false);
        // As with scale, a mode tab is lit only by setAppearanceMode.
        tab->onClick = [this, id = juce::String (modeIds[i])] { if (onAppearanceModeChanged) onAppearanceModeChanged (id); };
        modeTabs.push_back (std::move (tab));
    }

    setUpLabel (themeLabel, "Theme", secondary);
    for (int row = 0; row < theme::numBuiltInThemes; ++row)
        themeBox.addItem (theme::builtInThemeAt (row).displayName, row + 1);
    themeBox.addItem ("Custom", customItemId);
    themeBox.setTextWhenNothingSelected ("Theme");
    themeBox.setTitle ("Theme");
    themeBox.setTooltip ("Editor colour theme");
    themeBox.onChange = [this]
    {
        // An id that is neither custom nor a built-in row, such as 0, passes an empty theme id on.
        const auto id = themeBox.getSelectedId();
        juce::String themeId;
        if (id == customItemId)
            themeId = "custom";
        else if (id >= 1 && id <= theme::numBuiltInThemes)
            themeId = theme::builtInThemeAt (id - 1).id;
        if (onThemeSelected)
            onThemeSelected (themeId);
    };

    setUpLabel (customAccentLabel, "Custom accent", secondary);
    // Hue runs from 0 to 360 in whole degrees; a double-click resets it to 100.
    setUpSlider (hueSlider, 0.0, 360.0, 1.0, 0.0, 100.0);
    hueSlider.setValueFormatter ([] (double v) { return juce::String (juce::roundToInt (v)) + juce::String::fromUTF8 ("\xc2\xb0"); });
    describe (hueSlider, "Custom theme hue", "Rotate the generated custom theme accent hue", {});
    hueSlider.onValueChange = [this] { if (onAccentHueChanged) onAccentHueChanged ((float) hueSlider.getValue()); };

    describe (importButton, "Import theme JSON", "Import a theme JSON file", "Choose a JSON file to import as a custom theme.");
    setUpCommandButton (importButton, true);
    importButton.onClick = [this] { if (onImportTheme) onImportTheme(); };
    describe (themesFolderButton, "Open themes folder", "Open themes folder", "Open the folder used for custom theme files.");
    setUpCommandButton (themesFolderButton, true);
    themesFolderButton.onClick = [this] { if (onOpenThemesFolder) onOpenThemesFolder(); };

    setUpLabel (adjustLabel, "Adjust", secondary);
    setUpSlider (brightnessSlider, -0.1, 0.1, 0.0, 0.0, 0.0);
    brightnessSlider.setValueFormatter ([] (double v)
    {
        // Shows the brightness shift as a signed percentage: 0.05 reads +5%, -0.034 reads -3%, 0
        // reads 0%.
        const auto percent = juce::roundToInt (v * 100.0);
        return (percent > 0 ? "+" : "") + juce::String (percent) + "%";
    });
    describe (brightnessSlider, "Brightness", "Shifts surface lightness (perceptual OKLab L). Double-click to reset.", {});
    brightnessSlider.onValueChange = [this] { if (onBrightnessChanged) onBrightnessChanged ((float) brightnessSlider.getValue()); };
    // Contrast is a continuous factor from 0.8 to 1.2, shown with two decimals and reset to 1.0.
    setUpSlider (contrastSlider, 0.8, 1.2, 0.0, 1.0, 1.0);
    contrastSlider.setValueFormatter ([] (double v) { return juce::String (v, 2) + juce::String::fromUTF8 ("\xc3\x97"); });
    describe (contrastSlider, "Contrast", "Scales text-vs-surface contrast (perceptual OKLab L). Double-click to reset.", {});
    contrastSlider.onValueChange = [this] { if (onContrastChanged) onContrastChanged ((float) contrastSlider.getValue()); };
    describe (resetAppearanceButton, "Reset brightness and contrast", "Reset brightness and contrast to defaults",
              "Reset brightness and contrast to their theme defaults.");
    setUpCommandButton (resetAppearanceButton, false);
    resetAppearanceButton.onClick = [this] { if (onResetAppearance) onResetAppearance(); };

    // PRESETS
    setUpLabel (userPresetsLabel, "User presets", secondary);
    describe (openPresetFolderButton, "Open user preset folder", "Open user preset folder",
              "Open the folder used for user presets.");
    setUpCommandButton (openPresetFolderButton, true);
    openPresetFolderButton.onClick = [this] { if (onOpenPresetFolder) onOpenPresetFolder(); };
    setUpLabel (dialogsLabel, "Dialogs", secondary);
    describe (resetDialogWarningsButton, "Reset dialog warnings", "Show hidden confirmation dialogs again",
              "Show confirmation dialogs hidden with don't show again.");
    setUpCommandButton (resetDialogWarningsButton, false);
    resetDialogWarningsButton.onClick = [this] { if (onResetDialogWarnings) onResetDialogWarnings(); };

    // ABOUT
    setUpLabel (productLabel, juce::String ("Vantrel ") + JucePlugin_VersionString, tertiary);
    setUpLabel (frameworkLabel, juce::SystemStats::getJUCEVersion(), tertiary);
    setUpLabel (taglineLabel, "Phase distortion bass synth.", tertiary);

    // The body's children, in the order of the sections.
    auto& b = *body;
    // scaleFitNote, customAccentLabel and hueSlider are added hidden; setLargestScaleAvailable and
    // setThemeId show them.
    b.addAndMakeVisible (displayHeader);
    b.addAndMakeVisible (scaleLabel);
    b.addChildComponent (scaleFitNote);
    b.addAndMakeVisible (tooltipsLabel);
    for (auto& tab : scaleTabs)
        b.addAndMakeVisible (*tab);
    b.addAndMakeVisible (tooltipsOnTab);
    b.addAndMakeVisible (tooltipsOffTab);
    b.addAndMakeVisible (appearanceHeader);
    b.addAndMakeVisible (modeLabel);
    for (auto& tab : modeTabs)
        b.addAndMakeVisible (*tab);
    b.addAndMakeVisible (themeLabel);
    b.addAndMakeVisible (themeBox);
    b.addChildComponent (customAccentLabel);
    b.addChildComponent (hueSlider);
    b.addAndMakeVisible (importButton);
    b.addAndMakeVisible (themesFolderButton);
    b.addAndMakeVisible (adjustLabel);
    b.addAndMakeVisible (brightnessSlider);
    b.addAndMakeVisible (contrastSlider);
    b.addAndMakeVisible (resetAppearanceButton);
    b.addAndMakeVisible (presetsHeader);
    b.addAndMakeVisible (userPresetsLabel);
    b.addAndMakeVisible (openPresetFolderButton);
    b.addAndMakeVisible (dialogsLabel);
    b.addAndMakeVisible (resetDialogWarningsButton);
    b.addAndMakeVisible (aboutHeader);
    b.addAndMakeVisible (productLabel);
    b.addAndMakeVisible (frameworkLabel);
    b.addAndMakeVisible (taglineLabel);

    // The viewport does not own the body; the unique_ptr does.
    viewport.setViewedComponent (body.get(), false);
    // Only a vertical bar, shown when the body is taller than the view.
    viewport.setScrollBarsShown (true, false, true, false);
    viewport.setScrollBarThickness (8);
    viewport.getVerticalScrollBar().setAutoHide (false);
    // One scroll step is 24 px, the height of a label row.
    viewport.setSingleStepSizes (0, 24);
    viewport.setWantsKeyboardFocus (false);

    addAndMakeVisible (header);
    addAndMakeVisible (subtitle);
    addAndMakeVisible (closeButton);
    addAndMakeVisible (viewport);
}

SettingsPanel::~SettingsPanel()
{
    // Detaches the body first, so the viewport holds no pointer to it whichever member is
    // destroyed first.
    viewport.setViewedComponent (nullptr, false);
}

//==============================================================================
void SettingsPanel::setScale (float scale)
{
    // Compares rounded percentages rather than floats: 1.2499 lights the 125% tab, while 1.1
    // lights none and the label reads Scale (110%).
    const auto percent = juce::roundToInt (scale * 100.0f);
    auto onATab = false;
    for (size_t i = 0; i < scaleTabs.size(); ++i)
    {
        const auto lit = juce::roundToInt (scaleSteps[i] * 100.0f) == percent;
        scaleTabs[i]->setToggleState (lit, juce::dontSendNotification);
        onATab = onATab || lit;
    }
    scaleLabel.setText (onATab ? juce::String ("Scale") : "Scale (" + juce::String (percent) + "%)",
                        juce::dontSendNotification);
}

void SettingsPanel::setLargestScaleAvailable (float scale)
{
    for (size_t i = 0; i < scaleTabs.size(); ++i)
    {
        // The 0.001 slack lets a largest scale computed as 1.2499 still enable the 125% tab.
        const bool fits = scaleSteps[i] <= scale + 0.001f;
        const auto text = juce::String (juce::roundToInt (scaleSteps[i] * 100.0f)) + "% editor scale";
        scaleTabs[i]->setEnabled (fits);
        scaleTabs[i]->setTooltip (fits ? text : text + " (does not fit this screen)");
    }
    // Said beside the tabs too, so it reads with tooltips off.
    scaleFitNote.setVisible (scale < scaleSteps[std::size (scaleSteps) - 1] - 0.001f);
}

void SettingsPanel::setTooltipsEnabled (bool enabled)
{
    tooltipsOnTab.setToggleState (enabled, juce::dontSendNotification);
    tooltipsOffTab.setToggleState (! enabled, juce::dontSendNotification);
}

void SettingsPanel::setAppearanceAdjust (float brightness, float contrast)
{
    brightnessSlider.setValue (brightness, juce::dontSendNotification);
    contrastSlider.setValue (contrast, juce::dontSendNotification);
}

void SettingsPanel::setAppearanceMode (const juce::String& mode)
{
    // A mode matching no id lights the first tab, auto.
    auto lit = 0;
    for (int i = 0; i < (int) std::size (modeIds); ++i)
        if (mode == modeIds[i])
            lit = i;
    for (int i = 0; i < (int) modeTabs.size(); ++i)
        modeTabs[(size_t) i]->setToggleState (i == lit, juce::dontSendNotification);
}

void SettingsPanel::setCustomAccent (juce::Colour accent)
{
    // Only the hue is taken from the accent; its lightness and chroma have no control here.
    hueSlider.setValue (oklchHueDegrees (accent), juce::dontSendNotification);
}

void SettingsPanel::setThemeId (const juce::String& id)
{
    // An unknown id leaves item 0, so the box shows its nothing-selected text, Theme.
    auto item = 0;
    if (id == "custom")
        item = customItemId;
    else
        for (int row = 0; row < theme::numBuiltInThemes; ++row)
            if (id == theme::builtInThemeAt (row).id)
                item = row + 1;

    themeBox.setSelectedId (item, juce::dontSendNotification);
    customThemeShown = id == "custom";
    if (customThemeShown)
        themeBox.setText ("Custom", juce::dontSendNotification);
    customAccentLabel.setVisible (customThemeShown);
    hueSlider.setVisible (customThemeShown);
    // Lays out again, so the appearance body grows or shrinks by the 80 px of the accent row.
    resized();
    body->repaint();
}

//==============================================================================
bool SettingsPanel::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Accepts a drag as soon as any of the paths ends in .json.
    for (const auto& path : files)
        if (isThemeFile (path))
            return true;
    return false;
}

void SettingsPanel::filesDropped (const juce::StringArray& files, int, int)
{
    // Only the first theme file is handed on; the rest of the drop is ignored.
    for (const auto& path : files)
    {
        if (isThemeFile (path))
        {
            if (onThemeFileDropped)
                onThemeFileDropped (juce::File (path));
            return;
        }
    }
}

//==============================================================================
void SettingsPanel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    // After the card surface, a 1 px line at the left edge at 80% alpha and one at the right edge.
    corvel::paint::drawSurface (g, bounds, corvel::SurfaceKind::surfaceCard);
    g.setColour (tokens().borderHair.withMultipliedAlpha (0.8f));
    g.fillRect (bounds.getX(), bounds.getY(), 1, bounds.getHeight());
    g.setColour (tokens().borderHair);
    g.fillRect (bounds.getRight() - 1, bounds.getY(), 1, bounds.getHeight());
}

void SettingsPanel::resized()
{
    // Column inside a 16 px inset: a 48 px header row, a 24 px subtitle with 16 px below it, and
    // the viewport taking the rest.
    const auto area = getLocalBounds().reduced (16);
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.flexWrap = juce::FlexBox::Wrap::noWrap;
    column.alignContent = juce::FlexBox::AlignContent::stretch;
    column.alignItems = juce::FlexBox::AlignItems::stretch;
    column.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    column.items.add (juce::FlexItem().withHeight (48.0f));
    column.items.add (juce::FlexItem (subtitle).withHeight (24.0f).withMargin (juce::FlexItem::Margin (0, 0, 16, 0)));
    column.items.add (juce::FlexItem (viewport).withFlex (1.0f));
    // jmax keeps the size from going negative when the panel is under 32 px on a side.
    column.performLayout (juce::Rectangle<int> (area.getX(), area.getY(), juce::jmax (0, area.getWidth()),
                                                juce::jmax (0, area.getHeight())));

    // The header item has no component, so its computed bounds are read back. A 300 × 48 row puts
    // the close button in the rightmost 48 px square and gives the header the other 252 px.
    auto headerRow = column.items.getReference (0).currentBounds.getSmallestIntegerContainer();
    if (headerRow.getWidth() > 0 && headerRow.getHeight() > 0)
    {
        const auto cell = headerRow.removeFromRight (juce::jmin (48, headerRow.getWidth()));
        closeButton.setBounds (cell.withSizeKeepingCentre (juce::jmin (48, cell.getWidth()),
                                                           juce::jmin (48, headerRow.getHeight())));
    }
    else
    {
        closeButton.setBounds ({});
    }
    header.setBounds (headerRow);

    const auto viewHeight = viewport.getHeight();
    const auto content = contentHeight();
    // The bar's 8 px are taken from the width only when the content is taller than the view. The
    // body is at least as tall as the view, so it always fills it.
    const auto width = viewport.getWidth() - (viewHeight < content ? viewport.getScrollBarThickness() : 0);
    // The size only: the body's place is the viewport's scroll position, which a new layout (the
    // custom accent row shown, a theme applied) must not reset.
    body->setSize (juce::jmax (1, width), juce::jmax (viewHeight, content));
}

void SettingsPanel::resizedBody (juce::Rectangle<int> bounds)
{
    auto area = bounds.reduced (16);
    // sectionTops is rebuilt on every layout, so paintBody always draws the current section
    // boundaries.
    sectionTops.clear();

    // A header takes up to 24 px and then an 8 px gap if more than 8 remains; once space runs out,
    // headers get empty bounds.
    const auto placeHeader = [&area] (juce::Component& sectionHeader)
    {
        if (area.isEmpty())
        {
            sectionHeader.setBounds ({});
            return;
        }
        sectionHeader.setBounds (area.removeFromTop (juce::jmin (24, area.getHeight())));
        if (area.getHeight() > 8)
            area.removeFromTop (8);
    };
    // A section body takes its height plus a 16 px gap before the next header.
    const auto sectionBody = [&area] (int height)
    {
        if (area.isEmpty())
            return juce::Rectangle<int>();
        auto rows = area.removeFromTop (juce::jmin (height, area.getHeight()));
        if (area.getHeight() > 16)
            area.removeFromTop (16);
        return rows;
    };

    // Each divider sits 8 px above its header, halfway into the 16 px gap. The first falls at y =
    // 8 inside the 16 px inset.
    sectionTops.push_back (area.getY() - 8);
    placeHeader (displayHeader);
    {
        RowCutter rows { sectionBody (160) };
        const auto scaleRow = rows.label();
        scaleLabel.setBounds (scaleRow);
        scaleFitNote.setBounds (scaleRow);
        layoutCells (rows.control(), { scaleTabs[0].get(), scaleTabs[1].get(), scaleTabs[2].get(), scaleTabs[3].get() });
        tooltipsLabel.setBounds (rows.label());
        layoutCells (rows.control(), { &tooltipsOnTab, &tooltipsOffTab });
    }

    sectionTops.push_back (area.getY() - 8);
    placeHeader (appearanceHeader);
    {
        // Display and presets need 160 and 152 px. Appearance needs 400 px: 24 + 56 + 24 + 56 + 56
        // + 24 + 56 + 56 + 48. The accent label and slider add 80.
        RowCutter rows { sectionBody (customThemeShown ? 480 : 400) };
        modeLabel.setBounds (rows.label());
        layoutCells (rows.control(), { modeTabs[0].get(), modeTabs[1].get(), modeTabs[2].get() });
        themeLabel.setBounds (rows.label());
        themeBox.setBounds (rows.control());
        if (customThemeShown)
        {
            customAccentLabel.setBounds (rows.label());
            hueSlider.setBounds (rows.control());
        }
        else
        {
            customAccentLabel.setBounds ({});
            hueSlider.setBounds ({});
        }
        auto folderRow = rows.control();
        // Import gets two thirds after the gap: a 300 px row gives (300 - 4) × 2 / 3 = 197, a 4 px
        // gap, and 99 for the folder button.
        importButton.setBounds (folderRow.removeFromLeft (juce::jmax (0, (folderRow.getWidth() - cellGap) * 2 / 3)));
        folderRow.removeFromLeft (juce::jmin (cellGap, folderRow.getWidth()));
        themesFolderButton.setBounds (folderRow);
        adjustLabel.setBounds (rows.label());
        brightnessSlider.setBounds (rows.control());
        contrastSlider.setBounds (rows.control());
        resetAppearanceButton.setBounds (rows.last());
    }

    sectionTops.push_back (area.getY() - 8);
    placeHeader (presetsHeader);
    {
        RowCutter rows { sectionBody (152) };
        userPresetsLabel.setBounds (rows.label());
        openPresetFolderButton.setBounds (rows.control());
        dialogsLabel.setBounds (rows.label());
        resetDialogWarningsButton.setBounds (rows.last());
    }

    sectionTops.push_back (area.getY() - 8);
    placeHeader (aboutHeader);
    // Once space has run out, the about labels get empty bounds and layout stops.
    if (area.isEmpty())
    {
        productLabel.setBounds ({});
        frameworkLabel.setBounds ({});
        taglineLabel.setBounds ({});
        return;
    }
    auto versions = area.removeFromTop (juce::jmin (24, area.getHeight()));
    // The two version labels share one row, halved around an 8 px gap: 300 px gives 146 and 146.
    productLabel.setBounds (versions.removeFromLeft (juce::jmax (0, (versions.getWidth() - 8) / 2)));
    if (versions.getWidth() > 8)
        versions.removeFromLeft (8);
    frameworkLabel.setBounds (versions);
    // The tagline gets a row of its own under the versions.
    taglineLabel.setBounds (area.removeFromTop (juce::jmin (24, area.getHeight())));
}

void SettingsPanel::paintBody (juce::Graphics& g)
{
    g.setColour (tokens().borderHair.withAlpha (0.55f));
    // The lines span the body less its 16 px insets on each side, starting at x = 16.
    const auto width = juce::jmax (0, body->getWidth() - 32);
    for (const auto top : sectionTops)
        g.fillRect (16, top, width, 1);
}
} // namespace vantrel::ui::widgets
