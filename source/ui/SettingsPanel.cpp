#include "ui/SettingsPanel.h"

namespace vantrel::ui::widgets
{
SettingsPanel::SettingsPanel() : StandInPanel ("Settings")
{
    closeButton.onClick = [this] { if (onClose) onClose(); };
    addAndMakeVisible (closeButton);
}

SettingsPanel::~SettingsPanel() = default;

void SettingsPanel::resized()
{
    closeButton.setBounds (getBodyArea().removeFromBottom (32).removeFromRight (104));
}
} // namespace vantrel::ui::widgets
