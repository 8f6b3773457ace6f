#pragma once

#include "ui/pages/cards/PageHeader.h"
#include "corvel/widgets/AsyncChangeListener.h"
#include "corvel/widgets/CommandButton.h"
#include "corvel/widgets/EmptyState.h"
#include "corvel/widgets/PerformanceSlider.h"
#include "corvel/widgets/PerformanceWheel.h"
#include "corvel/widgets/PianoKeyboard.h"
#include "corvel/widgets/PressurePad.h"
#include "corvel/widgets/SectionFrame.h"
#include "corvel/widgets/StepPhraseGrid.h"
#include "corvel/widgets/Tab.h"

#include <array>
#include <memory>

class VantrelAudioProcessor;

namespace vantrel::ui::widgets
{
/** The Pattern page: the processor's step pattern in a grid (drawn notes are auditioned), an
    on-screen keyboard with bend, modulation, velocity and pressure, the preview loop, the pattern
    lock, a random phrase in the current scale and a confirmed clear. What it plays goes to the
    processor's editor-to-audio queue; the pattern is written step by step into the processor.
    Hiding or closing the page releases only what the page itself holds. */
class PlayOverlay : public corvel::widgets::SectionFrame, private juce::Timer
{
public:
    /** The clear confirmation opens on the overlay parent (the page's window without one). */
    explicit PlayOverlay (VantrelAudioProcessor& processor, juce::Component* overlayParent = nullptr);
    ~PlayOverlay() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    /** Follows the playhead, the latch, the loop, the lock, the length, the mode, key and scale,
        root and division, and the held keys; only while showing. */
    void timerCallback() override;

    /** The wheel's text: whole semitones of a two-semitone bend ("0", "+2 st", "-1 st"). */
    static juce::String formatBend (float value);

    corvel::widgets::StepPhraseGrid& getGrid() noexcept { return grid; }
    corvel::widgets::PianoKeyboard& getKeyboard() noexcept { return keyboard; }
    corvel::widgets::PerformanceWheel& getBendWheel() noexcept { return bendWheel; }
    corvel::widgets::PerformanceSlider& getModSlider() noexcept { return modSlider; }
    corvel::widgets::PerformanceSlider& getVelocitySlider() noexcept { return velocitySlider; }
    corvel::widgets::PressurePad& getPressurePad() noexcept { return pressurePad; }
    corvel::widgets::CommandButton& getOctaveUpButton() noexcept { return octaveUp; }
    corvel::widgets::CommandButton& getOctaveDownButton() noexcept { return octaveDown; }
    corvel::widgets::EmptyState& getEmptyState() noexcept { return emptyState; }
    primitives::PageHeader& getHeader() noexcept { return header; }
    /** The buttons by their text at construction: "NOTE PREVIEW", "PREVIEW LOOP", "PATTERN LOCK",
        "NOTE", "TIE", "ACCENT", "ERASE", "CLEAR", "RANDOM", "ALL OFF"; null for another text. */
    corvel::widgets::Tab* getButton (const juce::String& text) noexcept;

    /** Fills the steps in use with a random phrase in the current key and scale, inside the rows
        in view. */
    void randomisePattern (juce::Random& random);
    /** Stops the loop and every note, resets the performance state and centres bend and pressure. */
    void allOff();

private:
    enum ButtonIndex
    {
        notePreviewButton,
        previewLoopButton,
        patternLockButton,
        noteModeButton,
        tieModeButton,
        accentModeButton,
        eraseModeButton,
        clearButton,
        randomButton,
        allOffButton,
        numButtons
    };

    void configureButtons();
    void auditionNoteOn (int note, float velocity);
    void stopAudition();
    void keyDown (int note, float velocity);
    void keyUp (int note);
    /** Ends what the page holds: the audition and the keys not latched; bend and pressure back to
        0 only when this page moved them. */
    void releaseOwnNotes();
    void centreOwnControls();
    void setEditMode (int mode);
    void shiftOctave (int semitones);
    void clearPatternWithConfirmation();
    void clearPattern();
    void loadPattern();
    void applyKeyAndScale();
    void applyPatternRoot();
    void applyDivision();
    void refreshLoopButton();
    void refreshHeaderTexts();
    void checkEmptyState();
    void refreshKeyLights();
    bool isHeldInProcessor (int note) const;
    float playedVelocity (float velocity) const;
    int readInt (const char* id, int fallback) const;
    int readPerformMode() const;
    int readPatternRoot() const;
    int readDivision() const;

    VantrelAudioProcessor& processor;
    juce::Component* const overlayParent;
    primitives::PageHeader header;
    corvel::widgets::StepPhraseGrid grid;
    corvel::widgets::PianoKeyboard keyboard;
    corvel::widgets::PerformanceWheel bendWheel;
    corvel::widgets::PerformanceSlider modSlider;
    corvel::widgets::PerformanceSlider velocitySlider;
    corvel::widgets::PressurePad pressurePad;
    std::array<std::unique_ptr<corvel::widgets::Tab>, numButtons> buttons;
    corvel::widgets::EmptyState emptyState;
    corvel::widgets::CommandButton octaveUp { "+ OCT" };
    corvel::widgets::CommandButton octaveDown { "- OCT" };
    std::unique_ptr<corvel::widgets::AsyncChangeListener> patternListener;
    juce::Rectangle<int> previewCaption, editModeCaption;

    std::array<bool, 128> onScreenNotes {};
    std::array<bool, 128> latchedNotes {}; // released while latched: the processor keeps them
    int auditionNote = -1;
    int bars = 8;
    int cachedPlayhead = -2;
    int cachedPhraseNote = -1;
    int cachedKeyRoot = 0;
    int cachedScale = 0;
    int cachedPatternRoot = 60;
    int cachedDivision = 4;
    int cachedPerformMode = -1;
    bool cachedLoop = false;
    bool cachedAudio = false; // blocks are being rendered
    bool cachedLock = false;
    bool hasNotes = false;
    bool suppressStepWrites = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayOverlay)
};
} // namespace vantrel::ui::widgets
