#pragma once

#include "corvel/widgets/HeldGesture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace vantrel::ui::widgets
{
/** An ADSR graph over four envelope parameters: it draws the envelope's shape from their
    normalised values and edits them by dragging its corner points and segments, one host gesture
    per press on each parameter the handle moves. It reads the parameters on its own timer, so
    host automation redraws it without any listener. */
class AdsrRow : public juce::Component, private juce::Timer
{
public:
    enum PreviewRole : int
    {
        neutral = 0,
        amp = 1,
        filter = 2,
        dcw = 3
    };

    AdsrRow (juce::AudioProcessorValueTreeState& state, const juce::String& attackId, const juce::String& decayId,
             const juce::String& sustainId, const juce::String& releaseId);
    ~AdsrRow() override;

    void setPreviewRole (PreviewRole newRole);
    PreviewRole getPreviewRole() const noexcept { return role; }

    juce::Rectangle<float> plotArea() const;
    /** Attack peak, decay end, sustain end and release end from the shown values. */
    std::array<juce::Point<float>, 4> handlePoints() const;
    /** 1..4 a corner point, 5..8 a segment, 0 nothing. */
    int handleAt (juce::Point<float> position) const;

    int getDragHandle() const noexcept { return dragHandle; }

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** Reads the parameters now and repaints the graph when one moved (what the timer does while
        the row is showing). */
    void readParameters();
    void timerCallback() override;

private:
    float shown (int stage) const noexcept;
    float parameterValue (size_t stage) const;
    /** Whether a parameter differs from the value the graph shows. */
    bool parametersMoved() const;
    juce::Path envelopePath() const;
    void updateHover (juce::Point<float> position);
    void repaintGraph();
    template <typename Fn>
    void forGestureParameters (int code, Fn&& fn);

    juce::AudioProcessorValueTreeState& state;
    std::array<juce::RangedAudioParameter*, 4> parameters {};
    std::array<float, 4> shownValues { -1.0f, -1.0f, -1.0f, -1.0f };
    std::array<float, 4> dragStartValues {};
    PreviewRole role = neutral;
    int dragHandle = 0;
    std::array<corvel::widgets::HeldGesture, 2> dragGestures; // the stages the dragged handle moves
    int hoverHandle = 0;
    juce::Point<float> dragStart;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdsrRow)
};
} // namespace vantrel::ui::widgets
