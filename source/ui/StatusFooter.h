#pragma once

#include "ui/MainPage.h"

#include "corvel/widgets/CommandButton.h"
#include "corvel/widgets/Tab.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

namespace vantrel::ui::widgets
{
/** The editor's bottom bar: the page tabs, the processor's CPU load and the help button. */
class StatusFooter : public juce::Component
{
public:
    explicit StatusFooter (juce::AudioProcessorValueTreeState& parameters);
    ~StatusFooter() override;

    void setActivePage (MainPage page);
    MainPage getActivePage() const noexcept { return activePage; }
    void setHelpPage (MainPage page);
    void setSampleRate (double sampleRate);
    void setCpuLoad (float load);
    void setMacroValue (int macro, float value);
    void setMacroName (int macro, const juce::String& name);
    juce::Rectangle<int> lfoSourceBounds() const { return {}; }

    /** The tab of a page, for tests and the tutorial. */
    juce::Button& getTab (MainPage page) { return *tabs[(size_t) page]; }

    std::function<void (MainPage)> onPageSelected;
    std::function<void()> onHelp;
    std::function<void (int)> onMacroGestureBegin, onMacroGestureEnd;
    std::function<void (int, float)> onMacroValueChanged;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::String cpuText() const;

    std::array<std::unique_ptr<corvel::widgets::Tab>, numMainPages> tabs;
    corvel::widgets::CommandButton helpButton { "Help" };
    MainPage activePage = MainPage::sound;
    int cpuPercent = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusFooter)
};
} // namespace vantrel::ui::widgets
