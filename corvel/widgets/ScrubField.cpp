/*
 * Implements a juce::Slider drawn as a compact value field in several kinds of layout (value only,
 * labelled, stacked, horizontal or vertical fader), with inline text entry, a context menu of
 * value and modulation actions, a MIDI-learn blink and drops of modulation sources. Values reach
 * an attached parameter through an APVTS SliderAttachment. Each change the field makes itself goes
 * through setValueAsGesture or a ScopedDragNotification, so the parameter always sees it inside a
 * begin/end gesture. valueGestureOpen says whether such a gesture is already open. paint records
 * valueTextBounds and editJustification, which mouseMove, mouseDoubleClick and enterEditMode read,
 * so text-editing hit tests follow the last paint. hooks holds the owner's callbacks for the menu,
 * the tooltip and the modulation look.
 */
#include "corvel/widgets/ScrubField.h"

#include "corvel/widgets/HeldGesture.h"
#include "corvel/widgets/InlineValueEditor.h"
#include "corvel/widgets/MenuFrom.h"
#include "corvel/widgets/ScrollingPanelWheel.h"
#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Theme.h"
#include "corvel/widgets/Typography.h"
#include "corvel/widgets/ValueParsing.h"

#include <cmath>

namespace corvel::widgets
{
namespace
{
// Looks the colour up in the current theme on each call, so a theme switch shows at the next
// paint.
juce::Colour role (ColourRole r)
{
    return Theme::current().colour (r);
}

int normaliseKind (int k)
{
    // Any kind outside 0..5 becomes labelled, so kind always names a layout that paint and the
    // size table handle.
    return (k >= 0 && k <= 5) ? k : ScrubField::labelled;
}

int ceilWidth (TextStyle style, const juce::String& text)
{
    // Rounded up so that a box sized from it never cuts the text by a fraction of a pixel.
    return static_cast<int> (std::ceil (measureTextWidth (typography::font (style), text)));
}

float blinkFactor (float phase)
{
    // Maps a phase in 0..1 to an alpha factor between 0.5 and 1 along a sine. Phase 0 gives 0.75,
    // 0.25 gives 1 and 0.75 gives 0.5.
    return 0.5f + 0.5f * (0.5f + 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * phase));
}
} // namespace

juce::Rectangle<int> ScrubField::defaultSizeForKind (int k)
{
    // The kind is normalised first, so an unknown kind gets the labelled size of 160 x 24.
    switch (normaliseKind (k))
    {
        case valueOnly: return { 104, 24 };
        case labelledShort: return { 104, 24 };
        case stacked: return { 104, 48 };
        case horizontalFader: return { 216, 24 };
        case verticalFader: return { 48, 152 };
        default: return { 160, 24 };
    }
}

ScrubField::ScrubField (int kindToUse, bool isBipolar) : kind (normaliseKind (kindToUse)), bipolar (isBipolar)
{
    // There is no built-in text box, since paint draws the value. Only the horizontal fader is a
    // horizontal slider, so every other kind drags vertically. Velocity kinds move by mouse speed
    // with sensitivity 1 and no key swapping the mode, and they never jump to the click point. The
    // other kinds snap to the pointer.
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setSliderStyle (kind == horizontalFader ? juce::Slider::LinearHorizontal : juce::Slider::LinearVertical);
    setVelocityBasedMode (isVelocityKind());
    setVelocityModeParameters (1.0, 1, 0.0, false);
    setSliderSnapsToMousePosition (! isVelocityKind());
    setMouseCursor (kind == horizontalFader ? juce::MouseCursor::LeftRightResizeCursor
                                            : juce::MouseCursor::UpDownResizeCursor);
    setWantsKeyboardFocus (true);
    const auto size = defaultSizeForKind (kind);
    setSize (size.getWidth(), size.getHeight());
}

ScrubField::~ScrubField()
{
    // The framework leaves a menu open when its target goes; ours must close with the field (its
    // depth slider then ends any drag it holds).
    if (menuShowing)
        juce::PopupMenu::dismissAllActiveMenus();

    // The blink timer writes to this field on each tick, so it stops before the field's members
    // go.
    pulseTimer.stopTimer();
    inlineEditor.reset();
    // Deleted in the middle of a drag: the parameter's gesture ends while the attachment still
    // listens.
    if (valueGestureOpen)
        endSliderDrag (*this);
    attachment.reset();
}

//==================================================================================================
void ScrubField::attachToParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    // Any earlier binding is dropped first, so a second call rebinds. An id the state doesn't know
    // leaves the field unattached.
    attachment.reset();
    if (state.getParameter (parameterId) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, *this);
    repaint();
}

void ScrubField::setLabel (const juce::String& newLabel)
{
    // The label also becomes the accessible title. An unchanged label skips the repaint.
    if (newLabel == label)
        return;

    label = newLabel;
    setTitle (label);
    repaint();
}

void ScrubField::setTooltipText (const juce::String& text)
{
    // Only the base text is stored. The tooltip actually shown adds the modulation summary through
    // refreshTooltip.
    baseTooltip = text;
    refreshTooltip();
}

void ScrubField::setValueFormatter (ValueFormatter formatter)
{
    valueFormatter = std::move (formatter);
    repaint();
}

void ScrubField::setValueParser (ValueParser parser)
{
    valueParser = std::move (parser);
}

void ScrubField::setModulationSources (juce::StringArray sourceNames, std::function<void (int)> onAssign)
{
    // The names become the menu's source items. onAssign receives the positive position that
    // handleMenuResult decodes from the chosen item.
    hooks.sourceNames = std::move (sourceNames);
    hooks.assign = std::move (onAssign);
}

void ScrubField::setMidiLearnCallback (std::function<void()> onMidiLearn)
{
    hooks.midiLearn = std::move (onMidiLearn);
}

void ScrubField::setRevealInMatrixCallback (std::function<void()> onReveal)
{
    hooks.revealInMatrix = std::move (onReveal);
}

void ScrubField::setSourceDropCallback (std::function<void (int)> onDrop)
{
    sourceDrop = std::move (onDrop);
}

void ScrubField::setModulationDescription (std::function<juce::String()> describe, std::function<void()> remove)
{
    // The tooltip is rebuilt because it includes what describe returns.
    hooks.describe = std::move (describe);
    hooks.remove = std::move (remove);
    refreshTooltip();
    repaint();
}

void ScrubField::setDepthCallbacks (std::function<float()> getDepth, std::function<void()> onGestureBegin,
                                    std::function<void (float)> setDepth, std::function<void()> onGestureEnd)
{
    hooks.getDepth = std::move (getDepth);
    hooks.beginDepthGesture = std::move (onGestureBegin);
    hooks.setDepth = std::move (setDepth);
    hooks.endDepthGesture = std::move (onGestureEnd);
    refreshTooltip();
    repaint();
}

void ScrubField::setModulationColourProvider (std::function<juce::Colour()> provider)
{
    hooks.colour = std::move (provider);
    repaint();
}

void ScrubField::setSourceDotsProvider (Knob::SourceDotsProvider provider)
{
    sourceDotsProvider = std::move (provider);
    repaint();
}

void ScrubField::setMidiLearnActive (bool active)
{
    if (active == midiLearnActive)
        return;

    midiLearnActive = active;
    // Learning runs the pulse timer at 30 Hz to animate the blink. Stopping resets phase to 0, so
    // each new learn starts from the same brightness.
    if (active)
    {
        pulseTimer.startTimerHz (30);
    }
    else
    {
        pulseTimer.stopTimer();
        phase = 0.0f;
    }
    repaint();
}

void ScrubField::setModulationDropEnabled (bool enabled)
{
    if (enabled == dropEnabled)
        return;

    dropEnabled = enabled;
    // Turning drops off also clears both drop looks, so no frame is left on screen from a drag in
    // progress.
    if (! enabled)
    {
        dragHover = false;
        dropHighlight = false;
    }
    repaint();
}

void ScrubField::setDropHighlight (bool highlighted, juce::Colour colour)
{
    // Nothing is repainted when both the state and the colour are unchanged.
    if (highlighted == dropHighlight && colour == highlightColour)
        return;

    dropHighlight = highlighted;
    highlightColour = colour;
    repaint();
}

void ScrubField::PulseTimer::timerCallback()
{
    // Each tick adds one thirtieth and wraps phase into 0..1, so at 30 Hz one blink cycle lasts a
    // second.
    field.phase += 1.0f / 30.0f;
    field.phase -= std::floor (field.phase);
    field.repaint();
}

//==================================================================================================
bool ScrubField::showsModulation() const
{
    // The pages install the describe hook on every destination, so the hook alone says nothing:
    // only a non-empty summary means a route reaches this parameter.
    return hooks.description().isNotEmpty();
}

juce::String ScrubField::formatValue (double value) const
{
    // Without a formatter the value is shown with two decimal places.
    return valueFormatter ? valueFormatter (value) : juce::String (value, 2);
}

juce::String ScrubField::valueText() const
{
    const auto value = getValue();
    auto t = formatValue (value);
    // A bipolar field adds a plus sign to positive values unless the formatter already wrote one,
    // so a formatter returning "3 dB" shows "+3 dB". Zero and negative values are left as
    // formatted. A fixed mark goes before the text while a route reaches the parameter.
    if (bipolar && value > 0.0 && ! t.startsWith ("+"))
        t = "+" + t;
    return showsModulation() ? juce::String::fromUTF8 ("\xe2\x80\xa2 ") + t : t;
}

juce::String ScrubField::composeTooltip() const
{
    const auto summary = hooks.description();
    // The summary is followed by modulationHintSuffix. The newline appears only when both the base
    // text and the summary exist. An empty summary adds nothing.
    const auto extra = summary.isNotEmpty() ? summary + modulationHintSuffix : juce::String();

    auto shown = baseTooltip;
    if (shown.isNotEmpty() && extra.isNotEmpty())
        shown << "\n";
    shown << extra;
    return shown;
}

void ScrubField::refreshTooltip()
{
    setTooltip (composeTooltip());
}

juce::String ScrubField::getTooltip()
{
    // Rebuilt on every query, so the tooltip reflects the current routes even when no setter ran
    // after they changed.
    refreshTooltip();
    return juce::SettableTooltipClient::getTooltip();
}

//==================================================================================================
juce::Rectangle<int> ScrubField::innerBounds() const
{
    // Inset 8 px at the sides and 2 px at top and bottom, and never negative. An open editor gets
    // this on resize, and enterEditMode falls back to it before any value text has been painted.
    const auto b = getLocalBounds();
    return { b.getX() + 8, b.getY() + 2, juce::jmax (b.getWidth() - 16, 0), juce::jmax (b.getHeight() - 4, 0) };
}

juce::Rectangle<int> ScrubField::valueTextArea() const
{
    // The hit area for text editing: the last painted value text, plus 4 px above and below.
    return { valueTextBounds.getX(), valueTextBounds.getY() - 4, valueTextBounds.getWidth(),
             valueTextBounds.getHeight() + 8 };
}

void ScrubField::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();
    const auto boundsF = bounds.toFloat();
    const juce::Rectangle<int> textArea (x + 8, y, juce::jmax (w - 16, 0), h);
    const bool enabled = isEnabled();
    const bool modulatedLook = showsModulation();
    const bool active = hover || pressed;

    // The vertical fader has no surface, and while the inline editor is open no surface is drawn,
    // so the editor stands alone.
    if (kind != verticalFader && ! editing)
    {
        paint::ControlSurfaceState state;
        state.hover = hover;
        state.pressed = pressed;
        state.focused = hasKeyboardFocus (false);
        state.enabled = enabled;
        state.dropCandidate = dropHighlight;
        state.dropTarget = dragHover;
        state.pulsing = midiLearnActive;
        state.variant = static_cast<int> (paint::SurfaceVariant::scrubValue);
        state.owner = this;
        paint::drawControlSurface (g, boundsF, state);
    }

    // A drag over the field wins over the candidate look. A transparent candidate colour falls
    // back to a fixed colour, and any other colour is drawn fully opaque.
    if (dragHover)
        paint::drawHighlightFrame (g, boundsF, highlightColour, true, false, 2.0f);
    else if (dropHighlight)
        paint::drawHighlightFrame (g, boundsF,
                                   highlightColour.isTransparent() ? juce::Colour (0xff55b9ff) : highlightColour.withAlpha (1.0f),
                                   false, false, 2.0f);

    if (midiLearnActive)
    {
        g.setColour (role (ColourRole::accentPrimary).withMultipliedAlpha (blinkFactor (phase)));
        g.drawRoundedRectangle (boundsF.reduced (0.5f), 2.0f, 2.0f);
    }

    const auto labelColour = enabled ? role (ColourRole::textMuted) : role (ColourRole::textDisabled);
    const auto valueColour = ! enabled ? role (ColourRole::textDisabled)
                                       : (modulatedLook ? role (ColourRole::indicatorModulation) : role (ColourRole::textPrimary));
    const auto text = valueText();
    const auto vw = ceilWidth (TextStyle::value, text);
    const auto thumbColour = enabled ? role (ColourRole::accentDisplay) : role (ColourRole::textDisabled);
    // The slider's proportion, clamped to 0..1, places both faders' thumbs.
    const auto p = juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()));

    const auto drawTrack = [&] (juce::Rectangle<float> track)
    {
        g.setColour (role (ColourRole::borderSubtle).withAlpha (0.62f));
        g.fillRoundedRectangle (track, 1.0f);
    };

    switch (kind)
    {
        case valueOnly:
        {
            typography::drawText (g, TextStyle::value, text, textArea.toFloat(), valueColour, juce::Justification::centred);
            // Only the measured text width counts as the value text, centred, so a double-click
            // beside the number resets the value instead of editing it.
            valueTextBounds = { textArea.getCentreX() - vw / 2, y, vw, h };
            editJustification = juce::Justification::centred;
            break;
        }

        case stacked:
        {
            auto rest = textArea;
            // The label takes a top row of up to 20 px. The value gets the rest, and that whole
            // row is its hit area.
            const auto labelRow = rest.removeFromTop (juce::jmin (h, 20));
            if (label.isNotEmpty())
                typography::drawText (g, TextStyle::label, label, labelRow.toFloat(), labelColour, juce::Justification::centred);
            typography::drawText (g, TextStyle::value, text, rest.toFloat(), valueColour, juce::Justification::centred);
            valueTextBounds = rest;
            editJustification = juce::Justification::centred;
            break;
        }

        case verticalFader:
        {
            // The value row is at the top and the label row at the bottom, each up to 24 px,
            // inside 4 px margins. The track starts 4 px under the value row and is 8 px shorter
            // than the space left. Example: 48 x 152 with a label gives ty = 32 and length 88, so
            // the track ends at 120, above the label row at 124.
            juce::Rectangle<int> inner (x, y + 4, w, juce::jmax (h - 8, 0));
            const auto valueRow = inner.removeFromTop (juce::jmin (inner.getHeight(), 24));
            typography::drawText (g, TextStyle::value, text, valueRow.toFloat(), valueColour, juce::Justification::centred);
            valueTextBounds = valueRow;
            editJustification = juce::Justification::centred;

            if (label.isNotEmpty())
            {
                const auto labelRow = inner.removeFromBottom (juce::jmin (inner.getHeight(), 24));
                typography::drawText (g, TextStyle::label, label, labelRow.toFloat(), labelColour, juce::Justification::centred);
            }

            const auto ty = static_cast<float> (valueRow.getBottom() + 4);
            const auto length = static_cast<float> (juce::jmax (inner.getHeight() - 8, 0));
            const auto cx = static_cast<float> (x) + static_cast<float> (w) * 0.5f;
            drawTrack ({ cx - 1.0f, ty, 2.0f, length });

            // p = 1 puts the thumb at the top. The fill runs from the bottom for unipolar fields
            // and from the middle for bipolar ones; jmin and abs let it extend on either side of
            // its start.
            const auto thumbY = ty + length - static_cast<float> (p) * length;
            const auto fillFrom = bipolar ? ty + length * 0.5f : ty + length;
            g.setColour (thumbColour.withAlpha (active ? 0.92f : 0.74f));
            g.fillRect (juce::Rectangle<float> (cx - 1.0f, juce::jmin (fillFrom, thumbY), 2.0f, std::abs (fillFrom - thumbY)));
            const auto radius = active ? 5.0f : 4.0f;
            g.setColour (thumbColour);
            g.fillEllipse (cx - radius, thumbY - radius, radius * 2.0f, radius * 2.0f);
            break;
        }

        default: // labelled kinds and the horizontal fader
        {
            const auto end = textArea.getRight();
            auto contentStart = textArea.getX();

            if (label.isNotEmpty())
            {
                // The label box width is measured on the upper-case label and capped at the text
                // area.
                const juce::Rectangle<int> labelBox (textArea.getX(), y,
                                                     juce::jmin (ceilWidth (TextStyle::label, label.toUpperCase()), textArea.getWidth()), h);
                typography::drawText (g, TextStyle::label, label, labelBox.toFloat(), labelColour, juce::Justification::centredLeft);
                auto groupEnd = static_cast<float> (labelBox.getRight());

                std::vector<Knob::SourceDot> dots;
                if (modulatedLook && sourceDotsProvider)
                    dots = sourceDotsProvider();

                // Dots appear only when modulated and when a provider is set. At most three 3.5 px
                // dots are drawn with 2 px gaps, then "+N" for the rest, so five sources show
                // three dots and "+2".
                if (! dots.empty())
                {
                    const auto shown = static_cast<int> (juce::jmin<size_t> (dots.size(), 3));
                    const auto hidden = static_cast<int> (dots.size()) - shown;
                    constexpr float dotSize = 3.5f;
                    auto dx = static_cast<float> (labelBox.getRight()) + 5.0f;
                    const auto middle = static_cast<float> (y) + static_cast<float> (h) * 0.5f;
                    for (int i = 0; i < shown; ++i)
                    {
                        g.setColour (dots[static_cast<size_t> (i)].colour);
                        g.fillEllipse (dx, middle - dotSize * 0.5f, dotSize, dotSize);
                        dx += dotSize + (i + 1 < shown ? 2.0f : 0.0f);
                    }

                    if (hidden > 0)
                    {
                        const auto countText = "+" + juce::String (hidden);
                        const auto countWidth = static_cast<float> (ceilWidth (TextStyle::label, countText));
                        typography::drawText (g, TextStyle::label, countText,
                                              { dx + 4.0f, static_cast<float> (y), countWidth, static_cast<float> (h) },
                                              role (ColourRole::indicatorModulation), juce::Justification::centredLeft);
                        groupEnd = dx + 4.0f + countWidth;
                    }
                    else
                    {
                        groupEnd = dx + 2.0f;
                    }
                }

                // The value or track begins 8 px after the label group and never past the right
                // edge.
                contentStart = juce::jmin (static_cast<int> (std::ceil (groupEnd)) + 8, end);
            }

            const auto remaining = juce::jmax (end - contentStart, 0);

            if (kind != horizontalFader)
            {
                typography::drawText (g, TextStyle::value, text,
                                      juce::Rectangle<int> (contentStart, y, remaining, h).toFloat(), valueColour,
                                      juce::Justification::centredRight);
                // The text is right-aligned in whatever remains, and its hit area is its measured
                // width at the right end.
                valueTextBounds = { end - vw, y, vw, h };
            }
            else
            {
                // The value box takes up to the text width at the right. The track uses the rest:
                // it is drawn only when more than 8 px remain, starts 4 px in and is 16 px
                // shorter, leaving a 12 px gap before the value. Example: 216 x 24 with no label
                // and a 40 px value gives a value box at 168 and a track from x 12 of length 144.
                const auto boxWidth = juce::jmin (remaining, vw);
                const juce::Rectangle<int> valueBox (end - boxWidth, y, boxWidth, h);
                typography::drawText (g, TextStyle::value, text, valueBox.toFloat(), valueColour,
                                      juce::Justification::centredRight);
                valueTextBounds = valueBox;

                const auto r = remaining - boxWidth;
                if (r > 8 && h >= 1)
                {
                    const auto x0 = static_cast<float> (contentStart + 4);
                    const auto length = static_cast<float> (juce::jmax (r - 16, 0));
                    const auto my = static_cast<float> (y) + static_cast<float> (h) * 0.5f;
                    drawTrack ({ x0, my - 1.0f, length, 2.0f });

                    const auto thumbX = x0 + static_cast<float> (p) * length;
                    const auto fillFrom = bipolar ? x0 + length * 0.5f : x0;
                    g.setColour (thumbColour.withAlpha (active ? 0.92f : 0.74f));
                    g.fillRect (juce::Rectangle<float> (juce::jmin (fillFrom, thumbX), my - 1.0f, std::abs (thumbX - fillFrom), 2.0f));
                    const auto radius = active ? 5.0f : 4.0f;
                    g.setColour (thumbColour);
                    g.fillEllipse (thumbX - radius, my - radius, radius * 2.0f, radius * 2.0f);
                }
            }
            editJustification = juce::Justification::centredRight;
            break;
        }
    }

    if (isVelocityKind())
    {
        g.setColour (role (ColourRole::accentDisplay).withAlpha (active ? 0.68f : 0.34f));
        g.fillRoundedRectangle (juce::Rectangle<float> (static_cast<float> (x + 6), static_cast<float> (y + h - 2),
                                                        static_cast<float> (juce::jmax (w - 12, 0)), 1.0f),
                                0.5f);
    }
}

//==================================================================================================
void ScrubField::startedDragging()
{
    // The slider calls this when a drag starts, including one raised by ScopedDragNotification, so
    // the flag is true for any open gesture.
    valueGestureOpen = true;
}

void ScrubField::stoppedDragging()
{
    valueGestureOpen = false;
}

void ScrubField::setValueAsGesture (double newValue)
{
    if (valueGestureOpen)
    {
        // A gesture is already open, so the value is just set. Otherwise the scoped notification
        // wraps this one change in its own begin and end. The notification is synchronous, so the
        // change arrives before that gesture closes at scope end.
        setValue (newValue, juce::sendNotificationSync);
        return;
    }

    juce::Slider::ScopedDragNotification gesture (*this);
    setValue (newValue, juce::sendNotificationSync);
}

bool ScrubField::keyPressed (const juce::KeyPress& key)
{
    // The slider's arrow-key steps would reach the parameter outside any gesture.
    const bool isStep = key == juce::KeyPress::upKey || key == juce::KeyPress::downKey
                     || key == juce::KeyPress::leftKey || key == juce::KeyPress::rightKey;
    // Other keys, arrows with a modifier and arrows during a drag go straight to the slider. A
    // plain arrow step gets its own gesture.
    if (! isStep || valueGestureOpen || key.getModifiers().isAnyModifierKeyDown())
        return juce::Slider::keyPressed (key);

    juce::Slider::ScopedDragNotification gesture (*this);
    return juce::Slider::keyPressed (key);
}

void ScrubField::mouseMove (const juce::MouseEvent& e)
{
    juce::Slider::mouseMove (e);
    // The I-beam shows only where mouseDoubleClick would open the editor.
    if (! editing && valueTextArea().contains (e.getPosition()))
        setMouseCursor (juce::MouseCursor::IBeamCursor);
    else
        setMouseCursor (kind == horizontalFader ? juce::MouseCursor::LeftRightResizeCursor
                                                : juce::MouseCursor::UpDownResizeCursor);
}

void ScrubField::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    hover = true;
    repaint();
}

void ScrubField::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    hover = false;
    repaint();
}

void ScrubField::mouseDown (const juce::MouseEvent& e)
{
    // press records what this press started. Only Press::value reaches the slider's mouseDown,
    // mouseDrag and mouseUp, so a menu click or an Alt reset never starts a slider drag.
    press = Press::other;

    if (e.mods.isPopupMenu())
    {
        showContextMenu();
        return;
    }

    if (e.mods.isAltDown())
    {
        // Alt-click resets to the double-click value as one gesture and doesn't start a drag.
        setValueAsGesture (getDoubleClickReturnValue());
        return;
    }

    if (! editing)
    {
        // Shift gives fine mode: velocity kinds move at a tenth of the normal sensitivity.
        fine = e.mods.isShiftDown();
        if (isVelocityKind())
            setVelocityModeParameters (fine ? 0.1 : 1.0, 1, 0.0, false);
        pressed = true;
        repaint();
    }

    press = Press::value;
    juce::Slider::mouseDown (e);
}

void ScrubField::mouseDrag (const juce::MouseEvent& e)
{
    if (press != Press::value)
        return;

    if (! editing)
    {
        // Shift is read again on every drag step, so pressing or releasing it mid-drag changes the
        // speed at once.
        fine = e.mods.isShiftDown();
        if (isVelocityKind())
            setVelocityModeParameters (fine ? 0.1 : 1.0, 1, 0.0, false);
    }
    juce::Slider::mouseDrag (e);
}

void ScrubField::mouseUp (const juce::MouseEvent& e)
{
    // The slider sees only the release of a press it saw start, so its drag end always matches a
    // drag start.
    const auto wasPress = press;
    press = Press::none;
    pressed = false;
    repaint();
    if (wasPress == Press::value)
        juce::Slider::mouseUp (e);
}

void ScrubField::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // An unfocused field inside a scrolling panel lets the panel scroll. Otherwise the wheel
    // changes the value.
    if (! passWheelToScrollingPanel (*this, e, wheel))
        juce::Slider::mouseWheelMove (e, wheel);
}

void ScrubField::mouseDoubleClick (const juce::MouseEvent& e)
{
    // A double-click on the value text opens text entry. Anywhere else it resets to the
    // double-click value as one gesture.
    if (valueTextArea().contains (e.getPosition()))
        enterEditMode();
    else
        setValueAsGesture (getDoubleClickReturnValue());
}

void ScrubField::focusGained (FocusChangeType)
{
    repaint();
}

void ScrubField::focusLost (FocusChangeType)
{
    repaint();
}

void ScrubField::resized()
{
    juce::Slider::resized();
    // An open editor is moved to innerBounds on a resize.
    if (editing && inlineEditor != nullptr)
        inlineEditor->setBounds (innerBounds());
}

//==================================================================================================
std::optional<double> ScrubField::parseText (const juce::String& text) const
{
    // A custom parser wins. Otherwise the text is parsed against the slider's range. A failure
    // gives nullopt, so commit and paste leave the value alone.
    if (valueParser)
        return valueParser (text);

    const auto parsed = parseValueText (text, getMinimum(), getMaximum());
    return parsed.ok ? std::optional<double> (parsed.value) : std::nullopt;
}

void ScrubField::enterEditMode()
{
    if (editing)
        return;

    // editing is set first, so paint hides the surface and mouseDown stops marking the field as
    // pressed while the editor is up.
    editing = true;

    inline_value_editor::Config config;
    // The editor starts from formatValue, without the plus sign or modulation mark that valueText
    // adds.
    config.text = formatValue (getValue());
    config.font = typography::font (TextStyle::value);
    config.justification = editJustification;
    config.border = juce::BorderSize<int> (0);
    config.leftIndent = 0;
    config.topIndent = 0;
    config.onCommit = [this] (const juce::String& text)
    {
        // The text is parsed before the editor goes. Text that can't be parsed just closes the
        // editor and keeps the old value.
        const auto value = parseText (text);
        inlineEditor.reset();
        editing = false;
        if (value.has_value())
            setValueAsGesture (*value); // the slider keeps it inside the range
        repaint();
    };
    config.onCancel = [this]
    {
        inlineEditor.reset();
        editing = false;
        repaint();
    };

    // The editor covers the painted value text grown by 4 px sideways and 2 px vertically, or
    // innerBounds when no text has been painted yet.
    const auto area = valueTextBounds.isEmpty() ? innerBounds() : valueTextBounds.expanded (4, 2);
    inlineEditor = inline_value_editor::begin (std::move (config), *this, area);
}

//==================================================================================================
juce::PopupMenu ScrubField::createContextMenu()
{
    return modulation_menu::build (hooks, midiLearnActive);
}

void ScrubField::showContextMenu()
{
    // The menu's result arrives later, so a SafePointer guards against the field having been
    // deleted. menuShowing lets the destructor close a menu that is still open.
    juce::Component::SafePointer<ScrubField> safe (this);
    menuShowing = true;
    showMenuFrom (*this, createContextMenu(), juce::PopupMenu::Options().withTargetComponent (this), [safe] (int result)
    {
        if (auto* field = safe.getComponent())
        {
            field->menuShowing = false;
            field->handleMenuResult (result);
        }
    });
}

void ScrubField::handleMenuResult (int itemId)
{
    using namespace modulation_menu;

    // Source items are checked first, and a positive position ends the handling there. Any other
    // id is matched against the fixed items, and unknown ids do nothing.
    if (const auto position = sourcePositionForId (itemId, hooks.sourceNames.size()); position > 0)
    {
        if (const auto assign = hooks.assign)
            assign (position);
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
            // The raw number is copied, not the formatted text, so a paste gets the full value
            // back.
            juce::SystemClipboard::copyTextToClipboard (juce::String (getValue()));
            break;

        case pasteItem:
            // The clipboard text goes through the same parser as text entry. Text that can't be
            // parsed is ignored.
            if (const auto value = parseText (juce::SystemClipboard::getTextFromClipboard()))
                setValueAsGesture (*value);
            break;

        case enterValueItem:
            enterEditMode();
            break;

        case revealItem:
            if (const auto reveal = hooks.revealInMatrix)
                reveal();
            break;

        case removeItem:
            if (const auto remove = hooks.remove)
                remove();
            break;

        default:
            break;
    }
}

//==================================================================================================
bool ScrubField::isInterestedInDragSource (const SourceDetails& details)
{
    // The field accepts a drag only while drops are enabled and the description names a modulation
    // source.
    return dropEnabled && isModulationSource (sourceIndexFromDescription (details.description));
}

void ScrubField::itemDragEnter (const SourceDetails&)
{
    dragHover = true;
    repaint();
}

void ScrubField::itemDragExit (const SourceDetails&)
{
    dragHover = false;
    repaint();
}

void ScrubField::itemDropped (const SourceDetails& details)
{
    // The hover look is cleared before the callback runs, so it is gone even when nothing is
    // assigned.
    dragHover = false;
    const auto index = sourceIndexFromDescription (details.description);

    if (sourceDrop && isModulationSource (index))
    {
        juce::Component::SafePointer<ScrubField> safe (this);
        // The callback is called from a local copy, and the SafePointer check stops here if that
        // call deleted the field.
        const auto drop = sourceDrop;
        drop (index);
        if (safe == nullptr)
            return;

        // The context menu opens on a later message-loop turn, after the drop handling has
        // returned, and only if the field still exists.
        juce::MessageManager::callAsync ([safe]
                                         {
                                             if (auto* field = safe.getComponent())
                                                 field->showContextMenu();
                                         });
    }

    repaint();
}
} // namespace corvel::widgets
