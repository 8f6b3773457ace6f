#pragma once

#include "corvel/widgets/OwnedCallOut.h"

#include "ui/pages/cards/SectionPanel.h"

#include <functional>
#include <memory>
#include <optional>

class VantrelAudioProcessor;

namespace corvel::widgets
{
class BypassToggleChip;
class ChoiceDropdown;
class IconButton;
class Knob;
class ScrubField;
} // namespace corvel::widgets

namespace vantrel::ui::widgets
{
class FilterResponseStrip;

/** The voice filter's card: on/off chip, model box, response preview, a large cutoff knob and
    resonance and envelope-depth fields; a settings button opens a call-out with the all-pass
    model's mix, notch and stereo knobs. Every child but the chip dims while the filter is off. */
class VoiceFilterPanel : public SectionPanel
{
public:
    /** The settings call-out opens on the overlay parent (the panel's window without one). */
    VoiceFilterPanel (juce::AudioProcessorValueTreeState& state, VantrelAudioProcessor& processor,
                      juce::Component* overlayParent = nullptr);
    ~VoiceFilterPanel() override;

    /** The cutoff knob in this panel's coordinates, or empty without a knob. */
    juce::Rectangle<int> cutoffKnobBounds() const;

    static std::unique_ptr<corvel::widgets::ScrubField> makeScrubField (const juce::String& label,
                                                                       std::function<juce::String (double)> formatter,
                                                                       bool bipolar);

    /** Opens the call-out with the all-pass settings (closing an open one first). */
    void openSettingsCallOut();
    /** The call-out's content while it is open, else null. */
    juce::Component* getSettingsContent() const { return settingsCallOut.getShownContent(); }

    FilterResponseStrip& getResponseStrip() noexcept { return *responseStrip; }
    corvel::widgets::ChoiceDropdown& getModelBox() noexcept { return *modelBox; }
    corvel::widgets::Knob& getCutoffKnob() noexcept { return *cutoffKnob; }
    corvel::widgets::ScrubField& getResonanceField() noexcept { return *resonanceField; }
    corvel::widgets::ScrubField& getEnvelopeField() noexcept { return *envelopeField; }
    corvel::widgets::IconButton& getSettingsButton() noexcept { return *settingsButton; }

    void resized() override;

private:
    VantrelAudioProcessor& processor;
    juce::Component* const overlayParent;
    std::unique_ptr<FilterResponseStrip> responseStrip;
    std::unique_ptr<corvel::widgets::BypassToggleChip> enableChip;
    std::unique_ptr<corvel::widgets::ChoiceDropdown> modelBox;
    std::unique_ptr<corvel::widgets::Knob> cutoffKnob;
    std::unique_ptr<corvel::widgets::ScrubField> resonanceField;
    std::unique_ptr<corvel::widgets::ScrubField> envelopeField;
    std::unique_ptr<corvel::widgets::IconButton> settingsButton;
    // Owned here, so the pop-out goes with the panel, never after the parameters it is attached to.
    corvel::widgets::OwnedCallOut settingsCallOut;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceFilterPanel)
};

/** The filter envelope depth (-48..48) as a signed percentage of full swing: +100%, -25%, 0%. */
juce::String formatEnvelopeDepth (double value);
/** A typed percentage (-100..100) as an envelope depth, or nothing for text that does not parse. */
std::optional<double> parseEnvelopeDepth (const juce::String& text);
} // namespace vantrel::ui::widgets
