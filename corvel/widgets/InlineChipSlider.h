#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

namespace corvel::widgets
{
/** A one-line number chip: drag up and down to change it, double-click to type a value (only while
    bound to a parameter). Bound, every change reaches the parameter inside a host gesture: a drag
    is one gesture, and so is a typed value (the framework's binding writes a value set outside a
    drag without one, which hosts would not record as an edit). */
class InlineChipSlider : public juce::Slider
{
public:
    using Formatter = std::function<juce::String (double)>;
    using Parser = std::function<std::optional<double> (const juce::String&)>;

    explicit InlineChipSlider (const juce::String& label);
    ~InlineChipSlider() override;

    void setLabel (const juce::String& newLabel);
    const juce::String& getLabel() const noexcept { return label; }

    /** 0 underline track, 1 bar, 2 status chip. */
    void setChipStyle (int style);

    /** Text of a value; an empty function restores two decimal places. */
    void setValueFormatter (Formatter formatter);

    /** Reads typed text; without one, typed text goes through the library's value parser. */
    void setValueParser (Parser parser);

    void setValueFontRole (int role);

    void attachToParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

    juce::String getValueText() const;

    /** The open inline editor, if any. */
    juce::TextEditor* getInlineEditor() const noexcept { return editor.get(); }

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

protected:
    void startedDragging() override;
    void stoppedDragging() override;

private:
    void commitEdit (const juce::String& text);
    void closeEditor();

    juce::String label;
    Formatter formatter;
    Parser parser;
    int valueFontRole = 6;
    int chipStyle = 0;
    bool hovered = false;
    bool pressed = false;
    bool dragging = false; // between the slider's startedDragging and stoppedDragging
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    juce::RangedAudioParameter* attachedParameter = nullptr;
    std::unique_ptr<juce::TextEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InlineChipSlider)
};
} // namespace corvel::widgets
