#include "ui/pages/MatrixPage.h"

namespace vantrel::ui::widgets
{
MatrixPage::MatrixPage (VantrelAudioProcessor&) : StandInPanel ("Matrix") {}
MatrixPage::~MatrixPage() = default;
} // namespace vantrel::ui::widgets
