/*
 * Draws an ADSR envelope from four parameters' normalised values and edits them when the user
 * drags its corners and segments. A 20 Hz timer copies parameter values into shownValues whenever
 * they differ. All geometry (handlePoints, envelopePath, handleAt) works from those shown values,
 * and each stage uses a default shape until it has been read. The mouse handlers share the
 * hoverHandle and dragHandle codes from handleAt. mouseDown snapshots start values and opens one
 * host gesture per moved parameter, mouseDrag writes offsets from that snapshot, and mouseUp ends
 * the gestures.
 */
#include "ui/pages/sound/AdsrRow.h"

#include "ui/TokenPalette.h"

namespace vantrel::ui::widgets
{
namespace
{
// Shape used for a stage whose shownValues entry still holds the negative "not read yet" marker,
// so the graph has a shape before the timer's first read.
constexpr float defaultShape[4] = { 0.1f, 0.1f, 0.7f, 0.2f };
// How far in pixels a press may land from a corner and still pick it; it also widens the plot area
// for handleAt's first test.
constexpr float pointReach = 18.0f;
// Smaller reach for segments, which handleAt tests only when no corner is within pointReach.
constexpr float segmentReach = 10.0f;

// Projects q onto the line through a and b, clamping t to 0..1 so the nearest point stays on the
// segment. For example, with a=(0,0), b=(10,0) and q=(15,3), t is 150/100, clamped to 1, so the
// distance is measured from (10,0) and is about 5.83.
float distanceToSegment (juce::Point<float> q, juce::Point<float> a, juce::Point<float> b)
{
    const auto ab = b - a;
    const float lengthSquared = ab.x * ab.x + ab.y * ab.y;
    // A zero-length segment would divide by zero, so its distance is taken to the single point.
    if (lengthSquared <= 0.0f)
        return q.getDistanceFrom (a);
    const float t = juce::jlimit (0.0f, 1.0f, ((q - a).x * ab.x + (q - a).y * ab.y) / lengthSquared);
    return q.getDistanceFrom (a + ab * t);
}

// Palette colour for the stroke, fill and corner dots; any role outside the enum falls through to
// the neutral colour.
juce::Colour tintFor (AdsrRow::PreviewRole role)
{
    const auto& t = tokens();
    switch (role)
    {
        case AdsrRow::amp: return t.accentEmber;
        case AdsrRow::filter: return t.sourceFilterEnv;
        case AdsrRow::dcw: return t.sourceDcwA;
        case AdsrRow::neutral:
        default: return t.accentDisplay;
    }
}
} // namespace

AdsrRow::AdsrRow (juce::AudioProcessorValueTreeState& s, const juce::String& attackId, const juce::String& decayId,
                  const juce::String& sustainId, const juce::String& releaseId)
    : state (s)
{
    // The id order fixes the stage indices 0..3 (attack, decay, sustain, release) that every other
    // method uses. An unknown id leaves a null entry, and every read and write checks for it.
    const juce::String ids[] = { attackId, decayId, sustainId, releaseId };
    for (size_t i = 0; i < parameters.size(); ++i)
        parameters[i] = state.getParameter (ids[i]);
    setTitle ("ADSR envelope editor");
    setSize (280, 141);
    // Polling instead of parameter listeners; the destructor stops the timer.
    startTimerHz (20);
}

AdsrRow::~AdsrRow() { stopTimer(); }

void AdsrRow::setPreviewRole (PreviewRole newRole)
{
    // An unchanged role skips the repaint.
    if (newRole == role)
        return;
    role = newRole;
    repaint();
}

// A negative entry means the stage has not been read from its parameter yet, so the default shape
// stands in.
float AdsrRow::shown (int stage) const noexcept
{
    const float v = shownValues[(size_t) stage];
    return v < 0.0f ? defaultShape[stage] : v;
}

// Inset of 8 px on each side, clamped at zero so a tiny component gives an empty area rather than
// a negative size.
juce::Rectangle<float> AdsrRow::plotArea() const
{
    const auto b = getLocalBounds().toFloat();
    return { b.getX() + 8.0f, b.getY() + 8.0f, juce::jmax (0.0f, b.getWidth() - 16.0f),
             juce::jmax (0.0f, b.getHeight() - 16.0f) };
}

// Attack, decay and release take their values as units of width, and sustain takes one fixed unit.
// For example, with 0.1, 0.1, 0.7 and 0.2 the total is 1.4. On a 264 px wide area, attack ends
// about 18.9 px in, and the plateau spans about 188.6 px at 30% of the height down.
std::array<juce::Point<float>, 4> AdsrRow::handlePoints() const
{
    const auto area = plotArea();
    const float a = shown (0), d = shown (1), s = shown (2), r = shown (3);
    const float total = a + d + 1.0f + r; // the sustain stage always takes one unit of width
    const float w = area.getWidth(), h = area.getHeight();
    // Gives four points at (0,0) when there is no width, height or total to divide by.
    if (w <= 0.0f || h <= 0.0f || total <= 0.0f)
        return {};
    const juce::Point<float> p0 (area.getX() + w * a / total, area.getY());
    const juce::Point<float> p1 (p0.x + w * d / total, area.getY() + (1.0f - s) * h);
    const juce::Point<float> p2 (p1.x + w / total, p1.y);
    const juce::Point<float> p3 (p2.x + w * r / total, area.getBottom());
    return { p0, p1, p2, p3 };
}

juce::Path AdsrRow::envelopePath() const
{
    juce::Path path;
    const auto area = plotArea();
    if (area.isEmpty())
        return path;
    // Starts at the bottom-left so the attack rises from zero; the four handle points then trace
    // the peak, the decay, the sustain plateau and the release back to the bottom.
    path.startNewSubPath (area.getBottomLeft());
    for (const auto& p : handlePoints())
        path.lineTo (p);
    return path;
}

// Corners take priority: segments are tested only when no corner lies within pointReach. Segment
// code i+5 names the segment that ends at corner i+1.
int AdsrRow::handleAt (juce::Point<float> q) const
{
    const auto area = plotArea();
    if (area.isEmpty() || ! area.expanded (pointReach).contains (q))
        return 0;

    const auto points = handlePoints();
    int best = 0;
    float bestDistance = pointReach;
    for (int i = 0; i < 4; ++i)
    {
        const float d = q.getDistanceFrom (points[(size_t) i]);
        // The first candidate only needs to be within reach, and later ones must be strictly
        // closer. When two corners coincide (zero decay with full sustain), the lower code wins.
        if (d <= bestDistance && (best == 0 || d < bestDistance))
        {
            best = i + 1;
            bestDistance = d;
        }
    }
    if (best != 0)
        return best;

    // Each segment runs from the previous corner, or from the bottom-left for the attack, so code
    // 5 is the attack slope and code 8 is the release slope.
    juce::Point<float> start = area.getBottomLeft();
    bestDistance = segmentReach;
    for (int i = 0; i < 4; ++i)
    {
        const float d = distanceToSegment (q, start, points[(size_t) i]);
        if (d <= bestDistance && (best == 0 || d < bestDistance))
        {
            best = i + 5;
            bestDistance = d;
        }
        start = points[(size_t) i];
    }
    return best;
}

// A corner and the segment ending at it reduce to the same k, so both move the same parameters.
// There are at most two stages, which matches the two held gestures.
template <typename Fn>
void AdsrRow::forGestureParameters (int code, Fn&& fn)
{
    // Which stages a handle moves: attack; decay and sustain; sustain and release; release.
    static constexpr int firstStage[4] = { 0, 1, 2, 3 };
    // -1 marks a handle that moves only one stage.
    static constexpr int secondStage[4] = { -1, 2, 3, -1 };
    if (code < 1 || code > 8)
        return;
    const int k = (code - 1) % 4;
    for (int stage : { firstStage[k], secondStage[k] })
        if (stage >= 0)
            if (auto* p = parameters[(size_t) stage])
                fn (*p);
}

// Repaints the full width from the top down through the plot area plus its 8 px bottom margin; an
// empty plot area repaints everything.
void AdsrRow::repaintGraph()
{
    const auto area = plotArea();
    if (area.isEmpty())
        repaint();
    else
        repaint (0, 0, getWidth(), juce::roundToInt (area.getY()) + juce::roundToInt (area.getHeight()) + 8);
}

void AdsrRow::updateHover (juce::Point<float> position)
{
    const int code = handleAt (position);
    // Repaints only when the hovered code changes, not on every pointer move.
    if (code == hoverHandle)
        return;
    hoverHandle = code;
    setMouseCursor (code != 0 ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::NormalCursor);
    repaintGraph();
}

void AdsrRow::mouseMove (const juce::MouseEvent& e) { updateHover (e.position); }

void AdsrRow::mouseEnter (const juce::MouseEvent& e) { updateHover (e.position); }

void AdsrRow::mouseExit (const juce::MouseEvent&)
{
    // While dragging, the pointer may leave the component; the highlight and cursor stay until
    // mouseUp.
    if (dragHandle != 0)
        return;
    hoverHandle = 0;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaintGraph();
}

void AdsrRow::mouseDown (const juce::MouseEvent& e)
{
    const int code = handleAt (e.position);
    // A press on empty space sets dragHandle to 0, so mouseDrag ignores the drag.
    dragHandle = hoverHandle = code;
    if (code == 0)
        return;
    dragStart = e.position;
    // Offsets start from what the graph shows; a stage not read yet falls back to its parameter's
    // current value, or 0 when the parameter is missing.
    for (size_t i = 0; i < 4; ++i)
        dragStartValues[i] = shownValues[i] >= 0.0f ? shownValues[i]
                                                     : (parameters[i] != nullptr ? parameters[i]->getValue() : 0.0f);
    size_t held = 0;
    // held counts the gestures begun; forGestureParameters calls back at most twice, so the index
    // stays within dragGestures.
    forGestureParameters (code, [this, &held] (juce::RangedAudioParameter& p) { dragGestures[held++].begin (&p); });
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
    repaintGraph();
}

void AdsrRow::mouseDrag (const juce::MouseEvent& e)
{
    const auto area = plotArea();
    if (dragHandle < 1 || dragHandle > 8 || area.isEmpty())
        return;
    // dx and dy are fractions of the plot size, with dy positive upwards. For example, on a 264 px
    // wide area, dragging 26.4 px right adds 0.1 to attack.
    const float dx = (e.position.x - dragStart.x) / juce::jmax (area.getWidth(), 1.0f);
    const float dy = (dragStart.y - e.position.y) / juce::jmax (area.getHeight(), 1.0f);
    auto write = [this] (int stage, float value)
    {
        if (auto* p = parameters[(size_t) stage])
            p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
    };
    // Corners and segments with the same k edit alike; write clamps each result to 0..1. For the
    // sustain-end handle, the release subtracts dx because moving that corner right leaves less
    // room for release.
    switch ((dragHandle - 1) % 4)
    {
        case 0: write (0, dragStartValues[0] + dx); break;
        case 1:
            write (1, dragStartValues[1] + dx);
            write (2, dragStartValues[2] + dy);
            break;
        case 2:
            write (2, dragStartValues[2] + dy);
            write (3, dragStartValues[3] - dx);
            break;
        default: write (3, dragStartValues[3] + dx); break;
    }
}

// Ends the gestures mouseDown opened, then recomputes the hover under the release point, since the
// pointer may now rest on another handle or none.
void AdsrRow::mouseUp (const juce::MouseEvent& e)
{
    for (auto& gesture : dragGestures)
        gesture.end();
    dragHandle = 0;
    const int code = handleAt (e.position);
    if (code != hoverHandle)
    {
        hoverHandle = code;
        setMouseCursor (code != 0 ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::NormalCursor);
    }
    repaintGraph();
}

// Reads the parameters only when one differs from the shown value and the row is on screen.
void AdsrRow::timerCallback()
{
    // Whether the row shows is asked only once a value moved: in a window on Linux the question
    // is a round trip to the display server.
    if (parametersMoved() && isShowing())
        readParameters();
}

float AdsrRow::parameterValue (size_t stage) const
{
    return parameters[stage] != nullptr ? parameters[stage]->getValue() : 0.0f;
}

bool AdsrRow::parametersMoved() const
{
    // The first tick always finds a difference, because a real value in 0..1 never matches the -1
    // marker.
    for (size_t i = 0; i < 4; ++i)
        if (std::abs (parameterValue (i) - shownValues[i]) > 0.00001f)
            return true;
    return false;
}

void AdsrRow::readParameters()
{
    bool changed = false;
    for (size_t i = 0; i < 4; ++i)
    {
        const float v = parameterValue (i);
        if (std::abs (v - shownValues[i]) > 0.00001f)
        {
            shownValues[i] = v;
            changed = true;
        }
    }
    if (changed)
        repaintGraph();
}

// Highlight first, so the envelope and dots draw over it. A corner gets a halo and a ring; a
// segment gets a wide faint stroke under a thin strong one, both brighter while dragging.
void AdsrRow::paint (juce::Graphics& g)
{
    const auto& t = tokens();
    const auto area = plotArea();
    const auto points = handlePoints();
    const auto path = envelopePath();

    if (const int code = dragHandle != 0 ? dragHandle : hoverHandle; code != 0)
    {
        const bool dragging = dragHandle != 0;
        const auto h = dragging ? t.accentLive : t.accentModRing;
        if (code <= 4)
        {
            const auto p = points[(size_t) code - 1];
            g.setColour (h.withAlpha (dragging ? 0.38f : 0.24f));
            g.fillEllipse (juce::Rectangle<float> (36.0f, 36.0f).withCentre (p));
            g.setColour (h.withAlpha (dragging ? 1.0f : 0.82f));
            g.drawEllipse (juce::Rectangle<float> (14.0f, 14.0f).withCentre (p), 1.5f);
        }
        else
        {
            // Segment code c runs from corner c-6, or from the bottom-left for code 5, to corner
            // c-5.
            const auto from = code == 5 ? area.getBottomLeft() : points[(size_t) code - 6];
            const juce::Line<float> segment (from, points[(size_t) code - 5]);
            g.setColour (h.withAlpha (dragging ? 0.38f : 0.24f));
            g.drawLine (segment, 10.0f);
            g.setColour (h.withAlpha (dragging ? 0.95f : 0.72f));
            g.drawLine (segment, 2.5f);
        }
    }

    const auto tint = tintFor (role);
    if (! path.isEmpty() && ! tint.withAlpha (0.34f).isTransparent())
    {
        // Closes a copy of the outline along the bottom edge so the area under the envelope can be
        // filled; the open outline is stroked afterwards.
        auto fill = path;
        fill.lineTo (area.getBottomRight());
        fill.lineTo (area.getBottomLeft());
        fill.closeSubPath();
        g.setColour (tint.withAlpha (0.34f));
        g.fillPath (fill);
    }
    g.setColour (tint);
    g.strokePath (path, juce::PathStrokeType (1.5f));
    g.setColour (tint.withAlpha (0.95f));
    for (const auto& p : points)
        g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (p));
}
} // namespace vantrel::ui::widgets
