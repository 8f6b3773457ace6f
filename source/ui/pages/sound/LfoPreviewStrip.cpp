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
constexpr float inset = 8.0f;
constexpr float flatBelow = 0.02f;  // a depth below this draws the dim wave
constexpr float flatAmplitude = 0.22f;
constexpr float swing = 0.4f;       // of the plot height, at full amplitude, each side of the centre
constexpr float strokeWidth = 1.5f; // of the wave at depth; the dim wave is thinner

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

/** The LFO's own law at u cycles; the held level of sample-and-hold is a steady stand-in for the
    engine's random draw, one per cycle. */
float waveAt (int shape, float u)
{
    const float cycle = std::floor (u);
    return dsp::Lfo::shapeValue (shape, u - cycle, heldLevel ((int) cycle));
}
} // namespace

LfoPreviewStrip::LfoPreviewStrip (juce::AudioProcessorValueTreeState& state, TempoSource tempoSource)
    : rate (state.getParameter ("lfo1Rate")), depth (state.getParameter ("lfo1Depth")),
      shape (state.getParameter ("lfo1Shape")), sync (state.getParameter ("lfo1Sync")),
      tempo (state.getParameter ("lfoSyncBpm")), engineTempo (std::move (tempoSource))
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
    const float hz = rate != nullptr ? rate->convertFrom0to1 (rate->getValue()) : 1.0f;
    const bool synced = sync != nullptr && juce::roundToInt (sync->convertFrom0to1 (sync->getValue())) == 1;
    if (! synced)
        return dsp::Lfo::cyclesPerSecond (false, hz, 0.0f, 0.0f);

    // Synced, the strip runs at the tempo the engine's LFO runs at: the host's when it gives one.
    float bpm = engineTempo ? engineTempo() : (tempo != nullptr ? tempo->convertFrom0to1 (tempo->getValue()) : 120.0f);
    if (! (bpm > 0.0f))
        bpm = 120.0f;
    const float beats = rate != nullptr ? dsp::lfoSyncDivisions[dsp::lfoSyncDivisionIndexForPosition (rate->getValue())].beats : 0.5f;
    return dsp::Lfo::cyclesPerSecond (true, hz, beats, bpm);
}

void LfoPreviewStrip::fillWave (float* values, int count) const
{
    const int shapeIndex = shape != nullptr ? juce::roundToInt (shape->convertFrom0to1 (shape->getValue())) : 0;
    for (int i = 0; i < count; ++i)
        values[i] = waveAt (shapeIndex, previewPhase + 2.0f * (count > 1 ? (float) i / (float) (count - 1) : 0.0f));
}

float LfoPreviewStrip::shownDepth() const { return depth != nullptr ? depth->getValue() : 0.5f; }

juce::Rectangle<float> LfoPreviewStrip::plotArea() const
{
    const auto b = getLocalBounds().toFloat();
    return { b.getX() + inset, b.getY() + inset, std::max (0.0f, b.getWidth() - 2.0f * inset),
             std::max (0.0f, b.getHeight() - 2.0f * inset) };
}

juce::Rectangle<int> LfoPreviewStrip::waveBand() const
{
    const auto plot = plotArea();
    if (plot.getWidth() <= 0.0f)
        return {};
    const float d = shownDepth();
    const float reach = (d < flatBelow ? flatAmplitude : d) * swing * plot.getHeight();
    // Beyond the wave's extremes: the stroke's mitred corners (the framework limits a mitre to
    // three stroke widths) and a pixel of smoothed edge.
    return juce::Rectangle<float> (plot.getX(), plot.getCentreY() - reach, plot.getWidth(), 2.0f * reach)
        .expanded (3.0f * strokeWidth + 1.5f)
        .getSmallestIntegerContainer()
        .getIntersection (getLocalBounds());
}

int LfoPreviewStrip::shapeIndex() const
{
    return shape != nullptr ? juce::roundToInt (shape->convertFrom0to1 (shape->getValue())) : 0;
}

int LfoPreviewStrip::scrollInPixels (float scale) const
{
    // Two cycles span the plot.
    return (int) std::floor (previewPhase * 0.5f * plotArea().getWidth() * scale);
}

LfoPreviewStrip::Look LfoPreviewStrip::currentLook() const
{
    return { scrollInPixels (juce::Component::getApproximateScaleFactorForComponent (this)), shapeIndex(),
             shownDepth(), waveBand() };
}

void LfoPreviewStrip::tick()
{
    previewPhase += cyclesPerSecond() / (float) ticksPerSecond;
    if (previewPhase > phaseWrap)
        previewPhase -= phaseWrap;

    // A slow wave moves by less than a pixel in most steps: nothing to show until it has moved.
    const auto look = currentLook();
    if (look == lastLook)
        return;

    // Only the rows the wave crosses change as it scrolls; the rows it crossed at the last
    // repaint are repainted too, so a wave drawn at another depth does not stay behind.
    const auto band = look.band;
    repaint (band.getUnion (lastWaveBand));
    lastWaveBand = band;
    lastLook = look;
}

void LfoPreviewStrip::renderWaveImage (float scale, int firstCycle)
{
    const auto plot = plotArea();
    const auto band = waveBand();
    const float w = plot.getWidth(), h = plot.getHeight(), cy = plot.getCentreY();
    const float d = shownDepth();
    const bool flat = d < flatBelow;
    const float amplitude = flat ? flatAmplitude : d;
    const float span = 1.5f * w; // three cycles

    waveImage = juce::Image (juce::Image::ARGB, std::max (1, (int) std::ceil (span * scale) + 1),
                             std::max (1, (int) std::ceil ((float) band.getHeight() * scale)), true);
    juce::Graphics ig (waveImage);
    ig.addTransform (juce::AffineTransform::scale (scale));

    const int shapeNow = shapeIndex();
    const int points = (3 * numPoints) / 2;
    juce::Path wave;
    for (int i = 0; i < points; ++i)
    {
        const float along = (float) i / (float) (points - 1);
        const float v = waveAt (shapeNow, (float) firstCycle + 3.0f * along);
        const juce::Point<float> p (span * along, cy - amplitude * v * swing * h - (float) band.getY());
        if (i == 0)
            wave.startNewSubPath (p);
        else
            wave.lineTo (p);
    }
    const auto& t = tokens();
    ig.setColour (flat ? t.textSecondary.withAlpha (0.34f) : t.sourceLfo);
    ig.strokePath (wave, juce::PathStrokeType (flat ? 1.0f : strokeWidth));
}

void LfoPreviewStrip::paint (juce::Graphics& g)
{
    corvel::paint::drawSurfaceWithSheen (g, *this, getLocalBounds().toFloat(), corvel::SurfaceKind::surfaceDisplayWell,
                                         -1.0f, 0.0f);
    const auto plot = plotArea();
    const float x0 = plot.getX(), w = plot.getWidth();
    if (w <= 0.0f)
        return;

    const auto& t = tokens();
    const float cy = plot.getCentreY();
    g.setColour (t.borderHair.withAlpha (0.18f));
    g.drawLine (x0, cy, x0 + w, cy, 1.0f);

    // The wave is drawn once per look into an image of three cycles and shifted by whole device
    // pixels as it scrolls: a step costs a blit, not a stroke. Sample-and-hold holds a new level
    // in each cycle, so its image follows the cycle; every other shape repeats.
    const float scale = std::max (0.25f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int cycle = (int) std::floor (previewPhase);
    const int shapeNow = shapeIndex();
    const WaveImageKey key { shapeNow, shapeNow == dsp::Lfo::sampleAndHold ? cycle : 0, shownDepth(), scale, getLocalBounds() };
    if (! (key == waveImageKey) || ! waveImage.isValid())
    {
        renderWaveImage (scale, key.cycle);
        waveImageKey = key;
    }

    const float pixelsPerCycle = 0.5f * w * scale;
    const float offset = std::floor ((previewPhase - (float) cycle) * pixelsPerCycle);
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (plot.withY (0.0f).withHeight ((float) getHeight()).getSmallestIntegerContainer());
    g.drawImageTransformed (waveImage, juce::AffineTransform::translation (-offset, 0.0f)
                                           .scaled (1.0f / scale)
                                           .translated (x0, (float) waveBand().getY()));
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
