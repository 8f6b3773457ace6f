#include "corvel/widgets/PeakLevelMeter.h"

#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Theme.h"

#include <cmath>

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

juce::Rectangle<float> PeakLevelMeter::getTrackBounds() const
{
    return getLocalBounds().toFloat().reduced (trackInset);
}

void PeakLevelMeter::paint (juce::Graphics& g)
{
    // A well like the value fields', so the meter reads as one at rest in every palette.
    paint::drawSurface (g, getLocalBounds().toFloat(), SurfaceKind::controlValue, 2.0f);

    const auto track = getTrackBounds();
    const auto x = track.getX();
    const auto y = track.getY();
    const auto w = track.getWidth();
    const auto h = track.getHeight();
    if (w <= 0.0f || h <= 0.0f)
        return;
    const auto range = maxDb - minDb;
    const auto yOf = [&] (float fraction) { return y + (1.0f - fraction) * h; };

    // The scale's marks: full level and the warning level.
    g.setColour (Theme::current().colour (ColourRole::borderSubtle));
    for (const auto markDb : { 0.0f, warnDb })
        g.fillRect (x, std::round (yOf ((markDb - minDb) / range)), w, 1.0f);

    const auto n = juce::jlimit (0.0f, 1.0f, (displayDb - minDb) / range);
    if (n > 0.0f)
    {
        const auto top = yOf (n);
        g.setColour (colourForLevel (displayDb));
        g.fillRoundedRectangle (x, top, w, juce::jmax (0.0f, y + h - top), 1.0f);
    }

    if (peakDb > minDb)
    {
        const auto p = juce::jlimit (0.0f, 1.0f, (peakDb - minDb) / range);
        auto colour = colourForLevel (peakDb);
        if (peakDb < warnDb)
            colour = colour.brighter (0.2f);
        g.setColour (colour);
        g.fillRect (x, yOf (p) - 0.5f, w, 2.0f);
    }
}
} // namespace corvel::widgets
