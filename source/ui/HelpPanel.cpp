#include "ui/HelpPanel.h"

namespace vantrel::ui::widgets
{
HelpPanel::HelpPanel (const vantrel::learning::Catalogue&) : StandInPanel ("Help: Sound")
{
    addCloseButton (onClose);
}

HelpPanel::~HelpPanel() = default;

void HelpPanel::setPage (MainPage newPage)
{
    page = newPage;
    setTitle ("Help: " + pageTitle (page));
}
} // namespace vantrel::ui::widgets
