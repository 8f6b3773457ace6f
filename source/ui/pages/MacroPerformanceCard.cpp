/*
 * Draws one macro as a card: an editable name and a dice button along the top, a value ring on the
 * left that is dragged vertically, and horizontal depth bars for up to four assigned targets.
 * refresh copies the name, value and targets from the processor and skips the repaint when nothing
 * changed. computeGeometry derives every hit area and drawing rectangle from the size and the
 * cached targets, and paint, the cursor and the mouse handlers call it afresh. Value drags send
 * phase 0 on press, 1 while moving and 2 on release; depth drags run a gesture on the target's
 * depth parameter.
 */
#include "ui/pages/MacroPerformanceCard.h"

#include "corvel/widgets/ThemeJson.h"
#include "processor/PluginProcessor.h"
#include "ui/MacroRing.h"
#include "ui/TokenPalette.h"
#include "ui/theme/IconSet.h"
#include "ui/theme/Recolour.h"
#include "corvel/widgets/Typography.h"

#include <cmath>

namespace vantrel::ui::widgets
{
namespace
{
constexpr int pad = 16;
constexpr int rowPitch = 28; // at most: 24 of row and a gap
constexpr int rowGap = 4;
constexpr int trackInset = 5; // above and below a row's track
constexpr float valueDragRange = 210.0f; // units for the whole value range
constexpr float depthDragRange = 120.0f; // units for a depth change of 1

// Rounds to a whole percent and signs only positive values: 0.256 gives +26%, -0.5 gives -50% and
// 0 gives 0%.
juce::String formatDepth (float depth)
{
    const auto percent = juce::roundToInt (depth * 100.0f);
    return (percent > 0 ? "+" : "") + juce::String (percent) + "%";
}
} // namespace

// Out-of-range indices are clamped to 0..3.
MacroPerformanceCard::MacroPerformanceCard (VantrelAudioProcessor& p, int index)
    : processor (p),
      macroIndex (juce::jlimit (0, 3, index)),
      diceButton ("Randomize macro value " + juce::String (macroIndex + 1), makeIconPainter (IconId::dice, 14))
{
    const auto number = juce::String (macroIndex + 1);
    setWantsKeyboardFocus (true);
    diceButton.setTitle ("Randomize macro " + number + " value");
    diceButton.setTooltip ("Randomize this macro's main value. Target amounts are changed by dragging their bars.");
    // The dice sends the macro index and the current variation amount to the processor.
    diceButton.onClick = [this] { processor.randomizeMacro (macroIndex, variationAmount); };
    setTitle ("Macro " + number + " performance control");

    const auto& palette = tokens();
    // Editing starts on a single or a double click, and losing focus does not discard the edit.
    nameLabel.setEditable (true, true, false);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setColour (juce::Label::textColourId, palette.textPrimary);
    nameLabel.getProperties().set (theme::labelTokenProperty(), "text.primary");
    nameLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    nameLabel.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    // The name is edited in the palette of the moment, not in the one the card was made under.
    nameLabel.onEditorShow = [this] {
        if (auto* editor = nameLabel.getCurrentTextEditor())
        {
            const auto& now = tokens();
            editor->setColour (juce::TextEditor::textColourId, now.textPrimary);
            editor->setColour (juce::TextEditor::backgroundColourId, now.bgSurface2);
            editor->setColour (juce::TextEditor::focusedOutlineColourId, now.accentSelection);
            editor->applyColourToAllText (now.textPrimary);
        }
    };
    nameLabel.setFont (corvel::typography::font (corvel::TextStyle::eyebrow).withExtraKerningFactor (0.08f));
    nameLabel.setTooltip ("Macro name");
    // The processor gets the trimmed text; an empty name later shows as M plus the macro number.
    nameLabel.onTextChange = [this] { processor.setMacroName (macroIndex, nameLabel.getText().trim()); };
    addAndMakeVisible (diceButton);
    addAndMakeVisible (nameLabel);
    refresh();
}

MacroPerformanceCard::~MacroPerformanceCard()
{
    // Deleted in the middle of a drag of the disc: the macro's gesture closes with the card.
    if (draggingValue)
        processor.setMacroValue (macroIndex, value, 2);
}

// Clamped to 0..1 before the dice passes it on.
void MacroPerformanceCard::setVariationAmount (float amount) { variationAmount = juce::jlimit (0.0f, 1.0f, amount); }

float MacroPerformanceCard::readValue() const
{
    // The parameter, not the audio thread's copy: that follows it only once a block runs.
    const auto id = "macro" + juce::String (macroIndex + 1) + "Value";
    const auto* raw = processor.apvts.getRawParameterValue (id);
    // Falls back to the processor's own copy when no parameter has that id.
    return raw != nullptr ? raw->load() : processor.getMacroValue (macroIndex);
}

void MacroPerformanceCard::refresh()
{
    const auto name = processor.getMacroName (macroIndex);
    // While the disc is dragged the local value stands, so the ring follows the mouse rather than
    // the parameter.
    const auto newValue = draggingValue ? value : readValue();
    auto newTargets = processor.getMacroTargets (macroIndex);
    // In the same way, the dragged target keeps its local depth until mouseUp clears
    // draggedTarget.
    if (draggedTarget >= 0)
        newTargets[(size_t) draggedTarget].depth = targets[(size_t) draggedTarget].depth;

    // A small tolerance keeps float rounding from forcing repaints.
    bool same = name == cachedName && std::abs (newValue - value) <= 1.2e-7f;
    for (size_t t = 0; t < targets.size() && same; ++t)
        same = newTargets[t].assigned == targets[t].assigned && newTargets[t].destinationId == targets[t].destinationId
               && newTargets[t].destinationIndex == targets[t].destinationIndex && newTargets[t].depth == targets[t].depth;
    // An empty label forces the update, so the refresh called from the constructor sets the text.
    if (same && nameLabel.getText().isNotEmpty())
        return;

    cachedName = name;
    value = newValue;
    targets = newTargets;
    // Text that is being edited is left alone so a refresh does not overwrite typing; macro 0 with
    // no name shows M1.
    if (! nameLabel.isBeingEdited())
        nameLabel.setText (name.isEmpty() ? "M" + juce::String (macroIndex + 1) : name, juce::dontSendNotification);
    repaint();
}

//==============================================================================
MacroPerformanceCard::Geometry MacroPerformanceCard::computeGeometry() const
{
    Geometry geometry;
    const auto bounds = getLocalBounds();
    // cw and ch are the content size inside the 16-unit padding, never negative.
    const auto cw = juce::jmax (bounds.getWidth() - 2 * pad, 0);
    const auto ch = juce::jmax (bounds.getHeight() - 2 * pad, 0);
    const auto titleHeight = juce::jmin (ch, 28);
    const juce::Rectangle<int> body (bounds.getX() + pad, bounds.getY() + pad + titleHeight, cw, ch - titleHeight);

    // The disc column takes the whole width below 112; otherwise it is two fifths of the width
    // held to 112..160, so cw 300 gives 120 and cw 500 gives 160.
    const auto column = cw < 112 ? cw : juce::jlimit (112, 160, (2 * cw) / 5);
    // The disc is a square of at most 124, centred in the column below the title.
    const auto side = juce::jlimit (0, 124, juce::jmin (body.getHeight(), column));
    geometry.disc = juce::Rectangle<int> (side, side).withCentre (body.withWidth (column).getCentre());
    // Target rows start 16 units past the column.
    geometry.targetArea = body.withTrimmedLeft (juce::jmin (body.getWidth(), column + 16));

    // Only the first four assigned targets get rows, in target order.
    for (int t = 0; t < (int) targets.size() && (int) geometry.rowTargets.size() < 4; ++t)
        if (targets[(size_t) t].assigned)
            geometry.rowTargets.push_back (t);
    const auto shown = (int) geometry.rowTargets.size();
    const auto area = geometry.targetArea;
    // Four rows at the full pitch need more than a card's body: the pitch shrinks so that every
    // row, the last one too, keeps the same track.
    const auto pitch = juce::jmin (rowPitch, (area.getHeight() + rowGap) / juce::jlimit (1, 4, shown));
    // A 100-high area with four rows gives a pitch of (100 + 4) / 4 = 26 and rows of 22; the
    // divisor is at least 1, so having no targets divides by 1.
    const auto rowHeight = juce::jmax (0, pitch - rowGap);
    const auto blockHeight = juce::jlimit (1, 4, shown) * pitch - rowGap;
    // The block of rows is centred vertically in the target area.
    const auto blockTop = area.getY() + (area.getHeight() - blockHeight) / 2;
    for (int r = 0; r < shown; ++r)
    {
        const juce::Rectangle<int> row (area.getX(), blockTop + r * pitch, area.getWidth(), rowHeight);
        auto rest = row;
        const auto valueText = rest.removeFromRight (juce::jmin (rest.getWidth(), 48));
        // The track is at most 48 wide and never wider than what remains after the value text.
        const auto trackWidth = juce::jlimit (0, rest.getWidth(), juce::jmin (row.getWidth() - 48, 48));
        const auto track = rest.removeFromRight (trackWidth).reduced (0, trackInset);
        geometry.rows.push_back (row);
        geometry.valueTexts.push_back (valueText);
        geometry.tracks.push_back (track);
        geometry.labels.push_back (rest);
    }
    return geometry;
}

void MacroPerformanceCard::resized()
{
    const auto bounds = getLocalBounds();
    const auto cw = juce::jmax (bounds.getWidth() - 2 * pad, 0);
    const auto ch = juce::jmax (bounds.getHeight() - 2 * pad, 0);
    const auto button = juce::jmin (cw, 24);
    diceButton.setBounds (bounds.getX() + pad + cw - button, bounds.getY() + pad, button, juce::jmin (ch, 24));
    const auto nameLeft = bounds.getX() + pad + juce::jmin (cw - button, 24);
    nameLabel.setBounds (nameLeft, bounds.getY() + pad, juce::jmax (0, diceButton.getX() - nameLeft), juce::jmin (ch, 24));
}

void MacroPerformanceCard::paint (juce::Graphics& g)
{
    const auto& palette = tokens();
    const auto accent = macroAccentColour (macroIndex);
    const auto bounds = getLocalBounds().toFloat();
    const auto hasTargets = processor.macroHasTargets (macroIndex);

    g.setColour (palette.bgSurface);
    g.fillRoundedRectangle (bounds, 2.0f);
    // The border turns to the accent colour while hovered or while the disc is dragged, and is
    // thicker during the drag.
    g.setColour (hovered || draggingValue ? accent.withAlpha (0.84f) : palette.borderHair.withAlpha (0.86f));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 2.0f, draggingValue ? 1.5f : 1.0f);
    // The short accent bar and the ring dim when the macro has no targets.
    g.setColour (accent.withAlpha (hasTargets ? 0.9f : 0.35f));
    g.fillRoundedRectangle (bounds.getX() + 12.0f, bounds.getY() + 12.0f, 32.0f, 3.0f, 1.5f);

    const auto geometry = computeGeometry();
    MacroRingStyle style;
    style.discColour = palette.bgSurface2;
    style.trackColour = palette.borderHair.withAlpha (0.72f);
    style.valueColour = accent.withAlpha (hasTargets ? 0.92f : 0.36f);
    style.activeTrackAlpha = 0.24f;
    style.inset = 4.0f;
    style.discGrow = 4.0f;
    style.trackWidth = 3.0f;
    style.valueWidth = 4.0f;
    drawMacroRing (g, geometry.disc.toFloat(), value, style);
    corvel::typography::drawText (g, corvel::TextStyle::label, juce::String (juce::roundToInt (value * 100.0f)) + "%",
                                  geometry.disc.toFloat(), hasTargets ? palette.textPrimary : palette.textDisabled,
                                  juce::Justification::centred);

    for (size_t r = 0; r < geometry.rows.size(); ++r)
    {
        const auto target = geometry.rowTargets[r];
        const auto& info = targets[(size_t) target];
        const auto track = geometry.tracks[r].toFloat();
        corvel::typography::drawText (g, corvel::TextStyle::label, formatDepth (info.depth), geometry.valueTexts[r].toFloat(),
                                      corvel::readableTextOn (accent, palette.bgSurface, 4.5), juce::Justification::centredRight);
        g.setColour (palette.textTertiary.withAlpha (0.28f));
        g.fillRoundedRectangle (track, 2.0f);
        // Bars grow from the track's centre and reach half the width at full depth: a 48-wide
        // track at depth -0.5 gets a 12-unit bar left of centre.
        const auto length = (float) juce::roundToInt (track.getWidth() * 0.5f * juce::jlimit (0.0f, 1.0f, std::abs (info.depth)));
        const auto centre = track.getCentreX();
        g.setColour (accent.withAlpha (0.86f));
        g.fillRoundedRectangle (info.depth >= 0.0f ? centre : centre - length, track.getY(), length, track.getHeight(), 2.0f);
        g.setColour (palette.borderHair.withAlpha (0.6f));
        g.drawVerticalLine ((int) centre, track.getY(), track.getBottom());
        // The target being dragged gets an accent outline slightly larger than its track.
        if (target == draggedTarget)
        {
            g.setColour (accent.withAlpha (0.82f));
            g.drawRoundedRectangle (track.withTrimmedLeft (-2.0f).withTrimmedRight (-2.0f).expanded (0.0f, 3.0f), 3.0f, 1.0f);
        }
        corvel::typography::drawText (g, corvel::TextStyle::label, info.destinationId, geometry.labels[r].toFloat(),
                                      palette.textSecondary, juce::Justification::centredLeft);
    }
    if (geometry.rows.empty())
        corvel::typography::drawText (g, corvel::TextStyle::bodySmall, "NO TARGETS", geometry.targetArea.toFloat(),
                                      palette.textDisabled, juce::Justification::centred);
}

//==============================================================================
int MacroPerformanceCard::targetAt (juce::Point<int> position, const Geometry& geometry) const
{
    for (size_t r = 0; r < geometry.tracks.size(); ++r)
        if (geometry.tracks[r].expanded (3, 5).contains (position))
            return geometry.rowTargets[r];
    return -1;
}

bool MacroPerformanceCard::isOverDisc (juce::Point<int> position, const Geometry& geometry) const
{
    // An empty disc is never hit; otherwise the hit area reaches 10 units beyond the disc.
    return ! geometry.disc.isEmpty() && geometry.disc.expanded (10).contains (position);
}

juce::RangedAudioParameter* MacroPerformanceCard::depthParameter (int target) const
{
    // Parameter ids are 1-based: macro index 1 with target 2 gives macro2Target3Depth.
    return processor.apvts.getParameter ("macro" + juce::String (macroIndex + 1) + "Target" + juce::String (target + 1) + "Depth");
}

juce::MouseCursor MacroPerformanceCard::getMouseCursor()
{
    const auto geometry = computeGeometry();
    const auto position = getMouseXYRelative();
    // Tracks are checked before the disc, in the same order as mouseDown.
    if (targetAt (position, geometry) >= 0)
        return juce::MouseCursor::LeftRightResizeCursor;
    if (isOverDisc (position, geometry))
        return juce::MouseCursor::UpDownResizeCursor;
    return juce::MouseCursor::NormalCursor;
}

void MacroPerformanceCard::mouseDown (const juce::MouseEvent& e)
{
    const auto geometry = computeGeometry();
    if (const auto target = targetAt (e.getPosition(), geometry); target >= 0)
    {
        // With no depth parameter nothing starts, but the return still keeps a press on a track
        // from reaching the disc.
        if (auto* parameter = depthParameter (target))
        {
            draggedTarget = target;
            dragStartDepth = targets[(size_t) target].depth;
            dragStartX = e.x;
            depthGesture.begin (parameter);
            repaint();
        }
        return;
    }
    if (isOverDisc (e.getPosition(), geometry))
    {
        dragStartValue = value;
        draggingValue = true;
        dragStartY = e.y;
        // Phase 0 opens the macro's value gesture; drags send 1 and the release sends 2.
        processor.setMacroValue (macroIndex, value, 0);
        repaint();
    }
}

void MacroPerformanceCard::mouseDrag (const juce::MouseEvent& e)
{
    // Holding shift doubles the drag distance needed for each unit of change.
    const auto slow = e.mods.isShiftDown() ? 2.0f : 1.0f;
    if (draggedTarget >= 0)
    {
        auto* parameter = depthParameter (draggedTarget);
        // 120 units per 1.0 of depth: dragging 60 to the right from 0.2 gives 0.7, or 0.45 with
        // shift held.
        const auto depth = juce::jlimit (-1.0f, 1.0f, dragStartDepth + (float) (e.x - dragStartX) / (depthDragRange * slow));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (depth));
        targets[(size_t) draggedTarget].depth = depth;
        repaint();
    }
    else if (draggingValue)
    {
        // Dragging up raises the value and 210 units cover 0..1, so dragging 105 up from 0 gives
        // 0.5.
        value = juce::jlimit (0.0f, 1.0f, dragStartValue + (float) (dragStartY - e.y) / (valueDragRange * slow));
        processor.setMacroValue (macroIndex, value, 1);
        repaint();
    }
}

void MacroPerformanceCard::mouseUp (const juce::MouseEvent&)
{
    if (draggedTarget >= 0)
    {
        depthGesture.end();
        draggedTarget = -1;
        // draggedTarget is cleared before refresh, so the processor's depths replace the locally
        // dragged one.
        refresh();
    }
    else if (draggingValue)
    {
        draggingValue = false;
        processor.setMacroValue (macroIndex, value, 2);
    }
    repaint();
}

void MacroPerformanceCard::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Only a double click on the disc resets the value, sending all three phases as one complete
    // gesture to zero.
    if (! isOverDisc (e.getPosition(), computeGeometry()))
        return;
    value = 0.0f;
    for (int phase = 0; phase < 3; ++phase)
        processor.setMacroValue (macroIndex, 0.0f, phase);
    repaint();
}

void MacroPerformanceCard::mouseEnter (const juce::MouseEvent&)
{
    // hovered only changes the border colour.
    hovered = true;
    repaint();
}

void MacroPerformanceCard::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}
} // namespace vantrel::ui::widgets
