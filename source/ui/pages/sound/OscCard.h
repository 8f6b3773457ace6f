#pragma once

#include "corvel/widgets/SectionFrame.h"
#include "ui/pages/PageServices.h"

#include <memory>

class VantrelAudioProcessor;

namespace corvel::widgets
{
class AsyncParamListener;
class CommandButton;
class Knob;
class ScrubField;
class SectionTitle;
class Toggle;
} // namespace corvel::widgets

namespace vantrel::ui::widgets
{
class DcwVisualiser;
class WaveStrip;

/** The card of one phase-distortion oscillator (1 = "A", 2 = "B"): power, copy from the other
    oscillator, hard sync, wave preview, wave strip, SEMI / FINE / PW fields and the SHAPE and LVL
    knobs. It follows the oscillator's wave, level and the oscillators' relation from outside. */
class OscCard : public corvel::widgets::SectionFrame
{
public:
    /** The toast callback shows the notice of "Copy from" (none without one). */
    OscCard (VantrelAudioProcessor& processor, int oscIndex, ToastCallback showToast = {});
    ~OscCard() override;

    struct Layout
    {
        juce::Rectangle<int> header, visualiser, waveBand, fieldBand, shapeSlot, levelSlot;
    };
    static Layout layoutFor (juce::Rectangle<int> localBounds);

    /** Copies the other oscillator's ten settings into this one as one undo step. */
    void copyFromOtherOscillator();
    void togglePower();

    // The children, for tests.
    corvel::widgets::Knob& getShapeKnob() { return *shapeKnob; }
    corvel::widgets::Knob& getLevelKnob() { return *levelKnob; }
    corvel::widgets::ScrubField& getSemiField() { return *semiField; }
    corvel::widgets::ScrubField& getFineField() { return *fineField; }
    corvel::widgets::ScrubField& getPulseWidthField() { return *pulseWidthField; }
    corvel::widgets::CommandButton& getCopyButton() { return *copyButton; }
    corvel::widgets::Toggle& getSyncToggle() { return *syncToggle; }
    juce::Button& getPowerButton();
    corvel::widgets::SectionTitle& getTitle() { return *title; }
    DcwVisualiser& getVisualiser() { return *visualiser; }
    WaveStrip& getWaveStrip() { return *waveStrip; }
    const juce::String& getShapeParameterId() const noexcept { return shapeParameter; }
    bool isOff() const noexcept { return off; }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

private:
    void refreshWaveBinding();
    void rebindShapeKnob (int wave);
    void refreshRelationState();
    void levelChanged (bool force);
    void refreshPowerState();
    bool isClonedCard() const noexcept { return relation == 2 && oscIndex == 2; }
    juce::String id (const char* suffix) const { return prefix + suffix; }

    VantrelAudioProcessor& processor;
    const ToastCallback showToast;
    const int oscIndex;
    const juce::String prefix, letter, otherLetter;
    bool off = false;
    bool powerOffClicked = false; // the next drop to off came from the power button
    float rememberedLevel = 0.0f;
    int relation = 0;
    juce::String shapeParameter;

    std::unique_ptr<corvel::widgets::SectionTitle> title;
    std::unique_ptr<juce::Button> powerButton;
    std::unique_ptr<corvel::widgets::CommandButton> copyButton;
    std::unique_ptr<corvel::widgets::Toggle> syncToggle;
    std::unique_ptr<DcwVisualiser> visualiser;
    std::unique_ptr<WaveStrip> waveStrip;
    std::unique_ptr<corvel::widgets::Knob> shapeKnob;
    std::unique_ptr<corvel::widgets::ScrubField> pulseWidthField, semiField, fineField;
    std::unique_ptr<corvel::widgets::Knob> levelKnob;
    std::unique_ptr<corvel::widgets::AsyncParamListener> waveListener, relationListener, levelListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscCard)
};
} // namespace vantrel::ui::widgets
