/*
 * Lays out up to maxKnobs child components in one row. setKnobs takes them as children,
 * computeSlots splits the row width into equal slots separated by the gap, and resized centres
 * each knob in its slot at a fixed size set by the row's kind, shrunk to fit the slot and the row
 * height.
 */
#include "corvel/widgets/KnobRow.h"

namespace corvel::widgets
{
KnobRow::KnobRow (int knobKind) : kind (knobKind)
{
}

KnobRow::~KnobRow() = default;

void KnobRow::setGapToken (SpacingToken token)
{
    gap = spacingPixels (token);
    resized();
}

void KnobRow::setKnobs (const juce::Array<juce::Component*>& components)
{
    // The old children are detached first, so a component left out of the new list is no longer
    // shown. Components past maxKnobs are ignored, and a null entry still takes a slot but adds no
    // child.
    for (auto& knob : knobs)
        if (auto* c = knob.getComponent())
            removeChildComponent (c);
    knobs.clear();

    for (int i = 0; i < juce::jmin (components.size(), maxKnobs); ++i)
    {
        auto* c = components[i];
        knobs.emplace_back (c);
        if (c != nullptr)
            addAndMakeVisible (c);
    }
    resized();
}

juce::Point<int> KnobRow::getKnobSize() const
{
    switch (kind)
    {
        case 0: return { 44, 104 };
        case 2: return { 104, 108 };
        case 3: return { 96, 132 };
        default: return { 104, 100 };
    }
}

juce::Array<juce::Range<int>> KnobRow::computeSlots (int rowWidth, int count, int g)
{
    juce::Array<juce::Range<int>> slots;
    if (count <= 0)
        return slots;

    // For a width of 300, 3 knobs and a gap of 10, slotWidth is (300 - 20) / 3 = 93, so the slots
    // are 0..93, 103..196 and 206..300.
    const int slotWidth = juce::jmax (0, (rowWidth - g * (count - 1)) / count);
    int x = 0;
    for (int i = 0; i < count; ++i)
    {
        const int left = rowWidth - x;
        // The last slot takes what is left, so the remainder of the division is not lost. Widths
        // are clamped at zero when the row is too narrow.
        const int w = i == count - 1 ? juce::jmax (0, left) : juce::jmin (slotWidth, juce::jmax (0, left));
        slots.add (juce::Range<int>::withStartAndLength (x, w));
        x += w;
        if (i < count - 1)
            x += juce::jmin (g, juce::jmax (0, rowWidth - x));
    }
    return slots;
}

void KnobRow::resized()
{
    const auto n = static_cast<int> (knobs.size());
    if (n == 0)
        return;

    const auto b = getLocalBounds();
    const auto size = getKnobSize();
    const auto slots = computeSlots (b.getWidth(), n, gap);

    for (int i = 0; i < n; ++i)
    {
        auto* knob = knobs[static_cast<size_t> (i)].getComponent();
        if (knob == nullptr)
            continue;

        const auto slot = slots[i];
        const int w = juce::jmin (size.x, slot.getLength());
        const int h = juce::jmin (size.y, b.getHeight());
        knob->setBounds (b.getX() + slot.getStart() + (slot.getLength() - w) / 2, b.getY() + (b.getHeight() - h) / 2,
                         w, h);
    }
}
} // namespace corvel::widgets
