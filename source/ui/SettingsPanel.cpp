#include "ui/SettingsPanel.h"

namespace vantrel::ui::widgets
{
SettingsPanel::SettingsPanel() : StandInPanel ("Settings")
{
    addCloseButton (onClose);
}

SettingsPanel::~SettingsPanel() = default;
} // namespace vantrel::ui::widgets
