#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace corvel::widgets
{
/** Shows and edits a signed amount −1..1 as a track that fills from its centre, with an optional
    percent readout at its right. Not bound to a parameter: the owner sets the value and hears the
    user's edits, each wrapped in gesture callbacks (a mouse drag spreads one edit over the press,
    the drags and the release). Input is ignored until the bar is made interactive.

    A press on the percent readout does not move the amount: the readout is where a double-click
    opens the typed entry, and that entry must start from the amount as it was. */
class BipolarBar : public juce::Component, public juce::SettableTooltipClient
{
public:
    BipolarBar();
    ~BipolarBar() override;

    std::function<void()> onGestureStart;
    std::function<void (float)> onValueChange;
    std::function<void()> onGestureEnd;

    void setLabel (const juce::String& label);
    void setTrackWidth (int pixels);
    void setInteractive (bool shouldBeInteractive);
    void setShowsReadout (bool shouldShow);

    /** Sets the shown value (clamped); runs no callback. */
    void setValue (float newValue);
    float getValue() const noexcept { return value; }

    int getTrackWidth() const noexcept { return trackWidth; }
    bool isInteractive() const noexcept { return interactive; }

    /** The readout's hit area as of the last paint (empty before the first paint). */
    juce::Rectangle<int> getReadoutBounds() const noexcept { return readoutBounds; }

    /** The value at a local x (the track starts at the left edge). */
    float valueForX (float x) const;

    /** "+38%", "-100%", "0%". */
    static juce::String readoutText (float value);

    juce::TextEditor* getInlineEditor() const noexcept { return editor.get(); }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

private:
    void changeValue (float newValue);
    void userEdit (float newValue);
    void openEditor();
    void closeEditor();
    bool isOverReadout (juce::Point<int> position) const;

    float value = 0.0f;
    int trackWidth = 272;
    bool showsReadout = true;
    bool interactive = false;
    bool dragging = false;
    bool hovered = false;
    juce::Rectangle<int> readoutBounds;
    std::unique_ptr<juce::TextEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BipolarBar)
};
} // namespace corvel::widgets
