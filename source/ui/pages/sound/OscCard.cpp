/*
 * Builds one oscillator's card (index 1 or 2, shown as A or B) and keeps it in step with the
 * parameters. The header holds the title, sync toggle, copy-from button and power button; below
 * sit the DCW visualiser, wave strip, shape and level knobs, and the semitone, fine and
 * pulse-width fields. Three async parameter listeners drive the card: the wave choice rebinds the
 * shape knob and shows or hides pulse width, the oscRelation choice switches between the normal
 * and cloned looks, and the level sets the on/off state that the power button toggles. layoutFor
 * supplies the geometry to both resized and paint, so the visualiser well drawn in paint lines up
 * with the visualiser child.
 */
#include "ui/pages/sound/OscCard.h"

#include "corvel/widgets/AsyncParamListener.h"
#include "corvel/widgets/ButtonVariant.h"
#include "corvel/widgets/CommandButton.h"
#include "corvel/widgets/Knob.h"
#include "corvel/widgets/ScrubField.h"
#include "corvel/widgets/SectionTitle.h"
#include "corvel/widgets/Toast.h"
#include "corvel/widgets/Toggle.h"
#include "corvel/widgets/Typography.h"
#include "processor/ModulationTables.h"
#include "processor/PluginProcessor.h"
#include "ui/FormatSignedValue.h"
#include "ui/TokenPalette.h"
#include "ui/pages/cards/CardKnobs.h"
#include "ui/pages/cards/ModulationWiring.h"
#include "corvel/widgets/Theme.h"
#include "ui/pages/cards/PowerToggleButton.h"
#include "ui/pages/sound/DcwVisualiser.h"
#include "ui/pages/sound/OscBody.h"
#include "ui/pages/sound/WaveStrip.h"
#include "ui/theme/HierarchyTier.h"
#include "ui/theme/IconSet.h"
#include "ui/theme/Typography.h"

namespace vantrel::ui::widgets
{
namespace
{
// A level at or below -90 dB counts as off. formatLevel shows it as "OFF", and togglePower writes
// this value to switch the oscillator off.
constexpr float offLevel = -90.0f;
constexpr float offChildAlpha = 0.85f;
constexpr float clonedControlAlpha = 0.3f;
// This is the wave number, after mapping through oscWaveTable, for which the shape knob edits
// pulse width instead of DCW depth.
constexpr int pwmWave = 8;
constexpr int copyToastMs = 4000;

juce::String formatPulseWidth (double v)
{
    // v is a fraction. For example, 0.055 shows as "5.5%" and 0.5 as "50%".
    const double x = v * 100.0;
    return (std::abs (x) < 10.0 ? juce::String (x, 1) : juce::String (juce::roundToInt (x))) + "%";
}

juce::String formatSemitone (double v)
{
    const int n = juce::roundToInt (v);
    // Positive steps get a plus sign: 3 gives "+3 st", -2 gives "-2 st", and 0 gives "0 st".
    return (n > 0 ? "+" + juce::String (n) : juce::String (n)) + " st";
}

juce::String formatFine (double v) { return formatSignedValue (v, 0, false, true, false) + " ct"; }

juce::String formatLevel (double v)
{
    if (v <= offLevel)
        return "OFF";
    return formatSignedValue (v, std::abs (v) < 10.0 ? 1 : 0, false, true, false) + " dB";
}

/** The oscillator's own power button: the round button of the other cards' headers, with an
    inner glow while on and a muted glyph while off, so the two large cards read at a glance. */
class OscPowerButton : public juce::Button
{
public:
    OscPowerButton() : juce::Button ({}) {}

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override
    {
        const auto glyphOff = corvel::Theme::current().colour (corvel::ColourRole::textMuted).brighter (highlighted ? 0.18f : 0.04f);
        primitives::paintPowerButton (g, *this, highlighted, down,
                                      { 0.74f, 0.92f, 0.56f, 0.82f, 0.20f, 0.28f, 0.34f, 0.16f, 0.10f, 1.8f, true, glyphOff });
    }
};

int choiceIndex (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    // A missing parameter, or one that is not a choice, reads as index 0.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id)))
        return choice->getIndex();
    return 0;
}
} // namespace

OscCard::OscCard (VantrelAudioProcessor& p, int index, ToastCallback toast)
    : processor (p), showToast (std::move (toast)), oscIndex (index), prefix ("osc" + juce::String (index)), letter (index == 1 ? "A" : "B"),
      otherLetter (index == 1 ? "B" : "A")
{
    auto& state = processor.apvts;
    applyHierarchyTier (*this, HierarchyTier::primary);
    title = std::make_unique<corvel::widgets::SectionTitle> ("Oscillator " + letter);
    addAndMakeVisible (*title);
    setTitle ("Oscillator " + letter + " panel");

    copyButton = std::make_unique<corvel::widgets::CommandButton> ("Copy from " + otherLetter,
                                                                   corvel::widgets::ButtonVariant::secondary);
    copyButton->setIcon (makeIconPainter (IconId::copy, 14), 16);
    copyButton->setTooltip ("Copy all settings from OSC " + otherLetter + " to OSC " + letter
                            + " (wave, shape, envelope, pitch and level). Undoable.");
    copyButton->onClick = [this] { copyFromOtherOscillator(); };
    addAndMakeVisible (*copyButton);

    // Each card syncs its own oscillator to the other one's cycle.
    syncToggle = std::make_unique<corvel::widgets::Toggle> ("SYNC");
    // Each index has its own tooltip, and the toggle binds to "syncOsc1" or "syncOsc2".
    syncToggle->setTooltip (oscIndex == 2
                                ? juce::String (juce::CharPointer_UTF8 ("Hard-sync OSC B to OSC A \xe2\x80\x94 B's phase resets on every A cycle."))
                                : juce::String ("OSC A restarts with each cycle of OSC B"));
    syncToggle->attachToParameter (state, "syncOsc" + juce::String (oscIndex));
    addAndMakeVisible (*syncToggle);

    visualiser = std::make_unique<DcwVisualiser> (state, oscIndex);
    addAndMakeVisible (*visualiser);
    waveStrip = std::make_unique<WaveStrip> (state, oscIndex);
    addAndMakeVisible (*waveStrip);

    shapeKnob = makeKnob ("SHAPE", formatPercent, corvel::widgets::Knob::large);
    shapeKnob->setCompactLabel (true);
    addAndMakeVisible (*shapeKnob);

    auto makeField = [this, &state] (const char* label, bool bipolar, std::function<juce::String (double)> formatter,
                                     const juce::String& tooltip, const juce::String& parameterId)
    {
        auto field = makeScrubField (label, bipolar, std::move (formatter), tooltip, state, parameterId);
        addAndMakeVisible (*field);
        return field;
    };
    pulseWidthField = makeField ("PW", false, formatPulseWidth, "Osc " + letter + " pulse width", id ("PulseWidth"));
    // Pulse width is wired to the modulation matrix with its destination index, but the semitone
    // and fine fields below are not wired.
    matrix::wireScrubField (*pulseWidthField, processor, id ("PulseWidth"),
                            modDestinationIndexForParameter (id ("PulseWidth").toRawUTF8()));
    semiField = makeField ("SEMI", false, formatSemitone, "Oscillator " + letter + " semitone", id ("Semitone"));
    fineField = makeField ("FINE", true, formatFine, "Oscillator " + letter + " fine pitch", id ("Fine"));

    levelKnob = makeKnob ("LVL", formatLevel, corvel::widgets::Knob::small);
    levelKnob->setCompactLabel (true);
    levelKnob->setTooltip ("Oscillator " + letter + " mix level");
    levelKnob->attachToParameter (state, id ("Level"));
    matrix::wireKnobByParameter (*levelKnob, processor, id ("Level"));
    addAndMakeVisible (*levelKnob);

    using corvel::widgets::AsyncParamListener;
    waveListener = AsyncParamListener::forComponent (state, { id ("Wave") }, *this, [] (OscCard& c) { c.refreshWaveBinding(); });
    relationListener = AsyncParamListener::forComponent (state, { "oscRelation" }, *this,
                                                         [] (OscCard& c) { c.refreshRelationState(); });
    // Each listener calls back with this card; the level callback passes false, so it acts only
    // when the on/off state actually changes.
    levelListener = AsyncParamListener::forComponent (state, { id ("Level") }, *this, [] (OscCard& c) { c.levelChanged (false); });

    const auto powerTitle = "Oscillator " + letter + " enable";
    const auto powerHelp = "Toggle OSC " + letter + ". When off its level is at -inf dB.";
    powerButton = std::make_unique<OscPowerButton>();
    powerButton->setClickingTogglesState (true);
    powerButton->setTitle (powerTitle);
    powerButton->setHelpText (powerHelp);
    powerButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    powerButton->setWantsKeyboardFocus (true);
    powerButton->setSize (24, 24);
    powerButton->getProperties().set (ignoresParentAlphaProperty(), true);
    powerButton->onClick = [this] { togglePower(); };
    addAndMakeVisible (*powerButton);

    // These three calls bring the card in line with the current parameters. Passing true forces
    // the power look even when the level leaves off unchanged.
    refreshWaveBinding();
    refreshRelationState();
    levelChanged (true);
}

OscCard::~OscCard()
{
    // Listeners first: their callbacks reach the children.
    levelListener.reset();
    relationListener.reset();
    waveListener.reset();
}

juce::Button& OscCard::getPowerButton() { return *powerButton; }

void OscCard::refreshWaveBinding()
{
    int wave = choiceIndex (processor.apvts, id ("Wave"));
    // An out-of-range choice falls back to position 0 before it indexes oscWaveTable.
    if (wave < 0 || wave >= numOscWaves)
        wave = 0;
    waveStrip->refreshSelection();
    // From here on, wave is the table's wave number rather than the choice position.
    wave = oscWaveTable()[wave].index;
    rebindShapeKnob (wave);

    if (! isClonedCard())
    {
        // The pulse-width field is shown, and enabled, only for mapped waves below 5 or equal to
        // 9. Its dimming is applied again so that a field shown while off matches the other dimmed
        // controls.
        const bool showWidth = wave < 5 || wave == 9;
        pulseWidthField->setVisible (showWidth);
        pulseWidthField->setEnabled (showWidth);
        dimTo (*pulseWidthField, off ? offChildAlpha : 1.0f);
    }
    // Layout runs again because the fields row places pulse width only while it is visible.
    resized();
}

void OscCard::rebindShapeKnob (int wave)
{
    const auto wanted = id (wave == pwmWave ? "PulseWidth" : "DcwDepth");
    // Switching between two waves that both use DcwDepth leaves the attachment and the matrix
    // wiring untouched.
    if (wanted == shapeParameter)
        return;
    // Mid-drag, the knob itself keeps the old binding until the release.
    shapeParameter = wanted;
    shapeKnob->attachToParameter (processor.apvts, wanted);
    matrix::wireKnob (*shapeKnob, processor, wanted, modDestinationIndexForParameter (wanted.toRawUTF8()));
    shapeKnob->setTooltip (wave == pwmWave
                               ? "PWM duty cycle. Appears as 'osc" + juce::String (oscIndex) + " pw' when selected as a modulation destination"
                               : "Phase distortion amount. Appears as 'osc" + juce::String (oscIndex) + " dcw' when selected as a modulation destination");
}

void OscCard::refreshRelationState()
{
    int newRelation = choiceIndex (processor.apvts, "oscRelation");
    // Any relation other than 1 or 2 is treated as 0, and an unchanged relation does nothing.
    if (newRelation != 1 && newRelation != 2)
        newRelation = 0;
    if (newRelation == relation)
        return;
    relation = newRelation;
    const bool cloned = isClonedCard();

    // A cloned card drops to the utility tier and hides the copy button, and its controls below
    // are dimmed to 0.3 and disabled.
    applyHierarchyTier (*this, cloned ? HierarchyTier::utility : HierarchyTier::primary);
    copyButton->setVisible (! cloned);
    copyButton->setEnabled (! cloned);
    copyButton->setAlpha (cloned ? 0.0f : 1.0f);
    visualiser->setAlpha (cloned ? 0.55f : 1.0f);
    // The clone follows OSC A: its preview takes no drag either.
    visualiser->setEnabled (! cloned);
    for (juce::Component* c : { (juce::Component*) pulseWidthField.get(), (juce::Component*) shapeKnob.get(),
                                (juce::Component*) levelKnob.get(), (juce::Component*) waveStrip.get(),
                                (juce::Component*) syncToggle.get() })
    {
        dimTo (*c, cloned ? clonedControlAlpha : 1.0f);
        c->setEnabled (! cloned);
    }

    // The wave binding is refreshed to reapply the pulse-width dimming. A cloned card skips the
    // power look, and refreshPowerState would return early for it anyway.
    refreshWaveBinding();
    if (! cloned)
        refreshPowerState();
    resized();
    repaint();
}

void OscCard::levelChanged (bool force)
{
    const auto* level = processor.apvts.getRawParameterValue (id ("Level"));
    // A missing level parameter counts as off.
    const bool nowOff = level == nullptr || level->load() <= offLevel;
    // The click flag is cleared on every call, so it applies only to the first level change after
    // the click.
    const bool clicked = std::exchange (powerOffClicked, false);
    // Unless forced, nothing happens while the on/off state is unchanged.
    if (nowOff == off && ! force)
        return;
    // Only the power button's own switch-off remembers a level; reaching off any other way (a drag,
    // automation, a load) forgets it, so switching on again gives 0 dB.
    if (nowOff && nowOff != off && ! clicked)
        rememberedLevel = 0.0f;
    off = nowOff;
    refreshPowerState();
}

void OscCard::refreshPowerState()
{
    if (isClonedCard())
        return;
    applyHierarchyTier (*this, HierarchyTier::primary);
    // The off state dims the title, wave strip, shape knob and pulse-width field to 0.85 and fades
    // the visualiser to 0.14.
    setActive (! off);
    const float childAlpha = off ? offChildAlpha : 1.0f;
    for (juce::Component* c : { (juce::Component*) title.get(), (juce::Component*) waveStrip.get(),
                                (juce::Component*) shapeKnob.get(), (juce::Component*) pulseWidthField.get() })
        dimTo (*c, childAlpha);
    title->setStatusText (off ? "OFF" : "");
    // The button follows the level without notifying anything, so this never loops back into
    // togglePower.
    powerButton->setToggleState (! off, juce::dontSendNotification);
    powerButton->setAlpha (1.0f);
    visualiser->setAlpha (off ? 0.14f : 1.0f);
    resized();
    repaint();
}

void OscCard::togglePower()
{
    auto* level = processor.apvts.getParameter (id ("Level"));
    if (level == nullptr)
        return;
    float target = offLevel;
    // Switching on restores the level remembered at the last click-off, or 0 dB when none was
    // kept. For example, turning off at -6 dB and back on returns -6 dB.
    if (off)
        target = rememberedLevel <= offLevel ? 0.0f : rememberedLevel;
    else
    {
        // The current level is stored in decibels before off is written, and the flag tells the
        // next levelChanged that this switch-off came from a click.
        rememberedLevel = level->convertFrom0to1 (level->getValue());
        powerOffClicked = true;
    }
    // The write is wrapped in one host gesture.
    level->beginChangeGesture();
    level->setValueNotifyingHost (level->convertTo0to1 (target));
    level->endChangeGesture();
}

void OscCard::copyFromOtherOscillator()
{
    auto& state = processor.apvts;
    // 3 - oscIndex picks the other oscillator: card 1 copies from "osc2" and card 2 from "osc1".
    const auto source = "osc" + juce::String (3 - oscIndex);
    {
        // The scope groups the writes under one undo step named after the copy, and the step
        // closes at the inner brace, before the toast.
        const UndoSteps::Scope step (processor.undoSteps, "Copy OSC " + otherLetter + " to OSC " + letter);
        for (const char* suffix : oscBodySuffixes)
        {
            auto* from = state.getParameter (source + suffix);
            auto* to = state.getParameter (id (suffix));
            // A suffix whose parameter is missing on either side is skipped.
            if (from == nullptr || to == nullptr)
                continue;
            to->beginChangeGesture();
            // The normalised 0 to 1 value is copied, each write in its own gesture.
            to->setValueNotifyingHost (from->getValue());
            to->endChangeGesture();
        }
    }

    if (showToast)
        showToast ("OSC " + letter + " copied from OSC " + otherLetter + ". Undo", corvel::widgets::Toast::success, copyToastMs);
}

OscCard::Layout OscCard::layoutFor (juce::Rectangle<int> bounds)
{
    Layout l;
    // Bounds that are too small return a default Layout, which resized treats as an empty fields
    // band.
    if (bounds.getWidth() <= 32 || bounds.getHeight() <= 16)
        return l;
    // For example, bounds of 400 × 300 give a content area of 368 × 284. After a 24-pixel header,
    // a 104-pixel right column and the 24-pixel field band and 64-pixel wave band with their gaps,
    // the visualiser is 256 × 148.
    auto content = bounds.reduced (16, 8);
    l.header = content.removeFromTop (24);
    content.removeFromTop (8);
    auto right = content.removeFromRight (104);
    content.removeFromRight (8);
    l.fieldBand = content.removeFromBottom (24);
    content.removeFromBottom (8);
    l.waveBand = content.removeFromBottom (64);
    content.removeFromBottom (8);
    l.visualiser = content;

    // Spare height in the right column is split into three equal gaps: above the shape slot (86),
    // between the slots, and below the level slot (74). With a column of 252 the gap is 30.67, so
    // shape starts at +31 and level at +147.
    const float space = (float) std::max (0, right.getHeight() - 86 - 74) / 3.0f;
    const int shapeTop = right.getY() + juce::roundToInt (space);
    l.shapeSlot = { right.getX(), shapeTop, right.getWidth(), std::min (86, right.getHeight()) };
    const int levelTop = right.getY() + juce::roundToInt (2.0f * space) + 86;
    // The intersection clips the level slot to the column when the column is short.
    l.levelSlot = juce::Rectangle<int> (right.getX(), levelTop, right.getWidth(), 74).getIntersection (right);
    return l;
}

void OscCard::resized()
{
    SectionFrame::resized();
    const auto l = layoutFor (getLocalBounds());

    auto header = l.header;
    bool placed = false;
    // Items are placed from the right edge inwards, with an 8-pixel gap before each one after the
    // first while room remains.
    auto placeFromRight = [&header, &placed] (juce::Component& c, int width, int height)
    {
        if (placed && header.getWidth() > 8)
            header.removeFromRight (8);
        placed = true;
        auto slot = header.removeFromRight (std::min (width, header.getWidth()));
        c.setBounds (slot.withSizeKeepingCentre (std::min (width, slot.getWidth()), std::min (height, slot.getHeight())));
    };
    placeFromRight (*powerButton, 24, 24);
    if (copyButton->isVisible())
        placeFromRight (*copyButton, 96, 24);
    else
        copyButton->setBounds ({});
    placeFromRight (*syncToggle, 56, 24);

    const auto eyebrow = typography::font (typography::TextRole::eyebrow);
    // The title's width is its uppercase eyebrow text plus room for the "OFF" status and 20 pixels
    // while off, or plus 12 pixels otherwise; it is capped by what the header has left.
    int titleWidth = (int) std::ceil (corvel::widgets::measureTextWidth (eyebrow, ("Oscillator " + letter).toUpperCase()));
    if (off && ! isClonedCard())
        titleWidth += (int) std::ceil (corvel::widgets::measureTextWidth (typography::font (typography::TextRole::label), "OFF")) + 20;
    else
        titleWidth += 12;
    title->setBounds (header.removeFromLeft (std::min (titleWidth, header.getWidth())));

    visualiser->setBounds (l.visualiser);
    waveStrip->setBounds (l.waveBand);
    shapeKnob->setBounds (l.shapeSlot.withSizeKeepingCentre (std::min (104, l.shapeSlot.getWidth()), std::min (108, l.shapeSlot.getHeight())));
    levelKnob->setBounds (l.levelSlot.withSizeKeepingCentre (std::min (44, l.levelSlot.getWidth()), l.levelSlot.getHeight()));

    auto fields = l.fieldBand;
    // With no fields band, the three fields are given empty bounds.
    if (fields.isEmpty())
    {
        for (auto* f : { semiField.get(), fineField.get(), pulseWidthField.get() })
            f->setBounds ({});
        return;
    }
    // Wide enough for the caption and the longest value ("-24 st", "+50 ct") at full width.
    semiField->setBounds (fields.removeFromLeft (std::min (96, fields.getWidth())));
    fields.removeFromLeft (std::min (4, fields.getWidth()));
    fineField->setBounds (fields.removeFromLeft (std::min (96, fields.getWidth())));
    fields.removeFromLeft (std::min (4, fields.getWidth()));
    // A hidden pulse-width field takes no slot.
    pulseWidthField->setBounds (pulseWidthField->isVisible() ? fields.removeFromLeft (std::min (96, fields.getWidth())) : juce::Rectangle<int>());
}

namespace
{
// The area below the header that the off and cloned tints and the relation bar cover.
juce::Rectangle<float> bodyArea (const juce::Component& card)
{
    // This area is inset 8 pixels at the sides and bottom and starts 44 pixels down; it is empty
    // when the card is 16 pixels wide or less, or 52 pixels tall or less.
    return { 8.0f, 44.0f, (float) std::max (0, card.getWidth() - 16), (float) std::max (0, card.getHeight() - 52) };
}
} // namespace

void OscCard::paint (juce::Graphics& g)
{
    SectionFrame::paint (g);
    const auto& t = tokens();
    // The well uses the same layoutFor result as resized, so it sits under the visualiser.
    if (const auto well = layoutFor (getLocalBounds()).visualiser.toFloat(); ! well.isEmpty())
    {
        g.setColour (t.bgSurface2.withAlpha (0.35f));
        g.fillRoundedRectangle (well, 2.0f);
        g.setColour (t.borderHair.withAlpha (0.2f));
        g.drawRoundedRectangle (well.reduced (0.5f), 2.0f, 1.0f);
    }

    // The tint of an off or cloned card lies under its controls: over them it would wash their
    // texts towards the ground along with the fill, below what the palette keeps readable.
    const bool cloned = isClonedCard();
    if (const auto area = bodyArea (*this); (cloned || off) && ! area.isEmpty())
    {
        // A cloned card's tint is slightly lighter (0.14) than an off card's (0.18).
        g.setColour (t.bgGround.withAlpha (cloned ? 0.14f : 0.18f));
        g.fillRoundedRectangle (area, 2.0f);
    }
}

void OscCard::paintOverChildren (juce::Graphics& g)
{
    const bool cloned = isClonedCard();
    const auto area = bodyArea (*this);
    // The accent bar is drawn over the children, so controls never hide it. It shows for a cloned
    // card (at alpha 0.72) or for relation 1 (at 0.45).
    if ((cloned || relation == 1) && ! area.isEmpty())
    {
        g.setColour (tokens().accentPrimary.withAlpha (cloned ? 0.72f : 0.45f));
        // The bar is 3 pixels wide along the body's left edge, inset 4 pixels at the top and
        // bottom.
        g.fillRoundedRectangle (area.getX(), area.getY() + 4.0f, 3.0f, std::max (0.0f, area.getHeight() - 8.0f), 1.5f);
    }
}
} // namespace vantrel::ui::widgets
