#pragma once

#include "ui/pages/cards/SectionPanel.h"

#include "corvel/widgets/AsyncParamListener.h"
#include "corvel/widgets/ChoiceDropdown.h"
#include "corvel/widgets/FieldBox.h"
#include "corvel/widgets/Knob.h"
#include "corvel/widgets/Toggle.h"

#include <functional>
#include <memory>
#include <vector>

class VantrelAudioProcessor;

namespace vantrel::ui::widgets
{
/** What one effect card holds, in display order. The seven effect cards differ only in this. */
struct EffectCardSpec
{
    struct Enable
    {
        const char* parameterId;
        const char* title;
        const char* description;
    };

    struct Field
    {
        const char* caption;
        const char* parameterId;
        const char* label;
        const char* tooltip;
    };

    struct KnobSpec
    {
        const char* caption;
        const char* parameterId;
        std::function<juce::String (double)> formatter;
        const char* tooltip;
        bool bipolar = false;
        bool detent = false;
        bool modulated = false; // a modulation destination: wired to the editor's registry
    };

    /** A free/sync switch and the division a knob shows and edits instead while synced. */
    struct Sync
    {
        const char* switchParameterId = nullptr;
        const char* divisionParameterId = nullptr;
        int knobIndex = 0;
    };

    const char* title;
    Enable enable;
    std::vector<Field> fields;
    std::vector<KnobSpec> knobs;
    bool fieldZone = false;   // the limiter reserves it empty so its knob row lines up
    int fieldRowWidth = 0;    // 0: the fields share the whole inner width
    Sync sync;
};

/** A bypassable effect card: enable chip, choice fields, one centred row of small knobs. The
    voice-rack cards get the processor, for wiring their modulation destinations. */
class EffectCard : public SectionPanel
{
public:
    EffectCard (const EffectCardSpec& spec, juce::AudioProcessorValueTreeState& state,
                VantrelAudioProcessor* processor);
    ~EffectCard() override;

    void resized() override;

    int getNumKnobs() const noexcept { return (int) knobs.size(); }
    corvel::widgets::Knob& getKnob (int index) { return *knobs[(size_t) index]; }
    /** The knob with this caption; null when there is none. */
    corvel::widgets::Knob* findKnob (const juce::String& caption) const;
    /** The knob showing the sync division (null when the card has no sync switch). */
    corvel::widgets::Knob* getDivisionKnob() const noexcept { return divisionKnob.get(); }
    corvel::widgets::Toggle* getSyncSwitch() const noexcept { return syncSwitch.get(); }
    corvel::widgets::FieldBox& getFieldBox (int index) { return *fieldBoxes[(size_t) index]; }

private:
    void updateSyncedKnob();

    juce::AudioProcessorValueTreeState& state;
    std::unique_ptr<corvel::widgets::BypassToggleChip> enableChip;
    std::vector<std::unique_ptr<corvel::widgets::ChoiceDropdown>> dropdowns;
    std::vector<std::unique_ptr<corvel::widgets::FieldBox>> fieldBoxes;
    std::unique_ptr<corvel::widgets::Toggle> syncSwitch;
    std::vector<std::unique_ptr<corvel::widgets::Knob>> knobs;
    std::unique_ptr<corvel::widgets::Knob> divisionKnob;
    std::unique_ptr<corvel::widgets::AsyncParamListener> syncListener;
    bool fieldZone = false;
    int fieldRowWidth = 0;
    int syncedKnobIndex = -1;
    std::atomic<float>* syncParameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectCard)
};
} // namespace vantrel::ui::widgets
