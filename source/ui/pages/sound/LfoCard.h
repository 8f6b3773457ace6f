#pragma once

#include "corvel/widgets/CoalescedAsyncCall.h"
#include "corvel/widgets/SectionFrame.h"
#include "ui/pages/cards/RememberedLevel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <optional>

class VantrelAudioProcessor;

namespace corvel::widgets
{
class AsyncParamListener;
class ChoiceDropdown;
class ScrubField;
class SectionTitle;
class SegmentCell;
class Toggle;
} // namespace corvel::widgets

namespace vantrel::ui::primitives
{
class PowerToggleButton;
}

namespace vantrel::ui::widgets
{
class LfoPreviewStrip;

/** The SYNC / RATE switch of LFO 1: two cells over `lfo1Sync` (SYNC is choice 1, RATE choice 0).
    It writes the parameter only when a click changes it, and follows the host without writing. */
class LfoSyncSegmentedControl : public juce::Component, private juce::AudioProcessorParameter::Listener
{
public:
    explicit LfoSyncSegmentedControl (juce::AudioParameterChoice& lfo1Sync);
    ~LfoSyncSegmentedControl() override;

    /** Display index 0 (SYNC) or 1 (RATE), as a click on that cell. */
    void choose (int displayIndex);
    void syncDisplay();

    int getIdealWidth() const noexcept { return idealWidth; }
    corvel::widgets::SegmentCell& getCell (int index) noexcept { return *cells[(size_t) index]; }

    void resized() override;

private:
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}

    juce::AudioParameterChoice& parameter;
    std::array<std::unique_ptr<corvel::widgets::SegmentCell>, 2> cells;
    int idealWidth = 0;
    corvel::widgets::CoalescedAsyncCall refresh;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoSyncSegmentedControl)
};

/** The voice LFO's card: sync switch, shape, RATE / LEVEL / PHASE fields, RETRIG, the moving
    preview, and a power toggle that sets the depth to 0 and restores it. */
class LfoCard : public corvel::widgets::SectionFrame
{
public:
    LfoCard (juce::AudioProcessorValueTreeState& state, VantrelAudioProcessor& processor);
    ~LfoCard() override;

    /** Division label while synced, else hertz ("1.00 Hz", "12.5 Hz"). */
    juce::String formatRate (double hz) const;
    /** A division label while synced ("1/16"), else any number the general parser reads. */
    std::optional<double> parseRate (const juce::String& text) const;

    void togglePower();
    bool isOff() const noexcept { return depthMemory.isOff(); }

    corvel::widgets::SectionTitle& getTitleComponent() noexcept { return *title; }
    juce::Button& getPowerButton();
    LfoPreviewStrip& getPreview() noexcept { return *preview; }
    LfoSyncSegmentedControl* getSyncSwitch() noexcept { return syncSwitch.get(); }
    corvel::widgets::ChoiceDropdown& getShapeBox() noexcept { return *shapeBox; }
    corvel::widgets::Toggle& getRetrigToggle() noexcept { return *retrigToggle; }
    corvel::widgets::ScrubField& getRateField() noexcept { return *rateField; }
    corvel::widgets::ScrubField& getLevelField() noexcept { return *levelField; }
    corvel::widgets::ScrubField& getPhaseField() noexcept { return *phaseField; }

    void resized() override;

private:
    void onDepthChanged();

    juce::AudioProcessorValueTreeState& state;
    primitives::RememberedLevel depthMemory { 0.0f, 1.0f };
    std::unique_ptr<corvel::widgets::SectionTitle> title;
    std::unique_ptr<primitives::PowerToggleButton> powerButton;
    std::unique_ptr<LfoPreviewStrip> preview;
    std::unique_ptr<LfoSyncSegmentedControl> syncSwitch;
    std::unique_ptr<corvel::widgets::ChoiceDropdown> shapeBox;
    std::unique_ptr<corvel::widgets::Toggle> retrigToggle;
    std::unique_ptr<corvel::widgets::ScrubField> rateField, levelField, phaseField;
    std::unique_ptr<corvel::widgets::AsyncParamListener> depthListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoCard)
};
} // namespace vantrel::ui::widgets
