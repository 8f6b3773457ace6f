#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::widgets
{
/** What the performance wheel, slider and pressure pad share: a value played with the mouse like
    a hardware controller (the value follows the pointer's height while the button is down), a
    caption below, the value's text above, and gesture and value callbacks. They know nothing of
    parameters or MIDI; the owner turns the callbacks into whatever the value should move. */
class PerformanceControl : public juce::Component
{
public:
    ~PerformanceControl() override;

    /** Clamps to the range; an (approximately) equal value changes nothing. With notify the new
        value is reported through onValueChange. */
    void setValue (float newValue, bool notify);
    float getValue() const noexcept { return value; }

    /** The caption; also the accessible title and help text. */
    void setLabel (juce::String newLabel);
    const juce::String& getLabel() const noexcept { return label; }

    /** Text of the value; an empty function restores the default text. */
    void setValueFormatter (std::function<juce::String (float)> formatter);
    juce::String getValueText() const;

    float getMinimum() const noexcept { return minimum; }
    float getMaximum() const noexcept { return maximum; }
    bool isDragging() const noexcept { return dragging; }
    bool isHovered() const noexcept { return hover; }

    /** How a kind of control behaves (fixed by each kind at construction). */
    struct Behaviour
    {
        float minimum = 0.0f;
        float maximum = 1.0f;
        bool zeroOnRelease = false;     // falls or springs back to 0 when the mouse lets go
        bool zeroOnDoubleClick = false;
        juce::String label;
        juce::String accessibleTitle;
        int width = 44;
        int height = 96;
        juce::MouseCursor::StandardCursorType cursor = juce::MouseCursor::UpDownResizeCursor;
    };

    std::function<void()> onGestureStart;
    std::function<void (float)> onValueChange;
    std::function<void()> onGestureEnd;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void paint (juce::Graphics& g) override;

protected:
    explicit PerformanceControl (const Behaviour& behaviour);

    /** The value for a pointer height, before clamping. */
    virtual float valueFromY (float y) const = 0;
    virtual juce::String defaultValueText (float v) const;

    /** The part between the value text band and the label band; band is the height of each. */
    virtual void paintControlArea (juce::Graphics& g, juce::Rectangle<float> bounds, float band) = 0;

    /** Paints the vertical groove of the wheel and slider kinds in their control area and returns
        its bounds, which their value marks are drawn against. */
    static juce::Rectangle<float> paintTrack (juce::Graphics& g, juce::Rectangle<float> bounds, float band);

private:
    void applyPointer (const juce::MouseEvent& e);

    std::function<juce::String (float)> valueFormatter;
    juce::String label;
    float value = 0.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;
    bool zeroOnRelease = false;
    bool zeroOnDoubleClick = false;
    bool hover = false;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE (PerformanceControl)
};
} // namespace corvel::widgets
