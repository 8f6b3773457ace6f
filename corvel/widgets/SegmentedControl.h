#pragma once

#include "corvel/widgets/CoalescedAsyncCall.h"
#include "corvel/widgets/SegmentCell.h"
#include "corvel/widgets/SpacingToken.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace corvel::widgets
{
/** A row of segment cells in one radio group, one per label, bound to a choice parameter: clicking
    a cell sets the parameter to that index inside one host gesture, and the cells follow the
    parameter whoever changes it. The cells share the width equally. */
class SegmentedControl : public juce::Component
{
public:
    SegmentedControl (juce::AudioParameterChoice& parameter, juce::StringArray labels);
    ~SegmentedControl() override;

    /** Runs with the index the user chose (after the parameter was set). */
    std::function<void (int index)> onChange;

    void setGap (int pixels);
    void setGapToken (SpacingToken token);
    int getGap() const noexcept { return gap; }

    /** The cells' ideal widths summed with the gaps between them. */
    int getIdealWidth() const noexcept { return idealWidth; }

    int getNumCells() const noexcept { return static_cast<int> (cells.size()); }
    SegmentCell& getCell (int index) { return *cells[static_cast<size_t> (index)]; }

    int getRadioGroupId() const noexcept { return radioGroupId; }

    void resized() override;

private:
    /** Hears the parameter on any thread, the audio thread included; it only triggers a posted,
        coalesced re-synchronisation (no allocation, no component access on that thread). */
    class ParamListener : public juce::AudioProcessorParameter::Listener
    {
    public:
        ParamListener (juce::AudioProcessorParameter& parameter, std::function<void()> onMessageThread);
        ~ParamListener() override;

        void parameterValueChanged (int, float) override;
        void parameterGestureChanged (int, bool) override {}

    private:
        juce::AudioProcessorParameter& parameter;
        CoalescedAsyncCall call;
    };

    void choose (int index);
    void syncFromParameter();
    int currentIndex() const;
    void updateIdealWidth();

    juce::AudioParameterChoice& parameter;
    std::vector<std::unique_ptr<SegmentCell>> cells;
    std::vector<int> cellWidths;
    int gap = 0;
    int idealWidth = 0;
    int radioGroupId;
    std::unique_ptr<ParamListener> listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentedControl)
};
} // namespace corvel::widgets
