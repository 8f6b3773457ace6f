/*
 * Makes a header that ignores the mouse in the eyebrow style, whose status is the detail text.
 */
#include "corvel/widgets/SectionTitle.h"

namespace corvel::widgets
{
SectionTitle::SectionTitle (const juce::String& title) : SectionHeader (title)
{
    setTitleFontRole (TextStyle::eyebrow);
    setInterceptsMouseClicks (false, false);
}

SectionTitle::~SectionTitle() = default;

void SectionTitle::setStatusText (const juce::String& text)
{
    setDetailText (text);
}
} // namespace corvel::widgets
