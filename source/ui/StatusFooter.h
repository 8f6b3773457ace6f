#pragma once

#include "ui/MacroRing.h"
#include "ui/MainPage.h"

#include "corvel/widgets/CommandButton.h"
#include "corvel/widgets/InlineChipReadout.h"
#include "ui/pages/cards/SourceChip.h"
#include "corvel/widgets/Tab.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

namespace vantrel::ui::widgets
{
/** The editor's bottom bar: the five page tabs, five draggable modulation-source chips, the CPU
    readout and HELP. Tabs and HELP report to the editor; the editor's timer feeds the readout and
    the macros. The four macro controls are kept (hidden) for assistive technology. */
class StatusFooter : public juce::Component
{
public:
    /** A page tab: the caption in capitals, an accent bar while on, a hairline separator. */
    class FooterButton : public corvel::widgets::Tab
    {
    public:
        explicit FooterButton (const juce::String& caption);
        void setDescription (const juce::String& description);
        void setSeparatorSuppressed (bool suppressed) { separatorSuppressed = suppressed; }

    protected:
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    private:
        bool separatorSuppressed = false;
    };

    /** One macro, for assistive technology only: value 0..1 by drag, wheel, keys or reset. */
    class MacroControl : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        MacroControl (StatusFooter& owner, int macro);
        /** A press still held (the editor closed mid-drag) ends its gesture. */
        ~MacroControl() override;
        void setState (const juce::String& name, float value);
        float getValue() const noexcept { return value; }
        const juce::String& getMacroName() const noexcept { return name; }

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
        bool keyPressed (const juce::KeyPress& key) override;

        /** A change made by the user: clamped, shown, reported. */
        void setByUser (float newValue);

    protected:
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    private:
        void refreshTexts();

        StatusFooter& owner;
        int macro;
        juce::String name;
        float value = 0.0f;
        float dragStartValue = 0.0f;
        float dragStartY = 0.0f;
        bool pressed = false;
    };

    explicit StatusFooter (juce::AudioProcessorValueTreeState& parameters);
    ~StatusFooter() override;

    /** Lights the page's tab (without calling onPageSelected). */
    void setActivePage (int page);
    void setActivePage (MainPage page) { setActivePage (static_cast<int> (page)); }
    MainPage getActivePage() const noexcept { return activePage; }
    /** HELP's tooltip names the page ("Sound" for any value outside the pages). */
    void setHelpPage (int page);
    void setHelpPage (MainPage page) { setHelpPage (static_cast<int> (page)); }
    void setSampleRate (double sampleRate);
    /** The processor's load estimate in percent. */
    void setCpuLoad (float percent);
    void setMacroValue (int macro, float value);
    void setMacroName (int macro, const juce::String& name);
    /** The LFO 1 chip's bounds (empty when it has no room). */
    juce::Rectangle<int> lfoSourceBounds() const;

    // The parts, for tests, the tutorial and the screenshot tool.
    juce::Button& getTab (MainPage page);
    juce::Button& getHelpButton() noexcept { return helpButton; }
    corvel::widgets::InlineChipReadout& getReadout() noexcept { return readout; }
    SourceChip& getSourceChip (int position) { return *sourceChips[(size_t) position]; }
    static constexpr int numSourceChips = 5;
    MacroControl& getMacroControl (int macro) { return *macroControls[(size_t) macro]; }

    std::function<void (MainPage)> onPageSelected;
    std::function<void()> onHelp;
    std::function<void (int)> onMacroGestureBegin, onMacroGestureEnd;
    std::function<void (int, float)> onMacroValueChanged;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void refreshReadout();
    void refreshSourceColours();

    std::array<std::unique_ptr<FooterButton>, numMainPages> tabs; // in tab order, not page order
    corvel::widgets::CommandButton helpButton { "HELP" };
    corvel::widgets::InlineChipReadout readout { "AUDIO" };
    std::array<std::unique_ptr<SourceChip>, numSourceChips> sourceChips;
    std::array<std::unique_ptr<MacroControl>, 4> macroControls;
    MainPage activePage = MainPage::sound;
    double sampleRate = 0.0;
    float cpuLoad = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusFooter)
};
} // namespace vantrel::ui::widgets
