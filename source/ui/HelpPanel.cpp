#include "ui/HelpPanel.h"

namespace vantrel::ui::widgets
{
HelpPanel::HelpPanel (const vantrel::learning::Catalogue&) : StandInPanel ("Help: Sound")
{
    closeButton.onClick = [this] { if (onClose) onClose(); };
    addAndMakeVisible (closeButton);
}

HelpPanel::~HelpPanel() = default;

void HelpPanel::setPage (MainPage newPage)
{
    page = newPage;
    setTitle ("Help: " + pageTitle (page));
}

void HelpPanel::resized()
{
    closeButton.setBounds (getBodyArea().removeFromBottom (32).removeFromRight (104));
}
} // namespace vantrel::ui::widgets
