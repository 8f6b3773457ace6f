#include "corvel/widgets/PeakLevelMeter.h"

#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Theme.h"

namespace corvel::widgets
{
PeakLevelMeter::PeakLevelMeter()
{
    setInterceptsMouseClicks (false, false);
    startTimerHz (60);
}

PeakLevelMeter::~PeakLevelMeter()
{
    stopTimer();
}

void PeakLevelMeter::setLevelDb (float levelDb)
{
    // NaN reads as silence rather than poisoning the ballistics.
    if (! (levelDb >= silentDb))
        inputDb = silentDb;
    else
        inputDb = juce::jmin (levelDb, maxDb);
}

void PeakLevelMeter::timerCallback()
{
    const auto shownDb = displayDb, shownPeakDb = peakDb;

    if (displayDb <= inputDb)
        displayDb = inputDb;
    else
        displayDb = juce::jmax (displayDb - fallPerTick, inputDb);

    if (peakDb <= displayDb)
    {
        peakDb = displayDb;
        peakHoldTicks = holdTicks;
    }
    else if (peakHoldTicks > 0)
    {
        --peakHoldTicks;
    }
    else
    {
        peakDb = juce::jmax (peakDb - peakFallPerTick, displayDb);
    }

    // A meter at rest (silent, or a steady level with the peak line on the bar) would paint the
    // same pixels again 60 times a second.
    if (! juce::approximatelyEqual (displayDb, shownDb) || ! juce::approximatelyEqual (peakDb, shownPeakDb))
        repaint();
}

juce::Colour PeakLevelMeter::colourForLevel (float levelDb)
{
    const auto& theme = Theme::current();
    if (levelDb >= clipDb)
        return theme.colour (ColourRole::semanticError);
    if (levelDb >= warnDb)
        return theme.colour (ColourRole::semanticWarn);
    return theme.colour (ColourRole::accentDisplay);
}

void PeakLevelMeter::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    paint::drawRoleSurface (g, b, ColourRole::surfacePanel, 2.0f, ColourRole::borderSubtle, 0.0f);

    const auto x = b.getX();
    const auto y = b.getY();
    const auto w = b.getWidth();
    const auto h = b.getHeight();
    const auto range = maxDb - minDb;

    const auto n = juce::jlimit (0.0f, 1.0f, (displayDb - minDb) / range);
    if (n > 0.0f)
    {
        const auto top = y + (1.0f - n) * h;
        g.setColour (colourForLevel (displayDb));
        g.fillRoundedRectangle (x, top, w, juce::jmax (0.0f, y + h - top), 2.0f);
    }

    if (peakDb > minDb)
    {
        const auto p = juce::jlimit (0.0f, 1.0f, (peakDb - minDb) / range);
        auto colour = colourForLevel (peakDb);
        if (peakDb < warnDb)
            colour = colour.brighter (0.2f);
        g.setColour (colour);
        g.fillRect (x, y + (1.0f - p) * h - 0.5f, w, 2.0f);
    }
}
} // namespace corvel::widgets
