/*
 * A slider drawn as an inline chip. Vertical drags in velocity mode change a value from 0 to 1 by
 * default, and the painter shows the label and the formatted value; the mouse overrides only track
 * hover and press for that painting. When the slider is attached to a parameter, a double-click
 * opens an inline text editor, and its commit sets the parsed value inside one host gesture.
 */
#include "corvel/widgets/InlineChipSlider.h"

#include "corvel/widgets/HeldGesture.h"
#include "corvel/widgets/InlineChipPainter.h"
#include "corvel/widgets/InlineValueEditor.h"
#include "corvel/widgets/ScrollingPanelWheel.h"
#include "corvel/widgets/Typography.h"
#include "corvel/widgets/ValueParsing.h"

namespace corvel::widgets
{
namespace
{
juce::String twoDecimals (double value)
{
    return juce::String (value, 2);
}
} // namespace

InlineChipSlider::InlineChipSlider (const juce::String& l)
    : juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox), label (l), formatter (twoDecimals)
{
    setRange (0.0, 1.0, 0.0);
    setVelocityBasedMode (true);
    setVelocityModeParameters (0.25, 1, 0.0, false);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setTitle (label);
}

InlineChipSlider::~InlineChipSlider()
{
    // The editor goes first, since its commit and cancel callbacks hold this slider.
    editor.reset();
    // Deleted in the middle of a drag: the parameter's gesture ends while the attachment still
    // listens.
    if (dragging)
        endSliderDrag (*this);
    // The attachment is released only after any drag has ended, so it hears that end while it is
    // still attached.
    attachment.reset();
}

void InlineChipSlider::startedDragging()
{
    // Read by the destructor to tell whether a drag must be ended.
    dragging = true;
}

void InlineChipSlider::stoppedDragging()
{
    dragging = false;
}

void InlineChipSlider::setLabel (const juce::String& newLabel)
{
    label = newLabel;
    setTitle (label);
    repaint();
}

void InlineChipSlider::setChipStyle (int style)
{
    chipStyle = style;
    repaint();
}

void InlineChipSlider::setValueFormatter (Formatter f)
{
    // An empty formatter falls back to two decimals, so getValueText always has a formatter to
    // call.
    formatter = f ? std::move (f) : Formatter (twoDecimals);
    repaint();
}

void InlineChipSlider::setValueParser (Parser p)
{
    parser = std::move (p);
}

void InlineChipSlider::setValueFontRole (int role)
{
    valueFontRole = role;
    repaint();
}

void InlineChipSlider::attachToParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    // The old attachment detaches before the new one attaches to this slider; attachedParameter
    // stays null in between.
    attachment.reset();
    attachedParameter = nullptr;
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, *this);
    attachedParameter = state.getParameter (parameterId);
    repaint();
}

juce::String InlineChipSlider::getValueText() const
{
    return formatter (getValue());
}

void InlineChipSlider::paint (juce::Graphics& g)
{
    ChipSpec spec;
    spec.label = label;
    spec.value = getValueText();
    spec.hovered = hovered;
    spec.pressed = pressed;
    spec.focused = hasKeyboardFocus (false);
    spec.enabled = isEnabled();
    spec.chipStyle = chipStyle;
    spec.kind = 0;
    spec.valueFontRole = valueFontRole;
    paintInlineChip (g, getLocalBounds(), spec);
}

void InlineChipSlider::mouseEnter (const juce::MouseEvent& e)
{
    hovered = true;
    repaint();
    juce::Slider::mouseEnter (e);
}

void InlineChipSlider::mouseExit (const juce::MouseEvent& e)
{
    hovered = false;
    // Leaving also clears pressed, so the chip is not left drawn as pressed.
    pressed = false;
    repaint();
    juce::Slider::mouseExit (e);
}

void InlineChipSlider::mouseDown (const juce::MouseEvent& e)
{
    pressed = true;
    repaint();
    juce::Slider::mouseDown (e);
}

void InlineChipSlider::mouseUp (const juce::MouseEvent& e)
{
    pressed = false;
    repaint();
    juce::Slider::mouseUp (e);
}

void InlineChipSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A wheel that passWheelToScrollingPanel reports as taken does not move the slider.
    if (! passWheelToScrollingPanel (*this, e, wheel))
        juce::Slider::mouseWheelMove (e, wheel);
}

void InlineChipSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Without an attachment, the slider's own double-click handling runs and no editor opens.
    if (attachment == nullptr)
    {
        juce::Slider::mouseDoubleClick (e);
        return;
    }

    inline_value_editor::Config config;
    config.text = getValueText();
    config.font = typography::font (TextStyle::value);
    config.justification = juce::Justification::centredRight;
    config.border = juce::BorderSize<int> (1, 8, 1, 8);
    config.leftIndent = 8;
    config.topIndent = 0;
    config.onCommit = [this] (const juce::String& text) { commitEdit (text); };
    config.onCancel = [this] { closeEditor(); };

    editor.reset();
    editor = inline_value_editor::begin (std::move (config), *this, getLocalBounds());
}

void InlineChipSlider::commitEdit (const juce::String& text)
{
    std::optional<double> value;
    if (parser)
    {
        // A custom parser's result is used as it is, without the range the default parser is
        // given.
        value = parser (text);
    }
    else
    {
        const auto parsed = parseValueText (text, getMinimum(), getMaximum());
        if (parsed.ok)
            value = parsed.value;
    }

    // The editor closes before the value changes, whether or not the text parsed.
    closeEditor();
    if (! value.has_value())
        return;

    // Wrapping the single synchronous setValue in a begin and end gives the host one gesture for a
    // typed value; with no parameter, the value is set on its own.
    if (attachedParameter != nullptr)
        attachedParameter->beginChangeGesture();
    setValue (*value, juce::sendNotificationSync);
    if (attachedParameter != nullptr)
        attachedParameter->endChangeGesture();
}

void InlineChipSlider::closeEditor()
{
    editor.reset();
    // Repaints the area the editor covered.
    repaint();
}
} // namespace corvel::widgets
