#include "ui/pages/FxPage.h"

namespace vantrel::ui::widgets
{
FxPage::FxPage (VantrelAudioProcessor&) : StandInPanel ("Effects") {}
FxPage::~FxPage() = default;
} // namespace vantrel::ui::widgets
