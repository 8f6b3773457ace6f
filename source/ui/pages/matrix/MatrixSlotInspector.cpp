/*
 * Edits one modulation matrix slot and one of its targets. Every layout and paint pass recomputes
 * a fixed stack of rows, plus an optional route snapshot, from the content bounds. The source and
 * destination choosers, and the mode and curve controls, are rebuilt whenever the slot changes,
 * because their parameter IDs depend on it; a target change rebuilds only the destination chooser.
 * Each edit path writes through the matrix helpers and then calls updateFromParameters, which
 * resyncs the choosers, the depth bar, button visibility and dimming, and triggers a relayout and
 * repaint. The displayed texts are derived from the parameters on demand rather than cached.
 */
#include "ui/pages/matrix/MatrixSlotInspector.h"

#include "ui/theme/HierarchyTier.h"
#include "processor/ModulationRouting.h"
#include "ui/TokenPalette.h"
#include "ui/pages/cards/ModulationWiring.h"
#include "ui/pages/matrix/RoutingRow.h"
#include "ui/theme/Typography.h"

namespace vantrel::ui::widgets
{
namespace
{
constexpr int inset = 16;
// The snapshot starts 784 px from the content's left edge and is dropped when narrower than 216
// px. It therefore appears only when the content is at least 1000 px wide.
constexpr int snapshotOffsetX = 784;
constexpr int snapshotOffsetY = 88;
constexpr int minSnapshotWidth = 216;
// These widths must stay in step with chooserCaptions, since paint pairs them by index with
// placeSideBySide.
constexpr int chooserWidths[] = { 104, 160, 104, 104, 104 }; // source, destination, mode, curve, target
const char* const chooserCaptions[] = { "SOURCE", "DESTINATION", "MODE", "CURVE", "TARGET" };

/** Takes up to h from the top of the area, then up to gap more. */
juce::Rectangle<int> takeRow (juce::Rectangle<int>& area, int h, int gap)
{
    // Both takes are clamped to the remaining height, so on a short area the later rows collapse
    // to zero height instead of going negative.
    auto row = area.removeFromTop (juce::jmin (h, area.getHeight()));
    area.removeFromTop (juce::jmin (gap, area.getHeight()));
    return row;
}

/** Places widths side by side from the left, 8 apart where more than 8 remains. */
template <size_t N>
std::array<juce::Rectangle<int>, N> placeSideBySide (juce::Rectangle<int> row, const int (&widths)[N])
{
    std::array<juce::Rectangle<int>, N> cells;
    for (size_t i = 0; i < N; ++i)
    {
        // The last cell may also strip a trailing gap, but that gap is unused. The button widths
        // 48 + 8 + 48 + 8 + 104 fill exactly 216 px.
        cells[i] = row.removeFromLeft (juce::jmin (widths[i], row.getWidth()));
        if (row.getWidth() > 8)
            row.removeFromLeft (8);
    }
    return cells;
}

juce::String choiceNameOf (const juce::AudioProcessorValueTreeState& state, const juce::String& id, const char* missing)
{
    // The cast yields null when the ID is missing or names a non-choice parameter; in either case
    // the fallback text is returned.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id)))
        return choice->getCurrentChoiceName().toUpperCase();
    return missing;
}

struct Layout
{
    juce::Rectangle<int> title, summary, depthCaption, depthRow, captions, choosers, snapshot;
};

Layout layoutFor (juce::Rectangle<int> content)
{
    Layout l;
    auto rest = content;
    // The full stack needs 256 px: 24+8, 48+8, 24+8, 44+12, 24+8 and 48. Rows below a shortfall
    // get zero height.
    l.title = takeRow (rest, 24, 8);
    l.summary = takeRow (rest, 48, 8);
    l.depthCaption = takeRow (rest, 24, 8);
    l.depthRow = takeRow (rest, 44, 12);
    l.captions = takeRow (rest, 24, 8);
    l.choosers = takeRow (rest, 48, 0);
    // The snapshot overlaps the right side of the full-width rows rather than taking its own
    // column. Its offsets are clamped so its corner never passes the content's far edge.
    l.snapshot = juce::Rectangle<int>::leftTopRightBottom (content.getX() + juce::jmin (content.getWidth(), snapshotOffsetX),
                                                           content.getY() + juce::jmin (content.getHeight(), snapshotOffsetY),
                                                           content.getRight(), content.getBottom());
    if (l.snapshot.getWidth() < minSnapshotWidth)
        l.snapshot = {};
    return l;
}
} // namespace

MatrixSlotInspector::MatrixSlotInspector (juce::AudioProcessorValueTreeState& s) : parameters (s), depthDrag (s)
{
    depthBar.setLabel ("Selected route depth");
    depthBar.setTooltip ("Selected route depth. Drag left for negative, right for positive.");
    depthBar.setInteractive (true);
    // Each gesture callback passes the slot and target current at that moment. A slot or target
    // change in the middle of a drag therefore sends later set calls to the new slot.
    depthBar.onGestureStart = [this] { depthDrag.begin (slot, target); };
    depthBar.onValueChange = [this] (float value)
    {
        depthDrag.set (slot, value, target);
        updateFromParameters();
    };
    depthBar.onGestureEnd = [this] { depthDrag.end(); };
    addChildComponent (depthBar);

    // Each shortcut captures its depth by value. The button is added hidden, and
    // updateFromParameters shows it only when the current target is routed.
    const auto shortcut = [this] (corvel::widgets::CommandButton& button, float depth, const char* tip)
    {
        button.setTooltip (tip);
        button.onClick = [this, depth]
        {
            matrix::setRouteDepth (parameters, slot, depth, true, target);
            updateFromParameters();
        };
        addChildComponent (button);
    };
    shortcut (plus25, 0.25f, "Set selected route depth to +25%.");
    shortcut (plus50, 0.5f, "Set selected route depth to +50%.");

    clearButton.setTooltip ("Clear selected modulation route.");
    clearButton.onClick = [this]
    {
        matrix::clearMatrixSlot (parameters, slot);
        updateFromParameters();
    };
    addChildComponent (clearButton);

    // The item IDs equal the target numbers, so getSelectedId feeds setTarget directly with no
    // mapping.
    for (int t = 1; t <= matrix::numTargets; ++t)
        targetChooser.addItem (juce::String (t), t);
    targetChooser.setSelectedId (1, juce::dontSendNotification);
    targetChooser.getComboBox().setTooltip ("Choose which of the slot's eight targets to edit. Ticked: targets in use.");
    // The menu ticks the targets that route somewhere; the one being edited is the box's own.
    targetChooser.isItemTicked = [this] (int t) { return matrix::targetHasDestination (parameters, slot, t); };
    // setSlot and setTarget update the box with dontSendNotification, so this handler does not
    // re-enter when the box is changed from code.
    targetChooser.getComboBox().onChange = [this] { setTarget (targetChooser.getSelectedId()); };
    addAndMakeVisible (targetChooser);

    rebindControls();
}

// This ends the depth drag on destruction, pairing with the begin sent from onGestureStart if the
// bar goes away during a gesture.
MatrixSlotInspector::~MatrixSlotInspector() { depthDrag.end(); }

void MatrixSlotInspector::setSlot (int newSlot)
{
    // Out-of-range slots are clamped; for example, 0 becomes 1 and 12 becomes numSlots. Repeating
    // the current slot returns early and keeps the current target.
    newSlot = juce::jlimit (1, matrix::numSlots, newSlot);
    if (newSlot == slot)
        return;
    slot = newSlot;
    target = 1;
    // A new slot always starts on target 1, and the box is set silently to match.
    targetChooser.setSelectedId (1, juce::dontSendNotification);
    rebindControls();
}

void MatrixSlotInspector::setTarget (int newTarget)
{
    newTarget = juce::jlimit (1, matrix::numTargets, newTarget);
    if (newTarget == target)
        return;
    target = newTarget;
    targetChooser.setSelectedId (target, juce::dontSendNotification);
    // Only the destination parameter ID depends on the target, so the other controls keep their
    // bindings.
    rebindDestination();
    updateFromParameters();
}

void MatrixSlotInspector::rebindDestination()
{
    // Assigning the unique_ptr destroys the old dropdown, and JUCE removes a destroyed component
    // from its parent. The new one binds to this slot and target's destination parameter.
    destinationChooser = std::make_unique<matrix::RouteChoiceDropdown> (parameters, modTargetDestParameterId (slot, target),
                                                                        "Selected route destination");
    destinationChooser->getComboBox().setTooltip ("Choose the modulation destination.");
    destinationChooser->onChosen = [this]
    {
        // Picking a destination gives the route its default depth before the display is refreshed.
        matrix::giveChosenRouteDefaultDepth (parameters, slot, target);
        updateFromParameters();
    };
    addAndMakeVisible (*destinationChooser);
}

void MatrixSlotInspector::rebindControls()
{
    // The old controls are released first, so each new one is created without the old ones still
    // attached.
    sourceChooser.reset();
    destinationChooser.reset();
    modeControl.reset();
    curveControl.reset();

    sourceChooser = std::make_unique<matrix::RouteChoiceDropdown> (parameters, matrix::slotSourceId (slot),
                                                                   "Selected route source");
    sourceChooser->getComboBox().setTooltip ("Choose the modulation source.");
    sourceChooser->onChosen = [this]
    {
        matrix::giveChosenRouteDefaultDepth (parameters, slot, target);
        updateFromParameters();
    };
    addAndMakeVisible (*sourceChooser);
    rebindDestination();

    // The helper may leave either control null, which is why resized checks both before placing
    // them.
    addModeAndCurveControls (*this, parameters, slot, modeControl, curveControl);

    updateFromParameters();
}

void MatrixSlotInspector::updateFromParameters()
{
    // This dereferences both choosers without a check, so it relies on rebindControls having run,
    // as the constructor ensures.
    sourceChooser->sync();
    destinationChooser->sync();
    depthBar.setValue (matrix::displayRouteDepth (parameters, slot, target));
    const bool routed = matrix::slotHasSourceAndDestination (parameters, slot, target);
    // The depth bar and shortcuts are shown only when the edited target has both a source and a
    // destination. Clear is shown whenever the slot has any content.
    depthBar.setVisible (routed);
    plus25.setVisible (routed);
    plus50.setVisible (routed);
    const bool content = matrix::slotHasContent (parameters, slot);
    clearButton.setVisible (content);
    clearButton.setEnabled (content);
    dimTo (*this, matrix::slotState (parameters, slot) == matrix::SlotState::empty ? 0.92f : 1.0f);
    // A relayout and repaint are both needed, because the title, summary and snapshot texts change
    // with the parameters.
    resized();
    repaint();
}

MatrixSlotInspector::Texts MatrixSlotInspector::texts() const
{
    Texts t;
    t.state = matrix::slotState (parameters, slot);
    t.routed = matrix::slotHasSourceAndDestination (parameters, slot, target);
    // An active slot always reads ACTIVE. Otherwise a routed target reads DRAFT, and anything else
    // uses the slot state's own text.
    t.statusWord = t.state == matrix::SlotState::active ? "ACTIVE"
                   : t.routed                            ? "DRAFT"
                                                         : matrix::slotStateText (t.state);
    // Source and destination are joined by the angle mark shown in the header's example, with
    // "OFF" standing in for a missing parameter.
    t.route = choiceNameOf (parameters, matrix::slotSourceId (slot), "OFF")
              + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\xba "))
              + choiceNameOf (parameters, modTargetDestParameterId (slot, target), "OFF");
    const auto source = choiceParameterIndex (parameters, matrix::slotSourceId (slot));
    // The dot takes the source's colour when the slot is active or this target is routed;
    // otherwise it is greyed out.
    t.dot = t.state == matrix::SlotState::active || t.routed ? matrix::modSourceColour (source) : tokens().textDisabled;
    return t;
}

juce::String MatrixSlotInspector::getTitleText() const
{
    // Slot 3 is zero-padded to "03", giving "SELECTED ROUTE 03  ACTIVE".
    return "SELECTED ROUTE " + juce::String::formatted ("%02d", slot) + "  " + texts().statusWord;
}

juce::String MatrixSlotInspector::getSummaryText() const
{
    const auto t = texts();
    if (t.routed)
        return t.route;
    if (t.state == matrix::SlotState::needsRoute)
        return "ROUTE NEEDS SOURCE OR DESTINATION";
    return "NO ROUTE SELECTED";
}

juce::StringArray MatrixSlotInspector::getSnapshotValues() const
{
    return { corvel::widgets::BipolarBar::readoutText (matrix::displayRouteDepth (parameters, slot, target)),
             choiceNameOf (parameters, matrix::slotModeId (slot), "--"),
             choiceNameOf (parameters, matrix::slotCurveId (slot), "--") };
}

juce::Rectangle<int> MatrixSlotInspector::contentBounds() const
{
    // When the component is too small for the 16 px inset on both sides, this returns an empty
    // rectangle at the inset, so every row and the snapshot collapse to empty.
    if (getWidth() <= 2 * inset || getHeight() <= 2 * inset)
        return { inset, inset, 0, 0 };
    return getLocalBounds().reduced (inset);
}

juce::Rectangle<int> MatrixSlotInspector::getSnapshotBounds() const { return layoutFor (contentBounds()).snapshot; }

void MatrixSlotInspector::resized()
{
    const auto l = layoutFor (contentBounds());

    auto depthRow = l.depthRow;
    const int w = depthRow.getWidth();
    // The bar takes the width minus 224, clamped to 440..552 and never more than the row. For
    // example, w=900 gives 552, w=600 gives 440, and w=300 gives 300.
    const int barWidth = juce::jmin (w, juce::jlimit (440, 552, w - 224));
    depthBar.setBounds (depthRow.removeFromLeft (barWidth));
    depthBar.setShowsReadout (true);
    // The track keeps at least 216 px even when the bar is narrower, and otherwise leaves 56 px
    // for the readout.
    depthBar.setTrackWidth (juce::jmax (barWidth - 56, 216));
    depthRow.removeFromLeft (juce::jmin (8, depthRow.getWidth()));
    const int buttonWidths[] = { 48, 48, 104 };
    const auto buttons = placeSideBySide (depthRow.withWidth (juce::jmin (216, depthRow.getWidth())), buttonWidths);
    plus25.setBounds (buttons[0]);
    plus50.setBounds (buttons[1]);
    clearButton.setBounds (buttons[2]);

    const auto cells = placeSideBySide (l.choosers, chooserWidths);
    sourceChooser->setBounds (cells[0]);
    destinationChooser->setBounds (cells[1]);
    if (modeControl != nullptr)
        modeControl->setBounds (cells[2]);
    if (curveControl != nullptr)
        curveControl->setBounds (cells[3]);
    targetChooser.setBounds (cells[4]);
}

void MatrixSlotInspector::paint (juce::Graphics& g)
{
    using typography::TextRole;
    const auto& tok = tokens();
    const auto b = getLocalBounds().toFloat();
    g.setColour (tok.bgSurface.withMultipliedAlpha (0.72f));
    g.fillRoundedRectangle (b, 2.0f);
    g.setColour (tok.borderHair.withMultipliedAlpha (0.72f));
    g.drawRoundedRectangle (b.reduced (0.5f), 2.0f, 1.0f);

    const auto l = layoutFor (contentBounds());
    const auto t = texts();
    const auto left = juce::Justification::centredLeft;
    typography::drawText (g, TextRole::caption, getTitleText(), l.title.toFloat(), tok.textTertiary, left);

    // The route line grades its colour by state: primary when live or routed, secondary when the
    // route still needs an end, and disabled otherwise.
    const auto lineColour = t.state == matrix::SlotState::active || t.routed ? tok.textPrimary
                            : t.state == matrix::SlotState::needsRoute       ? tok.textSecondary
                                                                              : tok.textDisabled;
    const auto drawLine = [&] (juce::Rectangle<int> row, const juce::String& text, juce::Colour colour)
    {
        g.setColour (t.dot);
        // The 8 px dot is centred 4 px into the row, and the text starts 16 px in to clear it.
        g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre ({ (float) row.getX() + 4.0f, (float) row.getCentreY() }));
        typography::drawText (g, TextRole::eyebrow, text, row.withTrimmedLeft (16).toFloat(), colour, left);
    };
    const auto summaryColour = t.routed || t.state == matrix::SlotState::active ? tok.textPrimary
                               : t.state == matrix::SlotState::needsRoute   ? tok.textSecondary
                                                                            : tok.textDisabled;
    drawLine (l.summary, getSummaryText(), summaryColour);

    typography::drawText (g, TextRole::caption, "DEPTH", l.depthCaption.withWidth (juce::jmin (l.depthCaption.getWidth(), 48)).toFloat(),
                          tok.textTertiary, left);
    // The captions reuse the chooser widths, so each caption sits directly over its chooser.
    const auto captionCells = placeSideBySide (l.captions, chooserWidths);
    for (size_t i = 0; i < captionCells.size(); ++i)
        typography::drawText (g, TextRole::caption, chooserCaptions[i], captionCells[i].toFloat(), tok.textTertiary, left);

    if (l.snapshot.isEmpty())
        return;
    auto area = l.snapshot;
    g.setColour (tok.borderHair.withMultipliedAlpha (0.42f));
    // A 1 px divider and a 15 px gap separate the snapshot from the rows it overlaps.
    g.fillRect (area.removeFromLeft (1));
    area.removeFromLeft (juce::jmin (15, area.getWidth()));
    typography::drawText (g, TextRole::caption, "ROUTE SNAPSHOT", takeRow (area, 24, 8).toFloat(),
                          tok.textTertiary, left);
    // When the target is not routed, the snapshot shows the status word instead of the route.
    drawLine (takeRow (area, 48, 16), t.routed ? t.route : t.statusWord, lineColour);
    const char* const labels[] = { "DEPTH", "MODE", "CURVE" };
    const auto values = getSnapshotValues();
    for (int i = 0; i < 3; ++i)
    {
        // The three values come from getSnapshotValues in the same depth, mode, curve order as
        // these labels.
        auto row = takeRow (area, 24, 4);
        typography::drawText (g, TextRole::caption, labels[i], row.removeFromLeft (juce::jmin (104, row.getWidth())).toFloat(),
                              tok.textTertiary, left);
        row.removeFromLeft (juce::jmin (8, row.getWidth()));
        typography::drawText (g, TextRole::eyebrow, values[i], row.toFloat(), lineColour, left);
    }
}
} // namespace vantrel::ui::widgets
