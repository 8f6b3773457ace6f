#pragma once

#include "ui/StandInPanel.h"

#include <functional>

namespace vantrel::ui::widgets
{
/** The settings overlay. It owns no settings: it reports every action through its callbacks and
    shows what the editor tells it. */
class SettingsPanel : public StandInPanel
{
public:
    SettingsPanel();
    ~SettingsPanel() override;

    void setScale (float scale) { shownScale = scale; }
    float getShownScale() const noexcept { return shownScale; }
    float getShownBrightness() const noexcept { return shownBrightness; }
    float getShownContrast() const noexcept { return shownContrast; }
    bool areTooltipsShown() const noexcept { return tooltipsShown; }
    void setTooltipsEnabled (bool enabled) { tooltipsShown = enabled; }
    void setThemeId (const juce::String& id) { themeId = id; }
    void setCustomAccent (juce::Colour accent) { customAccent = accent; }
    void setAppearanceMode (const juce::String& mode) { appearanceMode = mode; }
    void setAppearanceAdjust (float brightness, float contrast)
    {
        shownBrightness = brightness;
        shownContrast = contrast;
    }

    std::function<void()> onClose, onOpenPresetFolder, onResetAppearance, onImportTheme, onOpenThemesFolder,
        onResetDialogWarnings;
    std::function<void (float)> onScaleChanged, onAccentHueChanged, onBrightnessChanged, onContrastChanged;
    std::function<void (bool)> onTooltipsChanged;
    std::function<void (const juce::String&)> onThemeSelected, onAppearanceModeChanged;
    std::function<void (const juce::File&)> onThemeFileDropped;


private:
    float shownScale = 1.0f, shownBrightness = 0.0f, shownContrast = 1.0f;
    bool tooltipsShown = true;
    juce::String themeId, appearanceMode;
    juce::Colour customAccent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};
} // namespace vantrel::ui::widgets
