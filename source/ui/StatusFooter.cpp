#include "ui/StatusFooter.h"

#include "ui/TokenPalette.h"
#include "ui/theme/Typography.h"

namespace vantrel::ui::widgets
{
namespace
{
constexpr int tabWidth = 104;
constexpr int gap = 8;
constexpr int readoutWidth = 104;
} // namespace

StatusFooter::StatusFooter (juce::AudioProcessorValueTreeState&)
{
    for (int i = 0; i < numMainPages; ++i)
    {
        const auto page = static_cast<MainPage> (i);
        auto& tab = tabs[(size_t) i];
        tab = std::make_unique<corvel::widgets::Tab> (pageTitle (page));
        tab->setClickingTogglesState (false);
        tab->onClick = [this, page] { if (onPageSelected) onPageSelected (page); };
        addAndMakeVisible (*tab);
    }
    helpButton.onClick = [this] { if (onHelp) onHelp(); };
    addAndMakeVisible (helpButton);
    setActivePage (MainPage::sound);
}

StatusFooter::~StatusFooter() = default;

void StatusFooter::setActivePage (MainPage page)
{
    activePage = page;
    for (int i = 0; i < numMainPages; ++i)
        tabs[(size_t) i]->setToggleState (i == static_cast<int> (page), juce::dontSendNotification);
}

void StatusFooter::setHelpPage (MainPage page)
{
    helpButton.setTooltip ("Help for the " + pageTitle (page) + " page");
}

void StatusFooter::setSampleRate (double) {}

void StatusFooter::setCpuLoad (float load)
{
    const auto percent = juce::jlimit (0, 999, juce::roundToInt (load * 100.0f));
    if (percent == cpuPercent)
        return;
    cpuPercent = percent;
    repaint();
}

void StatusFooter::setMacroValue (int, float) {}
void StatusFooter::setMacroName (int, const juce::String&) {}

juce::String StatusFooter::cpuText() const { return "CPU " + juce::String (cpuPercent) + "%"; }

void StatusFooter::resized()
{
    auto area = getLocalBounds();
    for (auto& tab : tabs)
    {
        tab->setBounds (area.removeFromLeft (tabWidth));
        area.removeFromLeft (gap);
    }
    helpButton.setBounds (getLocalBounds().removeFromRight (tabWidth));
}

void StatusFooter::paint (juce::Graphics& g)
{
    const auto readout = getLocalBounds().withTrimmedRight (tabWidth + gap).removeFromRight (readoutWidth);
    typography::drawText (g, typography::TextRole::mono, cpuText(), readout.toFloat(), tokens().textSecondary,
                          juce::Justification::centredRight);
}
} // namespace vantrel::ui::widgets
