#include "ui/pages/sound/DcwVisualiser.h"

#include "corvel/widgets/SurfacePainter.h"
#include "engine/oscillators/PdOscillator.h"
#include "ui/TokenPalette.h"

namespace vantrel::ui::widgets
{
namespace
{
constexpr int curvePoints = 128;
constexpr float pixelsPerRange = 150.0f;
// With this range a full-scale sample spans 85 % of the plot height.
constexpr float curveLimit = 1.1764705f;

const char* const shapeTooltip = "Phase distortion waveform preview. Drag up/down to adjust shape.";
const char* const dutyTooltip = "PWM waveform preview. Drag up/down to adjust duty cycle.";

juce::String oscParameterId (int oscIndex, const char* suffix) { return "osc" + juce::String (oscIndex) + suffix; }
} // namespace

DcwVisualiser::DcwVisualiser (juce::AudioProcessorValueTreeState& tree, int index)
    : state (tree), oscIndex (index), referenceCurve ((size_t) curvePoints, 0.0f), currentCurve ((size_t) curvePoints, 0.0f)
{
    setOpaque (false);
    setSize (104, 104);
    dragGesture.horizontal = false;
    dragGesture.setPixelsPerUnit (pixelsPerRange);
    dragGesture.parameter = state.getParameter (oscParameterId (oscIndex, "DcwDepth"));
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setTitle ("OSC " + juce::String (oscIndex) + " phase distortion preview");
    setTooltip (shapeTooltip);
    refreshPreview();
    startTimerHz (30);
}

DcwVisualiser::~DcwVisualiser()
{
    stopTimer();
}

float DcwVisualiser::warpedWaveSample (int shape, float phase, float depth, float pulseWidth)
{
    // The oscillator's own sample, with the pulse width clamped as the voice clamps it: the
    // squeeze applies to the waves the oscillator squeezes and to no other, so a resonant wave's
    // hidden pulse width never bends its picture.
    return dsp::PdOscillator::plainShape (shape, phase, depth, std::clamp (pulseWidth, 0.05f, 0.95f));
}

juce::Path DcwVisualiser::buildCurvePath (juce::Rectangle<float> area, const float* values, size_t count,
                                          float minValue, float maxValue)
{
    juce::Path path;
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f || values == nullptr || count < 2 || minValue >= maxValue)
        return path;

    for (size_t i = 0; i < count; ++i)
    {
        const float x = area.getX() + area.getWidth() * (float) i / (float) (count - 1);
        const float y = area.getBottom()
                        - (std::clamp (values[i], minValue, maxValue) - minValue) / (maxValue - minValue) * area.getHeight();
        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    return path;
}

std::optional<DcwVisualiser::Reading> DcwVisualiser::read() const
{
    auto* wave = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (oscParameterId (oscIndex, "Wave")));
    const auto* depthValue = state.getRawParameterValue (oscParameterId (oscIndex, "DcwDepth"));
    const auto* widthValue = state.getRawParameterValue (oscParameterId (oscIndex, "PulseWidth"));
    if (wave == nullptr || depthValue == nullptr || widthValue == nullptr)
        return std::nullopt;
    return Reading { wave->getIndex(), depthValue->load(), widthValue->load() };
}

bool DcwVisualiser::isShown (const Reading& reading) const noexcept
{
    return reading.wave == lastWave && std::abs (reading.depth - lastDcw) < 0.005f
           && std::abs (reading.pulseWidth - lastPulseWidth) < 0.001f;
}

void DcwVisualiser::refreshPreview()
{
    const auto reading = read();
    if (! reading.has_value() || isShown (*reading))
        return;

    const int waveIndex = reading->wave;
    const float depth = reading->depth, pulseWidth = reading->pulseWidth;
    lastWave = waveIndex;
    lastDcw = depth;
    lastPulseWidth = pulseWidth;
    const int shape = waveIndex < 0 ? 0 : std::min (waveIndex, (int) dsp::pdResPulse);
    const auto dragId = oscParameterId (oscIndex, shape == dsp::pdPwm ? "PulseWidth" : "DcwDepth");

    // A drag keeps the parameter it began on, so its host gesture closes where it opened; the
    // release rebinds.
    if (dragId != boundParameterId && ! dragGesture.active)
    {
        boundParameterId = dragId;
        dragGesture.parameter = state.getParameter (dragId);
        setTooltip (shape == dsp::pdPwm ? dutyTooltip : shapeTooltip);
    }

    for (int i = 0; i < curvePoints; ++i)
    {
        const float phase = (float) i / (float) curvePoints;
        referenceCurve[(size_t) i] = warpedWaveSample (shape, phase, 0.0f, 0.5f);
        currentCurve[(size_t) i] = warpedWaveSample (shape, phase, depth, pulseWidth);
    }
    repaint();
}

void DcwVisualiser::timerCallback()
{
    // Whether the preview shows is asked only once a value moved: in a window on Linux the
    // question is a round trip to the display server.
    if (const auto reading = read(); reading.has_value() && ! isShown (*reading) && isShowing())
        refreshPreview();
}

void DcwVisualiser::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    corvel::paint::drawSurfaceWithSheen (g, *this, b, corvel::SurfaceKind::surfaceDisplayWell, -1.0f, 0.0f);

    const juce::Rectangle<float> p (b.getX() + 4.0f, b.getY() + 4.0f, std::max (0.0f, b.getWidth() - 8.0f),
                                    std::max (0.0f, b.getHeight() - 8.0f));
    if (p.getWidth() < 4.0f || p.getHeight() < 4.0f)
        return;

    const auto& t = tokens();
    g.setColour (t.borderHair);
    g.drawLine (p.getX(), p.getCentreY(), p.getRight(), p.getCentreY(), 1.0f);
    g.setColour (t.textTertiary.withAlpha (0.72f));
    g.strokePath (buildCurvePath (p, referenceCurve.data(), referenceCurve.size(), -curveLimit, curveLimit),
                  juce::PathStrokeType (1.0f));
    g.setColour (t.sourceDcwA);
    g.strokePath (buildCurvePath (p, currentCurve.data(), currentCurve.size(), -curveLimit, curveLimit),
                  juce::PathStrokeType (2.2f));
}

void DcwVisualiser::mouseDown (const juce::MouseEvent& event)
{
    // A disabled preview (the cloned oscillator's) shows the wave but edits nothing.
    if (! isEnabled())
        return;
    refreshPreview();
    dragGesture.begin (event.getPosition());
}

void DcwVisualiser::mouseDrag (const juce::MouseEvent& event)
{
    dragGesture.drag (event.getPosition());
}

void DcwVisualiser::mouseUp (const juce::MouseEvent&)
{
    dragGesture.end();
    // A wave change during the drag left the binding behind; the next refresh catches up.
    lastWave = -1;
    refreshPreview();
}
} // namespace vantrel::ui::widgets
