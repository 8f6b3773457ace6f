#include "ui/pages/PlayOverlay.h"

namespace vantrel::ui::widgets
{
PlayOverlay::PlayOverlay (VantrelAudioProcessor&) : StandInPanel ("Pattern") {}
PlayOverlay::~PlayOverlay() = default;
} // namespace vantrel::ui::widgets
