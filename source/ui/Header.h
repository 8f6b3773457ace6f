#pragma once

#include "corvel/widgets/CommandButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VantrelAudioProcessor;

namespace vantrel::ui
{
/** The editor's top bar: the product's name, the current preset and the buttons that open the
    preset picker and the settings. */
class Header : public juce::Component
{
public:
    explicit Header (VantrelAudioProcessor& processor);
    ~Header() override;

    void setPresetName (const juce::String& name);
    const juce::String& getPresetName() const noexcept { return presetName; }
    void setPresetCounter (int position, int count);
    /** Reads the tempo the processor runs at. */
    void refreshBpm();
    void setOutputLevel (float decibels);

    /** Where the preset name sits, in the header's own coordinates (the quick picker hangs
        under it). */
    juce::Rectangle<int> getNavigatorBounds() const;

    std::function<void()> onBrowsePresets, onOpenSettings, onPreviousPreset, onNextPreset;
    std::function<void (juce::Component&)> onCompareMenu, onManageMenu;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::String presetName;
    corvel::widgets::CommandButton presetsButton { "Presets" };
    corvel::widgets::CommandButton settingsButton { "Settings" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Header)
};
} // namespace vantrel::ui
