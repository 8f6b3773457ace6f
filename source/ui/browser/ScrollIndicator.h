#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantrel::ui::views
{
/** The browsers' thin scroll indicator: a 3-unit track at the right edge of a band of rows, with a
    thumb for the part in view. Nothing is drawn while every row fits the band. */
void drawScrollIndicator (juce::Graphics& g, juce::Rectangle<int> band, int contentHeight, int scroll);
} // namespace vantrel::ui::views
