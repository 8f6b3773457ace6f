// The editor's theme operations: choosing the palette from the settings, the theme choice of the
// settings panel and the import of theme files.

#include "ui/Editor.h"

#include "ui/settings/SettingsStore.h"
#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/PaletteGenerator.h"
#include "ui/theme/Recolour.h"
#include "ui/theme/ThemeFiles.h"
#include "ui/theme/WidgetTheme.h"

namespace vantrel::ui
{
namespace
{
const juce::Colour defaultAccent (200, 245, 0);
} // namespace

bool Editor::resolveDarkAppearance() const
{
    if (appearanceMode == "light")
        return false;
    if (appearanceMode == "dark")
        return true;
    return juce::Desktop::getInstance().isDarkModeActive();
}

void Editor::applyTheme()
{
    const bool dark = resolveDarkAppearance();
    bool widgetThemeImported = false;
    bool ownPalette = true; // a built-in palette or one grown from an accent, not a file's colours
    if (! theme::selectBuiltInTheme (themeName.toRawUTF8(), dark))
    {
        // The stored text is read again at every open; it is as untrusted as a file, and anything
        // unusable about it falls back to the dark theme without a word.
        auto prepared = theme::PreparedTheme();
        if (themeName == "custom" && settingsFile != nullptr)
            prepared = theme::prepareThemeJson (settingsFile->getString ("themeJson", {}));

        if (prepared.usable())
        {
            theme::applyPreparedTheme (prepared, dark);
            widgetThemeImported = prepared.shape == theme::PreparedTheme::Shape::widgetTheme;
            ownPalette = prepared.shape == theme::PreparedTheme::Shape::customAccent;
            if (prepared.shape == theme::PreparedTheme::Shape::customAccent)
                settingsPanel.setCustomAccent (prepared.accent);
        }
        else
        {
            theme::selectBuiltInTheme ("dark", dark);
            themeName = "dark"; // the settings file keeps what the user chose
        }
    }
    finishThemeChange (! widgetThemeImported, ownPalette);
}

void Editor::finishThemeChange (bool syncWidgetTheme, bool ownPalette)
{
    theme::adjustPalette (appearanceBrightness, appearanceContrast);
    // A theme file's colours are the user's own choice and stay as the file gives them.
    if (ownPalette)
        theme::keepTextsReadable();
    if (syncWidgetTheme)
        theme::syncWidgetTheme();
    applyThemeToSubtree (content);
    repaint();
}

void Editor::applyThemeToSubtree (juce::Component& component) { theme::applyThemeToTree (component); }

void Editor::selectTheme (const juce::String& themeId)
{
    if (themeId == "custom")
    {
        // A stored custom theme that still applies (an imported file, say) is kept as it is;
        // only one that does not is replaced by the document of its accent.
        const bool keepStored = settingsFile != nullptr
                                && theme::prepareThemeJson (settingsFile->getString ("themeJson", {})).usable();
        storeThemeSelection ("custom", keepStored ? juce::String() : theme::writeCustomThemeJson (customAccentColour()));
    }
    else
    {
        storeThemeSelection (theme::builtInTheme (themeId.toRawUTF8()) != nullptr ? themeId : juce::String ("dark"), {});
    }
    applyTheme();
}

void Editor::storeThemeSelection (const juce::String& themeId, const juce::String& themeJson)
{
    themeName = themeId;
    if (settingsFile != nullptr)
    {
        settingsFile->setValue ("themeName", themeId);
        if (themeJson.isNotEmpty())
            settingsFile->setValue ("themeJson", themeJson);
    }
    settingsPanel.setThemeId (themeId);
    if (themeId == "custom")
        settingsPanel.setCustomAccent (customAccentColour());
}

juce::Colour Editor::customAccentColour() const
{
    if (settingsFile == nullptr)
        return defaultAccent;
    const auto text = settingsFile->getString ("themeJson", {});
    if (theme::themeTextProblem (text).isNotEmpty())
        return defaultAccent;
    const auto json = juce::JSON::parse (text);
    if (theme::isCustomThemeJson (json))
        if (const auto accent = theme::parseCustomThemeAccent (json, nullptr))
            return *accent;
    if (theme::hasTokenSections (json))
        return theme::readTokenSections (json)["accent.primary"];
    // A library theme's accent, so the hue shown beside it is its own.
    if (const auto prepared = theme::prepareThemeJson (text); prepared.shape == theme::PreparedTheme::Shape::widgetTheme)
        return prepared.widgetTheme.colour (corvel::ColourRole::accentPrimary);
    return defaultAccent;
}

void Editor::applyImportedThemeJson (const juce::String& json, const juce::String& displayName)
{
    const auto prepared = theme::prepareThemeJson (json);
    if (! prepared.usable())
    {
        showToast (prepared.error, corvel::widgets::Toast::warning);
        return;
    }

    theme::applyPreparedTheme (prepared, resolveDarkAppearance());
    storeThemeSelection ("custom", json);
    if (prepared.shape == theme::PreparedTheme::Shape::customAccent)
        settingsPanel.setCustomAccent (prepared.accent);
    finishThemeChange (prepared.shape != theme::PreparedTheme::Shape::widgetTheme,
                       prepared.shape == theme::PreparedTheme::Shape::customAccent);
    // The theme is named as its document names itself; the file's name stands in when it does not.
    const auto name = prepared.name.isNotEmpty() ? prepared.name : displayName;
    showToast ((name.isEmpty() ? juce::String ("Custom theme applied") : "Theme applied: " + name) + prepared.movedAccentNote(),
               corvel::widgets::Toast::success);
}

void Editor::importThemeFile (const juce::File& file)
{
    if (! file.exists())
        return;
    const auto read = theme::readThemeFile (file);
    if (read.error.isNotEmpty())
    {
        showToast (read.error, corvel::widgets::Toast::warning);
        return;
    }
    applyImportedThemeJson (read.text, file.getFileNameWithoutExtension());
}

} // namespace vantrel::ui
