/*
 * Frames the voice scope in a bordered well. When built with tabs, it also draws a three-segment
 * OSC 1 / OSC 2 / MIX strip above the scope, and clicks on that strip set the scope's display
 * mode. resized computes both rectangles; paint and mouseDown only read them, so the drawn strip
 * and its hit test use the same bounds.
 */
#include "ui/pages/VoiceScopeFrame.h"

#include "ui/TokenPalette.h"
#include "corvel/widgets/Typography.h"

namespace vantrel::ui::widgets
{
namespace
{
constexpr int tabStripWidth = 160;
constexpr int tabStripHeight = 24;
constexpr int inset = 8;
} // namespace

VoiceScopeFrame::VoiceScopeFrame (VantrelAudioProcessor& processor, bool tabs) : scope (processor), showsTabs (tabs)
{
    setTitle ("Voice scope controls");
    setInterceptsMouseClicks (true, true);
    addAndMakeVisible (scope);
}

VoiceScopeFrame::~VoiceScopeFrame() = default;

void VoiceScopeFrame::resized()
{
    const auto bounds = getLocalBounds();
    // Both rectangles are cleared first, so an empty frame, or one without tabs, leaves no stale
    // strip for paint and mouseDown.
    scopeArea = tabStrip = {};
    if (bounds.getWidth() <= 0 || bounds.getHeight() <= 0)
    {
        scope.setBounds ({});
        return;
    }
    if (showsTabs)
    {
        const auto row = bounds.reduced (inset).withHeight (tabStripHeight);
        // The strip sits at the left of the top row and is at most 160 wide.
        tabStrip = row.withWidth (juce::jmin (row.getWidth(), tabStripWidth));
        // Below the tab row and its gap, inset on every side.
        scopeArea = bounds.withTrimmedTop (tabStripHeight + inset).reduced (inset);
    }
    else
    {
        scopeArea = bounds.reduced (inset);
    }
    scope.setBounds (scopeArea);
}

void VoiceScopeFrame::paint (juce::Graphics& g)
{
    const auto& palette = tokens();
    if (! scopeArea.isEmpty())
    {
        g.setColour (palette.bgGround);
        g.fillRoundedRectangle (scopeArea.toFloat(), 2.0f);
        g.setColour (palette.borderHair);
        g.drawRoundedRectangle (scopeArea.toFloat(), 2.0f, 1.0f);
    }
    if (! showsTabs || tabStrip.isEmpty())
        return;

    const auto strip = tabStrip.toFloat();
    const auto segment = strip.getWidth() / 3.0f;
    g.setColour (palette.bgSurface2.withAlpha (0.72f));
    g.fillRoundedRectangle (strip, 3.0f);
    g.setColour (palette.borderHair);
    g.drawRoundedRectangle (strip.reduced (0.5f), 3.0f, 1.0f);
    // The highlighted segment is read back from the scope, so it also reflects a mode set
    // elsewhere through setDisplayMode.
    const auto mode = scope.getDisplayMode();
    g.setColour (palette.accentSelection.withAlpha (0.24f));
    g.fillRoundedRectangle (strip.getX() + (float) mode * segment + 1.0f, strip.getY() + 1.0f, segment - 2.0f,
                            strip.getHeight() - 2.0f, 2.0f);
    g.setColour (palette.borderHair.withAlpha (0.65f));
    for (int i = 1; i <= 2; ++i)
        g.drawVerticalLine (juce::roundToInt (strip.getX() + (float) i * segment), strip.getY() + 3.0f, strip.getBottom() - 3.0f);
    const char* const labels[] = { "OSC 1", "OSC 2", "MIX" };
    for (int i = 0; i < 3; ++i)
        corvel::typography::drawText (g, corvel::TextStyle::label, labels[i],
                                      { strip.getX() + (float) i * segment, strip.getY(), segment, strip.getHeight() },
                                      i == mode ? palette.textPrimary : palette.textSecondary, juce::Justification::centred);
}

void VoiceScopeFrame::mouseDown (const juce::MouseEvent& e)
{
    if (! showsTabs || tabStrip.isEmpty() || ! tabStrip.contains (e.getPosition()))
        return;
    // The segment comes from the click's x. With a 160-wide strip each third is 53, so offsets
    // 0..52 pick OSC 1 and 53..105 pick OSC 2; 106..158 give MIX, and 159 gives 3, which the clamp
    // turns into MIX. The jmax keeps a strip narrower than 3 from dividing by zero.
    const auto mode = (e.x - tabStrip.getX()) / juce::jmax (1, tabStrip.getWidth() / 3);
    scope.setDisplayMode (juce::jlimit (0, 2, mode));
    // Only the strip is repainted here; the scope repaints itself when its mode changes.
    repaint (tabStrip);
}
} // namespace vantrel::ui::widgets
