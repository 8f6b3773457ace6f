// The editor's answers to the settings panel that need more than a line: choosing a theme file and
// turning the custom accent's hue.

#include "ui/Editor.h"

#include "ui/settings/SettingsStore.h"
#include "ui/theme/Oklab.h"
#include "ui/theme/PaletteGenerator.h"
#include "ui/theme/ThemeFiles.h"

namespace vantrel::ui
{
void Editor::chooseThemeJson()
{
    const auto folder = editorSession.writeThemeTemplate (theme::writeTemplateJson());
    fileChooser = std::make_unique<juce::FileChooser> ("Import Vantrel theme", folder, "*.json");
    const auto* chooser = fileChooser.get();
    juce::Component::SafePointer<Editor> safe (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe, chooser] (const juce::FileChooser& answered)
                              {
                                  // An answer from a chooser that another one has replaced since
                                  // is stale: the user has moved on.
                                  if (safe == nullptr || safe->fileChooser.get() != chooser)
                                      return;
                                  const auto file = answered.getResult();
                                  if (file.existsAsFile())
                                      safe->importThemeFile (file);
                              });
}

void Editor::setCustomAccentHue (float hue)
{
    // The hue turns the product's own accent; its lightness and chroma stay.
    auto lch = theme::oklchFromColour (juce::Colour (200, 245, 0));
    lch.h = (double) hue;
    const auto accent = theme::colourFromOklch (lch);

    themeName = "custom";
    if (settingsFile != nullptr)
    {
        settingsFile->setValueCoalesced ("themeName", themeName);
        settingsFile->setValueCoalesced ("themeJson", theme::writeCustomThemeJson (accent));
    }
    settingsPanel.setThemeId (themeName);
    settingsPanel.setCustomAccent (accent);
    applyTheme();
}
} // namespace vantrel::ui
