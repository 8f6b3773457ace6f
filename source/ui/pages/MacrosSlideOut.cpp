#include "ui/pages/MacrosSlideOut.h"

namespace vantrel::ui::widgets
{
MacrosSlideOut::MacrosSlideOut (VantrelAudioProcessor&) : StandInPanel ("Perform") {}
MacrosSlideOut::~MacrosSlideOut() = default;
} // namespace vantrel::ui::widgets
