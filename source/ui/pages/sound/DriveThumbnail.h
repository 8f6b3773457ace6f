#pragma once

#include "corvel/widgets/ParamDragGesture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace corvel::widgets
{
class AsyncParamListener;
}

namespace vantrel::ui::widgets
{
/** The drive stage's transfer curve for its mode and amount, with a faint ghost 12 dB hotter. A
    vertical drag sets the drive; a double-click opens a field to type it. */
class DriveThumbnail : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit DriveThumbnail (juce::AudioProcessorValueTreeState& state);
    ~DriveThumbnail() override;

    /** The curve drawn: the drive stage's own transfer function at the current mode and amount,
        96 samples over inputs -1..1. */
    std::vector<float> currentCurve() const;
    /** The faint ghost: the same function 12 dB further into the drive range (at most its top). */
    std::vector<float> ghostCurve() const;

    /** Opens the inline editor (replacing an open one); nothing without a drive parameter. */
    void openInlineEditor();
    /** Sets the drive from typed text (unchanged when it does not parse), then closes the editor. */
    void commitInlineEdit (const juce::String& text);
    juce::TextEditor* getInlineEditor() const noexcept { return editor.get(); }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    void closeInlineEditor();
    float shownDriveDb() const;
    int shownMode() const;

    juce::RangedAudioParameter* drive = nullptr;
    juce::RangedAudioParameter* driveMode = nullptr;
    std::unique_ptr<corvel::widgets::AsyncParamListener> listener;
    corvel::widgets::ParamDragGesture dragGesture;
    std::unique_ptr<juce::TextEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DriveThumbnail)
};
} // namespace vantrel::ui::widgets
