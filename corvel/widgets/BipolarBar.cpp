/*
 * Draws a value kept within −1..1 as a fill from the track's centre, and turns mouse, wheel, key
 * and typed input into new values. A drag reports its moves through changeValue between a gesture
 * start at the press and an end at the release. Wheel, keys, double-click and typed entry go
 * through userEdit, which wraps one change in its own start and end. changeValue drops values
 * nearly equal to the current one, so onValueChange marks real moves. Each paint records the
 * readout's area for the press and double-click handlers.
 */
#include "corvel/widgets/BipolarBar.h"

#include "corvel/widgets/InlineValueEditor.h"
#include "corvel/widgets/ScrollingPanelWheel.h"
#include "corvel/widgets/ThemeJson.h"
#include "corvel/widgets/Theme.h"
#include "corvel/widgets/Typography.h"
#include "corvel/widgets/ValueParsing.h"

#include <cmath>
#include <limits>

namespace corvel::widgets
{
namespace
{
// Equal when the gap is within the smallest normal float or one epsilon of the larger magnitude,
// which is about 6e-8 near 0.5.
bool nearlyEqual (float a, float b)
{
    const auto diff = std::abs (a - b);
    return diff <= std::numeric_limits<float>::min()
        || diff <= std::numeric_limits<float>::epsilon() * juce::jmax (std::abs (a), std::abs (b));
}

juce::Colour role (ColourRole r)
{
    return Theme::current().colour (r);
}
} // namespace

// 328 wide fits the default 272-pixel track plus the 8-pixel gap and 48-pixel readout that paint
// lays out.
BipolarBar::BipolarBar()
{
    setSize (328, 44);
    setTitle ("Bipolar amount");
    setTooltip ("Adjust signed amount.");
}

BipolarBar::~BipolarBar()
{
    editor.reset();
}

void BipolarBar::setLabel (const juce::String& label)
{
    setTitle (label);
    setTooltip (label);
}

void BipolarBar::setTrackWidth (int pixels)
{
    // At least 1, so valueForX always has a positive half-width; paint further caps it at the
    // component width.
    trackWidth = juce::jmax (1, pixels);
    repaint();
}

void BipolarBar::setInteractive (bool shouldBeInteractive)
{
    if (interactive == shouldBeInteractive)
        return;

    interactive = shouldBeInteractive;
    setMouseCursor (interactive ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    setWantsKeyboardFocus (interactive);
}

void BipolarBar::setShowsReadout (bool shouldShow)
{
    showsReadout = shouldShow;
    repaint();
}

void BipolarBar::setValue (float newValue)
{
    value = juce::jlimit (-1.0f, 1.0f, newValue);
    repaint();
}

void BipolarBar::changeValue (float newValue)
{
    // Clamping comes before the comparison, so pushing past an end is silent: at 1.0, a step to
    // 1.02 clamps back to 1.0 and no callback runs.
    const auto v = juce::jlimit (-1.0f, 1.0f, newValue);
    if (nearlyEqual (v, value))
        return;

    value = v;
    repaint();
    // The function is copied before it runs, so a callback that reassigns onValueChange does not
    // destroy itself mid-call.
    if (auto callback = onValueChange)
        callback (v);
}

void BipolarBar::userEdit (float newValue)
{
    // Start and end run even when changeValue drops the value, so the owner always sees a complete
    // pair.
    if (auto callback = onGestureStart)
        callback();
    changeValue (newValue);
    if (auto callback = onGestureEnd)
        callback();
}

float BipolarBar::valueForX (float x) const
{
    // Linear over the track: with width 272, x 0 gives −1, x 136 gives 0 and x 204 gives 0.5, with
    // clamping past the ends.
    const float half = static_cast<float> (trackWidth) * 0.5f;
    if (half <= 0.0f)
        return 0.0f;
    return juce::jlimit (-1.0f, 1.0f, (x - half) / half);
}

juce::String BipolarBar::readoutText (float v)
{
    const auto percent = static_cast<int> (std::lround (v * 100.0f)); // halves away from zero, alike on both sides
    // Zero has its own text because %+d would print +0; for example, −0.004 rounds to 0 and reads
    // 0%.
    if (percent == 0)
        return "0%";
    return juce::String::formatted ("%+d%%", percent);
}

void BipolarBar::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    const float tw = juce::jmin (w, static_cast<float> (trackWidth));
    const float half = tw * 0.5f;
    const float cx = x + half;
    const float ty = y + (h - 8.0f) * 0.5f;

    const auto track = role (ColourRole::borderSubtle);
    g.setColour (track);
    g.fillRoundedRectangle ({ x, ty, tw, 8.0f }, 2.0f);
    // The depth is read from the fill against the track: where a palette gives both dark tones,
    // the fill moves the least step that keeps it a visible mark.
    const auto fill = readableOn (role (ColourRole::accentDisplay), track, 3.0);

    const bool focused = hasKeyboardFocus (false);
    if (interactive && (hovered || dragging || focused))
    {
        g.setColour (role (focused ? ColourRole::borderFocus : ColourRole::textMuted));
        g.drawRoundedRectangle ({ x - 2.0f, ty - 2.0f, juce::jmax (0.0f, tw + 4.0f), 12.0f }, 2.0f,
                                focused ? 2.0f : 1.0f);
    }

    const float end = cx + value * half;
    g.setColour (fill);
    // jmin and abs let the fill grow either way: at value −0.5 and half 136, it starts 68 left of
    // centre and is 68 wide.
    g.fillRoundedRectangle ({ juce::jmin (cx, end), ty, std::abs (end - cx), 8.0f }, 2.0f);

    g.setColour (role (ColourRole::textMuted));
    g.fillRect (juce::Rectangle<float> (cx - 0.5f, y + h * 0.5f - 11.0f, 1.0f, 22.0f));

    if (! nearlyEqual (value, 0.0f))
    {
        g.setColour (fill);
        g.fillRoundedRectangle ({ end - 1.0f, y + h * 0.5f - 11.0f, 2.0f, 22.0f }, 1.0f);
    }

    if (! showsReadout)
    {
        // Cleared so that isOverReadout cannot match where a readout used to be.
        readoutBounds = {};
        return;
    }

    // The readout takes the width past the track: at width 328 and track 272, the gap is 8 and the
    // text is 48 wide from x 280.
    const float rest = w - tw;
    const float gap = juce::jmin (rest, 8.0f);
    const auto textArea = juce::Rectangle<float> (x + tw + gap, y, juce::jmin (rest - gap, 48.0f), h).toNearestInt();
    readoutBounds = textArea.expanded (2);
    typography::drawText (g, TextStyle::value, readoutText (value), textArea.toFloat(), role (ColourRole::textPrimary),
                          juce::Justification::centredLeft);
}

bool BipolarBar::isOverReadout (juce::Point<int> position) const
{
    return showsReadout && ! readoutBounds.isEmpty() && readoutBounds.contains (position);
}

void BipolarBar::mouseDown (const juce::MouseEvent& e)
{
    if (! interactive || isOverReadout (e.getPosition()))
        return;

    dragging = true;
    if (auto callback = onGestureStart)
        callback();
    changeValue (valueForX (e.position.x));
}

void BipolarBar::mouseDrag (const juce::MouseEvent& e)
{
    if (! interactive || ! dragging)
        return;
    changeValue (valueForX (e.position.x));
}

void BipolarBar::mouseUp (const juce::MouseEvent&)
{
    if (! interactive || ! dragging)
        return;

    dragging = false;
    if (auto callback = onGestureEnd)
        callback();
}

void BipolarBar::mouseMove (const juce::MouseEvent& e)
{
    if (! interactive)
        return;

    setMouseCursor (isOverReadout (e.getPosition()) ? juce::MouseCursor::IBeamCursor : juce::MouseCursor::LeftRightResizeCursor);
}

void BipolarBar::mouseEnter (const juce::MouseEvent&)
{
    if (! interactive)
        return;
    hovered = true;
    repaint();
}

void BipolarBar::mouseExit (const juce::MouseEvent&)
{
    if (! interactive)
        return;
    hovered = false;
    dragging = false;
    repaint();
}

void BipolarBar::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! interactive || passWheelToScrollingPanel (*this, e, wheel))
        return;

    // Each wheel unit moves the value by 0.1, so a deltaY of 0.2 changes it by 0.02; a reversed
    // wheel flips the sign.
    const float step = wheel.isReversed ? -0.02f : 0.02f;
    userEdit (value + step * wheel.deltaY * 5.0f);
}

bool BipolarBar::keyPressed (const juce::KeyPress& key)
{
    if (! interactive)
        return false;

    const auto code = key.getKeyCode();
    // Arrows move by 0.02, which is two readout percent; return and space reset to zero; any other
    // key returns false so it passes on.
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
        userEdit (value - 0.02f);
    else if (code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey)
        userEdit (value + 0.02f);
    else if (code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey)
        userEdit (0.0f);
    else
        return false;
    return true;
}

void BipolarBar::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! interactive)
        return;

    if (isOverReadout (e.getPosition()))
        openEditor();
    else
        userEdit (0.0f);
}

void BipolarBar::openEditor()
{
    // The editor opens on the signed percent without the % sign, for example +25 for 0.25.
    const auto percent = static_cast<int> (std::lround (value * 100.0f));

    inline_value_editor::Config config;
    config.text = percent == 0 ? juce::String ("0") : juce::String::formatted ("%+d", percent);
    config.font = typography::font (TextStyle::value);
    config.justification = juce::Justification::centredLeft;
    config.border = juce::BorderSize<int> (1, 8, 1, 8);
    config.leftIndent = 0;
    config.topIndent = 0;
    config.onCommit = [this] (const juce::String& text)
    {
        // The text is parsed within −100..100 before the editor goes, and the edit runs afterwards
        // with no editor open; +25 becomes 0.25.
        const auto parsed = parseValueText (text, -100.0, 100.0);
        closeEditor();
        if (parsed.ok)
            userEdit (static_cast<float> (parsed.value * 0.01));
    };
    config.onCancel = [this] { closeEditor(); };

    editor.reset();
    editor = inline_value_editor::begin (std::move (config), *this, readoutBounds);
}

void BipolarBar::closeEditor()
{
    editor.reset();
    repaint();
}

void BipolarBar::focusGained (FocusChangeType)
{
    repaint();
}

void BipolarBar::focusLost (FocusChangeType)
{
    repaint();
}
} // namespace corvel::widgets
