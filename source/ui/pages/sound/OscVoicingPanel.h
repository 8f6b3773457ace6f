#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class VantrelAudioProcessor;

namespace corvel::widgets
{
class ChoiceDropdown;
class Knob;
class Toggle;
} // namespace corvel::widgets

namespace vantrel::ui::widgets
{
/** The relation hub's pop-out: how the two oscillators are voiced together (their mix or ring
    modulation, phase reset, stereo mode and width, the Reese beat, spread and lock, the PD morph
    and the mono low end). The knobs that are modulation destinations are wired as such. */
class OscVoicingPanel : public juce::Component
{
public:
    explicit OscVoicingPanel (VantrelAudioProcessor& processor);
    ~OscVoicingPanel() override;

    static constexpr int panelWidth = 360;
    static constexpr int panelHeight = 200;

    /** Every control, with the parameter it edits, for tests. */
    struct Control
    {
        juce::Component* component;
        juce::String parameterId;
    };
    std::vector<Control> getControls() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::vector<std::unique_ptr<corvel::widgets::ChoiceDropdown>> boxes;
    std::vector<std::unique_ptr<corvel::widgets::Knob>> knobs;
    std::vector<std::unique_ptr<corvel::widgets::Toggle>> toggles;
    std::vector<Control> controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscVoicingPanel)
};
} // namespace vantrel::ui::widgets
