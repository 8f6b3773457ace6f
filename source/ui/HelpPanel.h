#pragma once

#include "ui/MainPage.h"
#include "ui/StandInPanel.h"

#include <functional>

namespace vantrel::learning
{
class Catalogue;
}

namespace vantrel::ui::widgets
{
/** The help overlay for the page that is open. */
class HelpPanel : public StandInPanel
{
public:
    explicit HelpPanel (const vantrel::learning::Catalogue& catalogue);
    ~HelpPanel() override;

    void setPage (MainPage page);
    MainPage getPage() const noexcept { return page; }

    std::function<void()> onClose;
    std::function<void (const juce::String&)> onStartTutorial;


private:
    MainPage page = MainPage::sound;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpPanel)
};
} // namespace vantrel::ui::widgets
