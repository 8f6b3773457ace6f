#pragma once

#include "corvel/widgets/SpacingToken.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace corvel::widgets
{
/** Spreads up to eight knobs (not owned, held weakly) across a row in equal slots, each knob
    centred in its slot at the size its kind asks for. A knob deleted elsewhere leaves its slot
    empty. */
class KnobRow : public juce::Component
{
public:
    static constexpr int maxKnobs = 8;

    /** Kind 0: 44 x 104; 1 (and any other): 104 x 100; 2: 104 x 108; 3: 96 x 132. */
    explicit KnobRow (int knobKind);
    ~KnobRow() override;

    void setGapToken (SpacingToken token);
    int getGap() const noexcept { return gap; }

    /** Replaces the knobs: the previous ones are removed as children (not deleted); the first
        eight of the list are kept and the non-null ones shown. */
    void setKnobs (const juce::Array<juce::Component*>& components);
    int getNumKnobs() const noexcept { return static_cast<int> (knobs.size()); }

    juce::Point<int> getKnobSize() const;

    /** The slots' horizontal ranges for n slots across a row of the given width (whole pixels). */
    static juce::Array<juce::Range<int>> computeSlots (int rowWidth, int count, int gap);

    void resized() override;

private:
    int kind;
    std::vector<juce::Component::SafePointer<juce::Component>> knobs;
    int gap = 12;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobRow)
};
} // namespace corvel::widgets
