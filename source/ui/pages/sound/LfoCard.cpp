/*
 * Builds the LFO 1 card and its SYNC / RATE switch. LfoSyncSegmentedControl shows lfo1Sync in two
 * cells and writes the parameter only through choose, inside a begin/end gesture; a change from
 * the host reaches it through parameterValueChanged and is coalesced into syncDisplay. LfoCard
 * creates the title, preview, switch, shape dropdown, RETRIG toggle and three scrub fields. One
 * async listener on lfo1Depth and lfo1Sync runs onDepthChanged for depth, which sets the card's
 * active state, dims the children and updates the power button. For sync it repaints the rate
 * field so its text switches between hertz and division.
 */
#include "ui/pages/sound/LfoCard.h"

#include "corvel/widgets/AsyncParamListener.h"
#include "corvel/widgets/ChoiceDropdown.h"
#include "corvel/widgets/ScrubField.h"
#include "corvel/widgets/SectionTitle.h"
#include "corvel/widgets/SegmentCell.h"
#include "corvel/widgets/Toggle.h"
#include "corvel/widgets/ValueParsing.h"
#include "engine/modulation/Lfo.h"
#include "processor/ModulationTables.h"
#include "processor/PluginProcessor.h"
#include "ui/pages/cards/CardKnobs.h"
#include "ui/pages/cards/CardLayout.h"
#include "ui/pages/cards/ModulationWiring.h"
#include "ui/pages/cards/PowerToggleButton.h"
#include "ui/pages/sound/LfoPreviewStrip.h"
#include "ui/theme/HierarchyTier.h"

namespace vantrel::ui::widgets
{
namespace
{
constexpr int inset = 16;
constexpr int switchGap = 4;
constexpr int retrigWidth = 64;
constexpr int powerReserve = 40;
constexpr float titleOnAlpha = 0.88f;

bool isSynced (juce::AudioProcessorValueTreeState& state)
{
    // A missing or non-choice parameter reads as free-running; synced means choice index 1.
    auto* sync = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter ("lfo1Sync"));
    return sync != nullptr && sync->getIndex() == 1;
}
} // namespace

LfoSyncSegmentedControl::LfoSyncSegmentedControl (juce::AudioParameterChoice& lfo1Sync)
    : parameter (lfo1Sync),
      refresh ([safe = juce::Component::SafePointer<LfoSyncSegmentedControl> (this)]
               {
                   if (auto* c = safe.getComponent())
                       c->syncDisplay();
               })
{
    // The display order is SYNC then RATE, the reverse of the choice indices.
    const char* labels[] = { "SYNC", "RATE" };
    for (int i = 0; i < 2; ++i)
    {
        auto& cell = cells[(size_t) i];
        cell = std::make_unique<corvel::widgets::SegmentCell> (labels[i]);
        // The cells show the parameter; a click asks for a change and the parameter answers.
        cell->setClickingTogglesState (false);
        cell->onClick = [this, i] { choose (i); };
        addAndMakeVisible (*cell);
        idealWidth += cell->getIdealWidth();
    }
    // The ideal width is both cells' ideal widths plus one gap.
    idealWidth += switchGap;
    setSize (idealWidth, 44);
    // Registration comes after both cells exist, since syncDisplay dereferences them.
    parameter.addListener (this);
    syncDisplay();
}

LfoSyncSegmentedControl::~LfoSyncSegmentedControl() { parameter.removeListener (this); }

void LfoSyncSegmentedControl::choose (int displayIndex)
{
    // Display index 0 (SYNC) wants choice 1 and index 1 (RATE) wants choice 0. Clicking the cell
    // already shown opens no gesture and writes nothing.
    const int wanted = 1 - displayIndex;
    if (parameter.getIndex() == wanted)
        return;
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) wanted));
    parameter.endChangeGesture();
}

void LfoSyncSegmentedControl::syncDisplay()
{
    const bool synced = parameter.getIndex() == 1;
    cells[0]->setToggleState (synced, juce::dontSendNotification);
    cells[1]->setToggleState (! synced, juce::dontSendNotification);
}

// The cells are not touched here; the work goes through refresh, which calls syncDisplay only
// while the control still exists.
void LfoSyncSegmentedControl::parameterValueChanged (int, float) { refresh.trigger(); }

void LfoSyncSegmentedControl::resized()
{
    auto area = getLocalBounds();
    // The first cell gets its ideal width, capped at half the space after the gap plus one. At a
    // width of 100 and ideal 60: (100 - 4) / 2 + 1 = 49 for the first cell, then a 4 px gap, and
    // 47 for the second. Every removal is clamped so narrow bounds never go negative.
    const int first = std::min (cells[0]->getIdealWidth(), std::max (0, (area.getWidth() - switchGap) / 2 + 1));
    cells[0]->setBounds (area.removeFromLeft (std::min (first, area.getWidth())));
    area.removeFromLeft (std::min (switchGap, area.getWidth()));
    cells[1]->setBounds (area);
}

LfoCard::LfoCard (juce::AudioProcessorValueTreeState& treeState, VantrelAudioProcessor& processor) : state (treeState)
{
    applyHierarchyTier (*this, HierarchyTier::secondary);
    title = std::make_unique<corvel::widgets::SectionTitle> ("LFO 1");
    addAndMakeVisible (*title);
    setTitle ("LFO 1 panel");

    // The tempo lambda holds the processor by reference, so the processor must outlive the
    // preview.
    preview = std::make_unique<LfoPreviewStrip> (state, [&processor] { return processor.getEngineTempo(); });
    addAndMakeVisible (*preview);

    // Without a choice parameter named lfo1Sync there is no switch; layout and dimming skip the
    // null pointer.
    if (auto* sync = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter ("lfo1Sync")))
    {
        syncSwitch = std::make_unique<LfoSyncSegmentedControl> (*sync);
        syncSwitch->getCell (0).setTooltip ("Tempo-synced LFO at musical division");
        syncSwitch->getCell (1).setTooltip ("Free-running LFO at Hz rate");
        addAndMakeVisible (*syncSwitch);
    }

    shapeBox = std::make_unique<corvel::widgets::ChoiceDropdown> (state, "lfo1Shape", "LFO shape");
    shapeBox->setStyle (1);
    shapeBox->getComboBox().setTooltip ("LFO waveform shape");
    addAndMakeVisible (*shapeBox);

    retrigToggle = std::make_unique<corvel::widgets::Toggle> ("RETRIG");
    retrigToggle->setTooltip ("Restart the LFO at its start phase with every note");
    retrigToggle->attachToParameter (state, "lfo1Retrig");
    addAndMakeVisible (*retrigToggle);

    auto makeField = [this] (const char* label, bool bipolar, std::function<juce::String (double)> formatter,
                             const char* tooltip, const char* parameterId)
    {
        auto field = makeScrubField (label, bipolar, std::move (formatter), tooltip, state, parameterId);
        addAndMakeVisible (*field);
        return field;
    };
    // Formatting and parsing go through formatRate and parseRate, which check the sync state on
    // each call.
    rateField = makeField ("RATE", false, [this] (double v) { return formatRate (v); }, "LFO rate or synced division", "lfo1Rate");
    rateField->setValueParser ([this] (const juce::String& text) { return parseRate (text); });
    matrix::wireScrubField (*rateField, processor, "lfo1Rate", modDestinationIndexForParameter ("lfo1Rate"));
    levelField = makeField ("LEVEL", false, [] (double v) { return juce::String (juce::roundToInt (v * 100.0)) + "%"; },
                            "LFO source level. At 0%, LFO 1 routes are silent.", "lfo1Depth");
    matrix::wireScrubField (*levelField, processor, "lfo1Depth", modDestinationIndexForParameter ("lfo1Depth"));
    phaseField = makeField ("PHASE", true,
                            [] (double v) { return juce::String (juce::roundToInt (v)) + juce::String (juce::CharPointer_UTF8 ("\xc2\xb0")); },
                            "LFO start phase offset", "lfo1Phase");
    matrix::wireScrubFieldBasic (*phaseField, processor, "lfo1Phase");

    depthListener = corvel::widgets::AsyncParamListener::forComponentWithParameterId (
        state, { "lfo1Depth", "lfo1Sync" }, *this,
        [] (LfoCard& card, const juce::String& id)
        {
            if (id == "lfo1Depth")
                card.onDepthChanged();
            else
                card.rateField->repaint(); // the rate reads as a division or in hertz
        });

    powerButton = primitives::makePowerToggle ("LFO enable", "Toggle LFO. When off the depth is 0%.");
    powerButton->onClick = [this] { togglePower(); };
    addAndMakeVisible (*powerButton);

    // Runs last because it dims and lays out every child created above.
    onDepthChanged();
}

LfoCard::~LfoCard()
{
    // The listener is dropped first, so no depth or sync callback reaches fields that are already
    // gone.
    depthListener.reset();
    phaseField.reset();
    levelField.reset();
    rateField.reset();
    retrigToggle.reset();
    shapeBox.reset();
    syncSwitch.reset();
    preview.reset();
    powerButton.reset();
    title.reset();
}

juce::Button& LfoCard::getPowerButton() { return *powerButton; }

juce::String LfoCard::formatRate (double hz) const
{
    auto* rate = state.getParameter ("lfo1Rate");
    if (rate != nullptr && isSynced (state))
    {
        // The plain rate is turned back into a normalised position (clamped to 0..1) to pick a
        // division. Free-running, rates under 10 Hz keep two decimals and higher rates one: 2.5
        // gives "2.50 Hz".
        const float position = juce::jlimit (0.0f, 1.0f, rate->convertTo0to1 ((float) hz));
        return dsp::lfoSyncDivisions[dsp::lfoSyncDivisionIndexForPosition (position)].label;
    }
    return juce::String (hz, hz >= 10.0 ? 1 : 2) + " Hz";
}

std::optional<double> LfoCard::parseRate (const juce::String& text) const
{
    auto* rate = state.getParameter ("lfo1Rate");
    // Whitespace is removed and case folded, so "1 / 16" matches a "1/16" label.
    const auto t = text.trim().removeCharacters (" \t\r\n").toLowerCase();
    if (isSynced (state) && t.contains ("/"))
    {
        if (rate == nullptr)
            return std::nullopt;
        for (int i = 0; i < dsp::numLfoSyncDivisions; ++i)
            if (t == juce::String (dsp::lfoSyncDivisions[i].label).toLowerCase())
                return (double) rate->convertFrom0to1 ((float) i / (float) (dsp::numLfoSyncDivisions - 1));
        // While synced, text with a slash that matches no label fails; it is not passed to the
        // number parser.
        return std::nullopt;
    }
    const auto range = rateField->getRange();
    // The general parser gets the untrimmed text and the field's own range.
    const auto parsed = corvel::widgets::parseValueText (text, range.getStart(), range.getEnd());
    if (! parsed.ok)
        return std::nullopt;
    return parsed.value;
}

void LfoCard::onDepthChanged()
{
    // This returns early if the level field does not exist yet.
    if (levelField == nullptr)
        return;
    // depthMemory is given the current level and reports whether the card counts as off.
    const bool off = depthMemory.update ((float) levelField->getValue());
    applyHierarchyTier (*this, HierarchyTier::secondary);
    setActive (! off);
    const auto style = hierarchyTierStyle (HierarchyTier::secondary);
    // When on, the title keeps its own alpha of 0.88 rather than the tier's active child alpha.
    if (! ignoresParentAlpha (*title))
        dimTo (*title, off ? style.inactiveChildAlpha : titleOnAlpha);
    // syncSwitch may be null, and the null check below skips it.
    for (juce::Component* c : { (juce::Component*) preview.get(), (juce::Component*) shapeBox.get(),
                                (juce::Component*) syncSwitch.get(), (juce::Component*) retrigToggle.get(),
                                (juce::Component*) rateField.get(), (juce::Component*) levelField.get(),
                                (juce::Component*) phaseField.get() })
        if (c != nullptr && ! ignoresParentAlpha (*c))
            dimTo (*c, off ? style.inactiveChildAlpha : style.activeChildAlpha);
    title->setStatusText (off ? "OFF" : "");
    if (powerButton != nullptr)
        powerButton->setToggleState (! off, juce::dontSendNotification);
    resized();
    repaint();
}

void LfoCard::togglePower() { depthMemory.toggle (state.getParameter ("lfo1Depth")); }

void LfoCard::resized()
{
    SectionFrame::resized();
    if (title == nullptr || powerButton == nullptr)
        return;
    const auto bounds = getLocalBounds();
    // The header's right side keeps room for the power button reserve, the RETRIG width and 8 px.
    const auto header = views::layoutCardHeader (bounds, shapeBox->getIdealWidth(), powerReserve + retrigWidth + 8, 64, 104, inset);
    title->setBounds (header.title);
    if (! header.control.isEmpty())
        shapeBox->setBounds (header.control);
    const int rowRight = bounds.getRight() - inset;
    const int rowTop = std::min (8, bounds.getHeight());
    // The power button is 24 x 24 at the right inset; RETRIG sits 64 px wide to the left of a 40
    // px reserve, clipped to the card.
    powerButton->setBounds (rowRight - 24, rowTop + 4, 24, 24);
    retrigToggle->setBounds (juce::Rectangle<int> (rowRight - powerReserve - retrigWidth, rowTop + 4, retrigWidth, 24)
                                 .getIntersection (bounds));

    // Content starts below a 48 px header and is inset 16 px on each side, and also at the bottom
    // when it is taller than that.
    auto content = bounds.withTrimmedTop (std::min (48, bounds.getHeight())).reduced (inset, 0);
    if (content.getHeight() > inset)
        content.removeFromBottom (inset);
    if (content.getWidth() <= 0 || content.getHeight() <= 0)
    {
        // Too small an area collapses only the preview; the switch and fields keep their last
        // bounds.
        preview->setBounds ({});
        return;
    }
    // A bottom row of up to 24 px holds the switch and fields, with an 8 px gap above it; the
    // preview fills the rest.
    auto row = content.removeFromBottom (std::min (24, content.getHeight()));
    content.removeFromBottom (std::min (8, content.getHeight()));
    preview->setBounds (content);

    if (syncSwitch != nullptr)
    {
        const int ideal = std::max (1, syncSwitch->getIdealWidth());
        const auto slot = row.removeFromLeft (std::min (ideal, row.getWidth()));
        syncSwitch->setBounds (slot.withSizeKeepingCentre (std::min (ideal, slot.getWidth()), std::min (44, slot.getHeight())));
        row.removeFromLeft (std::min (16, row.getWidth()));
    }
    // The row less two 4 px gaps is split in three, and the phase field takes what is left. For a
    // 300 px row: 292 / 3 = 97 for rate and for level, and 98 for phase.
    const int fieldWidth = std::max (0, (row.getWidth() - 8) / 3);
    rateField->setBounds (row.removeFromLeft (fieldWidth));
    row.removeFromLeft (std::min (4, row.getWidth()));
    levelField->setBounds (row.removeFromLeft (fieldWidth));
    row.removeFromLeft (std::min (4, row.getWidth()));
    phaseField->setBounds (row);
}
} // namespace vantrel::ui::widgets
