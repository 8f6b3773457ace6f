/*
 * Tests a piano keyboard widget: its key geometry and hit testing, the note-on/note-off pairs that
 * mouse gestures produce, clamping of its note range and scale, key marking and lighting, the glow
 * fade driven by its timer, and how it paints. KeyboardRig wraps one keyboard with a scripted
 * mouse and records every callback as a log line, a velocity and a per-note held count. Each test
 * can then compare the log to an exact sequence and check that each note-on was matched. The
 * painting test renders under a probe theme and compares pixels with colours built from that
 * theme's roles.
 */
#include "corvel/widgets/PianoKeyboard.h"
#include "widgets/harness/Render.h"
#include "widgets/overlays/OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using corvel::ColourRole;
using corvel::widgets::PianoKeyboard;
using overlays_test::MouseScript;
using Log = std::vector<std::string>;

namespace
{
struct KeyboardRig
{
    KeyboardRig()
    {
        // The lambdas capture this, so the rig must stay where it was built for its log to receive
        // the keyboard's reports.
        keyboard.onNoteOn = [this] (int note, float velocity)
        {
            log.push_back ("on " + std::to_string (note));
            velocities.push_back (velocity);
            // A note-on raises the note's count and a note-off lowers it, so balanced() finds both
            // a missing note-off (positive count) and an extra one (negative count).
            ++held[note];
        };
        keyboard.onNoteOff = [this] (int note)
        {
            log.push_back ("off " + std::to_string (note));
            --held[note];
        };
    }

    /** Every note-on has had its note-off. */
    bool balanced() const
    {
        for (const auto& [note, count] : held)
            if (count != 0)
                return false;
        return true;
    }

    /** A point in the upper part of a key (where a black key is hit rather than its neighbours). */
    juce::Point<float> upper (int note) const
    {
        // y 10 lies above the lower part of every key, so a black key wins there. Its velocity is
        // (1 - 10/95) * 0.8 + 0.2, about 0.916.
        const auto area = keyboard.getKeyArea (note);
        return { area.getCentreX(), 10.0f };
    }

    PianoKeyboard keyboard;
    // Declared after keyboard so that it is built after the component it drives.
    MouseScript mouse { keyboard };
    Log log;
    std::vector<float> velocities;
    std::map<int, int> held;
};
} // namespace

TEST (PianoKeyboard, GeometryAndHitTesting)
{
    // 24 notes from C hold 14 white keys, seven per octave, and these share the width.
    PianoKeyboard keyboard; // 664 x 96, notes 36 to 59
    EXPECT_EQ (keyboard.getLowestNote(), 36);
    EXPECT_EQ (keyboard.getNumNotes(), 24);
    EXPECT_NEAR (keyboard.getWhiteKeyWidth(), 664.0f / 14.0f, 1.0e-4f); // 47.43 px
    EXPECT_EQ (keyboard.getTitle(), "Piano keyboard");

    const auto k = keyboard.getWhiteKeyWidth();
    // Upper part of the C / D boundary is C#; lower part is C or D.
    EXPECT_EQ (keyboard.keyAt ({ k, 20.0f }), 37);
    // At y 80, below the black keys, two pixels either side of the same edge give the two white
    // keys.
    EXPECT_EQ (keyboard.keyAt ({ k - 2.0f, 80.0f }), 36);
    EXPECT_EQ (keyboard.keyAt ({ k + 2.0f, 80.0f }), 38);
    EXPECT_EQ (keyboard.keyAt ({ 5.0f, 20.0f }), 36);
    // The last pixel inside the bounds falls on B (59), the last white key; one past the width or
    // height gives -1.
    EXPECT_EQ (keyboard.keyAt ({ 663.0f, 95.0f }), 59);
    EXPECT_EQ (keyboard.keyAt ({ 664.0f, 50.0f }), -1);
    EXPECT_EQ (keyboard.keyAt ({ 50.0f, 96.0f }), -1);

    // The expected values fit v = (1 - y/95) * 0.8 + 0.2: y 0 gives 1.0, y 95 (bottom row) gives
    // 0.2, and y 47.5 gives 0.5 * 0.8 + 0.2 = 0.6.
    const std::pair<float, float> velocities[] = { { 0.0f, 1.0f }, { 95.0f, 0.2f }, { 47.5f, 0.6f } };
    for (const auto& [y, v] : velocities)
        EXPECT_NEAR (keyboard.velocityForY (y), v, 1.0e-5f) << y;
    // At a height of one pixel the expected velocity at y 0 is 0.8, not the 1.0 of a full-height
    // keyboard.
    keyboard.setSize (664, 1);
    EXPECT_FLOAT_EQ (keyboard.velocityForY (0.0f), 0.8f);

    // The range is held inside 0 to 127: from 120 only 8 notes remain, and a negative start
    // becomes 0 with at least one note.
    keyboard.setNoteRange (120, 24);
    EXPECT_EQ (keyboard.getLowestNote(), 120);
    EXPECT_EQ (keyboard.getNumNotes(), 8);
    keyboard.setNoteRange (-5, 0);
    EXPECT_EQ (keyboard.getLowestNote(), 0);
    EXPECT_EQ (keyboard.getNumNotes(), 1);
}

TEST (PianoKeyboard, DraggingGlidesFromKeyToKeyOneAtATime)
{
    KeyboardRig rig;
    rig.mouse.press (rig.upper (36));
    for (int note = 37; note <= 40; ++note)
        rig.mouse.drag (rig.upper (note));
    // A one-pixel move inside key 40 changes nothing, so the log holds exactly one on/off pair per
    // key.
    rig.mouse.drag (rig.upper (40) + juce::Point<float> (1.0f, 0.0f)); // same key: nothing
    rig.mouse.release();

    EXPECT_EQ (rig.log, (Log { "on 36", "off 36", "on 37", "off 37", "on 38", "off 38", "on 39", "off 39", "on 40",
                               "off 40" }));
    EXPECT_NEAR (rig.velocities.front(), (1.0f - 10.0f / 95.0f) * 0.8f + 0.2f, 1.0e-5f);
    EXPECT_EQ (rig.keyboard.getPressedNote(), -1);
    EXPECT_FALSE (rig.keyboard.isKeyActive (40));

    // Dragging off the keys releases the last one.
    rig.log.clear();
    rig.mouse.press (rig.upper (50));
    // x 700 lies beyond the 664 px width, so the drag finds no key and the held note is released
    // before the button is.
    rig.mouse.drag ({ 700.0f, 10.0f });
    rig.mouse.release();
    EXPECT_EQ (rig.log, (Log { "on 50", "off 50" }));
}

TEST (PianoKeyboard, LeavingWithTheButtonUpReleasesWithItDownKeepsHolding)
{
    KeyboardRig rig;
    rig.mouse.press (rig.upper (45));
    // The final flag is whether the button is still down: leaving with it down keeps the note
    // sounding and the pressed note set.
    rig.mouse.exit ({ 10.0f, -5.0f }, true);
    EXPECT_EQ (rig.keyboard.getPressedNote(), 45);
    EXPECT_EQ (rig.log, (Log { "on 45" }));

    rig.mouse.exit ({ 10.0f, -5.0f }, false);
    EXPECT_EQ (rig.log, (Log { "on 45", "off 45" }));
    // The note-off was already sent on exit, so release must not send a second one.
    rig.mouse.release(); // nothing left to release
    EXPECT_EQ (rig.log.size(), 2u);
}

TEST (PianoKeyboard, EveryNoteOnGetsItsNoteOffAcrossRangeChangesAndClears)
{
    struct Step
    {
        const char* what;
        std::function<void (KeyboardRig&)> act;
        Log expected; // what this step reports
    };
    // Each step lists only what it reports. Moving the range to 48-71 drops held note 40, and
    // shrinking it to 36-47 drops 50. The button stays down after 50 is dropped, so a later drag
    // onto 38 presses that key.
    const Step script[] = {
        { "press E2", [] (KeyboardRig& r) { r.mouse.press (r.upper (40)); }, { "on 40" } },
        { "range moves away from the held key", [] (KeyboardRig& r) { r.keyboard.setNoteRange (48, 24); },
          { "off 40" } },
        { "release after it was dropped", [] (KeyboardRig& r) { r.mouse.release(); }, {} },
        { "press D3", [] (KeyboardRig& r) { r.mouse.press (r.upper (50)); }, { "on 50" } },
        { "range still holds it", [] (KeyboardRig& r) { r.keyboard.setNoteRange (36, 24); }, {} },
        { "range shrinks below it", [] (KeyboardRig& r) { r.keyboard.setNoteRange (36, 12); }, { "off 50" } },
        { "drag onto a key afterwards presses it", [] (KeyboardRig& r) { r.mouse.drag (r.upper (38)); },
          { "on 38" } },
        { "clear the key states", [] (KeyboardRig& r) { r.keyboard.clearKeyStates(); }, { "off 38" } },
        { "release", [] (KeyboardRig& r) { r.mouse.release(); }, {} },
        { "lit keys are not held notes: clearing them reports nothing",
          [] (KeyboardRig& r)
          {
              // A key lit from outside is not a note the mouse holds, so clearing it must not
              // report a note-off.
              r.keyboard.setKeyActive (41, true);
              r.keyboard.clearKeyStates();
          },
          {} },
    };

    KeyboardRig rig;
    for (const auto& step : script)
    {
        SCOPED_TRACE (step.what);
        // Cleared before each step so that every expectation covers that step alone; SCOPED_TRACE
        // names the failing step.
        rig.log.clear();
        step.act (rig);
        EXPECT_EQ (rig.log, step.expected);
    }
    // Across all the range changes and clears, every note-on met its note-off, and no key stays
    // held or lit.
    EXPECT_TRUE (rig.balanced());
    EXPECT_EQ (rig.keyboard.getPressedNote(), -1);
    for (int n = 0; n < 128; ++n)
        EXPECT_FALSE (rig.keyboard.isKeyActive (n)) << n;
}

TEST (PianoKeyboard, ScaleAndKeyStates)
{
    PianoKeyboard keyboard;
    // The root is taken modulo 12 (14 → 2, -1 → 11), and the mask keeps only its low 12 bits
    // (0x1FFF → 0xFFF).
    keyboard.setScale (14, 0xFFF);
    EXPECT_EQ (keyboard.getScaleRoot(), 2);
    keyboard.setScale (-1, 0x1FFF);
    EXPECT_EQ (keyboard.getScaleRoot(), 11);
    EXPECT_EQ (keyboard.getScaleMask(), 0xFFF);
    for (int n = 36; n < 60; ++n)
        EXPECT_FALSE (keyboard.isOutOfScale (n));

    // Bit 0 of the mask is the root's own pitch class, so with root 2 only notes where n % 12 == 2
    // stay in scale.
    keyboard.setScale (2, 0x1); // only the root's pitch class
    for (int n = 36; n < 60; ++n)
        EXPECT_EQ (keyboard.isOutOfScale (n), n % 12 != 2) << n;

    keyboard.setKeyMarked (40, true);
    // Out-of-range notes (200 here, -3 below) are passed beside valid ones; only the valid notes
    // are checked.
    keyboard.setKeyMarked (200, true);
    EXPECT_TRUE (keyboard.isKeyMarked (40));
    keyboard.setKeyActive (-3, true);
    keyboard.setKeyActive (43, true);
    EXPECT_TRUE (keyboard.isKeyActive (43));
    // Lighting a key sets its flash to 1 and starts the timer; clearKeyStates resets the flash to
    // 0 and stops the timer.
    EXPECT_EQ (keyboard.getFlash (43), 1.0f);
    EXPECT_TRUE (keyboard.isTimerRunning());
    keyboard.clearKeyStates();
    EXPECT_FALSE (keyboard.isKeyMarked (40));
    EXPECT_FALSE (keyboard.isKeyActive (43));
    EXPECT_EQ (keyboard.getFlash (43), 0.0f);
    EXPECT_FALSE (keyboard.isTimerRunning());
}

TEST (PianoKeyboard, GlowFadesOverNineTicksAndStopsTheTimer)
{
    PianoKeyboard keyboard;
    // A key lit briefly (three ticks, 0.1 s) keeps glowing for the rest of its fade.
    keyboard.setKeyActive (48, true);
    for (int tick = 0; tick < 3; ++tick)
        keyboard.timerCallback();
    keyboard.setKeyActive (48, false);
    // After three ticks lit and then off, the expected flash is 0.64; six more ticks bring it to
    // zero.
    EXPECT_NEAR (keyboard.getFlash (48), 0.64f, 1.0e-5f);
    int ticks = 0;
    // Capped at 20 ticks so that a timer that never stops fails the count check rather than
    // hanging the test.
    while (keyboard.isTimerRunning() && ticks < 20)
    {
        keyboard.timerCallback();
        ++ticks;
    }
    EXPECT_EQ (ticks, 6); // 9 ticks in all: about 0.3 s
    EXPECT_EQ (keyboard.getFlash (48), 0.0f);

    // A key held for a second has no glow left when it goes off.
    keyboard.setKeyActive (50, true);
    // 30 ticks is about a second, if 9 ticks is about 0.3 s. The glow has fully faded while the
    // key was held, so turning it off leaves no flash and no timer running.
    for (int tick = 0; tick < 30; ++tick)
        keyboard.timerCallback();
    keyboard.setKeyActive (50, false);
    EXPECT_EQ (keyboard.getFlash (50), 0.0f);
    EXPECT_FALSE (keyboard.isTimerRunning());
}

TEST (PianoKeyboard, PaintsLitGlowingGreyedAndMarkedKeys)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    const auto P = widgets_test::probeColour;
    const auto accent = P (ColourRole::accentPrimary);
    const auto panel = P (ColourRole::surfacePanel);
    // A white key's face is textPrimary at 0.92 alpha under surfaceRaised at 0.06, drawn over the
    // panel.
    const auto white = P (ColourRole::textPrimary).withAlpha (0.92f).overlaidWith (
        P (ColourRole::surfaceRaised).withAlpha (0.06f));

    PianoKeyboard keyboard;
    const auto k = keyboard.getWhiteKeyWidth();
    // Centre x of white key i: 0 is C (36), 1 is D (38) and 4 is G (43).
    const auto at = [&] (int whiteIndex) { return (int) (k * ((float) whiteIndex + 0.5f)); };

    keyboard.setKeyActive (38, true);   // D2: lit
    keyboard.setKeyMarked (41, true);   // F2: ring
    keyboard.setKeyActive (43, true);   // G2: lit then off, still glowing
    keyboard.setKeyActive (43, false);
    auto image = widgets_test::renderComponent (keyboard);
    EXPECT_PIXEL (image, at (1), 50, accent, 2);
    EXPECT_PIXEL (image, at (0), 50, panel.overlaidWith (white), 3);
    // G was lit and then turned off without a tick, so it still shows accent at 0.55 over its
    // white face.
    EXPECT_PIXEL (image, at (4), 50, panel.overlaidWith (white).overlaidWith (accent.withAlpha (0.55f)), 3);
    // The mark is probed at y 2, just inside the key's top edge after a one-pixel inset, and shows
    // as a ring mostly in accent.
    const auto fBody = keyboard.getKeyArea (41).reduced (1.0f);
    EXPECT_PIXEL (image, (int) fBody.getCentreX(), 2, widgets_test::blend (panel.overlaidWith (white), accent, 0.9f), 6);

    // Out of scale keys are greyed.
    keyboard.clearKeyStates();
    // Root 0 with mask 1 keeps only C in scale, so D is greyed: its white face is drawn at 0.28
    // alpha.
    keyboard.setScale (0, 0x1);
    image = widgets_test::renderComponent (keyboard);
    EXPECT_PIXEL (image, at (0), 50, panel.overlaidWith (white), 3);                   // C in scale
    EXPECT_PIXEL (image, at (1), 50, panel.overlaidWith (white.withAlpha (0.28f)), 3); // D out
}
