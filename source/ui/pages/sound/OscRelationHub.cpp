/*
 * Shows and enforces how OSC 2 relates to OSC 1. Three chips write the relation choice, a detune
 * knob is rebound between a cents and a hertz parameter, and drift and phase knobs sit below it.
 * The hub watches the twenty oscillator body parameters: value changes come back through an async
 * listener and are copied to the partner slot under LINKED or CLONE. Gesture begins and ends can
 * arrive on any thread; they are counted so that a copy can wait for an open gesture to close. A
 * baseline of seen values and of the processor's state-replacement count decides what is a new
 * move and what is simply taken as loaded.
 */
#include "ui/pages/sound/OscRelationHub.h"

#include "corvel/widgets/AsyncParamListener.h"
#include "corvel/widgets/ChipButton.h"
#include "corvel/widgets/IconButton.h"
#include "corvel/widgets/Knob.h"
#include "processor/ModulationTables.h"
#include "processor/PluginProcessor.h"
#include "ui/pages/PageServices.h"
#include "ui/FormatSignedValue.h"
#include "ui/TokenPalette.h"
#include "ui/pages/cards/CardKnobs.h"
#include "ui/pages/cards/CardLayout.h"
#include "ui/pages/cards/ModulationWiring.h"
#include "ui/pages/sound/OscBody.h"
#include "ui/pages/sound/OscVoicingPanel.h"
#include "ui/theme/IconSet.h"

#include <cmath>

namespace vantrel::ui::widgets
{
namespace
{
// Tolerance on normalised values below which two values count as equal, so that float round-trips
// through a parameter are not taken as moves.
constexpr float sameValue = 1.0e-6f;
// Reference pitch for the cents-to-hertz conversion: a detune in hertz is the offset that the
// cents value gives at this frequency.
constexpr double referenceHz = 440.0;

// Indexed by the oscRelation choice: 0 SPLIT, 1 LINKED, 2 CLONE, the same indices the hub tests
// elsewhere.
const char* const chipTexts[] = { "SPLIT", "LINKED", "CLONE" };
const char* const chipTooltips[] = { "OSC 2 runs independently. Offset controls apply to OSC 2.",
                                     "OSC 2 mirrors OSC 1 with offsets.",
                                     "OSC 2 copies OSC 1's body. Detune, drift and phase still apply." };

// Reads a choice parameter's current index, or returns the fallback when the id is absent or is
// not a choice parameter.
int choiceIndex (juce::AudioProcessorValueTreeState& state, const char* id, int fallback)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id)))
        return choice->getIndex();
    return fallback;
}

// Wraps the write in a begin/end gesture so the host sees one complete change; does nothing for a
// missing or non-choice id.
void writeChoice (juce::AudioProcessorValueTreeState& state, const char* id, int index)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id)))
    {
        choice->beginChangeGesture();
        choice->setValueNotifyingHost (choice->convertTo0to1 ((float) index));
        choice->endChangeGesture();
    }
}

// Denormalises to the parameter's own units, or returns 0 when the id is missing.
float plainValue (juce::AudioProcessorValueTreeState& state, const char* id)
{
    if (auto* p = state.getParameter (id))
        return p->convertFrom0to1 (p->getValue());
    return 0.0f;
}

void writePlain (juce::AudioProcessorValueTreeState& state, const char* id, float value)
{
    if (auto* p = state.getParameter (id))
    {
        // Snaps to a legal value in the range first, then clamps the normalised result to 0..1 so
        // an out-of-range conversion never reaches the host.
        const auto normalised = juce::jlimit (0.0f, 1.0f, p->convertTo0to1 (p->getNormalisableRange().snapToLegalValue (value)));
        p->beginChangeGesture();
        p->setValueNotifyingHost (normalised);
        p->endChangeGesture();
    }
}

// Rounds to the nearest integer and adds a plus sign only above zero: 2.6 gives +3, -0.4 gives 0,
// -7.2 gives -7.
juce::String signedInteger (double v)
{
    const int n = juce::roundToInt (v);
    return n > 0 ? "+" + juce::String (n) : juce::String (n);
}
} // namespace

// Builds the children, listens to every body parameter found, takes the baseline, then starts the
// async listeners; the detune knob is attached only at the end, by syncDetuneBinding.
OscRelationHub::OscRelationHub (VantrelAudioProcessor& p, juce::Component* overlay)
    : processor (p), state (p.apvts), overlayParent (overlay)
{
    setTitle (juce::CharPointer_UTF8 ("Oscillator relationship \xe2\x80\x94 detune, drift, phase and voicing"));

    for (int i = 0; i < 3; ++i)
    {
        auto& chip = chips[(size_t) i];
        chip = std::make_unique<corvel::widgets::ChipButton> (chipTexts[i], 0);
        chip->setTooltip (chipTooltips[i]);
        chip->setDescription (chipTooltips[i]);
        // The chips only write the parameter; their selected state follows afterwards through
        // refreshRelation.
        chip->onClick = [this, i] { setRelation (i); };
        addAndMakeVisible (*chip);
    }

    detuneKnob = makeKnob ("DETUNE", {}, corvel::widgets::Knob::hero, true, false);
    detuneKnob->setCompactLabel (true);
    detuneKnob->setTooltip (juce::CharPointer_UTF8 ("Static OSC 2 detune \xe2\x80\x94 the Reese. Right-click for cents / Hz unit."));
    detuneKnob->setExtraMenuItems ([this] (juce::PopupMenu& menu)
    {
        menu.addSectionHeader ("Detune unit");
        // The tick follows the parameter the knob is bound to, not the detuneMode value.
        const bool cents = boundDetuneId == "osc2Detune";
        juce::PopupMenu::Item centsItem ("Cents"), hertzItem ("Hertz");
        // Ids clear of the ones the knob's own menu uses.
        centsItem.itemID = 11;
        hertzItem.itemID = 12;
        centsItem.isTicked = cents;
        hertzItem.isTicked = ! cents;
        // A SafePointer is used because an item's action can run after the hub has been deleted.
        juce::Component::SafePointer<OscRelationHub> safe (this);
        centsItem.action = [safe] { if (safe != nullptr) safe->chooseDetuneUnit (0); };
        hertzItem.action = [safe] { if (safe != nullptr) safe->chooseDetuneUnit (1); };
        menu.addItem (std::move (centsItem));
        menu.addItem (std::move (hertzItem));
    });
    addAndMakeVisible (*detuneKnob);

    driftKnob = makeKnob ("DRIFT", formatPercent, corvel::widgets::Knob::small);
    driftKnob->setCompactLabel (true);
    driftKnob->setTooltip ("Slow analog pitch wander between OSC 1 and OSC 2");
    driftKnob->attachToParameter (state, "oscDrift");
    matrix::wireKnobByParameter (*driftKnob, processor, "oscDrift");
    addAndMakeVisible (*driftKnob);

    phaseKnob = makeKnob ("PHASE", formatPhase, corvel::widgets::Knob::small, true);
    phaseKnob->setCompactLabel (true);
    phaseKnob->setTooltip ("OSC 2 phase offset");
    phaseKnob->setSnapPoints (defaultSnapPointsFor ("osc2PhaseOffset"));
    phaseKnob->attachToParameter (state, "osc2PhaseOffset");
    matrix::wireKnobByParameter (*phaseKnob, processor, "osc2PhaseOffset");
    addAndMakeVisible (*phaseKnob);

    voicingButton = std::make_unique<corvel::widgets::IconButton> ("Oscillator voicing", makeIconPainter (IconId::chevronDown, 14));
    voicingButton->setTooltip ("Voicing: oscillator mix, phase reset, stereo, Reese beat and spread, PD morph and mono low end");
    voicingButton->onClick = [this] { showVoicingPanel(); };
    addAndMakeVisible (*voicingButton);

    // Twenty ids, OSC 1's suffixes then OSC 2's in the same order, so slot i and slot i +
    // numBodyParameters are partners.
    juce::StringArray ids;
    for (int osc = 1; osc <= 2; ++osc)
        for (const char* suffix : oscBodySuffixes)
            ids.add ("osc" + juce::String (osc) + suffix);
    for (int i = 0; i < ids.size(); ++i)
    {
        // A missing parameter leaves a null slot, and every later lookup skips null slots.
        body[(size_t) i] = state.getParameter (ids[i]);
        if (body[(size_t) i] != nullptr)
            body[(size_t) i]->addListener (this);
    }
    // Taken before any listener starts, so the values present when the hub opens are not treated
    // as moves.
    takeBaseline();

    using corvel::widgets::AsyncParamListener;
    relationListener = AsyncParamListener::forComponent (state, { "oscRelation" }, *this,
                                                         [] (OscRelationHub& h) { h.refreshRelation(); });
    detuneModeListener = AsyncParamListener::forComponent (state, { "detuneMode" }, *this,
                                                           [] (OscRelationHub& h) { h.syncDetuneBinding(); });
    // This listener passes the changed id, which onSyncParamChanged maps back to a slot.
    syncListener = AsyncParamListener::forComponentWithParameterId (state, ids, *this, [] (OscRelationHub& h, const juce::String& id)
                                                                    { h.onSyncParamChanged (id); });

    // Binds the detune knob and selects a chip; seenRelation already equals the current relation
    // here, so this first refresh copies nothing.
    syncDetuneBinding();
    refreshRelation();
}

// The pop-out and the async listeners go first, then the gesture listeners. Only after that is a
// pending update cancelled, so a gesture end arriving during teardown cannot schedule a new update
// after the cancel.
OscRelationHub::~OscRelationHub()
{
    voicingCallOut.close();
    syncListener.reset();
    detuneModeListener.reset();
    relationListener.reset();
    for (auto* parameter : body)
        if (parameter != nullptr)
            parameter->removeListener (this);
    cancelPendingUpdate();
}

juce::Button& OscRelationHub::getVoicingButton() { return *voicingButton; }

//==================================================================================================
void OscRelationHub::setRelation (int index) { writeChoice (state, "oscRelation", index); }

void OscRelationHub::setDetuneMode (int index) { writeChoice (state, "detuneMode", index); }

// Converts the stored detune into the picked unit, then switches the mode and rebinds at once
// rather than waiting for the mode listener.
void OscRelationHub::chooseDetuneUnit (int index)
{
    const bool toHertz = index == 1;
    // Returns early when the knob is already on the picked unit; an empty binding never returns
    // here.
    if ((boundDetuneId == "osc2DetuneHz") == toHertz && ! boundDetuneId.isEmpty())
        return;
    // Only the user's pick converts: a unit a load or the host brings keeps both values as stored.
    if (toHertz)
    {
        const double cents = plainValue (state, "osc2Detune");
        // Cents to hertz at the reference: 1200 cents gives (2^1 - 1) * 440 = 440 Hz, and -1200
        // cents gives -220 Hz.
        writePlain (state, "osc2DetuneHz", (float) ((std::pow (2.0, cents / 1200.0) - 1.0) * referenceHz));
    }
    else
    {
        // Hertz back to cents: 440 Hz gives q = 880 / 440 = 2, which is 1200 cents. An offset at
        // or below -440 Hz makes q non-positive, where log2 is undefined, so 0 is written instead.
        const double q = (plainValue (state, "osc2DetuneHz") + referenceHz) / referenceHz;
        writePlain (state, "osc2Detune", q > 0.0 ? (float) (1200.0 * std::log2 (q)) : 0.0f);
    }
    setDetuneMode (index);
    syncDetuneBinding();
}

// Swaps a leading osc1 or osc2, so osc1X becomes osc2X and the reverse; any other id gives an
// empty string.
juce::String OscRelationHub::counterpartId (const juce::String& id)
{
    if (id.startsWith ("osc1"))
        return "osc2" + id.substring (4);
    if (id.startsWith ("osc2"))
        return "osc1" + id.substring (4);
    return {};
}

juce::String OscRelationHub::formatCents (double cents) { return signedInteger (cents) + " ct"; }

juce::String OscRelationHub::formatHertz (double hz) { return formatSignedValue (hz, 1, true, false, false) + " Hz"; }

juce::String OscRelationHub::formatPhase (double degrees)
{
    return signedInteger (degrees) + juce::String (juce::CharPointer_UTF8 ("\xc2\xb0"));
}

//==================================================================================================
int OscRelationHub::relationIndex() const { return choiceIndex (state, "oscRelation", 0); }

// Linear search over the slots; returns -1 when the id is not one of the loaded body parameters.
int OscRelationHub::slotOf (const juce::String& id) const
{
    for (size_t i = 0; i < body.size(); ++i)
        if (body[i] != nullptr && body[i]->getParameterID() == id)
            return (int) i;
    return -1;
}

// Returns the slot's normalised value, or 0 for a null slot; the slot must be in range.
float OscRelationHub::valueAt (int slot) const
{
    auto* parameter = body[(size_t) slot];
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

// Marks every current value as seen, drops pending copies, and stores the relation and the
// replacement count, so everything now present counts as already looked at.
void OscRelationHub::takeBaseline()
{
    for (size_t i = 0; i < body.size(); ++i)
    {
        seen[i] = valueAt ((int) i);
        waiting[i] = false;
    }
    seenRelation = relationIndex();
    seenReplacements = processor.getStateReplacementCount();
}

// True when the processor's state was replaced since the last baseline. It re-baselines, so
// callers skip mirroring whatever the replacement brought.
bool OscRelationHub::takeStateReplacement()
{
    if (processor.getStateReplacementCount() == seenReplacements)
        return false;
    takeBaseline();
    return true;
}

// Copies the partner slot into the target. Both seen values are updated, so neither the echo of
// the write nor the source's own value is later taken as a new move.
void OscRelationHub::mirrorInto (int target)
{
    // The partner is ten slots away, wrapping around: target 3 reads slot 13, and target 13 reads
    // (13 + 10) % 20 = 3.
    const int source = (target + numBodyParameters) % (2 * numBodyParameters);
    auto* to = body[(size_t) target];
    auto* from = body[(size_t) source];
    if (to == nullptr || from == nullptr)
        return;
    // While a gesture is open on the target, the copy is only marked as waiting;
    // parameterGestureChanged later schedules handleAsyncUpdate to retry it.
    if (gestures[(size_t) target].load() > 0)
    {
        waiting[(size_t) target] = true;
        return;
    }
    waiting[(size_t) target] = false;
    const float value = from->getValue();
    // Skips the write when the values are already equal, so no needless change is sent to the
    // host.
    if (std::abs (to->getValue() - value) > sameValue)
    {
        to->beginChangeGesture();
        to->setValueNotifyingHost (value);
        to->endChangeGesture();
    }
    // Its echo comes back unchanged from what the hub has seen, so it is not copied back.
    seen[(size_t) target] = to->getValue();
    seen[(size_t) source] = value;
}

// Updates the chips, and on entering CLONE copies all of OSC 1's body into OSC 2 (targets 10 to
// 19). Entering LINKED or SPLIT copies nothing here; LINKED copies only on later moves.
void OscRelationHub::refreshRelation()
{
    const bool replaced = takeStateReplacement();
    const int r = relationIndex();
    for (int i = 0; i < 3; ++i)
        chips[(size_t) i]->setSelected (i == r);

    const bool entered = r != seenRelation;
    seenRelation = r;
    // Also skips when the relation changed through a state replacement, so a loaded sound keeps
    // its own OSC 2 values.
    if (replaced || ! entered || r != 2)
        return;
    for (int i = 0; i < numBodyParameters; ++i)
        mirrorInto (numBodyParameters + i);
}

// Runs once per changed body id. A value within tolerance of the seen one is ignored. Otherwise it
// is recorded and, under LINKED, copied to the partner; under CLONE, OSC 1's value always wins.
void OscRelationHub::onSyncParamChanged (const juce::String& id)
{
    if (takeStateReplacement())
        return;
    const int slot = slotOf (id);
    if (slot < 0)
        return;
    const float value = valueAt (slot);
    if (std::abs (value - seen[(size_t) slot]) <= sameValue)
        return; // not moved since the hub last looked: its own copy's echo, or nothing
    seen[(size_t) slot] = value;

    const int r = relationIndex();
    const bool isOsc2 = slot >= numBodyParameters;
    // The partner slot: slot 4 pairs with 14, and slot 14 with 4.
    const int other = isOsc2 ? slot - numBodyParameters : slot + numBodyParameters;
    if (r == 1)
        mirrorInto (other);
    else if (r == 2)
        mirrorInto (isOsc2 ? slot : other); // a moved OSC 2 gets OSC 1's value back
}

// Counting gestures ensures a copy never overwrites a parameter while the user or the host is
// dragging it.
void OscRelationHub::parameterGestureChanged (int parameterIndex, bool starting)
{
    // Any thread: count, and on an end let the message thread finish what waited for it.
    for (size_t i = 0; i < body.size(); ++i)
    {
        if (body[i] == nullptr || body[i]->getParameterIndex() != parameterIndex)
            continue;
        if (starting)
        {
            ++gestures[i];
            continue;
        }
        // An end whose begin came before the hub existed leaves the count at zero.
        int open = gestures[i].load();
        // Decrements with a compare-exchange so the count never drops below zero; open holds the
        // count as it was before this end.
        while (open > 0 && ! gestures[i].compare_exchange_weak (open, open - 1)) {}
        // An open of 0 or 1 means no gesture is left, so a waiting copy can now run on the message
        // thread.
        if (open <= 1 && waiting[i].load())
            triggerAsyncUpdate();
    }
}

// Retries the waiting copies whose gestures have all closed. Each such flag is cleared, but the
// copy runs only if the relation still needs it (LINKED, or an OSC 2 slot under CLONE), so under
// SPLIT the wait is simply dropped.
void OscRelationHub::handleAsyncUpdate()
{
    if (takeStateReplacement())
        return;
    const int r = relationIndex();
    for (int i = 0; i < 2 * numBodyParameters; ++i)
    {
        if (! waiting[(size_t) i].load() || gestures[(size_t) i].load() > 0)
            continue;
        waiting[(size_t) i] = false;
        if (r == 1 || (r == 2 && i >= numBodyParameters))
            mirrorInto (i);
    }
}

//==================================================================================================
void OscRelationHub::syncDetuneBinding()
{
    // detuneMode index 1 selects the hertz parameter; any other index selects the cents one.
    const juce::String target = choiceIndex (state, "detuneMode", 0) == 1 ? "osc2DetuneHz" : "osc2Detune";
    // An unchanged target needs no re-attaching, so nothing happens.
    if (target == boundDetuneId)
        return;
    boundDetuneId = target;
    const bool cents = target == "osc2Detune";
    // Formatter, snap points and attachment switch together, so the knob never shows one parameter
    // in the other's unit.
    detuneKnob->setValueFormatter (cents ? formatCents : formatHertz);
    detuneKnob->setSnapPoints (defaultSnapPointsFor (target.toRawUTF8()));
    detuneKnob->attachToParameter (state, target);
}

void OscRelationHub::showVoicingPanel()
{
    auto* parent = overlayParentFor (*this, overlayParent);
    // The pop-out is anchored to the hub's area, in the parent's coordinates when there is a
    // parent and in screen coordinates without one.
    const auto area = parent != nullptr ? parent->getLocalArea (this, getLocalBounds()) : getScreenBounds();
    voicingCallOut.show (std::make_unique<OscVoicingPanel> (processor), area, parent);
}

//==================================================================================================
void OscRelationHub::paint (juce::Graphics& g)
{
    // dividerY is 0 when the hub has no area, and then no hairline is drawn.
    if (dividerY <= 0)
        return;
    g.setColour (tokens().borderHair.withAlpha (0.55f));
    g.fillRect (0, dividerY, getWidth(), 1);
}

void OscRelationHub::resized()
{
    const auto bounds = getLocalBounds();
    // With no area, every child gets empty bounds, so no child keeps stale bounds.
    if (bounds.isEmpty())
    {
        for (auto& chip : chips)
            chip->setBounds ({});
        for (auto* knob : { detuneKnob.get(), driftKnob.get(), phaseKnob.get() })
            knob->setBounds ({});
        voicingButton->setBounds ({});
        dividerY = 0;
        return;
    }

    // A column: chip row 24, gap 8, the detune area taking the rest, gap 8, knob row 78.
    auto column = juce::Rectangle<int> (bounds.getX() + 8, bounds.getY() + 8, std::max (0, bounds.getWidth() - 16),
                                        std::max (0, bounds.getHeight() - 16));
    auto chipRow = column.removeFromTop (24);
    column.removeFromTop (8);
    auto knobRow = column.removeFromBottom (78);
    column.removeFromBottom (8);
    const auto detuneArea = column;

    // Three equal cells, with the last taking the remainder: a 184-wide row gives 61, 61 and 62.
    const int cell = chipRow.getWidth() / 3;
    for (int i = 0; i < 3; ++i)
        chips[(size_t) i]->setBounds (i < 2 ? chipRow.removeFromLeft (cell) : chipRow);

    auto knobBounds = detuneArea;
    if (! detuneArea.isEmpty())
    {
        // The dial is at most 96 by 132, centred in the detune area. In a 200 by 300 hub the area
        // is 184 by 166 at y 40, so the dial sits 44 in and 17 down, at y 57.
        const int w = std::min (detuneArea.getWidth(), 96), h = std::min (detuneArea.getHeight(), 132);
        knobBounds = { detuneArea.getX() + (detuneArea.getWidth() - w) / 2, detuneArea.getY() + (detuneArea.getHeight() - h) / 2, w, h };
    }
    detuneKnob->setBounds (knobBounds);
    // The hairline runs 40 below the dial's top, at y 97 in the example above.
    dividerY = knobBounds.getY() + 40;

    // The pop-out's button sits in the detune area's top right corner, clear of the dial.
    const int buttonSize = std::min ({ 24, detuneArea.getWidth(), detuneArea.getHeight() });
    // buttonSize shrinks with a small area, so the button never spills outside it.
    voicingButton->setBounds (detuneArea.getRight() - buttonSize, detuneArea.getY(), buttonSize, buttonSize);

    views::layoutRowCentred (knobRow, 2, 8, { driftKnob.get(), phaseKnob.get() }, 44, 104);
}
} // namespace vantrel::ui::widgets
