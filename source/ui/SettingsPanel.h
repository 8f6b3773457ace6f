#pragma once

#include "corvel/widgets/ComboBox.h"
#include "corvel/widgets/CommandButton.h"
#include "corvel/widgets/IconButton.h"
#include "corvel/widgets/InlineChipSlider.h"
#include "corvel/widgets/SectionHeader.h"
#include "corvel/widgets/Tab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace vantrel::ui::widgets
{
/** The settings overlay: a card with a fixed header over a scrolling body of four sections
    (display, appearance, presets, about). It owns no settings: every action is reported through
    its callbacks, and the editor shows the current values with the setters, which call no
    callback. A theme file dropped anywhere on it is reported too. */
class SettingsPanel : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    SettingsPanel();
    ~SettingsPanel() override;

    // Set by the editor; each is called only when set.
    std::function<void (float)> onScaleChanged;
    std::function<void (bool)> onTooltipsChanged;
    std::function<void()> onOpenPresetFolder;
    std::function<void (juce::String)> onThemeSelected;
    std::function<void (juce::String)> onAppearanceModeChanged;
    std::function<void (float)> onAccentHueChanged;
    std::function<void (float)> onBrightnessChanged;
    std::function<void (float)> onContrastChanged;
    std::function<void()> onResetAppearance;
    std::function<void()> onImportTheme;
    std::function<void()> onOpenThemesFolder;
    std::function<void()> onResetDialogWarnings;
    std::function<void (const juce::File&)> onThemeFileDropped;
    std::function<void()> onClose;

    /** Lights the tab of that scale (to the whole percent); a scale between the tabs, as a
        corner drag or a host leaves it, lights none and shows its percentage beside "Scale". */
    void setScale (float scale);
    /** The tabs of larger scales than this one show as unavailable (their window would not fit
        the screen), with a line beside them that says so; the others as available. */
    void setLargestScaleAvailable (float scale);
    void setTooltipsEnabled (bool enabled);
    void setAppearanceAdjust (float brightness, float contrast);
    /** "auto", "light" or "dark" exactly; any other text lights AUTO. */
    void setAppearanceMode (const juce::String& mode);
    /** Shows the accent's hue (OKLCH, 0..360 degrees) on the HUE slider. */
    void setCustomAccent (juce::Colour accent);
    /** Selects the built-in theme of that id, "Custom" for "custom" (which also shows the custom
        accent row), or nothing. */
    void setThemeId (const juce::String& id);

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The height of the scrolled body's content for the current custom-row state. */
    int contentHeight() const noexcept { return customThemeShown ? 1120 : 1040; }
    bool isCustomThemeShown() const noexcept { return customThemeShown; }

    // The parts, for the tests and the screenshot tool.
    class Body;
    Body& getBody() noexcept { return *body; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Button& getCloseButton() noexcept { return closeButton; }
    juce::Button& getScaleTab (int index) noexcept { return *scaleTabs[(size_t) index]; }
    juce::Button& getTooltipsTab (bool on) noexcept { return on ? tooltipsOnTab : tooltipsOffTab; }
    juce::Button& getModeTab (int index) noexcept { return *modeTabs[(size_t) index]; }
    juce::ComboBox& getThemeBox() noexcept { return themeBox; }
    juce::Slider& getHueSlider() noexcept { return hueSlider; }
    juce::Slider& getBrightnessSlider() noexcept { return brightnessSlider; }
    juce::Slider& getContrastSlider() noexcept { return contrastSlider; }
    juce::Label& getCustomAccentLabel() noexcept { return customAccentLabel; }
    juce::Label& getScaleLabel() noexcept { return scaleLabel; }
    juce::Label& getScaleFitNote() noexcept { return scaleFitNote; }
    juce::Button& getImportButton() noexcept { return importButton; }
    juce::Button& getThemesFolderButton() noexcept { return themesFolderButton; }
    juce::Button& getResetAppearanceButton() noexcept { return resetAppearanceButton; }
    juce::Button& getOpenPresetFolderButton() noexcept { return openPresetFolderButton; }
    juce::Button& getResetDialogWarningsButton() noexcept { return resetDialogWarningsButton; }
    juce::Label& getProductLabel() noexcept { return productLabel; }
    juce::Label& getFrameworkLabel() noexcept { return frameworkLabel; }
    juce::Label& getTaglineLabel() noexcept { return taglineLabel; }

    class Body : public juce::Component
    {
    public:
        explicit Body (SettingsPanel& owner) : panel (owner) {}
        void paint (juce::Graphics& g) override { panel.paintBody (g); }
        void resized() override { panel.resizedBody (getLocalBounds()); }

    private:
        SettingsPanel& panel;
    };

private:
    void paintBody (juce::Graphics& g);
    void resizedBody (juce::Rectangle<int> bounds);

    std::unique_ptr<Body> body;
    juce::Viewport viewport;
    corvel::widgets::SectionHeader header { "SETTINGS" };
    juce::Label subtitle;
    corvel::widgets::IconButton closeButton;

    corvel::widgets::SectionHeader displayHeader { "DISPLAY" };
    juce::Label scaleLabel, scaleFitNote, tooltipsLabel;
    std::vector<std::unique_ptr<corvel::widgets::Tab>> scaleTabs;
    corvel::widgets::Tab tooltipsOnTab { "On" }, tooltipsOffTab { "Off" };

    corvel::widgets::SectionHeader appearanceHeader { "APPEARANCE" };
    juce::Label modeLabel;
    std::vector<std::unique_ptr<corvel::widgets::Tab>> modeTabs;
    juce::Label themeLabel;
    corvel::widgets::ComboBox themeBox;
    juce::Label customAccentLabel;
    corvel::widgets::InlineChipSlider hueSlider { "HUE" };
    corvel::widgets::CommandButton importButton { "Import JSON", 0 };
    corvel::widgets::CommandButton themesFolderButton { "Themes folder", 0 };
    juce::Label adjustLabel;
    corvel::widgets::InlineChipSlider brightnessSlider { "BRIGHTNESS" }, contrastSlider { "CONTRAST" };
    corvel::widgets::CommandButton resetAppearanceButton { "Reset", 0 };

    corvel::widgets::SectionHeader presetsHeader { "PRESETS" };
    juce::Label userPresetsLabel;
    corvel::widgets::CommandButton openPresetFolderButton { "Open preset folder", 0 };
    juce::Label dialogsLabel;
    corvel::widgets::CommandButton resetDialogWarningsButton { "Reset dialog warnings", 0 };

    corvel::widgets::SectionHeader aboutHeader { "ABOUT" };
    juce::Label productLabel, frameworkLabel, taglineLabel;

    bool customThemeShown = false;
    std::vector<int> sectionTops;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};

/** The OKLCH hue of a colour in degrees, 0..360. */
float oklchHueDegrees (juce::Colour colour);
} // namespace vantrel::ui::widgets
