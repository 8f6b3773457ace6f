/*
 * Lays out the Sound page's four macro knobs in a 2 × 2 grid. Each knob is attached to its
 * "macroNValue" parameter and labelled from the processor's macro names. The labels are read again
 * whenever the processor's macroChanges broadcaster signals.
 */
#include "ui/pages/sound/MacroInlineStrip.h"

#include "processor/PluginProcessor.h"
#include "ui/pages/sound/MacroDiscKnob.h"
#include "ui/theme/HierarchyTier.h"

namespace vantrel::ui::widgets
{
MacroInlineStrip::MacroInlineStrip (VantrelAudioProcessor& p) : processor (p)
{
    applyHierarchyTier (*this, HierarchyTier::primary);
    setPadding (0);
    setTitle ("Macros");
    for (int i = 0; i < 4; ++i)
    {
        const juce::String n (i + 1);
        auto knob = std::make_unique<MacroDiscKnob> (i, false);
        knob->setLabel ("M" + n);
        knob->setValueFormatter ([] (double v) { return juce::String (v, 2); });
        knob->setTooltip ("Macro " + n);
        knob->setCompactCaption (true);
        // This builds the ids "macro1Value" to "macro4Value" from the one-based number n.
        knob->attachToParameter (processor.apvts, "macro" + n + "Value");
        addAndMakeVisible (*knob);
        knobs[(size_t) i] = std::move (knob);
    }
    refreshLabels();
    // The listener is added only after the knobs exist and have their labels, and the destructor
    // removes it before the knobs are released.
    processor.macroChanges.addChangeListener (this);
}

MacroInlineStrip::~MacroInlineStrip()
{
    processor.macroChanges.removeChangeListener (this);
    for (auto it = knobs.rbegin(); it != knobs.rend(); ++it)
        it->reset();
}

void MacroInlineStrip::changeListenerCallback (juce::ChangeBroadcaster*) { refreshLabels(); }

void MacroInlineStrip::refreshLabels()
{
    for (int i = 0; i < 4; ++i)
    {
        const auto name = processor.getMacroName (i);
        // An empty macro name falls back to "M1" to "M4".
        knobs[(size_t) i]->setLabel (name.isEmpty() ? "M" + juce::String (i + 1) : name);
    }
}

void MacroInlineStrip::resized()
{
    SectionFrame::resized();
    // At 16 pixels or less in either direction the knobs keep their previous bounds.
    if (getWidth() <= 16 || getHeight() <= 16)
        return;
    const auto inner = getLocalBounds().reduced (8);
    // Two rows and two columns with an 8-pixel gap between them. For example, an inner area of 200
    // × 100 gives knobs of 96 × 46, and knob 3 sits at (x + 104, y + 54).
    const int rowHeight = (inner.getHeight() - 8) / 2;
    const int knobWidth = (inner.getWidth() - 8) / 2;
    for (int i = 0; i < 4; ++i)
        knobs[(size_t) i]->setBounds (inner.getX() + (i % 2) * (knobWidth + 8), inner.getY() + (i / 2) * (rowHeight + 8),
                                      knobWidth, rowHeight);
}
} // namespace vantrel::ui::widgets
