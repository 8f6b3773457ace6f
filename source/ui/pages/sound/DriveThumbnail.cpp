/*
 * Draws the drive stage's transfer curve using the engine shaper's own function, so the picture
 * matches the sound, with a fainter ghost curve behind it. An async listener on the drive and mode
 * parameters triggers repaints. A ParamDragGesture turns vertical drags into drive changes. A
 * double-click opens an inline editor; its commit parses the text within the drive range, sets the
 * value inside one host gesture and closes the editor. Teardown releases the editor and listener
 * before ending any open drag.
 */
#include "ui/pages/sound/DriveThumbnail.h"

#include "corvel/widgets/AsyncParamListener.h"
#include "corvel/widgets/InlineValueEditor.h"
#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/ValueParsing.h"
#include "engine/effects/DriveShaper.h"
#include "ui/TokenPalette.h"
#include "ui/pages/sound/DcwVisualiser.h"
#include "ui/theme/Typography.h"

#include <cmath>
#include <vector>

namespace vantrel::ui::widgets
{
namespace
{
// Points per curve, spread evenly over the input range.
constexpr int numSamples = 96;
// The curves are scaled between -valueRange and +valueRange, so outputs beyond ±1 still fit.
constexpr float valueRange = 2.2222222f; // a full-scale output spans 45 % of the height

/** The drive stage's own transfer function at a drive in dB over inputs -1..1. */
std::vector<float> curve (int mode, float driveDb)
{
    // Input for sample i is 2i/95 - 1: i = 0 gives -1 and i = 95 gives +1. Since 96 is even, no
    // sample falls exactly on 0 (i = 47 gives about -0.0105).
    std::vector<float> y ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        y[(size_t) i] = dsp::DriveShaper::transfer (mode, driveDb, 2.0f * (float) i / (float) (numSamples - 1) - 1.0f);
    return y;
}
} // namespace

// getParameter yields null for an unknown id; every reader below checks for that.
DriveThumbnail::DriveThumbnail (juce::AudioProcessorValueTreeState& state)
    : drive (state.getParameter ("drive")), driveMode (state.getParameter ("driveMode"))
{
    listener = corvel::widgets::AsyncParamListener::forComponent (state, { "drive", "driveMode" }, *this,
                                                                  [] (DriveThumbnail& t) { t.repaint(); });
    // Drags edit the drive parameter and respond to vertical motion.
    dragGesture.parameter = drive;
    dragGesture.horizontal = false;
    setSize (160, 68);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setTitle ("Drive curve");
    setTooltip ("Saturation curve. Drag up/down to adjust drive amount, double-click to enter value.");
}

DriveThumbnail::~DriveThumbnail()
{
    editor.reset();
    listener.reset();
    dragGesture.end(); // a thumbnail deleted mid-drag still closes its host gesture
}

float DriveThumbnail::shownDriveDb() const
{
    // Drive in real units (dB), or 0 when there is no drive parameter.
    return drive != nullptr ? drive->convertFrom0to1 (drive->getValue()) : 0.0f;
}

int DriveThumbnail::shownMode() const
{
    // Mode rounded and clamped to 0..2, so a value of 2.6 rounds to 3 and shows mode 2.
    return driveMode != nullptr ? juce::jlimit (0, 2, juce::roundToInt (driveMode->convertFrom0to1 (driveMode->getValue()))) : 0;
}

std::vector<float> DriveThumbnail::currentCurve() const { return curve (shownMode(), shownDriveDb()); }

// When drive is within 12 dB of maxDriveDb the ghost stops at the top; at the maximum it matches
// the current curve.
std::vector<float> DriveThumbnail::ghostCurve() const
{
    // The same stage driven 12 dB harder, as far as the stage goes.
    return curve (shownMode(), std::min (shownDriveDb() + 12.0f, dsp::DriveShaper::maxDriveDb));
}

void DriveThumbnail::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    // The surface is drawn before the size check, so even a tiny thumbnail shows its well.
    corvel::paint::drawSurfaceWithSheen (g, *this, b, corvel::SurfaceKind::surfaceDisplayWell);
    // Curves use a 4 px inner margin; nothing more is drawn if that leaves no area.
    const juce::Rectangle<float> a (b.getX() + 4.0f, b.getY() + 4.0f, std::max (0.0f, b.getWidth() - 8.0f),
                                    std::max (0.0f, b.getHeight() - 8.0f));
    if (a.getWidth() <= 0.0f || a.getHeight() <= 0.0f)
        return;

    const float driveDb = shownDriveDb();
    const auto& t = tokens();
    g.setColour (t.textTertiary.withAlpha (0.4f));
    // Half-pixel line across the middle marking zero output.
    g.fillRect (a.getX(), a.getY() + a.getHeight() / 2.0f, a.getWidth(), 0.5f);

    const auto colour = t.accentEmber.withRotatedHue (-0.08f);
    const auto ghost = ghostCurve();
    // Ghost alpha fades from 0.3 at 0 dB to 0.06 at 12 dB and above. For example, 6 dB gives 0.3 -
    // 0.12 = 0.18, and negative drive stays at 0.3.
    g.setColour (colour.withAlpha (0.3f - 0.24f * juce::jlimit (0.0f, 12.0f, driveDb) / 12.0f));
    g.strokePath (DcwVisualiser::buildCurvePath (a, ghost.data(), ghost.size(), -valueRange, valueRange), juce::PathStrokeType (1.0f));
    const auto current = currentCurve();
    g.setColour (colour);
    // The current curve is stroked last, thicker and opaque, so it sits over the ghost.
    g.strokePath (DcwVisualiser::buildCurvePath (a, current.data(), current.size(), -valueRange, valueRange), juce::PathStrokeType (1.5f));
}

// The mouse handlers only forward positions to the drag gesture, which owns begin, drag and end.
void DriveThumbnail::mouseDown (const juce::MouseEvent& e) { dragGesture.begin (e.getPosition()); }
void DriveThumbnail::mouseDrag (const juce::MouseEvent& e) { dragGesture.drag (e.getPosition()); }
void DriveThumbnail::mouseUp (const juce::MouseEvent&) { dragGesture.end(); }
void DriveThumbnail::mouseDoubleClick (const juce::MouseEvent&) { openInlineEditor(); }

void DriveThumbnail::openInlineEditor()
{
    if (drive == nullptr)
        return;
    const auto& t = tokens();
    corvel::widgets::inline_value_editor::Config config;
    // The editor starts with the drive in dB to one decimal.
    config.text = juce::String (drive->convertFrom0to1 (drive->getValue()), 1);
    const auto face = typography::typeface (typography::TypefaceRole::semibold);
    // Bold default font of the same height when no semibold typeface is available.
    config.font = face != nullptr ? juce::Font (face).withHeight (13.0f) : juce::Font (13.0f, juce::Font::bold);
    config.justification = juce::Justification::centred;
    config.textColour = t.controlText;
    config.backgroundColour = t.controlFill;
    config.outlineColour = t.controlBorderHover;
    config.focusedOutlineColour = t.borderFocus;
    config.border = { 1, 4, 1, 4 };
    // The callbacks hold SafePointers, so an edit that finishes after the thumbnail is deleted
    // does nothing.
    config.onCommit = [safe = juce::Component::SafePointer<DriveThumbnail> (this)] (const juce::String& text)
    {
        if (auto* thumbnail = safe.getComponent())
            thumbnail->commitInlineEdit (text);
    };
    config.onCancel = [safe = juce::Component::SafePointer<DriveThumbnail> (this)]
    {
        if (auto* thumbnail = safe.getComponent())
            thumbnail->closeInlineEditor();
    };
    const auto b = getLocalBounds();
    // Assigning the new editor destroys any open one. The field sits 4 px in from the sides and 6
    // px from top and bottom.
    editor = corvel::widgets::inline_value_editor::begin (std::move (config), *this,
                                                          { b.getX() + 4, b.getY() + 6, std::max (0, b.getWidth() - 8),
                                                            std::max (0, b.getHeight() - 12) });
}

void DriveThumbnail::commitInlineEdit (const juce::String& text)
{
    if (drive != nullptr)
    {
        const auto& range = drive->getNormalisableRange();
        // Parses within the parameter's full real range.
        const auto parsed = corvel::widgets::parseValueText (text, range.start, range.end);
        if (parsed.ok)
        {
            // The begin/end pair brackets the change as a single host gesture.
            drive->beginChangeGesture();
            drive->setValueNotifyingHost (range.convertTo0to1 ((float) parsed.value));
            drive->endChangeGesture();
        }
    }
    // The editor closes whether or not the text parsed.
    closeInlineEditor();
}

void DriveThumbnail::closeInlineEditor()
{
    editor.reset();
    // Repaints so the area the editor covered is drawn again.
    repaint();
}
} // namespace vantrel::ui::widgets
