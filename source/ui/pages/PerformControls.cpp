/*
 * Builds the Perform page's strip of playing settings. Chip sliders, a legato toggle and four
 * combo boxes are bound to value-tree parameters by id, while the preview-loop and latch tabs call
 * the processor directly. The constructor configures every control, runs refresh once and starts a
 * 24 Hz timer. On each tick while the strip is visible in a window, refresh copies the loop and
 * latch states back into the tabs and enables controls from the processor's voice counts and the
 * playing mode. resized cuts three caption-over-control rows and stores the caption rectangles
 * that paint fills; shownStatus, set by paint, lets the timer repaint only when the status text
 * changes.
 */
#include "ui/pages/PerformControls.h"

#include "processor/PluginProcessor.h"
#include "ui/pages/LayoutSteps.h"
#include "corvel/widgets/Theme.h"
#include "corvel/widgets/Typography.h"
#include "corvel/widgets/ValueParsing.h"
#include "corvel/widgets/VisibleInWindow.h"

namespace vantrel::ui::widgets
{
namespace
{
// Each of the three rows is a 24-high caption over a 48-high control, so the rows take 3 × 72 =
// 216; the extra amounts passed beside them to takeTop in resized (4, 8, 4, 0, 4, 0) add the 20
// that make up stripHeight's 236.
constexpr int captionHeight = 24;
constexpr int controlHeight = 48;

using layout::takeLeft;
using layout::takeTop;

/** Splits a block into n equal parts with gaps of 8, the last taking the rest. */
void splitRow (juce::Rectangle<int> block, std::initializer_list<juce::Component*> parts)
{
    // Gaps come out before dividing, so every part but the last gets the same width: 440 across
    // four parts is (440 − 24) / 4 = 104, and 328 across three is (328 − 16) / 3 = 104.
    const auto n = (int) parts.size();
    const auto width = (block.getWidth() - 8 * (n - 1)) / n;
    int i = 0;
    for (auto* part : parts)
    {
        if (i > 0)
            takeLeft (block, 8);
        // The last part takes whatever is left rather than width, so the remainder of the integer
        // division is not lost: a 441-wide block gives 104, 104, 104 and 105.
        part->setBounds (++i == n ? block : takeLeft (block, width));
    }
}

/** The choice's own text at a chip value (a choice index). */
corvel::widgets::InlineChipSlider::Formatter choiceText (juce::AudioProcessorValueTreeState& state, const char* id, bool upper)
{
    // The parameter is looked up once, when the formatter is made, and the lambda keeps the
    // pointer; an id that is missing or is not a choice parameter makes the chip show its rounded
    // index instead.
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id));
    return [choice, upper] (double index)
    {
        if (choice == nullptr)
            return juce::String (juce::roundToInt (index));
        // The index is rounded and clamped into the choice list, so a value past either end shows
        // the first or last choice's text.
        const auto text = choice->choices[juce::jlimit (0, choice->choices.size() - 1, juce::roundToInt (index))].trim();
        return upper ? text.toUpperCase() : text;
    };
}
} // namespace

PerformControls::PerformControls (VantrelAudioProcessor& p) : processor (p), parameters (p.apvts)
{
    setTitle ("Performance controls");
    configureVoiceControls();
    configurePhraseControls();
    configureBoxes();
    // Running refresh before the timer starts means the first paint already shows the processor's
    // loop, latch and voice state rather than waiting up to one 24 Hz tick.
    refresh();
    startTimerHz (24);
}

PerformControls::~PerformControls() = default;

juce::String PerformControls::formatGlide (double seconds)
{
    // The thresholds are compared before rounding, so 0.9996 s is still under a second and shows
    // as "1000 ms", while 0.25 shows as "250 ms".
    if (seconds < 0.0005)
        return "0 ms";
    if (seconds < 1.0)
        return juce::String (juce::roundToInt (seconds * 1000.0)) + " ms";
    return juce::String (seconds, 2) + " s";
}

std::optional<double> PerformControls::parseOctave (const juce::String& text)
{
    auto rest = text.trim();
    // Only a leading "oct", in any case, is dropped before the number is read.
    if (rest.startsWithIgnoreCase ("oct"))
        rest = rest.substring (3).trim();
    const auto parsed = corvel::widgets::parseValueText (rest, -2.0, 2.0);
    if (! parsed.ok)
        return std::nullopt;
    // Offsets −2..2 become the choice indices 0..4 by adding 2: "oct -1" reads −1 and yields index
    // 1, and "+2" yields 4; the clamp keeps any rounded value inside the list.
    return (double) juce::jlimit (0, 4, juce::roundToInt (parsed.value) + 2);
}

void PerformControls::configureVoiceControls()
{
    // Each row binds one chip to its parameter id with a tooltip and a formatter, so all six chips
    // share one setup loop; detune prints whole cents, and spread prints value × 100 as a
    // percentage (0.35 shows 35%).
    const struct
    {
        corvel::widgets::InlineChipSlider& chip;
        const char* id;
        const char* tooltip;
        corvel::widgets::InlineChipSlider::Formatter formatter;
    } chips[] = {
        { octave, "octave", "Octave offset", choiceText (parameters, "octave", false) },
        { polyphony, "polyphony", "Polyphony (number of simultaneous voices)", choiceText (parameters, "polyphony", true) },
        { glide, "glideTime", "Portamento time", formatGlide },
        { unison, "unisonCount", "Unison voices stacked on every note", choiceText (parameters, "unisonCount", true) },
        { detune, "unisonDetune", "Total detune spread across unison voices, in cents.",
          [] (double v) { return juce::String (juce::roundToInt (v)) + " ct"; } },
        { spread, "unisonSpread", "Stereo spread of unison voices.",
          [] (double v) { return juce::String (juce::roundToInt (v * 100.0)) + "%"; } },
    };
    for (const auto& c : chips)
    {
        addAndMakeVisible (c.chip);
        c.chip.setValueFontRole (static_cast<int> (corvel::TextStyle::valueLarge));
        c.chip.setChipStyle (1);
        c.chip.attachToParameter (parameters, c.id);
        c.chip.setTooltip (c.tooltip);
        c.chip.setValueFormatter (c.formatter);
    }
    // Only the octave chip gets its own parser, because its value is a choice index while the text
    // typed is an offset.
    octave.setValueParser (parseOctave);

    // Legato is a toggle, not a chip slider, so it is set up outside the table and has no
    // formatter.
    addAndMakeVisible (legato);
    legato.setValueFontRole (static_cast<int> (corvel::TextStyle::valueLarge));
    legato.attachToParameter (parameters, "legato");
    legato.setTooltip ("Legato mode");
}

void PerformControls::configurePhraseControls()
{
    playButton.setClickingTogglesState (true);
    playButton.setTooltip ("Start or stop the written pattern without changing playback mode");
    playButton.onClick = [this]
    {
        // The tab's new toggle state starts or stops the loop, and refresh then swaps the text and
        // title at once instead of leaving them for the next timer tick.
        processor.setPreviewLoopRunning (playButton.getToggleState());
        refresh();
    };
    holdButton.setClickingTogglesState (true);
    holdButton.setButtonText ("LATCH NOTES");
    holdButton.setTooltip ("Latch incoming and on-screen notes until released by Panic");
    holdButton.setTitle ("Latch notes");
    // The latch goes straight to the processor; refresh reads processor.hold back, so the tab
    // follows the processor's state whoever changed it.
    holdButton.onClick = [this] { processor.setHoldEnabled (holdButton.getToggleState()); };
    addAndMakeVisible (playButton);
    addAndMakeVisible (holdButton);
}

void PerformControls::configureBoxes()
{
    // Each row lists a box's items, tooltip and parameter id, so all four boxes go through one
    // loop.
    const struct
    {
        corvel::widgets::ComboBox& box;
        juce::StringArray items;
        const char* tooltip;
        const char* id;
    } boxes[] = {
        { keyRootBox, { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }, "Scale root", "keyRoot" },
        { scaleBox, { "chromatic", "major", "minor", "harm minor", "dorian", "phrygian", "lydian", "mixolydian",
                      "locrian", "pent major", "pent minor", "blues" }, "Scale lock", "keyScale" },
        { holdReleaseBox, { "stop", "finish loop", "latch" }, "What the sequence does when notes are released", "holdReleaseMode" },
        { voiceStealBox, { "oldest", "quietest" }, "Which voice a new note takes when every voice is playing", "voiceSteal" },
    };
    for (const auto& b : boxes)
    {
        for (int i = 0; i < b.items.size(); ++i)
            b.box.addItem (b.items[i], i + 1);
        b.box.setTooltip (b.tooltip);
        b.box.attachToParameter (parameters, b.id);
        addAndMakeVisible (b.box);
    }
}

corvel::widgets::InlineChipSlider& PerformControls::getChip (const juce::String& label) noexcept
{
    // Chips are matched by their label text ("OCT", "POLY", ...); a label that matches none
    // returns the octave chip, because a reference has to be returned.
    for (auto* chip : { &octave, &polyphony, &glide, &unison, &detune, &spread })
        if (chip->getLabel() == label)
            return *chip;
    return octave;
}

int PerformControls::performMode() const
{
    const auto* raw = parameters.getRawParameterValue ("performMode");
    // A missing parameter reads as 0 (off); any other raw value is truncated and clamped to 0..2.
    return raw == nullptr ? 0 : juce::jlimit (0, 2, static_cast<int> (raw->load()));
}

void PerformControls::refresh()
{
    const auto running = processor.isPreviewLoopRunning();
    // States are set with dontSendNotification so that mirroring the processor does not fire
    // onClick and write the same value back.
    playButton.setToggleState (running, juce::dontSendNotification);
    playButton.setButtonText (running ? "STOP LOOP" : "PREVIEW LOOP");
    playButton.setTitle (running ? "Stop preview loop" : "Preview loop");
    holdButton.setToggleState (processor.hold.load(), juce::dontSendNotification);

    const auto unisonVoices = processor.getUnisonVoices();
    // Legato is only enabled with one voice of polyphony and one unison voice, polyphony only in
    // mode 0, and detune and spread only when unison stacks more than one voice.
    legato.setEnabled (processor.getPolyphonyVoices() == 1 && unisonVoices == 1);
    polyphony.setEnabled (performMode() == 0);
    unison.setEnabled (true);
    detune.setEnabled (unisonVoices > 1);
    spread.setEnabled (unisonVoices > 1);
}

void PerformControls::timerCallback()
{
    // A strip that is not visible in a window skips both the processor reads and any repaint.
    if (! corvel::widgets::isVisibleInWindow (*this))
        return;
    refresh();
    // The status line (and the chips the playing mode enables) follow the preview loop and the
    // playing mode, which change without a parameter change reaching this strip: they repaint
    // when the status changes, not on every tick.
    if (auto status = statusText(); status != shownStatus)
    {
        shownStatus = std::move (status);
        octave.repaint();
        polyphony.repaint();
        repaint (statusLine);
    }
}

juce::String PerformControls::statusText() const
{
    // A running preview loop takes priority over the playing mode in the status text.
    if (processor.isPreviewLoopRunning())
        return "Preview loop running";
    if (const auto mode = performMode(); mode == 1)
        return "Seq - pattern follows held notes";
    else if (mode == 2)
        return "Arp - arpeggiates held notes";
    return "Off - play the synth directly";
}

void PerformControls::paint (juce::Graphics& g)
{
    const auto& theme = corvel::Theme::current();
    const auto draw = [&g] (juce::Rectangle<int> area, const juce::String& text, juce::Colour colour)
    {
        // Caption rectangles are empty until resized has run, or when the strip is too small, and
        // empty ones are skipped.
        if (area.getWidth() > 0 && area.getHeight() > 0)
            corvel::typography::drawText (g, corvel::TextStyle::bodySmall, text, area.toFloat(), colour,
                                          juce::Justification::centredLeft);
    };
    const auto caption = theme.colour (corvel::ColourRole::textDisabled);
    draw (voiceCaption, "VOICE", caption);
    draw (previewCaption, "PREVIEW", caption);
    draw (keyCaption, "KEY", caption);
    draw (releaseCaption, "ON RELEASE", caption);
    draw (unisonCaption, "UNISON", caption);
    draw (stealCaption, "VOICE STEAL", caption);

    // The timer compares against this recorded text, so a status change is repainted once and then
    // left alone.
    shownStatus = statusText();
    draw (statusLine, shownStatus, theme.colour (corvel::ColourRole::textMuted));
}

void PerformControls::resized()
{
    auto area = getLocalBounds();
    auto captions1 = takeTop (area, captionHeight, 4);
    auto controls1 = takeTop (area, controlHeight, 8);
    auto captions2 = takeTop (area, captionHeight, 4);
    auto controls2 = takeTop (area, controlHeight, 0);
    auto captions3 = takeTop (area, captionHeight, 4);
    auto controls3 = takeTop (area, controlHeight, 0);

    // The first caption row runs voice 440, gap 16, preview 216 and gap 16; the status line then
    // takes up to 216 from the right and the release caption the middle, which starts at x 688.
    voiceCaption = takeLeft (captions1, 440);
    takeLeft (captions1, 16);
    previewCaption = takeLeft (captions1, 216);
    takeLeft (captions1, 16);
    // jmin keeps a narrow strip from asking for more width than is left.
    statusLine = captions1.removeFromRight (juce::jmin (captions1.getWidth(), 216));
    releaseCaption = captions1;

    splitRow (takeLeft (controls1, 440), { &octave, &polyphony, &glide, &legato });
    takeLeft (controls1, 16);
    auto loopBlock = takeLeft (controls1, 216);
    // The 216-wide loop block splits into two tabs with an 8 gap between them: (216 − 8) / 2 = 104
    // for play, and the remaining 104 for hold.
    playButton.setBounds (takeLeft (loopBlock, (loopBlock.getWidth() - 8) / 2));
    takeLeft (loopBlock, 8);
    holdButton.setBounds (loopBlock);
    takeLeft (controls1, 16);
    // 440 + 16 + 216 + 16 puts this box at x 688, under releaseCaption.
    holdReleaseBox.setBounds (takeLeft (controls1, 160));

    // Voice stealing sits beside the key, under its own caption.
    keyCaption = takeLeft (captions2, 272);
    // keyCaption's 272 spans the root box, its gap and the scale box: 104 + 8 + 160.
    keyRootBox.setBounds (takeLeft (controls2, 104));
    takeLeft (controls2, 8);
    scaleBox.setBounds (takeLeft (controls2, 160));
    // The 16 gap comes out of both the caption row and the control row, so the steal caption and
    // its box both start at x 288.
    takeLeft (captions2, 16);
    takeLeft (controls2, 16);
    stealCaption = takeLeft (captions2, 160);
    voiceStealBox.setBounds (takeLeft (controls2, 160));

    // 328 is three 104-wide chips with two 8 gaps, so the caption spans exactly the unison chips.
    unisonCaption = takeLeft (captions3, 328);
    splitRow (takeLeft (controls3, 328), { &unison, &detune, &spread });
}
} // namespace vantrel::ui::widgets
