#pragma once

#include "ui/StandInPanel.h"

#include "corvel/widgets/CommandButton.h"

#include <functional>

namespace vantrel::ui::presenters
{
class PresetCataloguePresenter;
}

namespace vantrel::ui::views
{
/** The small preset list that drops down under the header's preset name. It covers the editor
    while open, so a click beside its card closes it. */
class PresetQuickPicker : public juce::Component
{
public:
    explicit PresetQuickPicker (presenters::PresetCataloguePresenter& presenter);
    ~PresetQuickPicker() override;

    void open();
    void close();
    bool isOpen() const noexcept { return opened; }
    void setAnchorBounds (juce::Rectangle<int> anchor);
    juce::Rectangle<int> getCardBounds() const;

    std::function<void (const juce::String&)> onPresetChosen;
    std::function<void()> onOpenFullBrowser, onClosed;

    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    StandInPanel card { "Quick picker" };
    corvel::widgets::CommandButton fullBrowserButton { "All presets" };
    juce::Rectangle<int> anchorBounds;
    bool opened = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetQuickPicker)
};
} // namespace vantrel::ui::views
