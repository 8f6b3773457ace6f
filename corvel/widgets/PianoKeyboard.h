#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace corvel::widgets
{
/** An on-screen keyboard for auditioning notes with the mouse. It shows a range of MIDI notes,
    greys out keys outside a scale, lights keys that are held or played back (a key that lights
    leaves a short glow, fading over about 0.3 s, once it is off again), marks keys with a ring,
    and reports presses and releases with a velocity from the click height (loud at the top).

    Every note-on it reports is followed by exactly one note-off for that note, also when a range
    change or clearKeyStates() drops the key the mouse holds. */
class PianoKeyboard : public juce::Component, public juce::Timer
{
public:
    PianoKeyboard();
    ~PianoKeyboard() override;

    std::function<void (int note, float velocity)> onNoteOn;
    std::function<void (int note)> onNoteOff;

    /** Shows numNotes notes from lowestNote (clamped to 0..127 and to the notes that exist). A key
        held by the mouse that falls outside the new range is released (with its note-off). */
    void setNoteRange (int lowestNote, int numNotes);

    /** Greys out the pitch classes whose bit (counted from the root) is clear; 0xFFF greys none. */
    void setScale (int root, int mask);

    /** Lights or darkens a key without reporting anything (playback display). */
    void setKeyActive (int note, bool on);
    void setKeyMarked (int note, bool on);

    /** Every key dark and unmarked, every glow gone. A key held by the mouse is released first
        (with its note-off). */
    void clearKeyStates();

    int getLowestNote() const noexcept { return lowestNote; }
    int getNumNotes() const noexcept { return numNotes; }
    int getPressedNote() const noexcept { return pressedNote; }
    int getHoverNote() const noexcept { return hoverNote; }
    int getScaleRoot() const noexcept { return scaleRoot; }
    int getScaleMask() const noexcept { return scaleMask; }
    bool isKeyActive (int note) const noexcept { return note >= 0 && note < 128 && active[(size_t) note]; }
    bool isKeyMarked (int note) const noexcept { return note >= 0 && note < 128 && marked[(size_t) note]; }
    float getFlash (int note) const noexcept { return note >= 0 && note < 128 ? flash[(size_t) note] : 0.0f; }

    static bool isBlackKey (int note) noexcept;
    bool isOutOfScale (int note) const noexcept;

    /** The key under a point (black keys first), or -1. */
    int keyAt (juce::Point<float> position) const;

    /** The key's rectangle in local coordinates (before the 1 px inset it is painted with). */
    juce::Rectangle<float> getKeyArea (int note) const;
    float getWhiteKeyWidth() const;

    /** The velocity a press at this height plays. */
    float velocityForY (float y) const;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** One step of the glow's decay (30 times a second while some glow remains). */
    void timerCallback() override;

private:
    void notePressed (int note, float velocity);
    void noteReleased (int note);
    int whiteKeysBefore (int note) const;
    void startGlow (int note);

    int lowestNote = 36;
    int numNotes = 24;
    int pressedNote = -1;
    int hoverNote = -1;
    int scaleRoot = 0;
    int scaleMask = 0xFFF;
    bool velocityFromPosition = true;
    std::array<bool, 128> active {};
    std::array<bool, 128> marked {};
    std::array<float, 128> flash {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoKeyboard)
};
} // namespace corvel::widgets
