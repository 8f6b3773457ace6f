/*
 * Builds the phrase strip: an OFF/SEQ/ARP segmented control bound to performMode, then either the
 * sequencer's length, pattern rate and root controls or the arpeggiator's pattern, rate, octave,
 * gate and swing controls, plus a retrigger tab. applyMode sets sequencerView, which decides which
 * group is visible, where resized puts each control and what paint writes over the first box. The
 * constructor caches the playing mode, retrigger state and step count before starting a 24 Hz
 * timer. On each tick while the strip is visible in a window, the timer compares fresh reads with
 * those caches and touches controls only when something changed.
 */
#include "ui/pages/PhraseStrip.h"

#include "processor/PluginProcessor.h"
#include "corvel/widgets/Theme.h"
#include "corvel/widgets/Typography.h"
#include "corvel/widgets/ValueParsing.h"

#include <cmath>
#include "corvel/widgets/VisibleInWindow.h"

namespace vantrel::ui::widgets
{
namespace
{
constexpr int captionHeight = 24;
constexpr int captionGap = 4;
constexpr int controlHeight = 48;
constexpr int modeWidth = 160;
constexpr int groupGap = 16;
constexpr int itemGap = 8;
constexpr int boxWidth = 104;
// With these widths the two views line up: the mode control and a 16 gap put the first box at 176,
// and two boxes with an 8 gap end at 392. The root field (8 gap + 104) and the arpeggio view's
// empty 112 both end at 504, so the retrigger tab sits at 520 in either view.
constexpr int rootSlotWidth = 112;

// Both rate boxes share this list; the attachments select items by index, so the list order stands
// for the parameter's choice order.
const juce::StringArray divisionItems { "1/4", "1/4t", "1/8", "1/8t", "1/16", "1/16t", "1/32" };
const juce::StringArray arpModeItems { "up", "down", "up-down", "random", "as played" };

const juce::String seqRetrigTooltip { "Restart the sequence from step 1 on each new held note" };
const juce::String offRetrigTooltip { "Restart sequencer on new held note (requires SEQ mode)" };

void addItems (juce::ComboBox& box, const juce::StringArray& items)
{
    // Ids start at 1 because juce::ComboBox uses id 0 for nothing selected.
    for (int i = 0; i < items.size(); ++i)
        box.addItem (items[i], i + 1);
}

juce::String formatPercent (double value)
{
    // A value of 0.35 shows as "35 %".
    return juce::String (juce::roundToInt (value * 100.0)) + " %";
}

/** Typed numbers are percentages, with or without the sign. */
corvel::widgets::ScrubField::ValueParser percentParser (double minimum, double maximum)
{
    return [minimum, maximum] (const juce::String& text) -> std::optional<double>
    {
        const auto trimmed = text.trim();
        // A missing % is added, so "35" and "35%" reach parseValueText in the same form; the
        // bounds are in the parameter's own units, such as 0.05..1.0 for the gate.
        const auto parsed = corvel::widgets::parseValueText (trimmed.endsWithChar ('%') ? trimmed : trimmed + "%",
                                                             minimum, maximum);
        return parsed.ok ? std::optional<double> (parsed.value) : std::nullopt;
    };
}

/** Takes up to `width` from the left of the row, leaving the rest. */
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& row, int width)
{
    // The width is clamped to what is left, so a narrow strip gives later controls empty
    // rectangles instead of negative ones.
    return row.removeFromLeft (juce::jmin (row.getWidth(), width));
}

void skipGap (juce::Rectangle<int>& row, int gap)
{
    // A gap is only taken while more than the gap remains, so at the end of a narrow row the next
    // control gets the sliver that is left.
    if (row.getWidth() > gap)
        row.removeFromLeft (gap);
}
} // namespace

PhraseStrip::PhraseStrip (VantrelAudioProcessor& p) : processor (p)
{
    setTitle ("Phrase controls");
    setWantsKeyboardFocus (true); // a stop of its own in the page's keyboard order
    configureControls();

    // Mode and retrigger are cached before the timer starts, so the first tick only acts on real
    // changes; applyMode runs once here to pick the visible group and lay it out.
    cachedMode = readPerformMode();
    applyMode (cachedMode);
    cachedRetrigger = readRetrigger();
    retrigButton.setToggleState (cachedRetrigger, juce::dontSendNotification);
    // refreshLengthBox also sets cachedStepCount, the third value the timer watches.
    refreshLengthBox();
    startTimerHz (24);
}

PhraseStrip::~PhraseStrip() = default;

void PhraseStrip::configureControls()
{
    auto& parameters = processor.apvts;

    // The segmented control exists only when performMode is a choice parameter; otherwise
    // modeControl stays null and resized leaves its slot empty.
    if (auto* mode = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter ("performMode")))
    {
        modeControl = std::make_unique<corvel::widgets::SegmentedControl> (*mode, juce::StringArray { "OFF", "SEQ", "ARP" });
        modeControl->setGap (8);
        // Choosing a segment switches the view at once rather than on the next timer tick.
        modeControl->onChange = [this] (int index) { applyMode (juce::jlimit (0, 2, index)); };
        addAndMakeVisible (*modeControl);
    }

    retrigButton.setClickingTogglesState (true);
    retrigButton.setTitle ("Retrigger");
    retrigButton.setTooltip (seqRetrigTooltip);
    retrigButton.onClick = [this] { retrigClicked(); };
    addAndMakeVisible (retrigButton);

    // Each item's id is its bar count, so getSelectedId reads bars directly.
    for (const int bars : { 1, 2, 4, 8 })
        lengthBox.addItem (bars == 1 ? juce::String ("1 BAR") : juce::String (bars) + " BARS", bars);
    lengthBox.setTooltip ("Pattern length");
    lengthBox.onChange = [this]
    {
        auto bars = lengthBox.getSelectedId();
        // Id 0 means no item is selected, as when refreshLengthBox shows a step count that is not
        // in the list, so nothing is written.
        if (bars <= 0)
            return;
        // Any other id snaps to 8 bars; the pattern gets 16 steps per bar, so 4 bars become 64
        // steps.
        if (bars != 1 && bars != 2 && bars != 4)
            bars = 8;
        processor.setPatternStepCount (bars * 16);
        // Re-reading the processor's count brings the box and cachedStepCount into line with what
        // was stored, so the timer does not react to this change.
        refreshLengthBox();
    };
    addAndMakeVisible (lengthBox);

    const auto attachBox = [&parameters] (juce::ComboBox& box, const char* id)
    {
        auto* parameter = parameters.getParameter (id);
        // A missing parameter leaves the box unattached; the attachment is made after the items
        // are added, because it selects the parameter's current item as soon as it is created.
        return parameter == nullptr ? nullptr : std::make_unique<juce::ComboBoxParameterAttachment> (*parameter, box);
    };

    addItems (patternRateBox, divisionItems);
    patternRateBox.setTooltip ("Pattern playback rate");
    addAndMakeVisible (patternRateBox);
    patternRateAttachment = attachBox (patternRateBox, "patternSyncDiv");

    addItems (arpModeBox, arpModeItems);
    arpModeBox.setTooltip ("Arpeggiator pattern");
    addAndMakeVisible (arpModeBox);
    arpModeAttachment = attachBox (arpModeBox, "arpMode");

    addItems (arpRateBox, divisionItems);
    arpRateBox.setTooltip ("Arpeggiator rate");
    addAndMakeVisible (arpRateBox);
    arpRateAttachment = attachBox (arpRateBox, "arpRate");

    rootField.setLabel ("ROOT");
    rootField.setValueFormatter (formatRootNote);
    rootField.setValueParser (parseRootNote);
    rootField.setTooltipText ("Written pitch reference used when the pattern transposes");
    addAndMakeVisible (rootField);
    rootField.attachToParameter (parameters, "patternRoot");

    // The arpeggiator's remaining settings, so that every part of its playing has a control here.
    arpOctavesField.setLabel ("OCT");
    // Octaves show as whole numbers, while gate and swing show as percentages and accept typed
    // percentages within 5–100 % and 0–75 %.
    arpOctavesField.setValueFormatter ([] (double v) { return juce::String (juce::roundToInt (v)); });
    arpOctavesField.setTooltipText ("Octaves the arpeggio climbs through");
    arpGateField.setLabel ("GATE");
    arpGateField.setValueFormatter (formatPercent);
    arpGateField.setValueParser (percentParser (0.05, 1.0));
    arpGateField.setTooltipText ("Arpeggio note length as a share of its step");
    arpSwingField.setLabel ("SWING");
    arpSwingField.setValueFormatter (formatPercent);
    arpSwingField.setValueParser (percentParser (0.0, 0.75));
    arpSwingField.setTooltipText ("Delay of every second arpeggio step");
    // One loop shows the three arpeggiator fields and attaches each to its parameter id.
    for (auto [field, id] : { std::pair { &arpOctavesField, "arpOctaves" }, std::pair { &arpGateField, "arpGate" },
                              std::pair { &arpSwingField, "arpSwing" } })
    {
        addAndMakeVisible (*field);
        field->attachToParameter (parameters, id);
    }
}

int PhraseStrip::readPerformMode() const
{
    const auto* raw = processor.apvts.getRawParameterValue ("performMode");
    return raw == nullptr ? 0 : juce::jlimit (0, 2, static_cast<int> (raw->load()));
}

bool PhraseStrip::readRetrigger() const
{
    const auto* raw = processor.apvts.getRawParameterValue ("seqRetrigger");
    // A missing parameter reads as off; otherwise values above 0.5 count as on.
    return raw != nullptr && raw->load() > 0.5f;
}

void PhraseStrip::retrigClicked()
{
    const auto wanted = retrigButton.getToggleState();
    if (auto* parameter = processor.apvts.getParameter ("seqRetrigger"))
    {
        // Only a real change is written, inside one begin/end gesture, so the host records a
        // single change to 1 or 0.
        if ((parameter->getValue() >= 0.5f) != wanted)
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (wanted ? 1.0f : 0.0f);
            parameter->endChangeGesture();
        }
    }
    // The cache takes the new state so the next tick sees no difference and does not set the
    // button again.
    retrigButton.setToggleState (wanted, juce::dontSendNotification);
    cachedRetrigger = wanted;
}

void PhraseStrip::applyMode (int index)
{
    // OFF (0) and SEQ (1) both show the sequencer controls; only ARP (2) shows the arpeggiator's.
    sequencerView = index != 2;
    // Retrigger only acts in SEQ, so it is disabled in the other modes and its tooltip says why.
    retrigButton.setEnabled (index == 1);
    retrigButton.setTooltip (index == 1 ? seqRetrigTooltip : offRetrigTooltip);
    for (auto* c : { static_cast<juce::Component*> (&lengthBox), static_cast<juce::Component*> (&patternRateBox),
                     static_cast<juce::Component*> (&rootField) })
        c->setVisible (sequencerView);
    for (auto* c : { static_cast<juce::Component*> (&arpModeBox), static_cast<juce::Component*> (&arpRateBox),
                     static_cast<juce::Component*> (&arpOctavesField), static_cast<juce::Component*> (&arpGateField),
                     static_cast<juce::Component*> (&arpSwingField) })
        c->setVisible (! sequencerView);
    // Bounds and captions depend on sequencerView, so the layout is redone and the LENGTH/ARP
    // caption repainted.
    resized();
    repaint();
}

void PhraseStrip::refreshLengthBox()
{
    const auto count = processor.getPatternStepCount();
    // Only whole-bar counts of 1, 2, 4 or 8 bars select an item: 64 steps shows 4 BARS, while 48
    // steps (3 bars) or 40 steps (not a multiple of 16) clear the selection with id 0.
    const auto bars = count / 16;
    const bool listed = count % 16 == 0 && (bars == 1 || bars == 2 || bars == 4 || bars == 8);
    // dontSendNotification keeps this from running onChange and writing the count back.
    lengthBox.setSelectedId (listed ? bars : 0, juce::dontSendNotification);
    cachedStepCount = count;
}

void PhraseStrip::timerCallback()
{
    if (! corvel::widgets::isVisibleInWindow (*this))
        return;

    // Each setting is compared with its cache, so a tick without changes touches no control.
    if (const auto mode = readPerformMode(); mode != cachedMode)
    {
        cachedMode = mode;
        applyMode (mode);
    }
    if (const auto retrigger = readRetrigger(); retrigger != cachedRetrigger)
    {
        cachedRetrigger = retrigger;
        retrigButton.setToggleState (retrigger, juce::dontSendNotification);
    }
    if (processor.getPatternStepCount() != cachedStepCount)
        refreshLengthBox();
}

void PhraseStrip::paint (juce::Graphics& g)
{
    const auto colour = corvel::Theme::current().colour (corvel::ColourRole::textDisabled);
    const auto caption = [&] (juce::Rectangle<int> area, const char* text)
    {
        if (! area.isEmpty())
            corvel::typography::drawText (g, corvel::TextStyle::bodySmall, text, area.toFloat(), colour,
                                          juce::Justification::centredLeft);
    };
    caption (modeCaption, "PLAYBACK MODE");
    // The first box's caption follows the view: LENGTH over the length box, ARP over the arpeggio
    // pattern box.
    caption (lengthCaption, sequencerView ? "LENGTH" : "ARP");
    caption (rateCaption, "RATE");
}

void PhraseStrip::resized()
{
    auto row = getLocalBounds();
    auto captionRow = row.removeFromTop (juce::jmin (row.getHeight(), captionHeight));
    // The 4 gap between captions and controls is only taken when more height than that remains.
    if (row.getHeight() > captionGap)
        row.removeFromTop (captionGap);
    // Controls are capped at 48 high however tall the strip is.
    row = row.withHeight (juce::jmin (row.getHeight(), controlHeight));

    // A caption takes its control's x and width on the caption row, and an empty control gets no
    // caption.
    const auto captionFor = [&captionRow] (juce::Rectangle<int> control)
    { return control.isEmpty() ? juce::Rectangle<int>() : captionRow.withX (control.getX()).withWidth (control.getWidth()); };

    const auto modeArea = takeLeft (row, modeWidth);
    if (modeControl != nullptr)
        modeControl->setBounds (modeArea);
    modeCaption = captionFor (modeArea);
    takeLeft (row, groupGap);

    const auto first = takeLeft (row, boxWidth);
    skipGap (row, itemGap);
    const auto second = takeLeft (row, boxWidth);
    lengthCaption = captionFor (first);
    rateCaption = captionFor (second);
    if (sequencerView)
    {
        lengthBox.setBounds (first);
        patternRateBox.setBounds (second);
        skipGap (row, itemGap);
        rootField.setBounds (takeLeft (row, boxWidth));
    }
    else
    {
        arpModeBox.setBounds (first);
        arpRateBox.setBounds (second);
        // The root field's slot is left empty in the arpeggio view so the retrigger tab keeps its
        // place.
        takeLeft (row, rootSlotWidth);
    }

    takeLeft (row, groupGap);
    retrigButton.setBounds (takeLeft (row, boxWidth));

    takeLeft (row, groupGap);
    // The three arpeggiator fields are placed in both views; in the sequencer view applyMode keeps
    // them hidden.
    for (auto* field : { &arpOctavesField, &arpGateField, &arpSwingField })
    {
        field->setBounds (takeLeft (row, boxWidth));
        skipGap (row, itemGap);
    }
}

juce::String PhraseStrip::formatRootNote (double value)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const auto note = juce::jlimit (0, 127, juce::roundToInt (value));
    // Octaves count from −1, so 60 reads as C4: names[60 % 12] is C and 60 / 12 − 1 is 4; 0 shows
    // as C-1 and 127 as G9.
    return juce::String (names[note % 12]) + juce::String (note / 12 - 1);
}

std::optional<double> PhraseStrip::parseRootNote (const juce::String& text)
{
    // A note name is never read as a number: the number reader would take "C0" for 0.
    if (! juce::CharacterFunctions::isLetter (text.trim()[0]))
    {
        // Text that does not start with a letter is first tried as a plain note number in 0..127,
        // rounded to a whole note.
        if (const auto number = corvel::widgets::parseValueText (text, 0.0, 127.0); number.ok)
            return std::round (number.value);
    }

    // After uppercasing, a flat written as b becomes B, and the two escaped characters are mapped
    // onto # and B so they read the same way.
    auto name = text.trim().toUpperCase()
                    .replace (juce::CharPointer_UTF8 ("\xe2\x99\xaf"), "#")
                    .replace (juce::CharPointer_UTF8 ("\xe2\x99\xad"), "B")
                    .removeCharacters (" \t\r\n");
    // A name needs at least a letter and one octave character.
    if (name.length() < 2)
        return std::nullopt;

    int pitchClass = 0;
    switch (name[0])
    {
        case 'C': pitchClass = 0; break;
        case 'D': pitchClass = 2; break;
        case 'E': pitchClass = 4; break;
        case 'F': pitchClass = 5; break;
        case 'G': pitchClass = 7; break;
        case 'A': pitchClass = 9; break;
        case 'B': pitchClass = 11; break;
        default: return std::nullopt;
    }

    int octaveStart = 1;
    // A second character of # or B counts as an accidental only when at least an octave character
    // follows it: "BB4" (B-flat 4) becomes pitch class 10.
    if (name.length() >= 3 && (name[1] == '#' || name[1] == 'B'))
    {
        pitchClass += name[1] == '#' ? 1 : -1;
        octaveStart = 2;
    }

    // An accidental that crosses C keeps the written octave: B#4 is C4, Cb4 is B4.
    const auto octaveText = name.substring (octaveStart);
    // A missing octave or a bare sign is rejected.
    if (octaveText.isEmpty() || octaveText == "+" || octaveText == "-")
        return std::nullopt;
    const auto octave = octaveText.getIntValue();
    // getIntValue gives 0 for text with no number, so 0 only counts when a 0 digit is present:
    // "C0" passes and "CX" does not.
    if (octave == 0 && ! octaveText.containsChar ('0'))
        return std::nullopt;

    // Adding 12 before the modulo wraps Cb's −1 to 11 and B#'s 12 to 0, while the octave stays as
    // written.
    pitchClass = (pitchClass + 12) % 12;
    // Octave n starts at 12 × (n + 1): BB4 gives 10 + 60 = 70, C-1 gives 0, and A9 (129) clamps to
    // 127.
    return static_cast<double> (juce::jlimit (0, 127, pitchClass + 12 * (octave + 1)));
}
} // namespace vantrel::ui::widgets
