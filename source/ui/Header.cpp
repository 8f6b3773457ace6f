#include "ui/Header.h"

#include "ui/TokenPalette.h"
#include "ui/theme/Typography.h"

namespace vantrel::ui
{
namespace
{
constexpr int buttonWidth = 104;
constexpr int navigatorWidth = 328;
} // namespace

Header::Header (VantrelAudioProcessor&)
{
    presetsButton.onClick = [this] { if (onBrowsePresets) onBrowsePresets(); };
    settingsButton.onClick = [this] { if (onOpenSettings) onOpenSettings(); };
    addAndMakeVisible (presetsButton);
    addAndMakeVisible (settingsButton);
}

Header::~Header() = default;

void Header::setPresetName (const juce::String& name)
{
    if (presetName == name)
        return;
    presetName = name;
    repaint (getNavigatorBounds());
}

void Header::setPresetCounter (int, int) {}
void Header::refreshBpm() {}
void Header::setOutputLevel (float) {}

juce::Rectangle<int> Header::getNavigatorBounds() const
{
    return getLocalBounds().withSizeKeepingCentre (navigatorWidth, getHeight());
}

void Header::resized()
{
    auto area = getLocalBounds();
    settingsButton.setBounds (area.removeFromRight (buttonWidth));
    area.removeFromRight (8);
    presetsButton.setBounds (area.removeFromRight (buttonWidth));
}

void Header::paint (juce::Graphics& g)
{
    const auto& palette = tokens();
    typography::drawText (g, typography::TextRole::wordmark, "Vantrel", getLocalBounds().toFloat().withWidth (200.0f),
                          palette.textPrimary, juce::Justification::centredLeft);

    const auto navigator = getNavigatorBounds().toFloat().reduced (0.5f);
    g.setColour (palette.bgSurface);
    g.fillRoundedRectangle (navigator, 6.0f);
    g.setColour (palette.borderHair);
    g.drawRoundedRectangle (navigator, 6.0f, 1.0f);
    typography::drawText (g, typography::TextRole::bodyStrong, presetName, navigator.reduced (12.0f, 0.0f),
                          palette.textPrimary, juce::Justification::centred);
}
} // namespace vantrel::ui
