/*
 * Runs the Pattern page: a step grid whose edits go to the processor's pattern, an on-screen
 * keyboard with bend, mod, velocity and pressure controls that queue events to the processor, and
 * a row of preview, lock, edit-mode and action buttons. A user edit in the grid reaches the
 * processor through onStepChanged; while the page writes steps itself, suppressStepWrites is set
 * so those writes are not sent back a second time. The processor's side comes back two ways: a
 * patternChanges listener reloads the steps and key, and a 30 Hz timer polls the playhead, loop,
 * audio, lock, step count, mode, key, root and division against cached copies, acting only on a
 * change and only while the page is visible in a window. onScreenNotes and latchedNotes record
 * which keys this page pressed, so hiding or destroying the page releases only those notes and
 * re-centres only its own bend and pressure.
 */
#include "ui/pages/PlayOverlay.h"
#include "ui/pages/PageServices.h"

#include "processor/PluginProcessor.h"
#include "ui/pages/LayoutSteps.h"
#include "ui/theme/HierarchyTier.h"
#include "corvel/widgets/ConfirmDialog.h"
#include "corvel/widgets/Theme.h"
#include "corvel/widgets/Typography.h"

#include <cmath>
#include "corvel/widgets/VisibleInWindow.h"

namespace vantrel::ui::widgets
{
namespace
{
using layout::takeLeft;
using layout::takeTop;

// The keyboard covers 24 notes from 36, that is 36 to 59; stopAudition and refreshKeyLights test
// this range before touching keys.
constexpr int keyboardLowest = 36;
constexpr int keyboardNotes = 24;
// Row count of the grid at construction; with the lowest note 36 it shows 36 to 48.
constexpr int gridRows = 13;
constexpr int actionWidth = 104;
constexpr int captionHeight = 24;
constexpr int buttonRowHeight = 48;
// Height of the rows above and below the grid that hold the octave up and down buttons.
constexpr int strip = 24;
constexpr int octaveWidth = 56;
constexpr int performanceHeight = 96;
constexpr int clusterWidth = 272;

// Index i here, in the tooltips and in buttons is the same button. getButton matches against these
// fixed texts, so it still finds the loop button while that button reads "STOP LOOP".
const char* const buttonTexts[] = { "NOTE PREVIEW", "PREVIEW LOOP", "PATTERN LOCK", "NOTE", "TIE",
                                    "ACCENT", "ERASE", "CLEAR", "RANDOM", "ALL OFF" };

/** A gap that is taken only when more than it remains. */
void skipGap (juce::Rectangle<int>& row, int gap)
{
    // Example: a row 10 wide with a gap of 16 keeps its 10 rather than shrinking to nothing.
    if (row.getWidth() > gap)
        row.removeFromLeft (gap);
}

// Shows a 0..1 control as 0..127; the default velocity 0.85 reads 108, because 107.95 rounds up.
juce::String formatMidiValue (float value)
{
    return juce::String (juce::roundToInt (juce::jlimit (0.0f, 1.0f, value) * 127.0f));
}
} // namespace

// configureButtons must run before header.setActions, which takes the random and clear button
// pointers. applyDivision then replaces the provisional four steps per beat with the parameter's
// value.
PlayOverlay::PlayOverlay (VantrelAudioProcessor& p, juce::Component* overlay) : processor (p), overlayParent (overlay)
{
    applyHierarchyTier (*this, HierarchyTier::secondary);
    setWantsKeyboardFocus (true);
    setPadding (layout::panelInset);
    setTitle ("Pattern page");

    header.setTitle ("Pattern");
    header.setSubtitle ("Click the grid to add notes");
    header.setStatus ("64 STEPS");
    addAndMakeVisible (header);

    grid.setNoteRange (36, gridRows);
    grid.setStepsPerBeat (4);
    grid.setBeatsPerBar (4);
    grid.setStepCount (bars * 16);
    grid.setShowsBeatNumbers (true);
    grid.setSquareCells (false);
    // Only user edits reach the processor here; loadPattern, randomisePattern and clearPattern set
    // suppressStepWrites so their own grid writes are not echoed back.
    grid.onStepChanged = [this] (int index, corvel::widgets::StepPhraseGrid::Step step)
    {
        if (suppressStepWrites)
            return;
        processor.setPatternStep (index, step.note, step.tie, step.accent, step.velocity);
        checkEmptyState();
    };
    grid.onAuditionNoteOn = [this] (int note, float velocity) { auditionNoteOn (note, velocity); };
    // A note-off for an earlier note is ignored, because auditionNoteOn already stopped that note
    // when it moved to the current one.
    grid.onAuditionNoteOff = [this] (int note)
    {
        if (note == auditionNote)
            stopAudition();
    };
    addAndMakeVisible (grid);

    keyboard.setNoteRange (keyboardLowest, keyboardNotes);
    keyboard.onNoteOn = [this] (int note, float velocity) { keyDown (note, velocity); };
    keyboard.onNoteOff = [this] (int note) { keyUp (note); };
    addAndMakeVisible (keyboard);

    bendWheel.setLabel ("BEND");
    bendWheel.setValueFormatter (formatBend);
    // Bend, mod and pressure are sent on every change; the velocity slider has no callback and is
    // read at each note through playedVelocity.
    bendWheel.onValueChange = [this] (float value) { processor.queuePitchBend (value); };
    modSlider.setLabel ("MOD");
    modSlider.setValueFormatter (formatMidiValue);
    modSlider.onValueChange = [this] (float value) { processor.queueModWheel (value); };
    velocitySlider.setLabel ("VEL");
    velocitySlider.setValueFormatter (formatMidiValue);
    velocitySlider.setValue (0.85f, false);
    pressurePad.setLabel ("PRESS");
    pressurePad.setValueFormatter (formatMidiValue);
    pressurePad.onValueChange = [this] (float value) { processor.queuePressure (value); };
    for (auto* control : { static_cast<juce::Component*> (&bendWheel), static_cast<juce::Component*> (&modSlider),
                           static_cast<juce::Component*> (&velocitySlider), static_cast<juce::Component*> (&pressurePad) })
        addAndMakeVisible (*control);

    configureButtons();
    applyDivision();
    header.setActions ({ { buttons[randomButton].get(), actionWidth }, { buttons[clearButton].get(), actionWidth } });

    // The init-capture copies shift into the lambda, since a structured binding cannot be captured
    // directly before C++20.
    for (auto [button, tooltip, shift] : { std::tuple { &octaveUp, "Octave up", 12 }, std::tuple { &octaveDown, "Octave down", -12 } })
    {
        button->setTooltip (tooltip);
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        button->onClick = [this, shift = shift] { shiftOctave (shift); };
        addAndMakeVisible (*button);
    }

    // These caches start from the current state, so the timer's first pass reacts only to real
    // changes.
    applyKeyAndScale();
    applyPatternRoot();
    cachedPerformMode = readPerformMode();
    cachedAudio = processor.getBlockFlow().arriving();
    loadPattern();

    emptyState.setTitleText ("No notes yet");
    emptyState.setMessage ("Click the grid to add a note.");
    // The hint lets clicks through to the grid beneath it; it starts hidden and shows only while
    // the pattern has no notes.
    emptyState.setInterceptsMouseClicks (false, false);
    addChildComponent (emptyState);
    emptyState.setVisible (! hasNotes);

    // Whenever the processor signals a pattern change, the page reloads its steps, key, root,
    // empty hint and header from it.
    patternListener = corvel::widgets::AsyncChangeListener::forComponent (processor.patternChanges, *this, [] (PlayOverlay& overlay)
    {
        overlay.loadPattern();
        overlay.applyKeyAndScale();
        overlay.applyPatternRoot();
        overlay.checkEmptyState();
        overlay.refreshHeaderTexts();
    });
    startTimerHz (30);
}

PlayOverlay::~PlayOverlay()
{
    // Closing the editor must not disturb the playing: only what this page holds is let go.
    stopTimer();
    // Stopping the timer first means no poll runs while notes are being let go.
    releaseOwnNotes();
    centreOwnControls();
    patternListener.reset();
}

void PlayOverlay::configureButtons()
{
    // Same order as buttonTexts.
    const char* const tooltips[] = {
        "Hear individual notes while editing the grid",
        "Start or stop the written pattern here without changing Perform mode",
        "Keep this pattern while loading presets",
        "Click or drag cells to write notes",
        "Extend a note across steps",
        "Emphasise individual steps",
        "Remove notes from the grid",
        "Clear every note in this pattern",
        "Generate a new pattern in the visible pitch range",
        "Stop playback and send all notes off",
    };
    for (int i = 0; i < numButtons; ++i)
    {
        auto button = std::make_unique<corvel::widgets::Tab> (buttonTexts[i]);
        button->setTooltip (tooltips[i]);
        // CLEAR, RANDOM and ALL OFF are one-shot actions; their handlers also force the toggle
        // back off.
        button->setClickingTogglesState (i != clearButton && i != randomButton && i != allOffButton);
        addAndMakeVisible (*button);
        buttons[(size_t) i] = std::move (button);
    }

    // Note preview starts on; switching it off ends any note still being auditioned.
    buttons[notePreviewButton]->setToggleState (true, juce::dontSendNotification);
    buttons[notePreviewButton]->onClick = [this]
    {
        if (! buttons[notePreviewButton]->getToggleState())
            stopAudition();
    };
    buttons[previewLoopButton]->onClick = [this]
    {
        processor.setPreviewLoopRunning (buttons[previewLoopButton]->getToggleState());
        refreshLoopButton();
        refreshHeaderTexts();
        repaint();
    };
    buttons[patternLockButton]->onClick = [this]
    {
        // The atomic is written and then read back, so the button shows what the processor
        // actually holds.
        processor.patternLock = buttons[patternLockButton]->getToggleState();
        cachedLock = processor.patternLock.load();
        buttons[patternLockButton]->setToggleState (cachedLock, juce::dontSendNotification);
    };
    // The four edit-mode buttons behave as one radio group through setEditMode.
    for (int mode = 0; mode < 4; ++mode)
        buttons[(size_t) (noteModeButton + mode)]->onClick = [this, mode] { setEditMode (mode); };
    setEditMode (corvel::widgets::StepPhraseGrid::drawMode);

    buttons[clearButton]->setVariant (1);
    buttons[clearButton]->onClick = [this] { clearPatternWithConfirmation(); };
    buttons[randomButton]->onClick = [this]
    {
        randomisePattern (juce::Random::getSystemRandom());
        buttons[randomButton]->setToggleState (false, juce::dontSendNotification);
    };
    buttons[allOffButton]->onClick = [this]
    {
        allOff();
        buttons[allOffButton]->setToggleState (false, juce::dontSendNotification);
    };
}

// Linear search over the fixed texts; an unknown text returns nullptr.
corvel::widgets::Tab* PlayOverlay::getButton (const juce::String& text) noexcept
{
    for (int i = 0; i < numButtons; ++i)
        if (text == buttonTexts[i])
            return buttons[(size_t) i].get();
    return nullptr;
}

juce::String PlayOverlay::formatBend (float value)
{
    // The value is doubled and rounded: 0.6 gives 1.2, which shows "+1 st", and -0.8 gives -1.6,
    // which shows "-2 st"; the minus sign comes from the number itself.
    const auto semitones = juce::roundToInt (value * 2.0f);
    if (semitones == 0)
        return "0";
    return (semitones > 0 ? "+" : "") + juce::String (semitones) + " st";
}

float PlayOverlay::playedVelocity (float velocity) const
{
    // Example: a touch of 1.0 with the slider at 0.85 plays at 0.85, while a touch of 0.02 clamps
    // up to 0.05, so a note never sends zero velocity.
    return juce::jlimit (0.05f, 1.0f, velocity * velocitySlider.getValue());
}

void PlayOverlay::setEditMode (int mode)
{
    // Exactly one of the four mode buttons is left on, the one matching mode.
    grid.setEditMode (mode);
    for (int i = 0; i < 4; ++i)
        buttons[(size_t) (noteModeButton + i)]->setToggleState (i == mode, juce::dontSendNotification);
}

//==============================================================================
void PlayOverlay::auditionNoteOn (int note, float velocity)
{
    // With preview off the grid edits silently. A repeat of the current note, as when dragging
    // along one row, is ignored; any other note first ends the one sounding, so only one audition
    // is held at a time.
    if (! buttons[notePreviewButton]->getToggleState())
        return;
    note = juce::jlimit (0, 127, note);
    if (note == auditionNote)
        return;
    stopAudition();
    auditionNote = note;
    keyboard.setKeyActive (note, true);
    processor.queueNoteOn (note, playedVelocity (velocity));
}

void PlayOverlay::stopAudition()
{
    if (auditionNote < 0)
        return;
    const auto note = auditionNote;
    // auditionNote is cleared before the release, so a nested call finds nothing to stop.
    auditionNote = -1;
    // Only the auditioned note ends: what MIDI, the keys or the sequencer hold keeps sounding.
    processor.queueNoteRelease (note);
    // The key stays lit if this page's keyboard or the processor still holds the same note.
    if (note >= keyboardLowest && note < keyboardLowest + keyboardNotes)
        keyboard.setKeyActive (note, onScreenNotes[(size_t) note] || isHeldInProcessor (note));
}

void PlayOverlay::keyDown (int note, float velocity)
{
    note = juce::jlimit (0, 127, note);
    // Pressing a key again takes it back from the latch, so a later keyUp can release it.
    onScreenNotes[(size_t) note] = true;
    latchedNotes[(size_t) note] = false;
    keyboard.setKeyActive (note, true);
    if (processor.hold.load())
        keyboard.setKeyMarked (note, true);
    processor.queueHeldNoteOn (note, playedVelocity (velocity));
}

void PlayOverlay::keyUp (int note)
{
    // Releases for keys this page did not press, or for keys already latched, are dropped.
    if (note < 0 || note > 127 || ! onScreenNotes[(size_t) note] || latchedNotes[(size_t) note])
        return;
    // With hold on, the release only latches the key: no note-off is sent and the key stays lit
    // and marked.
    if (processor.hold.load())
    {
        latchedNotes[(size_t) note] = true;
        keyboard.setKeyActive (note, true);
        keyboard.setKeyMarked (note, true);
        return;
    }
    onScreenNotes[(size_t) note] = false;
    keyboard.setKeyActive (note, false);
    keyboard.setKeyMarked (note, false);
    processor.queueHeldNoteOff (note);
}

void PlayOverlay::releaseOwnNotes()
{
    stopAudition();
    for (int note = 0; note < 128; ++note)
    {
        if (! onScreenNotes[(size_t) note])
            continue;
        onScreenNotes[(size_t) note] = false;
        // A latched key belongs to the latch now; the processor keeps it until the latch ends.
        if (! latchedNotes[(size_t) note])
            processor.queueHeldNoteOff (note);
        latchedNotes[(size_t) note] = false;
    }
    keyboard.clearKeyStates();
}

void PlayOverlay::centreOwnControls()
{
    // Only values away from centre are reset and sent; the mod slider is left where it is.
    if (bendWheel.getValue() != 0.0f)
    {
        bendWheel.setValue (0.0f, false);
        processor.queuePitchBend (0.0f);
    }
    if (pressurePad.getValue() != 0.0f)
    {
        pressurePad.setValue (0.0f, false);
        processor.queuePressure (0.0f);
    }
}

void PlayOverlay::allOff()
{
    // Unlike releaseOwnNotes, this also stops the preview loop and resets the processor. Each key
    // pressed here gets its note-off before the reset, and latched keys are dropped from tracking
    // without one.
    processor.setPreviewLoopRunning (false);
    refreshLoopButton();
    stopAudition();
    for (int note = 0; note < 128; ++note)
    {
        if (onScreenNotes[(size_t) note])
            processor.queueHeldNoteOff (note);
        onScreenNotes[(size_t) note] = latchedNotes[(size_t) note] = false;
    }
    keyboard.clearKeyStates();
    processor.queueReset();
    processor.queuePitchBend (0.0f);
    processor.queuePressure (0.0f);
    bendWheel.setValue (0.0f, false);
    pressurePad.setValue (0.0f, false);
}

bool PlayOverlay::isHeldInProcessor (int note) const
{
    if (note < 0 || note > 127)
        return false;
    // heldMask holds one bit per note in 64-bit words; note 70 is word 1, bit 6.
    return (processor.heldMask[(size_t) (note / 64)].load() >> (note % 64) & 1u) != 0;
}

//==============================================================================
void PlayOverlay::shiftOctave (int semitones)
{
    // Keeps the top row at or below 127: with 13 rows the lowest note stays in 0..115, so 110
    // shifted up by 12 gives 115. No change means no call.
    const auto lowest = juce::jlimit (0, 128 - grid.getRowCount(), grid.getLowestNote() + semitones);
    if (lowest != grid.getLowestNote())
        grid.setNoteRange (lowest, grid.getRowCount());
}

void PlayOverlay::randomisePattern (juce::Random& random)
{
    // The key parameters are read fresh, falling back to the cached values.
    const auto root = readInt ("keyRoot", cachedKeyRoot);
    const auto mask = VantrelAudioProcessor::scalePitchClassMask (readInt ("keyScale", cachedScale));
    const auto lowest = grid.getLowestNote();
    const auto rows = juce::jmax (1, grid.getRowCount());
    // The double modulo keeps the pitch class in 0..11 below the root: note 59 with root 60 gives
    // -1, then 11. The mask holds one bit per pitch class.
    const auto inScale = [root, mask] (int note) { return (mask >> ((((note - root) % 12) + 12) % 12) & 1) != 0; };
    // An empty mask or one with all twelve bits set needs no snapping.
    const bool snaps = mask != 0 && mask != 0xFFF;

    suppressStepWrites = true;
    int previous = -1;
    for (int i = 0; i < grid.getStepCount(); ++i)
    {
        corvel::widgets::StepPhraseGrid::Step step;
        const auto e = random.nextFloat();
        // Roughly 18% of steps are rests; the next 10% tie to the previous note if there is one,
        // otherwise they fall through to a new note.
        if (e < 0.18f)
        {
            step = { -1, false, false, 0.72f };
            previous = -1;
        }
        else if (e < 0.28f && previous >= 0)
        {
            step = { previous, true, false, 0.7f };
        }
        else
        {
            auto n = lowest + random.nextInt (rows);
            if (snaps && ! inScale (n))
            {
                // Searches outward up to six semitones, trying below before above; any non-empty
                // mask has a pitch class within six.
                for (int d = 1; d <= 6; ++d)
                {
                    if (inScale (n - d)) { n -= d; break; }
                    if (inScale (n + d)) { n += d; break; }
                }
            }
            // Snapping can leave the visible rows, for example 48 moving to 49 when the rows span
            // 36..48, so the note is clamped back, which may land off the scale again.
            n = juce::jlimit (lowest, lowest + rows - 1, n);
            auto note = n;
            if (! inScale (n))
            {
                // Wraps through the visible rows from n upward and takes the first note in the
                // scale; with none, the clamped note stays.
                for (int j = 0; j < rows; ++j)
                    if (const auto candidate = lowest + ((n - lowest + j) % rows); inScale (candidate))
                    {
                        note = candidate;
                        break;
                    }
            }
            const bool accent = random.nextFloat() < 0.18f;
            // nextFloat gives 0..1, so velocity spans 0.55..0.95; the clamp to 0.4..1 never bites.
            const auto velocity = juce::jlimit (0.4f, 1.0f, random.nextFloat() * 0.4f + 0.55f);
            step = { note, false, accent, velocity };
            previous = note;
        }
        // Writes go to the grid and the processor directly, because onStepChanged is suppressed
        // during this loop.
        grid.setStep (i, step);
        processor.setPatternStep (i, step.note, step.tie, step.accent, step.velocity);
        checkEmptyState();
    }
    suppressStepWrites = false;
    checkEmptyState();
}

void PlayOverlay::clearPatternWithConfirmation()
{
    buttons[clearButton]->setToggleState (false, juce::dontSendNotification);
    // An empty pattern is cleared without asking.
    if (! hasNotes)
    {
        clearPattern();
        return;
    }
    // Like every dialog of the editor it covers the scaled content, not the window around it.
    auto* parent = overlayParentFor (*this, overlayParent);
    if (parent == nullptr)
        return;
    corvel::widgets::ConfirmDialog::Config config;
    config.title = "Clear pattern?";
    config.message = "This removes every note in the current pattern.";
    config.confirmText = "Clear";
    config.cancelText = "Cancel";
    config.tone = 1;
    // The dialog can outlive the page; the SafePointer makes a confirmation after the page is gone
    // do nothing.
    juce::Component::SafePointer<PlayOverlay> safe (this);
    corvel::widgets::ConfirmDialog::show (*parent, config, [safe]
    {
        if (auto* overlay = safe.getComponent())
            overlay->clearPattern();
    }, {});
}

void PlayOverlay::clearPattern()
{
    suppressStepWrites = true;
    // Clearing the grid is kept from sending one write per step; the processor is cleared in one
    // call below.
    grid.clearSteps();
    suppressStepWrites = false;
    processor.clearPattern();
    checkEmptyState();
    refreshHeaderTexts();
    repaint();
}

void PlayOverlay::loadPattern()
{
    suppressStepWrites = true;
    // The count goes first: the grid ignores steps beyond the count it has.
    grid.setStepCount (processor.getPatternStepCount());
    // Every stored step is loaded, not just the current count, so a longer count set later already
    // holds its notes.
    for (int i = 0; i < corvel::widgets::StepPhraseGrid::maxSteps; ++i)
    {
        const auto flags = processor.getPatternStepFlags (i);
        // Bit 0 of the flags is the tie and bit 1 the accent.
        grid.setStep (i, { processor.getPatternStepNote (i), (flags & 1) != 0, (flags & 2) != 0,
                           processor.getPatternStepVelocity (i) });
    }
    suppressStepWrites = false;
    // Example: 48 steps give 3 bars.
    bars = grid.getStepCount() / 16;
    refreshHeaderTexts();
    repaint();
    checkEmptyState();
}

//==============================================================================
int PlayOverlay::readInt (const char* id, int fallback) const
{
    const auto* raw = processor.apvts.getRawParameterValue (id);
    // The raw value is truncated, not rounded; a missing parameter yields the fallback.
    return raw == nullptr ? fallback : static_cast<int> (raw->load());
}

// Clamped to 0..2; refreshHeaderTexts reads 1 as SEQ and 2 as ARP.
int PlayOverlay::readPerformMode() const { return juce::jlimit (0, 2, readInt ("performMode", 0)); }

int PlayOverlay::readPatternRoot() const
{
    const auto* raw = processor.apvts.getRawParameterValue ("patternRoot");
    // Rounded, then clamped to a MIDI note; 60 if the parameter is missing.
    return raw == nullptr ? 60 : juce::jlimit (0, 127, juce::roundToInt (raw->load()));
}

// Defaults to 4 when missing; negative values become 0.
int PlayOverlay::readDivision() const { return juce::jmax (0, readInt ("patternSyncDiv", 4)); }

void PlayOverlay::applyKeyAndScale()
{
    cachedKeyRoot = readInt ("keyRoot", cachedKeyRoot);
    cachedScale = readInt ("keyScale", cachedScale);
    const auto mask = VantrelAudioProcessor::scalePitchClassMask (cachedScale);
    grid.setScale (cachedKeyRoot, mask);
    keyboard.setScale (cachedKeyRoot, mask);
}

void PlayOverlay::applyPatternRoot()
{
    cachedPatternRoot = readPatternRoot();
    grid.setRootNote (cachedPatternRoot);
}

void PlayOverlay::applyDivision()
{
    // Index to steps per beat. Indexes above 6 use the last entry, and only index 1 uses two beats
    // per bar: index 4 gives 4 × 4 = 16 steps a bar, index 1 gives 3 × 2 = 6.
    static constexpr int stepsPerBeat[] = { 1, 3, 2, 3, 4, 6, 8 };
    cachedDivision = readDivision();
    const auto index = juce::jmin (cachedDivision, 6);
    grid.setStepsPerBeat (stepsPerBeat[index]);
    grid.setBeatsPerBar (index == 1 ? 2 : 4);
}

void PlayOverlay::refreshLoopButton()
{
    cachedLoop = processor.isPreviewLoopRunning();
    auto& button = *buttons[previewLoopButton];
    button.setToggleState (cachedLoop, juce::dontSendNotification);
    // The text and title follow the state; getButton still finds this button by its original text.
    button.setButtonText (cachedLoop ? "STOP LOOP" : "PREVIEW LOOP");
    button.setTitle (cachedLoop ? "Stop preview loop" : "Preview loop");
}

void PlayOverlay::refreshHeaderTexts()
{
    juce::String subtitle;
    // First match wins: an empty pattern, then a running loop (with or without audio arriving),
    // then the perform mode.
    if (! hasNotes)
        subtitle = "Click the grid to add notes";
    else if (processor.isPreviewLoopRunning())
        subtitle = cachedAudio ? "Previewing loop" : "Loop silent: no audio output";
    else if (const auto mode = readPerformMode(); mode == 1)
        subtitle = "SEQ armed";
    else if (mode == 2)
        subtitle = "ARP armed";
    else
        subtitle = "Pattern ready - arm SEQ above to play";
    header.setSubtitle (subtitle);
    header.setStatus (juce::String (grid.getStepCount()) + " STEPS");
}

void PlayOverlay::checkEmptyState()
{
    bool any = false;
    // Only steps within the current count count as notes.
    for (int i = 0; i < grid.getStepCount() && ! any; ++i)
        any = grid.getStep (i).note >= 0;
    emptyState.setVisible (! any);
    // The hint is set every time, but the header and repaint happen only when the flag flips.
    if (any != hasNotes)
    {
        hasNotes = any;
        refreshHeaderTexts();
        repaint();
    }
}

void PlayOverlay::refreshKeyLights()
{
    for (int note = keyboardLowest; note < keyboardLowest + keyboardNotes; ++note)
        keyboard.setKeyActive (note, onScreenNotes[(size_t) note] || isHeldInProcessor (note));
    if (const auto phraseNote = processor.getCurrentPhraseNote(); phraseNote != cachedPhraseNote)
    {
        // Moving on from a phrase note unmarks its key unless that key is latched, since latched
        // keys keep their mark.
        if (cachedPhraseNote >= 0 && ! latchedNotes[(size_t) cachedPhraseNote])
            keyboard.setKeyMarked (cachedPhraseNote, false);
        cachedPhraseNote = phraseNote;
        if (phraseNote >= 0)
            keyboard.setKeyMarked (phraseNote, true);
    }
}

//==============================================================================
void PlayOverlay::timerCallback()
{
    // Nothing is polled while hidden; visibilityChanged catches up when the page shows again.
    if (! corvel::widgets::isVisibleInWindow (*this))
        return;

    if (const auto step = processor.getCurrentPatternStep(); step != cachedPlayhead)
    {
        cachedPlayhead = step;
        grid.setPlayheadStep (step);
    }
    if (processor.isPreviewLoopRunning() != cachedLoop)
    {
        refreshLoopButton();
        refreshHeaderTexts();
    }
    if (const auto audio = processor.getBlockFlow().arriving(); audio != cachedAudio)
    {
        cachedAudio = audio;
        refreshHeaderTexts();
    }
    if (const auto lock = processor.patternLock.load(); lock != cachedLock)
    {
        cachedLock = lock;
        buttons[patternLockButton]->setToggleState (lock, juce::dontSendNotification);
    }
    if (const auto count = processor.getPatternStepCount(); count != grid.getStepCount())
        loadPattern(); // every step again: the grid forgets steps beyond a shorter count
    if (const auto mode = readPerformMode(); mode != cachedPerformMode)
    {
        cachedPerformMode = mode;
        refreshHeaderTexts();
        repaint();
    }
    // Because the fallback is the cache, a missing parameter never counts as a change.
    if (readInt ("keyRoot", cachedKeyRoot) != cachedKeyRoot || readInt ("keyScale", cachedScale) != cachedScale)
        applyKeyAndScale();
    if (readPatternRoot() != cachedPatternRoot)
        applyPatternRoot();
    if (readDivision() != cachedDivision)
        applyDivision();
    refreshKeyLights();
}

void PlayOverlay::visibilityChanged()
{
    // Hiding lets go of what this page holds, as the destructor does.
    if (! isVisible())
    {
        releaseOwnNotes();
        centreOwnControls();
        return;
    }
    // On showing, the page resyncs everything the timer skipped while hidden.
    loadPattern();
    applyKeyAndScale();
    applyPatternRoot();
    refreshLoopButton();
    cachedLock = processor.patternLock.load();
    buttons[patternLockButton]->setToggleState (cachedLock, juce::dontSendNotification);
    checkEmptyState();
}

//==============================================================================
void PlayOverlay::paint (juce::Graphics& g)
{
    SectionFrame::paint (g);
    const auto colour = corvel::Theme::current().colour (corvel::ColourRole::textDisabled);
    for (auto [area, text] : { std::pair { previewCaption, "PREVIEW" }, std::pair { editModeCaption, "EDIT MODE" } })
        if (! area.isEmpty())
            corvel::typography::drawText (g, corvel::TextStyle::eyebrow, text, area.toFloat(), colour,
                                          juce::Justification::centredLeft);
}

void PlayOverlay::resized()
{
    if (buttons[allOffButton] == nullptr) // the frame lays out while the page is still being built
        return;
    auto area = getContentBounds();
    header.setBounds (primitives::PageHeader::boundsInPage (area));
    area.removeFromTop (juce::jmin (primitives::PageHeader::height, area.getHeight()));

    // Top to bottom: the header, a caption row, the button row, then the keyboard area taken from
    // the bottom with a 16 gap above it; the grid gets what remains.
    auto captions = takeTop (area, captionHeight, 4);
    auto buttonRow = takeTop (area, buttonRowHeight, 16);
    auto performance = area.removeFromBottom (juce::jmin (area.getHeight(), performanceHeight));
    area.removeFromBottom (juce::jmin (area.getHeight(), 16));
    auto gridArea = area;

    // 440 spans the four 104-wide buttons below it with three 8-wide gaps, and 216 spans the
    // edit-mode buttons.
    previewCaption = takeLeft (captions, 440);
    skipGap (captions, 16);
    editModeCaption = takeLeft (captions, 216);

    buttons[notePreviewButton]->setBounds (takeLeft (buttonRow, actionWidth));
    for (auto index : { previewLoopButton, allOffButton, patternLockButton })
    {
        takeLeft (buttonRow, 8);
        buttons[(size_t) index]->setBounds (takeLeft (buttonRow, actionWidth));
    }
    takeLeft (buttonRow, 16);
    auto modes = takeLeft (buttonRow, 216);
    // Three 8-wide gaps leave 192, which gives 48 per mode; the last mode takes whatever remains
    // so rounding leaves no gap.
    const auto modeWidth = (modes.getWidth() - 24) / 4;
    for (int i = 0; i < 4; ++i)
    {
        if (i > 0)
            takeLeft (modes, 8);
        buttons[(size_t) (noteModeButton + i)]->setBounds (i == 3 ? modes : takeLeft (modes, modeWidth));
    }

    auto top = gridArea.removeFromTop (juce::jmin (gridArea.getHeight(), strip));
    auto bottom = gridArea.removeFromBottom (juce::jmin (gridArea.getHeight(), strip));
    octaveUp.setBounds (takeLeft (top, octaveWidth));
    octaveDown.setBounds (takeLeft (bottom, octaveWidth));
    grid.setBounds (gridArea);
    // While nothing is drawn the grid marks its beats with pale bars across its middle row; the
    // hint goes above that row, so no bar runs through its text.
    const auto cells = grid.computeLayout().grid + gridArea.getPosition().toFloat();
    const auto rowHeight = cells.getHeight() / (float) juce::jmax (1, grid.getRowCount());
    // Clamped inside the grid area so a small grid cannot push the hint outside it.
    const auto hintBottom = juce::jlimit (gridArea.getY(), gridArea.getBottom(),
                                          (int) std::floor (cells.getCentreY() - rowHeight / 2.0f) - 4);
    const auto hintArea = gridArea.withTop (juce::jmin ((int) std::ceil (cells.getY()), hintBottom)).withBottom (hintBottom);
    // The hint is inset by up to 104 on each side, but never more than half its width, so the
    // width cannot go negative.
    emptyState.setBounds (hintArea.reduced (juce::jmin (104, hintArea.getWidth() / 2), 0));

    // 272 holds three 48-wide controls, the 104-wide pad and three 8-wide gaps.
    auto cluster = performance.removeFromRight (juce::jmin (performance.getWidth(), clusterWidth));
    bendWheel.setBounds (takeLeft (cluster, 48));
    for (auto* control : { static_cast<juce::Component*> (&modSlider), static_cast<juce::Component*> (&velocitySlider) })
    {
        takeLeft (cluster, 8);
        control->setBounds (takeLeft (cluster, 48));
    }
    takeLeft (cluster, 8);
    pressurePad.setBounds (takeLeft (cluster, 104));
    // The keyboard takes the rest, minus a 16 gap before the cluster when there is room for it.
    if (performance.getWidth() > 16)
        performance.removeFromRight (16);
    keyboard.setBounds (performance);
}
} // namespace vantrel::ui::widgets
