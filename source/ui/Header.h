#pragma once

#include "corvel/widgets/AsyncParamListener.h"
#include "corvel/widgets/CommandButton.h"
#include "corvel/widgets/InlineChipSlider.h"
#include "corvel/widgets/PeakLevelMeter.h"
#include "corvel/widgets/PresetNavigator.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class VantrelAudioProcessor;

namespace vantrel::ui
{
/** The editor's top bar: the wordmark, the preset navigator, the compare, manage and settings
    buttons, the tempo and master chips and the output meter. Buttons and the navigator only report
    to the editor through the callbacks; the editor feeds the name, position and output level. */
class Header : public juce::Component
{
public:
    /** The tempo while the LFO is synced: the clock's tempo in a well like the other fields', in
        their readable texts, with nothing to drag or type. */
    class SyncedTempo : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        SyncedTempo();
        void setValueText (const juce::String& text);
        const juce::String& getValueText() const noexcept { return valueText; }
        void paint (juce::Graphics& g) override;

    private:
        juce::String valueText;
    };

    explicit Header (VantrelAudioProcessor& processor);
    ~Header() override;

    /** The name to show; one ending in the unsaved mark " *" keeps the mark visible however long
        it is. */
    void setPresetName (const juce::String& name);
    const juce::String& getPresetName() const noexcept { return presetName; }
    /** Position and count of the current factory preset, each at least 1. */
    void setPresetCounter (int position, int count);
    /** The tempo: the internal tempo in its chip, editable, or while the LFO is synced the host's
        tempo (the internal one without a host) in the read-only field that takes the chip's place. */
    void refreshBpm();
    void setOutputLevel (float decibels);

    /** Where the preset navigator sits, in the header's own coordinates (the quick picker hangs
        under it). */
    juce::Rectangle<int> getNavigatorBounds() const { return presetNavigator.getBounds(); }

    // The parts, for the editor's wiring and the tests.
    corvel::widgets::PresetNavigator& getPresetNavigator() noexcept { return presetNavigator; }
    corvel::widgets::CommandButton& getCompareButton() noexcept { return compareButton; }
    corvel::widgets::CommandButton& getManageButton() noexcept { return manageButton; }
    corvel::widgets::CommandButton& getSettingsButton() noexcept { return settingsButton; }
    corvel::widgets::InlineChipSlider& getTempoChip() noexcept { return tempoChip; }
    SyncedTempo& getSyncedTempo() noexcept { return syncedTempo; }
    corvel::widgets::InlineChipSlider& getMasterChip() noexcept { return masterChip; }
    corvel::widgets::PeakLevelMeter& getMeter() noexcept { return meter; }

    std::function<void()> onPreviousPreset, onNextPreset, onBrowsePresets, onOpenSettings;
    std::function<void (juce::Component&)> onCompareMenu, onManageMenu;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Tempo text: one decimal below 100, none from 100 up (98.5, 120). */
    static juce::String formatTempo (double bpm);
    /** Master gain text: "OFF" at -59.5 dB and below, else "-6.0 dB". */
    static juce::String formatMasterGain (double decibels);

private:
    VantrelAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    corvel::widgets::PresetNavigator presetNavigator;
    corvel::widgets::CommandButton compareButton { "A/B" };
    corvel::widgets::CommandButton manageButton { "MANAGE" };
    corvel::widgets::CommandButton settingsButton { "SETTINGS" };
    corvel::widgets::InlineChipSlider tempoChip { "BPM" };
    SyncedTempo syncedTempo;
    corvel::widgets::InlineChipSlider masterChip { "MASTER" };
    corvel::widgets::PeakLevelMeter meter;
    juce::String presetName;
    std::unique_ptr<corvel::widgets::AsyncParamListener> syncListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Header)
};
} // namespace vantrel::ui
