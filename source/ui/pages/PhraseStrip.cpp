#include "ui/pages/PhraseStrip.h"

namespace vantrel::ui::widgets
{
PhraseStrip::PhraseStrip (VantrelAudioProcessor&) : StandInPanel ("Phrase strip") {}
PhraseStrip::~PhraseStrip() = default;
} // namespace vantrel::ui::widgets
