/*
 * A rotary knob that drives a parameter through a slider attachment and draws modulation over it:
 * a depth arc, a modulated-value marker, source dots beside the caption, a routing mode and a
 * short pulse after a drop. mouseDown sorts each press into a value drag (handed to the slider), a
 * depth drag (driven by the hooks or the routing callbacks, with begin and end gestures), a reset
 * or a context menu, and records the kind in press so that drag and release go the same way. A
 * value change outside a slider drag goes through setValueAsGesture, so the host sees a matching
 * begin and end. The layout is worked out again from the bounds on each query, and one timer
 * drives both the MIDI-learn blink and the one-second drop pulse.
 */
#include "corvel/widgets/Knob.h"

#include "corvel/widgets/HeldGesture.h"
#include "corvel/widgets/InlineValueEditor.h"
#include "corvel/widgets/MenuFrom.h"
#include "corvel/widgets/ScrollingPanelWheel.h"
#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Theme.h"
#include "corvel/widgets/Typography.h"
#include "corvel/widgets/ValueParsing.h"

#include <cmath>
#include <utility>

namespace corvel::widgets
{
namespace
{
// Angles grow clockwise from twelve o'clock (see pointOnCircle). The dial runs from 1.25π, at
// about seven-thirty, through a span of 1.5π to 2.75π, at about four-thirty, which leaves a
// quarter-turn gap at the bottom.
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float arcStart = 1.25f * pi;
constexpr float arcSpan = 1.5f * pi;

juce::Colour role (ColourRole r)
{
    return Theme::current().colour (r);
}

// Proportion 0 maps to arcStart and 1 maps to arcStart + arcSpan. For example, 0.5 gives 1.25π +
// 0.75π = 2π, straight up, the point the bipolar arc pivots on.
float angleFor (double proportion)
{
    return arcStart + arcSpan * static_cast<float> (proportion);
}

juce::Rectangle<float> squareAround (juce::Point<float> centre, float side)
{
    // Negative sides become 0, so geometry scaled down to nothing never yields an inverted
    // rectangle.
    side = juce::jmax (side, 0.0f);
    return { centre.x - side * 0.5f, centre.y - side * 0.5f, side, side };
}

juce::Point<float> pointOnCircle (juce::Point<float> centre, float radius, float angle)
{
    // Using sin for x and minus cos for y puts angle 0 at the top and makes angles grow clockwise
    // on screen, the same convention as addCentredArc.
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float width)
{
    // Empty or reversed spans, a NaN bound and a zero radius draw nothing. Callers order from and
    // to with jmin and jmax beforehand.
    if (! (to > from) || radius <= 0.0f)
        return;

    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    // Butt caps end the stroke exactly at the given angles, so the arc stops at the value instead
    // of overshooting it.
    g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

float clampDepth (float depth)
{
    // Non-finite depths read as zero and others are clamped into -1..1, so a bad hook value cannot
    // stretch the drawn arc.
    return std::isfinite (depth) ? juce::jlimit (-1.0f, 1.0f, depth) : 0.0f;
}

// Built once and returned by reference. paint puts it in front of the value text of a modulated
// knob.
const juce::String& bullet()
{
    static const juce::String text = juce::String::fromUTF8 ("\xe2\x80\xa2 ");
    return text;
}
} // namespace

//==================================================================================================
Knob::Geometry Knob::Geometry::scaledBy (float f) const
{
    // Every dimension scales by the same factor, so a knob shrunk to fit keeps its proportions.
    return { referenceDiameter * f, trackDiameter * f,    bodyDiameter * f,     ringDiameter * f,
             ringStroke * f,        activeRingStroke * f, ringHitTolerance * f, markerDiameter * f };
}

Knob::Geometry Knob::geometryForKind (int k)
{
    // Kinds other than small, large and hero fall through to the default set.
    switch (k)
    {
        case small: return { 44.0f, 28.0f, 30.0f, 40.0f, 3.5f, 4.25f, 5.0f, 4.0f };
        case large: return { 56.0f, 38.0f, 40.0f, 52.0f, 5.0f, 5.75f, 6.0f, 4.5f };
        case hero: return { 80.0f, 58.0f, 60.0f, 74.0f, 7.0f, 8.0f, 8.0f, 5.0f };
        default: return { 48.0f, 30.0f, 34.0f, 44.0f, 4.0f, 4.75f, 5.5f, 4.0f };
    }
}

juce::Rectangle<int> Knob::defaultSizeForKind (int k)
{
    // The constructor uses this as the knob's starting size. Unknown kinds get the default size.
    switch (k)
    {
        case small: return { 44, 104 };
        case large: return { 104, 108 };
        case hero: return { 96, 132 };
        default: return { 104, 100 };
    }
}

Knob::Knob (int kindToUse, bool isBipolar, bool isModulated)
    : kind (kindToUse), bipolar (isBipolar), modulated (isModulated)
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // The slider's rotary angles match the painted arc, so its own angle maths agrees with
    // angleFor. The true flag stops the rotation at the ends instead of wrapping.
    setRotaryParameters (arcStart, arcStart + arcSpan, true);
    // A normalised 0..1 range until an attachment replaces it with the parameter's range.
    setRange (0.0, 1.0, 0.0);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setSize (defaultSizeForKind (kind).getWidth(), defaultSizeForKind (kind).getHeight());
}

Knob::~Knob()
{
    // The framework leaves a menu open when its target goes; ours must close with the knob (its
    // depth slider then ends any drag it holds).
    if (menuShowing)
        juce::PopupMenu::dismissAllActiveMenus();

    // The timer stops before the gestures close, so no tick repaints the knob while it is being
    // taken apart.
    stopTimer();
    inlineEditor.reset();

    // Close whatever gesture a press left open, so the host never sees a begin without an end.
    endDepthDrag();
    // Deleted in the middle of a drag: the parameter's gesture ends while the attachment still
    // listens.
    if (valueGestureOpen)
        endSliderDrag (*this);
    attachment.reset();
}

//==================================================================================================
void Knob::attachToParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    // Swapping the attachment mid-drag would leave the old parameter's gesture open and end one on
    // the new parameter that never began: the new binding waits for the release.
    if (valueGestureOpen)
    {
        pendingAttachment = { &state, parameterId };
        return;
    }
    // Clears any deferred binding, so a later release cannot reattach to the parameter an earlier
    // call asked for.
    pendingAttachment = {};
    attachment.reset();
    // An unknown parameter id leaves the knob unbound instead of building an attachment for it.
    if (state.getParameter (parameterId) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, *this);
    repaint();
}

void Knob::setLabel (const juce::String& newCaption)
{
    // An unchanged caption skips the title update and the repaint.
    if (newCaption == caption)
        return;

    caption = newCaption;
    // The caption also becomes the component's title.
    setTitle (caption);
    repaint();
}

void Knob::setCompactLabel (bool compact)
{
    if (compact == compactLabel)
        return;

    compactLabel = compact;
    repaint();
}

void Knob::setValueFormatter (ValueFormatter formatter)
{
    valueFormatter = std::move (formatter);
    repaint();
}

juce::String Knob::formatValue (double value) const
{
    // Without a formatter the value shows with two decimal places, so 0.5 shows as "0.50".
    return valueFormatter ? valueFormatter (value) : juce::String (value, 2);
}

void Knob::setSnapPoints (std::vector<SnapPoint> points)
{
    snapPoints = sanitiseSnapPoints (std::move (points));
}

std::vector<Knob::SnapPoint> Knob::sanitiseSnapPoints (std::vector<SnapPoint> points)
{
    // Drops points that have a non-finite field or a radius or strength of zero or less, and caps
    // strength at 1. Order and duplicates are kept.
    std::vector<SnapPoint> kept;
    kept.reserve (points.size());
    for (auto p : points)
    {
        if (! (std::isfinite (p.value) && std::isfinite (p.captureRadius) && std::isfinite (p.strength)))
            continue;
        if (p.captureRadius <= 0.0 || p.strength <= 0.0)
            continue;
        p.strength = juce::jmin (p.strength, 1.0);
        kept.push_back (p);
    }
    return kept;
}

double Knob::snapToPoints (double value, bool dragging, bool fineMode, const std::vector<SnapPoint>& points)
{
    // Outside a drag, with no points, or with a non-finite value, the value passes through
    // unchanged.
    if (! dragging || points.empty() || ! std::isfinite (value))
        return value;

    const SnapPoint* chosen = nullptr;
    double chosenDistance = 0.0;
    for (const auto& p : points)
    {
        // The same checks as sanitiseSnapPoints, because the list passed in need not have gone
        // through it.
        if (! (std::isfinite (p.value) && std::isfinite (p.captureRadius) && std::isfinite (p.strength)))
            continue;
        if (p.captureRadius <= 0.0 || p.strength <= 0.0)
            continue;

        // Fine mode shrinks each capture radius to a quarter, so with shift held the value can
        // pass close to a point without being caught.
        const auto capture = fineMode ? p.captureRadius * 0.25 : p.captureRadius;
        const auto distance = std::abs (value - p.value);
        // The nearest captured point wins. On equal distance the earlier point in the list stays,
        // because the comparison is strict.
        if (distance <= capture && (chosen == nullptr || distance < chosenDistance))
        {
            chosen = &p;
            chosenDistance = distance;
        }
    }

    if (chosen == nullptr)
        return value;

    const auto r = fineMode ? chosen->captureRadius * 0.25 : chosen->captureRadius;
    // Fine mode also weakens the pull to 35% of the point's strength.
    const auto s = fineMode ? chosen->strength * 0.35 : chosen->strength;
    const auto inner = 0.35 * r;
    // Inside the inner 35% of the radius the value lands exactly on the point.
    if (chosenDistance <= inner)
        return chosen->value;

    // t goes from 1 at the inner edge to 0 at the capture edge. The jmax keeps the divisor above
    // zero.
    const auto t = juce::jlimit (0.0, 1.0, 1.0 - (chosenDistance - inner) / juce::jmax (r - inner, 2.220446049250313e-16));
    // Smoothstep of t, scaled by strength. Example: point 0.5, radius 0.1, strength 1, value 0.56.
    // Then inner = 0.035, t ≈ 0.615 and smoothstep ≈ 0.670, so the result is 0.56 − 0.06 × 0.670 ≈
    // 0.520.
    return value + (chosen->value - value) * t * t * (3.0 - 2.0 * t) * juce::jlimit (0.0, 1.0, s);
}

double Knob::snapValue (double attemptedValue, DragMode dragMode)
{
    // The slider calls this override while dragging. fine holds the shift state recorded on press
    // and on each drag move.
    return snapToPoints (attemptedValue, dragMode != notDragging, fine, snapPoints);
}

//==================================================================================================
void Knob::setModulated (bool shouldBeModulated)
{
    // The summary may have changed even when the flag did not, so the tooltip is always
    // recomposed; painting waits for a real change.
    const auto changed = shouldBeModulated != modulated;
    modulated = shouldBeModulated;
    refreshTooltip();
    if (changed)
        repaint();
}

void Knob::setModulatedValue (double proportion)
{
    // Non-finite input puts the marker at 0. Changes under 0.001 are dropped, so a stream of tiny
    // updates does not repaint each time.
    const auto v = std::isfinite (proportion) ? juce::jlimit (0.0, 1.0, proportion) : 0.0;
    if (std::abs (v - modulatedValue) < 0.001)
        return;

    modulatedValue = v;
    repaint();
}

void Knob::setMidiLearnActive (bool active)
{
    if (active == midiLearnActive)
        return;

    midiLearnActive = active;
    if (active)
    {
        // The timer advances the blink phase 30 times a second.
        startTimerHz (30);
    }
    else if (! pulseActive)
    {
        // The timer is shared with the drop pulse, so it stops only when no pulse runs. The phase
        // is reset so the next blink starts at the same point.
        stopTimer();
        phase = 0.0f;
    }
    repaint();
}

void Knob::setModulationDropEnabled (bool enabled)
{
    if (enabled == dropEnabled)
        return;

    dropEnabled = enabled;
    if (! enabled)
    {
        // Turning drops off clears both the hover and the highlight, so no drop ring is left on
        // screen.
        dragHover = false;
        dropHighlight = false;
    }
    repaint();
}

void Knob::setDropHighlight (bool highlighted, juce::Colour colour)
{
    // Nothing changes and nothing repaints when both the flag and the colour are already the same.
    if (highlighted == dropHighlight && colour == highlightColour)
        return;

    dropHighlight = highlighted;
    highlightColour = colour;
    repaint();
}

//==================================================================================================
void Knob::setModulationOverlaysProvider (OverlaysProvider provider)
{
    overlaysProvider = std::move (provider);
    refreshTooltip();
    repaint();
}

void Knob::setModulationColourProvider (std::function<juce::Colour()> provider)
{
    hooks.colour = std::move (provider);
    repaint();
}

void Knob::setSourceDotsProvider (SourceDotsProvider provider)
{
    sourceDotsProvider = std::move (provider);
    repaint();
}

void Knob::setModulationDescription (std::function<juce::String()> describe, std::function<void()> remove)
{
    hooks.describe = std::move (describe);
    hooks.remove = std::move (remove);
    refreshTooltip();
}

void Knob::setDepthCallbacks (std::function<float()> getDepth, std::function<void()> onGestureBegin,
                              std::function<void (float)> setDepth, std::function<void()> onGestureEnd)
{
    hooks.getDepth = std::move (getDepth);
    hooks.beginDepthGesture = std::move (onGestureBegin);
    hooks.setDepth = std::move (setDepth);
    hooks.endDepthGesture = std::move (onGestureEnd);
    refreshTooltip();
}

void Knob::setModulationSources (juce::StringArray sourceNames, std::function<void (int)> onAssign)
{
    hooks.sourceNames = std::move (sourceNames);
    hooks.assign = std::move (onAssign);
}

void Knob::setSourceDropCallback (std::function<bool (int)> onDrop)
{
    sourceDrop = std::move (onDrop);
}

void Knob::setMidiLearnCallback (std::function<void()> onMidiLearn)
{
    hooks.midiLearn = std::move (onMidiLearn);
}

void Knob::setRevealInMatrixCallback (std::function<void()> onReveal)
{
    hooks.revealInMatrix = std::move (onReveal);
}

void Knob::setExtraMenuItems (std::function<void (juce::PopupMenu&)> appendItems)
{
    extraMenuItems = std::move (appendItems);
}

void Knob::setTooltip (const juce::String& newTooltip)
{
    baseTooltip = newTooltip;
    refreshTooltip();
}

juce::String Knob::composeTooltip() const
{
    // Routing mode shows its hint instead of the modulation summary. A modulated knob adds the
    // summary and the hint suffix only when the summary is non-empty.
    juce::String extra;
    if (routingActive)
    {
        extra = routingModeHint;
    }
    else if (modulated)
    {
        const auto summary = hooks.description();
        if (summary.isNotEmpty())
            extra = summary + modulationHintSuffix;
    }

    auto shown = baseTooltip;
    // The newline goes in only when both parts exist, so either part on its own shows without a
    // blank line.
    if (shown.isNotEmpty() && extra.isNotEmpty())
        shown << "\n";
    shown << extra;
    return shown;
}

void Knob::refreshTooltip()
{
    juce::SettableTooltipClient::setTooltip (composeTooltip());
}

juce::String Knob::getTooltip()
{
    // The tooltip is composed again on every query, so a summary that changed without any setter
    // call is still current when it shows.
    refreshTooltip();
    return juce::SettableTooltipClient::getTooltip();
}

//==================================================================================================
void Knob::enterRoutingMode (int sourceIndex, juce::Colour sourceColour, std::function<float()> getDepth,
                             std::function<void()> onGestureBegin, std::function<void (float)> setDepth,
                             std::function<void()> onGestureEnd)
{
    // A source index of 0 or below means no source, so the knob leaves routing mode instead.
    if (sourceIndex <= 0)
    {
        exitRoutingMode();
        return;
    }

    // A drag that began under other hooks ends through its own end hook before they change.
    endDepthDrag();

    routingActive = true;
    routingSource = sourceIndex;
    routingColour = sourceColour;
    routingGetDepth = std::move (getDepth);
    routingBegin = std::move (onGestureBegin);
    routingSetDepth = std::move (setDepth);
    routingEnd = std::move (onGestureEnd);
    refreshTooltip();
    repaint();
}

void Knob::exitRoutingMode()
{
    // An open depth drag ends through the end hook it captured when it began, before the routing
    // hooks are cleared.
    endDepthDrag();

    routingActive = false;
    routingSource = 0;
    routingColour = {};
    routingGetDepth = nullptr;
    routingBegin = nullptr;
    routingSetDepth = nullptr;
    routingEnd = nullptr;
    refreshTooltip();
    repaint();
}

void Knob::startPulse()
{
    pulseActive = true;
    // The pulse lasts one second from now. expirePulse checks this counter from both the timer and
    // paint.
    pulseEnd = juce::Time::getMillisecondCounter() + 1000;
    startTimerHz (30);
    repaint();
}

bool Knob::expirePulse()
{
    // Returns true only on the call that ends the pulse, so the timer can tell the pulse has just
    // expired.
    if (pulseActive && juce::Time::getMillisecondCounter() >= pulseEnd)
    {
        pulseActive = false;
        return true;
    }
    return false;
}

void Knob::timerCallback()
{
    // Each tick advances the phase by a thirtieth and wraps it into 0..1, so at 30 ticks a second
    // a cycle takes about one second.
    phase += 1.0f / 30.0f;
    phase -= std::floor (phase);

    // The timer stops once the pulse is over, whether it ended here or earlier in paint, unless
    // MIDI learn still needs the blink.
    if (expirePulse() && ! midiLearnActive)
        stopTimer();
    else if (! pulseActive && ! midiLearnActive)
        stopTimer(); // the pulse already ended in a paint

    repaint();
}

float Knob::pulseAlpha() const
{
    // Maps the sine of the phase into 0.1..1. Phase 0 gives 0.55, phase 0.25 gives 1.0 and phase
    // 0.75 gives 0.1.
    return 0.1f + 0.9f * (0.5f + 0.5f * std::sin (2.0f * pi * phase));
}

//==================================================================================================
void Knob::startedDragging()
{
    // Tracks the slider's own drag gesture. setValueAsGesture, keyPressed, attachToParameter,
    // mouseUp and the destructor read it, so they never nest a gesture or leave one open.
    valueGestureOpen = true;
}

void Knob::stoppedDragging()
{
    valueGestureOpen = false;
}

void Knob::setValueAsGesture (double newValue)
{
    // Inside a press the slider already holds a gesture open; otherwise open one for this change.
    if (valueGestureOpen)
    {
        // Synchronous, so the attachment writes the parameter while the open gesture still covers
        // the change.
        setValue (newValue, juce::sendNotificationSync);
        return;
    }

    // Its destructor ends the gesture after setValue returns, so the host gets begin, change and
    // end in that order.
    juce::Slider::ScopedDragNotification gesture (*this);
    setValue (newValue, juce::sendNotificationSync);
}

bool Knob::keyPressed (const juce::KeyPress& key)
{
    // The slider's arrow-key steps would reach the parameter outside any gesture.
    const bool isStep = key == juce::KeyPress::upKey || key == juce::KeyPress::downKey
                     || key == juce::KeyPress::leftKey || key == juce::KeyPress::rightKey;
    // Only plain arrow steps outside a drag are wrapped in a gesture. Every other key reaches the
    // slider unchanged.
    if (! isStep || valueGestureOpen || key.getModifiers().isAnyModifierKeyDown())
        return juce::Slider::keyPressed (key);

    juce::Slider::ScopedDragNotification gesture (*this);
    return juce::Slider::keyPressed (key);
}

//==================================================================================================
Knob::Layout Knob::computeLayout() const
{
    Layout layout;
    auto bounds = getLocalBounds();
    const auto reference = geometryForKind (kind);
    // The diameter is the smallest of the width, the height and the kind's reference, so a knob
    // never draws past its reference size.
    const auto diameter = juce::jmax (0.0f, juce::jmin (static_cast<float> (bounds.getWidth()),
                                                        static_cast<float> (bounds.getHeight()),
                                                        reference.referenceDiameter));
    // Example, default kind at 104×100: diameter 48, scale 1, centre (52, 24). Then 48 rows go to
    // the dial, 24 to the caption and 24 to the value, with 4 rows left over.
    layout.geometry = reference.scaledBy (diameter / reference.referenceDiameter);
    layout.centre = { static_cast<float> (bounds.getX()) + static_cast<float> (bounds.getWidth()) * 0.5f,
                      static_cast<float> (bounds.getY()) + diameter * 0.5f };

    // A compact label uses 15-pixel rows instead of 24.
    const auto rowHeight = compactLabel ? 15 : 24;
    // Each row is clamped to what is left, so a short component gets empty rows rather than
    // negative ones. paintCaption skips an empty caption row.
    bounds.removeFromTop (juce::jmin (bounds.getHeight(), static_cast<int> (std::floor (diameter))));
    layout.captionRow = bounds.removeFromTop (juce::jmin (bounds.getHeight(), rowHeight));
    layout.valueRow = bounds.removeFromTop (juce::jmin (bounds.getHeight(), rowHeight));
    return layout;
}

Knob::Geometry Knob::getScaledGeometry() const
{
    return computeLayout().geometry;
}

juce::Point<float> Knob::getDialCentre() const
{
    return computeLayout().centre;
}

bool Knob::isOnRingBand (juce::Point<float> position) const
{
    const auto layout = computeLayout();
    const auto distance = position.getDistanceFrom (layout.centre);
    // A point counts when its distance from the centre is within the tolerance of the ring radius.
    // For the default kind at full size, a radius of 22 and a tolerance of 5.5 accept distances
    // from 16.5 to 27.5.
    return std::abs (distance - layout.geometry.ringDiameter * 0.5f) <= layout.geometry.ringHitTolerance;
}

juce::Colour Knob::modulationColour() const
{
    const auto c = hooks.routeColour();
    return c.isTransparent() ? role (ColourRole::accentModRing) : c;
}

void Knob::paint (juce::Graphics& g)
{
    const bool enabled = isEnabled();
    // A disabled knob draws its dial into a layer at 35% opacity, which closes before the texts.
    if (! enabled)
        g.beginTransparencyLayer (0.35f);

    // Expiry is also checked here, so a pulse that ran out between timer ticks stops showing.
    expirePulse();

    const auto layout = computeLayout();
    const auto& geo = layout.geometry;
    const auto centre = layout.centre;
    const auto ringSquare = squareAround (centre, geo.ringDiameter);
    const auto bodySquare = squareAround (centre, geo.bodyDiameter);
    const auto modColour = modulationColour();
    // A transparent highlight colour means none was given, so drop rings fall back to the
    // modulation colour.
    const auto highlight = highlightColour.isTransparent() ? modColour : highlightColour;
    const auto pulsing = pulseAlpha();

    // The faint drop-target ring shows only when no drag hovers and no pulse plays, so the rings
    // do not stack.
    if (dropHighlight && ! dragHover && ! pulseActive)
    {
        g.setColour (highlight.withAlpha (0.34f));
        g.drawEllipse (squareAround (centre, juce::jmax (geo.ringDiameter - 1.0f, 0.0f)),
                       juce::jmax (0.24f * geo.ringStroke, 1.0f));
    }

    if (dragHover)
    {
        const auto width = juce::jmax (0.48f * geo.ringStroke, 1.8f);
        g.setColour (highlight.withAlpha (0.88f));
        g.drawEllipse (ringSquare, width);
        g.setColour (highlight.withAlpha (0.96f));
        // A 5-pixel dot at the top of the ring, just inside the hover ring's stroke.
        g.fillEllipse (centre.x - 2.5f, ringSquare.getY() + width + 1.0f - 2.5f, 5.0f, 5.0f);
    }

    if ((modulated || pulseActive) && ! dragHover)
    {
        // While a pulse plays the ring blinks in the modulation colour. Otherwise a modulated knob
        // shows a steady faint ring.
        g.setColour (pulseActive ? modColour.withAlpha (pulsing) : role (ColourRole::indicatorModulation).withAlpha (0.34f));
        g.drawEllipse (ringSquare, 0.58f * geo.ringStroke);
    }

    // A depth drag also counts as hover, so the body stays lit when the pointer leaves it
    // mid-drag.
    const bool hovered = isMouseOverOrDragging() || depthDrag.active;
    auto body = role (ColourRole::surfaceOverlay);
    if (hovered)
        body = body.brighter (0.06f);
    if (isMouseButtonDown())
        body = body.darker (0.1f);
    // Routing mode tints the body towards the source colour, unless that colour is transparent.
    if (routingActive && ! routingColour.isTransparent())
        body = body.interpolatedWith (routingColour.withAlpha (0.55f), 0.55f);
    // The sheen paints the body in opaque colours; without one the body is a plain disc.
    if (const auto sheen = paint::sheenFor (*this, bodySquare, 0.45f); sheen.strength > 0.0f)
    {
        paint::drawSheen (g, sheen, bodySquare, geo.bodyDiameter * 0.5f, body, true);
    }
    else
    {
        g.setColour (body);
        g.fillEllipse (bodySquare);
    }

    g.setColour (role (ColourRole::borderSubtle).withAlpha (hovered ? 0.85f : 0.62f));
    g.drawEllipse (bodySquare.reduced (0.5f), 1.0f);

    if (routingActive)
    {
        g.setColour ((routingColour.isTransparent() ? modColour : routingColour).withAlpha (pulsing));
        g.drawEllipse (ringSquare.expanded (2.0f), 1.25f);
    }

    if (hasKeyboardFocus (false))
    {
        g.setColour (role (ColourRole::borderFocus));
        g.drawEllipse (bodySquare.expanded (2.0f), 2.0f);
    }

    const auto trackRadius = geo.trackDiameter * 0.5f;
    g.setColour (role (ColourRole::textPrimary).withAlpha (0.22f));
    strokeArc (g, centre, trackRadius, arcStart, arcStart + arcSpan, 2.0f);

    // The proportion is clamped, so a value outside the range holds the pointer at an end.
    const auto proportion = juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()));
    const auto valueAngle = angleFor (proportion);
    {
        juce::Colour arcColour;
        if (midiLearnActive)
        {
            const auto accent = role (ColourRole::accentPrimary);
            // The MIDI-learn arc blinks between half and full accent opacity with the timer phase.
            arcColour = accent.withMultipliedAlpha (0.5f + 0.5f * (0.5f + 0.5f * std::sin (2.0f * pi * phase)));
        }
        else
        {
            arcColour = role (ColourRole::textPrimary)
                            .withAlpha (isMouseButtonDown() || hasKeyboardFocus (false) ? 0.86f : 0.7f);
        }
        g.setColour (arcColour);
        // A bipolar arc runs between the top (2π, proportion 0.5) and the value, on either side. A
        // unipolar arc runs from the start. Example: proportion 0.25 gives 1.625π, so the bipolar
        // arc spans 1.625π..2π.
        if (bipolar)
            strokeArc (g, centre, trackRadius, juce::jmin (valueAngle, 2.0f * pi), juce::jmax (valueAngle, 2.0f * pi), 3.0f);
        else
            strokeArc (g, centre, trackRadius, arcStart, valueAngle, 3.0f);
    }

    const auto ringRadius = geo.ringDiameter * 0.5f;
    if (modulated)
    {
        // Overlays come from the provider. When it gives none, a single overlay is built from
        // getDepth.
        auto overlays = overlaysProvider ? overlaysProvider() : std::vector<ModulationOverlay>();
        if (overlays.empty() && hooks.getDepth)
            overlays.push_back ({ {}, clampDepth (hooks.getDepth()), 0.0f, 0 });

        // Only overlays with fromMacro 0 add to the arc. The total is clamped to -1..1, and a
        // total under 0.001 draws no arc.
        float sum = 0.0f;
        for (const auto& o : overlays)
            if (o.fromMacro == 0)
                sum += clampDepth (o.depth);
        sum = juce::jlimit (-1.0f, 1.0f, sum);

        if (std::abs (sum) >= 0.001f)
        {
            // The arc runs from the value to the value plus the summed depth, clamped to the dial.
            // At proportion 0.8 with depth +0.5 it ends at 1.0, not 1.3.
            const auto endAngle = angleFor (juce::jlimit (0.0, 1.0, proportion + static_cast<double> (sum)));
            g.setColour (role (ColourRole::indicatorModulation).withAlpha (depthDrag.active ? 0.95f : 0.72f));
            strokeArc (g, centre, ringRadius, juce::jmin (valueAngle, endAngle), juce::jmax (valueAngle, endAngle),
                       depthDrag.active ? geo.activeRingStroke : 0.85f * geo.ringStroke);
        }

        // The marker sits on the outer ring at the last proportion given to setModulatedValue.
        const auto marker = pointOnCircle (centre, ringRadius, angleFor (modulatedValue));
        g.setColour (role (ColourRole::indicatorModulation).withAlpha (0.92f));
        g.fillEllipse (squareAround (marker, geo.markerDiameter));
    }

    if (enabled)
    {
        // A disabled knob draws no pointer.
        const auto pointer = pointOnCircle (centre, 0.31f * geo.trackDiameter, valueAngle);
        g.setColour (role (ColourRole::textPrimary));
        g.fillEllipse (squareAround (pointer, 4.0f));
    }

    // A disabled knob fades its dial, not its texts: the caption and "n/a" keep the muted text
    // colour, which the palette holds readable as a caption.
    if (! enabled)
        g.endTransparencyLayer();

    paintCaption (g, layout.captionRow);

    if (enabled)
    {
        // The value row, grown by 4 pixels across and 2 down, becomes the area for the I-beam
        // cursor and for double-click editing. A disabled knob empties it, so neither applies
        // there.
        valueTextBounds = layout.valueRow.expanded (4, 2);
        auto text = formatValue (getValue());
        auto colour = role (ColourRole::textPrimary);
        // The bullet and the modulation colour appear only when some modulation source is wired,
        // not on the modulated flag alone.
        if (modulated && (sourceDotsProvider || hooks.getDepth || overlaysProvider))
        {
            text = bullet() + text;
            colour = role (ColourRole::indicatorModulation);
        }
        typography::drawText (g, TextStyle::value, text, layout.valueRow.toFloat(), colour, juce::Justification::centred);
    }
    else
    {
        valueTextBounds = {};
        typography::drawText (g, TextStyle::value, "n/a", layout.valueRow.toFloat(), role (ColourRole::textMuted),
                              juce::Justification::centred);
    }
}

void Knob::paintCaption (juce::Graphics& g, juce::Rectangle<int> row)
{
    if (row.isEmpty())
        return;

    const auto style = compactLabel ? TextStyle::labelCompact : TextStyle::label;
    const auto muted = role (ColourRole::textMuted);
    const auto rowF = row.toFloat();

    std::vector<SourceDot> dots;
    if (modulated && sourceDotsProvider)
        dots = sourceDotsProvider();

    // With no dots to draw, the caption alone is centred.
    if (dots.empty())
    {
        typography::drawText (g, style, caption, rowF, muted, juce::Justification::centred);
        return;
    }

    const auto font = typography::font (style);
    // At most three dots show, and the rest become a "+n" count. For example, five sources show
    // three dots and "+2".
    const auto shown = static_cast<int> (juce::jmin<size_t> (dots.size(), 3));
    const auto hidden = static_cast<int> (dots.size()) - shown;
    const auto countText = hidden > 0 ? "+" + juce::String (hidden) : juce::String();
    const auto dotSize = compactLabel ? 3.0f : 3.5f;
    const auto captionWidth = measureTextWidth (font, caption);
    const auto countWidth = measureTextWidth (font, countText);

    // Group width is the caption, a 5-pixel gap, and the dots with 2 pixels between them. Compact,
    // with a 40-pixel caption and three dots: 40 + 5 + 9 + 4 = 58.
    auto groupWidth = captionWidth + 5.0f + static_cast<float> (shown) * dotSize + static_cast<float> (shown - 1) * 2.0f;
    if (hidden > 0)
        groupWidth += countWidth + 2.0f;

    // The caption stays whole: on a row too narrow for the group the dots give way (the value's
    // bullet still marks the modulation).
    if (groupWidth > rowF.getWidth())
    {
        typography::drawText (g, style, caption, rowF, muted, juce::Justification::centred);
        return;
    }

    // The whole group is centred in the row. The caption box is rounded up so its last glyph is
    // not clipped.
    const auto startX = rowF.getCentreX() - groupWidth * 0.5f;
    typography::drawText (g, style, caption, { startX, rowF.getY(), std::ceil (captionWidth) + 1.0f, rowF.getHeight() },
                          muted, juce::Justification::centredLeft);

    auto x = startX + captionWidth + 5.0f;
    const auto middle = rowF.getCentreY();
    for (int i = 0; i < shown; ++i)
    {
        g.setColour (dots[static_cast<size_t> (i)].colour);
        g.fillEllipse (x, middle - dotSize * 0.5f, dotSize, dotSize);
        x += dotSize + (i + 1 < shown ? 2.0f : 0.0f);
    }

    if (hidden > 0)
        typography::drawText (g, style, countText, { x + 4.0f, rowF.getY(), std::ceil (countWidth) + 1.0f, rowF.getHeight() },
                              role (ColourRole::indicatorModulation), juce::Justification::centredLeft);
}

//==================================================================================================
void Knob::mouseMove (const juce::MouseEvent& e)
{
    juce::Slider::mouseMove (e);

    // The cursor shows what a press will do. It is normal when disabled, an I-beam over the value
    // text, and the drag cursor elsewhere. Routing mode keeps the drag cursor even over the value
    // text.
    if (! isEnabled())
        setMouseCursor (juce::MouseCursor::NormalCursor);
    else if (routingActive)
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    else if (! valueTextBounds.isEmpty() && valueTextBounds.contains (e.getPosition()))
        setMouseCursor (juce::MouseCursor::IBeamCursor);
    else
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

void Knob::mouseDown (const juce::MouseEvent& e)
{
    // Set before any early return, so mouseDrag and mouseUp reach the slider only when this press
    // gets to the slider's own mouseDown below.
    press = Press::other;

    if (e.mods.isPopupMenu())
    {
        showContextMenu();
        return;
    }

    fine = e.mods.isShiftDown();

    // Routing mode claims every press when it can set depth, ahead of the command and ring checks.
    if (routingActive && routingSetDepth)
    {
        beginDepthDrag (e);
        return;
    }

    if (modulated && e.mods.isCommandDown())
    {
        // Command on a modulated knob starts a depth drag anywhere on the knob. Without any depth
        // hook it falls through to the alt and value cases.
        if (hooks.setDepth || routingSetDepth || overlaysProvider)
        {
            beginDepthDrag (e);
            return;
        }
    }
    else if (modulated && hooks.getDepth && hooks.setDepth && isOnRingBand (e.position))
    {
        // A plain press on the ring band of a modulated knob with both depth hooks changes depth
        // instead of the value.
        beginDepthDrag (e);
        return;
    }

    if (e.mods.isAltDown())
    {
        // Alt-click resets to the double-click value as one gesture, without starting a slider
        // drag.
        setValueAsGesture (getDoubleClickReturnValue());
        return;
    }

    // The value drag stays absolute (250 pixels for the whole range); shift only narrows snapping.
    setVelocityModeParameters (fine ? 0.1 : 1.0, 1, 0.0, false);
    // Marked as a value press only now, just before the slider sees the press.
    press = Press::value;
    juce::Slider::mouseDown (e);
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    if (depthDrag.active)
    {
        // Depth moves 0.01 per pixel upwards (0.0025 with shift) from its value at the press. For
        // example, 50 pixels up from 0.2 gives 0.7, and results are clamped to -1..1.
        const auto k = e.mods.isShiftDown() ? 0.0025f : 0.01f;
        const auto depth = juce::jlimit (-1.0f, 1.0f,
                                         depthDrag.startDepth + static_cast<float> (depthDrag.mouseDownY - e.getPosition().y) * k);
        if (depthDrag.setDepth)
        {
            // setDepth may delete the knob, so a copy of it is called and the SafePointer is
            // checked before any member is touched.
            juce::Component::SafePointer<Knob> safe (this);
            const auto set = depthDrag.setDepth;
            set (depth);
            if (safe == nullptr)
                return;
        }
        repaint();
        return;
    }

    if (press != Press::value)
        return; // the press was a menu, a reset, or a depth drag that has since ended

    // Shift is read again on each move, so fine snapping can be switched on or off mid-drag.
    fine = e.mods.isShiftDown();
    setVelocityModeParameters (fine ? 0.1 : 1.0, 1, 0.0, false);
    juce::Slider::mouseDrag (e);
}

void Knob::mouseUp (const juce::MouseEvent& e)
{
    const auto wasPress = press;
    // Cleared first, so nothing later in this release sees a press that has already ended.
    press = Press::none;

    if (depthDrag.active)
    {
        endDepthDrag();
        repaint();
        return;
    }

    // Only a value press goes to the slider's release, which ends its gesture (stoppedDragging
    // clears valueGestureOpen).
    if (wasPress == Press::value)
        juce::Slider::mouseUp (e);

    // A binding that attachToParameter deferred during the drag is applied now that the gesture
    // has closed. std::exchange clears it first, so the call cannot defer it again.
    if (auto pending = std::exchange (pendingAttachment, {}); pending.state != nullptr && ! valueGestureOpen)
        attachToParameter (*pending.state, pending.parameterId);
}

void Knob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // When passWheelToScrollingPanel reports that it took the wheel, the slider never sees it.
    if (! passWheelToScrollingPanel (*this, e, wheel))
        juce::Slider::mouseWheelMove (e, wheel);
}

void Knob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Double-clicking the value text opens the editor. Double-clicking anywhere else resets the
    // value as one gesture.
    if (! valueTextBounds.isEmpty() && valueTextBounds.contains (e.getPosition()))
        beginInlineEdit();
    else
        setValueAsGesture (getDoubleClickReturnValue());
}

void Knob::beginDepthDrag (const juce::MouseEvent& e)
{
    endDepthDrag(); // never two open at once

    // The start depth comes from the routing getter first, then the first overlay, then getDepth.
    // With none of these it starts at 0.
    float start = 0.0f;
    if (routingActive && routingGetDepth)
    {
        start = routingGetDepth();
    }
    else if (overlaysProvider)
    {
        const auto overlays = overlaysProvider();
        if (! overlays.empty())
            start = overlays.front().depth;
        else if (hooks.getDepth)
            start = hooks.getDepth();
    }
    else if (hooks.getDepth)
    {
        start = hooks.getDepth();
    }

    press = Press::depth;
    depthDrag.active = true;
    depthDrag.mouseDownY = e.getPosition().y;
    depthDrag.startDepth = clampDepth (start);
    // The set and end hooks are captured for this drag, so the drag keeps the callbacks it started
    // with.
    depthDrag.setDepth = (routingActive && routingSetDepth) ? routingSetDepth : hooks.setDepth;
    depthDrag.end = routingActive ? routingEnd : hooks.endDepthGesture;

    // begin runs after the state is set, so a callback that re-enters sees the drag as active. The
    // SafePointer guards the repaint in case begin deleted the knob.
    const auto begin = routingActive ? routingBegin : hooks.beginDepthGesture;
    juce::Component::SafePointer<Knob> safe (this);
    if (begin)
        begin();
    if (safe != nullptr)
        repaint();
}

void Knob::endDepthDrag()
{
    if (! depthDrag.active)
        return;

    // The flag is cleared and end is moved out before the call, so a re-entrant call from inside
    // end finds nothing to end and the hook runs once.
    depthDrag.active = false;
    depthDrag.setDepth = nullptr;
    const auto end = std::move (depthDrag.end);
    depthDrag.end = nullptr;
    if (end)
        end();
}

//==================================================================================================
void Knob::beginInlineEdit()
{
    if (valueTextBounds.isEmpty())
        return;

    // Any open editor goes first, so a second request starts a new edit.
    inlineEditor.reset();

    inline_value_editor::Config config;
    config.text = formatValue (getValue());
    config.font = typography::font (TextStyle::value);
    config.justification = juce::Justification::centred;
    config.border = juce::BorderSize<int> (1, 8, 1, 8);
    config.leftIndent = 0;
    config.topIndent = 0;
    config.onCommit = [this] (const juce::String& text)
    {
        // Parsed against the current range before the editor is destroyed. A failed parse leaves
        // the value as it was.
        const auto parsed = parseValueText (text, getMinimum(), getMaximum());
        inlineEditor.reset();
        if (parsed.ok)
            setValueAsGesture (parsed.value);
        repaint();
    };
    config.onCancel = [this]
    {
        inlineEditor.reset();
        repaint();
    };
    inlineEditor = inline_value_editor::begin (std::move (config), *this, valueTextBounds);
}

//==================================================================================================
juce::PopupMenu Knob::createContextMenu()
{
    return modulation_menu::build (hooks, midiLearnActive, extraMenuItems);
}

void Knob::showContextMenu()
{
    juce::Component::SafePointer<Knob> safe (this);
    // menuShowing stays true until the async result arrives, so the destructor knows to dismiss
    // the menu. The SafePointer drops the result if the knob has gone.
    menuShowing = true;
    showMenuFrom (*this, createContextMenu(), juce::PopupMenu::Options().withTargetComponent (this), [safe] (int result)
    {
        if (auto* knob = safe.getComponent())
        {
            knob->menuShowing = false;
            knob->handleMenuResult (result);
        }
    });
}

void Knob::handleMenuResult (int itemId)
{
    using namespace modulation_menu;
    juce::Component::SafePointer<Knob> safe (this);

    // Source items are checked first. A positive position assigns that source, and a knob that
    // outlives assign marks itself modulated at once.
    if (const auto position = sourcePositionForId (itemId, hooks.sourceNames.size()); position > 0)
    {
        if (const auto assign = hooks.assign)
            assign (position);
        if (safe != nullptr && ! modulated)
        {
            modulated = true;
            refreshTooltip();
            repaint();
        }
        return;
    }

    switch (itemId)
    {
        case midiLearnItem:
            if (const auto learn = hooks.midiLearn)
                learn();
            break;

        case resetItem:
            setValueAsGesture (getDoubleClickReturnValue());
            break;

        case copyItem:
            // Copies the raw value rather than the formatted text.
            juce::SystemClipboard::copyTextToClipboard (juce::String (getValue()));
            break;

        case pasteItem:
        {
            // The clipboard's leading number; text without one reads as 0, clamped into the range.
            const auto v = juce::SystemClipboard::getTextFromClipboard().getDoubleValue();
            setValueAsGesture (juce::jlimit (getMinimum(), getMaximum(), v));
            break;
        }

        case enterValueItem:
            beginInlineEdit();
            break;

        case revealItem:
            if (const auto reveal = hooks.revealInMatrix)
                reveal();
            break;

        case removeItem:
            if (const auto remove = hooks.remove)
                remove();
            // The knob drops its modulated flag only if it outlived the remove callback.
            if (safe != nullptr && modulated)
            {
                modulated = false;
                refreshTooltip();
                repaint();
            }
            break;

        default:
            break;
    }
}

//==================================================================================================
bool Knob::isInterestedInDragSource (const SourceDetails& details)
{
    // Drags are accepted only while drops are enabled, and only when their description maps to a
    // modulation source.
    return dropEnabled && isModulationSource (sourceIndexFromDescription (details.description));
}

void Knob::itemDragEnter (const SourceDetails&)
{
    dragHover = true;
    repaint();
}

void Knob::itemDragExit (const SourceDetails&)
{
    dragHover = false;
    repaint();
}

void Knob::itemDropped (const SourceDetails& details)
{
    dragHover = false;
    const auto index = sourceIndexFromDescription (details.description);

    if (sourceDrop && isModulationSource (index))
    {
        juce::Component::SafePointer<Knob> safe (this);
        const auto drop = sourceDrop;
        // sourceDrop may delete the knob, so a copy of it is called and the SafePointer is checked
        // afterwards.
        const auto accepted = drop (index);
        if (safe == nullptr)
            return;

        if (accepted)
        {
            if (! modulated)
            {
                modulated = true;
                refreshTooltip();
            }
            // An accepted drop starts the one-second pulse on the ring.
            startPulse();
            // Open the menu at once so the new route's depth can be set.
            juce::MessageManager::callAsync ([safe]
                                             {
                                                 if (auto* knob = safe.getComponent())
                                                     knob->showContextMenu();
                                             });
        }
    }

    // Repaints whether or not the drop was accepted, so the hover ring is cleared.
    repaint();
}
} // namespace corvel::widgets
