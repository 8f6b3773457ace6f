/*
 * Draws and plays a piano over a settable note range. Layout comes from counting white keys: each
 * white key gets an equal share of the width and black keys straddle a boundary, so getKeyArea,
 * keyAt and paint agree. Mouse input runs through notePressed and noteReleased, which keep
 * pressedNote and the active array in step and report to onNoteOn and onNoteOff; setKeyActive
 * lights keys without callbacks. A key that lights up starts a glow, which a 30 Hz timer fades;
 * the timer stops when every glow reaches zero.
 */
#include "corvel/widgets/PianoKeyboard.h"

#include "corvel/widgets/Theme.h"
#include "corvel/widgets/ThemeJson.h"
#include "corvel/widgets/Typography.h"

#include <cmath>

namespace corvel::widgets
{
namespace
{
// A black key is 0.58 of a white key wide and starts 0.29 before the boundary, so it is centred on
// the boundary; it runs 0.62 of the height down.
constexpr float blackKeyOffset = 0.29f; // of a white key's width, left of the boundary
constexpr float blackKeyWidth = 0.58f;
constexpr float blackKeyHeight = 0.62f;
// A full glow loses 0.12 per 30 Hz tick, so it is gone after 9 ticks, about 0.3 s.
constexpr float glowDecayPerTick = 0.12f;

int pitchClass (int note) noexcept
{
    // The second modulo keeps negative numbers in 0..11: -1 gives 11.
    return ((note % 12) + 12) % 12;
}
} // namespace

PianoKeyboard::PianoKeyboard()
{
    setSize (664, 96);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle ("Piano keyboard");
    setHelpText ("Play audition notes.");
}

PianoKeyboard::~PianoKeyboard()
{
    stopTimer();
}

bool PianoKeyboard::isBlackKey (int note) noexcept
{
    switch (pitchClass (note))
    {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}

bool PianoKeyboard::isOutOfScale (int note) const noexcept
{
    // All twelve bits set means nothing is greyed. Otherwise bit i stands for i semitones above
    // the root: with root 2, note 64 tests bit 2.
    if (scaleMask == 0xFFF)
        return false;
    return (scaleMask & (1 << pitchClass (note - scaleRoot))) == 0;
}

void PianoKeyboard::setNoteRange (int newLowest, int newCount)
{
    // The range is cut to 0..127. A count of zero or less becomes 1, and a count past 127 is
    // shortened: lowest 120 with count 20 gives 8 notes.
    lowestNote = juce::jlimit (0, 127, newLowest);
    numNotes = newCount <= 0 ? 1 : juce::jmin (newCount, 128 - lowestNote);

    // A key the mouse holds must not vanish without its note-off, or its note would hang.
    if (pressedNote >= 0 && (pressedNote < lowestNote || pressedNote >= lowestNote + numNotes))
        noteReleased (pressedNote);
    repaint();
}

void PianoKeyboard::setScale (int root, int mask)
{
    scaleRoot = pitchClass (root);
    scaleMask = mask & 0xFFF;
    repaint();
}

void PianoKeyboard::startGlow (int note)
{
    // Callers have already checked that the note is in 0..127. A running timer is left alone, so
    // new glows join the current fade.
    flash[(size_t) note] = 1.0f;
    if (! isTimerRunning())
        startTimerHz (30);
}

void PianoKeyboard::setKeyActive (int note, bool on)
{
    // Out-of-range notes and unchanged states are ignored. Turning a key off leaves its glow to
    // fade, and neither case sends a note callback.
    if (note < 0 || note > 127 || active[(size_t) note] == on)
        return;
    active[(size_t) note] = on;
    if (on)
        startGlow (note);
    repaint();
}

void PianoKeyboard::setKeyMarked (int note, bool on)
{
    if (note < 0 || note > 127 || marked[(size_t) note] == on)
        return;
    marked[(size_t) note] = on;
    repaint();
}

void PianoKeyboard::clearKeyStates()
{
    // A key the mouse holds is released first, so the owner gets its note-off before the states
    // are wiped.
    if (pressedNote >= 0)
        noteReleased (pressedNote);

    active.fill (false);
    marked.fill (false);
    flash.fill (0.0f);
    pressedNote = -1;
    stopTimer();
    repaint();
}

int PianoKeyboard::whiteKeysBefore (int note) const
{
    // Counts white keys from lowestNote up to but not including note: with lowest 60 and note 65,
    // that is 60, 62 and 64, so 3.
    int count = 0;
    for (int n = lowestNote; n < note; ++n)
        if (! isBlackKey (n))
            ++count;
    return count;
}

float PianoKeyboard::getWhiteKeyWidth() const
{
    // Uses at least 1 so a range of a single black key does not divide by zero. For 48..84, 22
    // white keys share 664 px, about 30.2 px each.
    const auto whiteKeys = juce::jmax (1, whiteKeysBefore (lowestNote + numNotes));
    return static_cast<float> (getWidth()) / static_cast<float> (whiteKeys);
}

juce::Rectangle<float> PianoKeyboard::getKeyArea (int note) const
{
    // For a black key, whiteKeysBefore includes the white key just below it, so left is the
    // boundary the key straddles: with lowest 60, note 61 is centred on x = k.
    const auto k = getWhiteKeyWidth();
    const auto left = static_cast<float> (whiteKeysBefore (note)) * k;
    const auto h = static_cast<float> (getHeight());
    if (isBlackKey (note))
        return { left - blackKeyOffset * k, 0.0f, blackKeyWidth * k, blackKeyHeight * h };
    return { left, 0.0f, k, h };
}

int PianoKeyboard::keyAt (juce::Point<float> position) const
{
    // Flooring and the half-open tests give a point on a shared edge to one key only. Black keys
    // are tested first because they lie over the white keys' tops; -1 means no key.
    const auto x = std::floor (position.x);
    const auto y = std::floor (position.y);
    const auto last = lowestNote + numNotes - 1;

    const auto hits = [x, y] (juce::Rectangle<float> r)
    { return x >= r.getX() && x < r.getRight() && y >= r.getY() && y < r.getBottom(); };

    for (int n = lowestNote; n <= last; ++n)
        if (isBlackKey (n) && hits (getKeyArea (n)))
            return n;
    for (int n = lowestNote; n <= last; ++n)
        if (! isBlackKey (n) && hits (getKeyArea (n)))
            return n;
    return -1;
}

float PianoKeyboard::velocityForY (float y) const
{
    const auto h = static_cast<float> (getHeight());
    // A fixed 0.8 is used without velocityFromPosition or without height. Otherwise the top row
    // gives 1.0 and the bottom row 0.2; the 0.12 floor only applies below the bottom.
    if (! velocityFromPosition || h <= 1.0f)
        return 0.8f;
    return juce::jlimit (0.12f, 1.0f, (1.0f - y / (h - 1.0f)) * 0.8f + 0.2f);
}

void PianoKeyboard::notePressed (int note, float velocity)
{
    // The -1 that keyAt gives off every key plays nothing and leaves pressedNote as it was.
    if (note < 0)
        return;
    pressedNote = note;
    // onNoteOn is sent even for a key that setKeyActive has already lit; only the glow and the
    // repaint are skipped then.
    if (note < 128 && ! active[(size_t) note])
    {
        active[(size_t) note] = true;
        startGlow (note);
        repaint();
    }
    if (onNoteOn)
        onNoteOn (note, velocity);
}

void PianoKeyboard::noteReleased (int note)
{
    if (note < 0)
        return;
    if (note == pressedNote)
        pressedNote = -1;
    if (note < 128 && active[(size_t) note])
    {
        active[(size_t) note] = false;
        repaint();
    }
    if (onNoteOff)
        onNoteOff (note);
}

void PianoKeyboard::mouseMove (const juce::MouseEvent& e)
{
    const auto note = keyAt (e.position);
    if (note != hoverNote)
    {
        hoverNote = note;
        repaint();
    }
}

void PianoKeyboard::mouseExit (const juce::MouseEvent& e)
{
    // noteReleased ignores -1, so this only acts when a key is still marked as pressed.
    if (! e.mods.isAnyMouseButtonDown())
        noteReleased (pressedNote);
    if (hoverNote != -1)
    {
        hoverNote = -1;
        repaint();
    }
}

void PianoKeyboard::mouseDown (const juce::MouseEvent& e)
{
    grabKeyboardFocus();
    notePressed (keyAt (e.position), velocityForY (e.position.y));
}

void PianoKeyboard::mouseDrag (const juce::MouseEvent& e)
{
    const auto note = keyAt (e.position);
    // Staying on the same key does nothing. Moving to another key releases the old note, then
    // plays the new one at the new height's velocity. Moving off every key only releases.
    if (note == pressedNote)
        return;
    noteReleased (pressedNote);
    notePressed (note, velocityForY (e.position.y));
}

void PianoKeyboard::mouseUp (const juce::MouseEvent&)
{
    noteReleased (pressedNote);
}

void PianoKeyboard::timerCallback()
{
    bool glowing = false;
    // Every glow is decayed and the timer keeps running while any is still above 0; one repaint
    // per tick covers all keys.
    for (auto& f : flash)
    {
        if (f > 0.0f)
            f = juce::jmax (0.0f, f - glowDecayPerTick);
        glowing = glowing || f > 0.0f;
    }
    repaint();
    if (! glowing)
        stopTimer();
}

void PianoKeyboard::resized()
{
    repaint();
}

void PianoKeyboard::paint (juce::Graphics& g)
{
    const auto& theme = Theme::current();
    const auto accent = theme.colour (ColourRole::accentPrimary);
    const auto accentText = theme.colour (ColourRole::accentPrimaryText);
    const auto border = theme.colour (ColourRole::borderSubtle);
    const auto base = theme.colour (ColourRole::surfaceBase);
    const auto panel = theme.colour (ColourRole::surfacePanel);

    g.fillAll (panel);

    // White keys take the lighter of the text and ground colours, black keys and the shade at the
    // foot of white keys the darker: in a dark theme the text, in a light theme the ground.
    const auto text = theme.colour (ColourRole::textPrimary);
    const bool lightText = relativeLuminance (text) >= relativeLuminance (base);
    const auto paper = lightText ? text : base, ink = lightText ? base : text;
    const auto whiteBase = paper.withAlpha (0.92f).overlaidWith (
        theme.colour (ColourRole::surfaceRaised).withAlpha (0.06f));
    const auto blackBase = ink.darker (0.6f);
    const auto last = lowestNote + numNotes - 1;

    // White keys are painted first, so the black keys drawn after them cover the white keys' tops.
    for (int n = lowestNote; n <= last; ++n)
    {
        if (isBlackKey (n))
            continue;

        const auto area = getKeyArea (n);
        const juce::Rectangle<float> body (area.getX() + 1.0f, 1.0f, juce::jmax (0.0f, area.getWidth() - 2.0f),
                                           juce::jmax (0.0f, area.getHeight() - 2.0f));
        const auto isActive = active[(size_t) n];
        const auto outOfScale = isOutOfScale (n);

        // A key out of the scale is faded. An active key takes the accent, which replaces both the
        // fade and the hover highlight.
        auto fill = outOfScale ? whiteBase.withAlpha (0.28f) : whiteBase;
        if (isActive)
            fill = accent;
        else if (n == hoverNote)
            fill = fill.brighter (0.06f);
        g.setColour (fill);
        g.fillRoundedRectangle (body, 2.0f);

        // The glow shows only on a key that is not lit and fades with flash from 0.55 alpha to
        // nothing.
        if (flash[(size_t) n] > 0.0f && ! isActive)
        {
            g.setColour (accent.withAlpha (flash[(size_t) n] * 0.55f));
            g.fillRoundedRectangle (body, 2.0f);
        }

        g.setColour (ink.withAlpha (isActive ? 0.12f : 0.22f));
        g.fillRect (body.withTop (body.getBottom() - 4.0f));

        if (marked[(size_t) n] && ! isActive)
        {
            g.setColour (accent.withAlpha (0.9f));
            g.drawRoundedRectangle ({ body.getX() + 1.5f, 2.5f, juce::jmax (0.0f, body.getWidth() - 3.0f),
                                      juce::jmax (0.0f, body.getHeight() - 3.0f) },
                                    2.0f, 2.5f);
        }

        g.setColour (border.withAlpha (0.4f));
        g.drawRoundedRectangle (body, 2.0f, 1.0f);

        // Only C keys carry a name, with octave n / 12 - 1, so note 60 reads C4.
        if (n % 12 == 0)
        {
            // The label height is 32% of the key, at least 20 px and at most the key, floored. A
            // 94 px key gives 30, and the band is 26 px tall and ends 2 px above the key's foot.
            const auto F = std::floor (juce::jmin (juce::jmax (20.0f, 0.32f * body.getHeight()), body.getHeight()));
            const juce::Rectangle<float> band (body.getX(), body.getBottom() - F + 2.0f, body.getWidth(),
                                               juce::jmax (0.0f, F - 4.0f));
            // The accent names the key; where it would not stand out from the key it moves away
            // from it, as far as a text needs (a greyed key's label as far as a caption needs).
            const auto key = panel.overlaidWith (fill);
            const auto colour = isActive     ? readableTextOn (accentText, key, 4.5)
                                : outOfScale ? readableTextOn (accent.withAlpha (0.5f), key, 3.0)
                                             : readableTextOn (accent, key, 4.5);
            typography::drawText (g, TextStyle::captionAlt, "C" + juce::String (n / 12 - 1), band, colour,
                                  juce::Justification::centred);
        }
    }

    for (int n = lowestNote; n <= last; ++n)
    {
        if (! isBlackKey (n))
            continue;

        const auto area = getKeyArea (n);
        const juce::Rectangle<float> body (area.getX() + 1.0f, 1.0f, juce::jmax (0.0f, area.getWidth() - 2.0f),
                                           juce::jmax (0.0f, area.getHeight() - 2.0f));
        const auto isActive = active[(size_t) n];

        auto fill = isOutOfScale (n) ? blackBase.withAlpha (0.55f) : blackBase;
        if (isActive)
            fill = accent;
        else if (n == hoverNote)
            fill = fill.brighter (0.18f);
        g.setColour (fill);
        g.fillRoundedRectangle (body, 2.0f);

        if (flash[(size_t) n] > 0.0f && ! isActive)
        {
            g.setColour (accent.withAlpha (flash[(size_t) n] * 0.6f));
            g.fillRoundedRectangle (body, 2.0f);
        }

        g.setColour (isActive ? accentText.withAlpha (0.25f) : juce::Colours::white.withAlpha (18.0f / 255.0f));
        g.fillRect (body.withHeight (juce::jmin (2.0f, body.getHeight())));

        if (marked[(size_t) n] && ! isActive)
        {
            g.setColour (accent);
            g.drawRoundedRectangle ({ body.getX() + 1.5f, 2.5f, juce::jmax (0.0f, body.getWidth() - 3.0f),
                                      juce::jmax (0.0f, body.getHeight() - 3.0f) },
                                    2.0f, 2.5f);
        }

        g.setColour (isActive ? accentText : border.withAlpha (0.6f));
        g.drawRoundedRectangle (body, 2.0f, 1.0f);
    }
}
} // namespace corvel::widgets
