#include "ui/pages/sound/LfoPreviewStrip.h"

#include "corvel/widgets/SurfacePainter.h"
#include "engine/modulation/Lfo.h"
#include "ui/TokenPalette.h"

#include <cmath>
#include <cstdint>

namespace vantrel::ui::widgets
{
namespace
{
constexpr int numPoints = 256;
constexpr float phaseWrap = 16.0f;

/** One steady pseudo-random level in -1..1 per cycle number. */
float heldLevel (int cycle)
{
    auto n = (std::uint32_t) cycle;
    n ^= n >> 16;
    n *= 0x7feb352du;
    n ^= n >> 15;
    n *= 0x846ca68bu;
    n ^= n >> 16;
    return (float) (n & 0xffffu) / 32767.5f - 1.0f;
}

float waveAt (int shape, float u)
{
    const float frac = u - std::floor (u);
    switch (shape)
    {
        case 1: return std::abs (frac - 0.5f) * 4.0f - 1.0f;
        case 2: return frac < 0.5f ? 1.0f : -1.0f;
        case 3: return heldLevel ((int) std::floor (u));
        default: return std::sin (juce::MathConstants<float>::twoPi * u);
    }
}
} // namespace

LfoPreviewStrip::LfoPreviewStrip (juce::AudioProcessorValueTreeState& state)
    : rate (state.getParameter ("lfo1Rate")), depth (state.getParameter ("lfo1Depth")),
      shape (state.getParameter ("lfo1Shape")), sync (state.getParameter ("lfo1Sync")),
      tempo (state.getParameter ("lfoSyncBpm"))
{
    rateGesture.parameter = rate;
    rateGesture.horizontal = true;
    rateGesture.setPixelsPerUnit (240.0);
    depthGesture.parameter = depth;
    depthGesture.horizontal = false;
    depthGesture.setPixelsPerUnit (200.0);

    setSize (280, 96);
    setMouseCursor (juce::MouseCursor::NormalCursor);
    setTitle ("LFO waveform preview");
    setTooltip ("LFO preview. Drag left/right to adjust rate, up/down to adjust depth.");
    updateTimer();
}

LfoPreviewStrip::~LfoPreviewStrip()
{
    stopTimer();
    // A strip deleted mid-drag still closes the host gestures it opened.
    rateGesture.end();
    depthGesture.end();
}

void LfoPreviewStrip::updateTimer()
{
    if (! isShowing())
        stopTimer();
    else if (! isTimerRunning())
        startTimerHz (ticksPerSecond);
}

void LfoPreviewStrip::visibilityChanged() { updateTimer(); }
void LfoPreviewStrip::parentHierarchyChanged() { updateTimer(); }

float LfoPreviewStrip::cyclesPerSecond() const
{
    float f = rate != nullptr ? rate->convertFrom0to1 (rate->getValue()) : 1.0f;
    if (sync != nullptr && juce::roundToInt (sync->convertFrom0to1 (sync->getValue())) == 1)
    {
        const float bpm = tempo != nullptr ? tempo->convertFrom0to1 (tempo->getValue()) : 120.0f;
        float beats = 0.5f;
        if (rate != nullptr)
            beats = dsp::lfoSyncDivisions[dsp::lfoSyncDivisionIndexForPosition (rate->getValue())].beats;
        f = beats > 0.0f ? bpm / 60.0f / beats : 0.0f;
    }
    return f;
}

void LfoPreviewStrip::tick()
{
    previewPhase += cyclesPerSecond() / (float) ticksPerSecond;
    if (previewPhase > phaseWrap)
        previewPhase -= phaseWrap;
    repaint();
}

void LfoPreviewStrip::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    corvel::paint::drawSurfaceWithSheen (g, *this, b, corvel::SurfaceKind::surfaceDisplayWell, -1.0f, 0.0f);
    const float x0 = b.getX() + 8.0f, y0 = b.getY() + 8.0f;
    const float w = std::max (0.0f, b.getWidth() - 16.0f), h = std::max (0.0f, b.getHeight() - 16.0f);
    if (w <= 0.0f)
        return;

    const int shapeIndex = shape != nullptr ? juce::roundToInt (shape->convertFrom0to1 (shape->getValue())) : 0;
    const float d = depth != nullptr ? depth->getValue() : 0.5f;
    const bool flat = d < 0.02f;
    const auto& t = tokens();
    const float cy = y0 + h * 0.5f;
    g.setColour (t.borderHair.withAlpha (0.18f));
    g.drawLine (x0, cy, x0 + w, cy, 1.0f);

    const float amplitude = flat ? 0.22f : d;
    juce::Path wave;
    for (int i = 0; i < numPoints; ++i)
    {
        const float along = (float) i / (float) (numPoints - 1);
        const float v = waveAt (shapeIndex, previewPhase + 2.0f * along);
        const juce::Point<float> p (x0 + w * along, cy - amplitude * v * 0.4f * h);
        if (i == 0)
            wave.startNewSubPath (p);
        else
            wave.lineTo (p);
    }
    if (flat)
    {
        g.setColour (t.textSecondary.withAlpha (0.34f));
        g.strokePath (wave, juce::PathStrokeType (1.0f));
    }
    else
    {
        g.setColour (t.sourceLfo);
        g.strokePath (wave, juce::PathStrokeType (1.5f));
    }
}

void LfoPreviewStrip::mouseDown (const juce::MouseEvent& e)
{
    rateGesture.begin (e.getPosition());
    depthGesture.begin (e.getPosition());
}

void LfoPreviewStrip::mouseDrag (const juce::MouseEvent& e)
{
    rateGesture.drag (e.getPosition());
    depthGesture.drag (e.getPosition());
}

void LfoPreviewStrip::mouseUp (const juce::MouseEvent&)
{
    rateGesture.end();
    depthGesture.end();
}
} // namespace vantrel::ui::widgets
