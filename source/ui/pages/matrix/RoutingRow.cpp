/*
 * Builds and drives one row of the modulation route table for a single slot. The constructor wires
 * each child to the slot's parameters. The source chip opens a menu built from the source choice
 * parameter, and both that menu and the destination dropdown give a newly completed route its
 * default depth. The depth bar runs its gesture through a DepthDrag, and the clear button resets
 * the slot. refreshFromParameters reads the parameters into cached fields (state, accent,
 * extra-target text), which refreshState turns into visibility and dimming and paint turns into
 * the surface, stripe and link line. Two relays feed mouse events and keyboard focus into hover
 * tracking and onSelect.
 */
#include "ui/pages/matrix/RoutingRow.h"

#include "ui/theme/HierarchyTier.h"
#include "processor/ModulationRouting.h"
#include "processor/ModulationTables.h"
#include "ui/TokenPalette.h"
#include "ui/pages/cards/ModulationWiring.h"
#include "ui/theme/IconSet.h"
#include "ui/theme/Typography.h"

#include "corvel/widgets/ChoiceMenu.h"
#include "corvel/widgets/MenuFrom.h"
#include "corvel/widgets/SurfacePainter.h"

namespace vantrel::ui::widgets
{
namespace
{
// Corner radius in pixels, shared by every rounded fill and outline in paint.
constexpr float cornerRadius = 2.0f;

// Returns null when the id names no choice parameter, so every caller tests the control before
// use. Tooltips go to cells in order up to the shorter of the two counts, so a short list leaves
// later cells without one.
std::unique_ptr<corvel::widgets::SegmentedControl> makeSegments (juce::AudioProcessorValueTreeState& state,
                                                                 const juce::String& id, juce::StringArray labels,
                                                                 const juce::StringArray& tooltips)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id));
    if (choice == nullptr)
        return nullptr;
    auto control = std::make_unique<corvel::widgets::SegmentedControl> (*choice, std::move (labels));
    for (int i = 0; i < control->getNumCells() && i < tooltips.size(); ++i)
        control->getCell (i).setTooltip (tooltips[i]);
    return control;
}

// Shrinks a cell about its centre to at most w by h and never grows it: a 40-wide cell asked for
// 104 stays 40 wide.
juce::Rectangle<int> centred (juce::Rectangle<int> cell, int w, int h)
{
    return cell.withSizeKeepingCentre (juce::jmin (cell.getWidth(), w), juce::jmin (cell.getHeight(), h));
}
} // namespace

// Either output may come back null; it is then not added, and resized and refreshState skip it.
void addModeAndCurveControls (juce::Component& parent, juce::AudioProcessorValueTreeState& state, int slot,
                              std::unique_ptr<corvel::widgets::SegmentedControl>& mode,
                              std::unique_ptr<corvel::widgets::SegmentedControl>& curve)
{
    mode = makeSegments (state, matrix::slotModeId (slot),
                         { "+", "-", juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")), "ABS" },
                         { "Increase only", "Decrease only", "Bidirectional", "Absolute value" });
    curve = makeSegments (state, matrix::slotCurveId (slot), { "LIN", "EXP" }, { "Linear response", "Exponential response" });
    for (auto* control : { mode.get(), curve.get() })
        if (control != nullptr)
            parent.addAndMakeVisible (*control);
}

//==============================================================================
class RoutingRow::HoverRelay : public juce::MouseListener
{
public:
    explicit HoverRelay (RoutingRow& r) : row (r) {}
    // The relay is registered with nested children included, so moves over the chip, dropdown or
    // bar also count as being over the row.
    void mouseEnter (const juce::MouseEvent&) override { row.pointerOver(); }
    void mouseMove (const juce::MouseEvent&) override { row.pointerOver(); }
    // Exit also arrives when the pointer passes from the row into one of its own children, which
    // pointerLeft filters out.
    void mouseExit (const juce::MouseEvent&) override { row.pointerLeft(); }
    // A press anywhere in the row, children included, selects the slot and reports its
    // destination.
    void mouseDown (const juce::MouseEvent&) override { row.pressed(); }

private:
    RoutingRow& row;
};

class RoutingRow::FocusRelay : public juce::FocusChangeListener
{
public:
    // Registers for every focus change on the desktop and unregisters in its destructor, so
    // callbacks stop once the relay is destroyed.
    explicit FocusRelay (RoutingRow& r) : row (r) { juce::Desktop::getInstance().addFocusChangeListener (this); }
    ~FocusRelay() override { juce::Desktop::getInstance().removeFocusChangeListener (this); }

    void globalFocusChanged (juce::Component* focused) override
    {
        // Focus moving to nothing does not deselect, and a row without onSelect ignores focus
        // entirely.
        if (focused == nullptr || row.onSelect == nullptr)
            return;
        // Focus on the chip or the dropdown, or on anything nested inside them, selects the slot;
        // focus on the depth bar or the segmented controls does not.
        for (juce::Component* c : { static_cast<juce::Component*> (&row.sourceChip), static_cast<juce::Component*> (&row.destination) })
            if (focused == c || c->isParentOf (focused))
            {
                row.onSelect();
                return;
            }
    }

private:
    RoutingRow& row;
};

//==============================================================================
RoutingRow::RoutingRow (juce::AudioProcessorValueTreeState& s, int n)
    : parameters (s),
      slot (juce::jlimit (1, matrix::numSlots, n)),
      destination (s, modTargetDestParameterId (slot, 1), "Modulation destination"),
      clearButton ("Clear modulation slot", makeIconPainter (IconId::close, 16)),
      depthDrag (s),
      accent (tokens().accentPrimary)
{
    // The slot is already clamped to 1..8 here, so an n of 12 titles the row "Modulation route 8".
    setTitle ("Modulation route " + juce::String (slot));

    // The chip is only a display and a menu trigger here; refreshState repeats this after each
    // setSourceById.
    sourceChip.setDraggable (false);
    sourceChip.setValueTreeState (&parameters);
    sourceChip.setChooseHandler ([this] { showSourceMenu(); });
    addAndMakeVisible (sourceChip);

    destination.getComboBox().setTooltip ("Select where this modulation source is routed to");
    // Only a destination the user picks here completes a route that then gets the default depth.
    destination.onChosen = [this] { matrix::giveChosenRouteDefaultDepth (parameters, slot); };
    addAndMakeVisible (destination);

    depthBar.setTooltip ("Modulation depth. Drag to set the amount applied to the destination.");
    depthBar.setInteractive (true);
    // The bar's start, steps and end map one to one onto DepthDrag, which fixes the slot at the
    // start and holds the depth and mode gestures until the end.
    depthBar.onGestureStart = [this] { depthDrag.begin (slot); };
    depthBar.onValueChange = [this] (float value) { depthDrag.set (slot, value); };
    depthBar.onGestureEnd = [this] { depthDrag.end(); };
    // Added hidden; refreshState shows it only for an active route or for an incomplete one that
    // has a first-target destination or depth.
    addChildComponent (depthBar);

    addModeAndCurveControls (*this, parameters, slot, modeControl, curveControl);

    clearButton.setTitle ("Clear modulation slot");
    clearButton.setTooltip ("Clear modulation slot");
    clearButton.setDescription ("Remove the source, destination, and amount from this slot.");
    clearButton.onClick = [this]
    {
        // Skips the clear for a slot already entirely at its cleared values.
        if (matrix::slotHasContent (parameters, slot))
            matrix::clearMatrixSlot (parameters, slot);
    };
    // Hidden until refreshClearButton finds content.
    addChildComponent (clearButton);

    hoverRelay = std::make_unique<HoverRelay> (*this);
    // true asks for events from every nested child as well, so hover holds while the pointer is
    // over any control in the row.
    addMouseListener (hoverRelay.get(), true);
    focusRelay = std::make_unique<FocusRelay> (*this);

    // At 704 wide, routeTableColumns leaves 40 spare pixels between the depth and mode cells.
    setSize (704, 96);
    // Shows the parameters' values at once instead of waiting for the first refresh from the page.
    refreshFromParameters();
}

RoutingRow::~RoutingRow()
{
    // Closes any depth drag still open, so the host sees its gestures end. The focus relay goes
    // next, so no focus callback reaches a half-destroyed row. The mouse listener is removed
    // before the relay it points to is freed.
    depthDrag.end();
    focusRelay.reset();
    removeMouseListener (hoverRelay.get());
    hoverRelay.reset();
}

void RoutingRow::setSelected (bool shouldBeSelected)
{
    // Repaints only on a real change.
    if (selected == shouldBeSelected)
        return;
    selected = shouldBeSelected;
    repaint();
}

int RoutingRow::destinationIndex() const
{
    // A negative index becomes 0, so hover callbacks always get a non-negative destination.
    return juce::jmax (0, choiceParameterIndex (parameters, modTargetDestParameterId (slot, 1)));
}

void RoutingRow::refreshFromParameters()
{
    // The dropdown is synced without notification, so this refresh never triggers onChosen or a
    // default depth.
    destination.sync();
    refreshState();
    // The depth is shown signed: with mode down and a stored depth of 0.4, the bar gets -0.4.
    depthBar.setValue (matrix::displayRouteDepth (parameters, slot));
}

void RoutingRow::refreshState()
{
    const auto sources = modSourceTable();
    // Clamped into the table, so an out-of-range or missing index shows an in-range entry; index 0
    // is treated as no source throughout.
    const int s = juce::jlimit (0, sources.count - 1, choiceParameterIndex (parameters, matrix::slotSourceId (slot)));
    const auto& row = sources[s];
    sourceChip.setSourceById (row.id, row.shortLabel, row.name, s == 0);
    sourceChip.setDraggable (false);

    state = matrix::slotState (parameters, slot);
    active = state == matrix::SlotState::active;
    hasContent = matrix::slotHasContent (parameters, slot);
    // No source draws in the disabled text colour; any other source gives its own colour to the
    // stripe and link line.
    accent = s > 0 ? matrix::modSourceColour (s) : tokens().textDisabled;
    moreTargets = matrix::moreTargetsText (parameters, slot);

    const bool needsRoute = state == matrix::SlotState::needsRoute;
    // On a non-active slot, mode and curve at their first choices dim further (0.3) than
    // configured ones (0.66). This shows which empty slots still carry settings.
    const bool plainModeCurve = ! active && choiceParameterIndex (parameters, matrix::slotModeId (slot)) <= 0
                                && choiceParameterIndex (parameters, matrix::slotCurveId (slot)) <= 0;
    // An empty slot never shows the bar. An incomplete one shows it only when target 1 has a
    // destination or depth, such as a destination picked before any source.
    const bool showDepth = active || (needsRoute && (destinationIndex() > 0 || matrix::routeHasDepth (parameters, slot)));

    // Alphas step down from active through incomplete to empty, with the destination a little
    // dimmer than the source at each step.
    dimTo (sourceChip, active ? 1.0f : needsRoute ? 0.86f : 0.56f);
    dimTo (destination, active ? 1.0f : needsRoute ? 0.76f : 0.46f);
    depthBar.setVisible (showDepth);
    depthBar.setAlpha (active ? 1.0f : showDepth ? 0.78f : 0.0f);
    const float modeAlpha = active ? 1.0f : plainModeCurve ? 0.3f : 0.66f;
    for (auto* control : { modeControl.get(), curveControl.get() })
        if (control != nullptr)
            dimTo (*control, modeAlpha);

    refreshClearButton();
    repaint();
}

void RoutingRow::refreshClearButton()
{
    // Hidden and disabled together, so an empty slot offers nothing to click or focus.
    clearButton.setEnabled (hasContent);
    clearButton.setVisible (hasContent);
    const bool needsRoute = state == matrix::SlotState::needsRoute;
    const float idle = active ? 0.88f : needsRoute ? 0.58f : 0.36f;
    // Hover raises the alpha: active goes from 0.88 to 1.0, incomplete from 0.58 to 0.72, and
    // empty-but-configured from 0.36 to 0.72.
    clearButton.setAlpha (! hasContent ? 0.0f : hovered ? (active ? 1.0f : 0.72f) : idle);

    juce::String tip, description;
    // An empty state with content can only mean mode or curve is set, since empty already rules
    // out source, destination and depth.
    if (! hasContent)
        tip = "No route to clear", description = "This modulation slot is empty.";
    else if (active)
        tip = "Clear modulation route",
        description = "Remove the source, destination, amount, mode, and curve from this slot.";
    else if (needsRoute)
        tip = "Clear incomplete route",
        description = "Remove the preconfigured source, destination, amount, mode, or curve from this slot.";
    else
        tip = "Clear preconfigured route", description = "Remove the preconfigured mode or curve from this empty slot.";
    clearButton.setTooltip (tip);
    clearButton.setDescription (description);
}

juce::PopupMenu RoutingRow::buildSourceMenu()
{
    juce::StringArray labels;
    // Labels follow the source table's order, so menu choice n names table entry n.
    for (const auto& row : modSourceTable())
        labels.add (row.name);

    juce::PopupMenu menu;
    corvel::apvts::populateChoiceMenu (menu, parameters, matrix::slotSourceId (slot), labels);
    // A source chosen here may complete the route: it then starts at the default depth.
    juce::Component::SafePointer<RoutingRow> safe (this);
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        // Items without an action, such as separators or headers, are left as they are.
        if (item.action == nullptr)
            continue;
        // Captures the original action by value, so the source is written first and only then
        // checked for a completed route.
        item.action = [safe, write = item.action]
        {
            write();
            if (auto* row = safe.getComponent())
                matrix::giveChosenRouteDefaultDepth (row->parameters, row->slot);
        };
    }
    return menu;
}

void RoutingRow::showSourceMenu()
{
    // Selects the slot before the menu opens, so the page shows this slot while the user chooses.
    if (onSelect)
        onSelect();
    corvel::widgets::showMenuFrom (sourceChip, buildSourceMenu(),
                                   juce::PopupMenu::Options()
                                       .withTargetComponent (&sourceChip)
                                       .withMinimumWidth (sourceChip.getWidth())
                                       .withMaximumNumColumns (1)
                                       .withStandardItemHeight (44));
}

void RoutingRow::pointerOver()
{
    // Only the first move into the row repaints; later moves just report the destination again.
    if (! hovered)
    {
        hovered = true;
        refreshClearButton();
        repaint();
    }
    // Reported on every move, so a page highlight follows whichever row the pointer is in.
    if (onDestinationHover)
        onDestinationHover (destinationIndex());
}

void RoutingRow::pointerLeft()
{
    // isMouseOver(true) counts children, so moving from the row onto its own dropdown keeps hover;
    // only a real exit clears it.
    if (! hovered || isMouseOver (true))
        return;
    hovered = false;
    refreshClearButton();
    repaint();
}

void RoutingRow::pressed()
{
    if (onSelect)
        onSelect();
    if (onDestinationHover)
        onDestinationHover (destinationIndex());
}

void RoutingRow::resized()
{
    // Each control sits centred in its cell at a fixed size and shrinks when the cell is narrower.
    const auto cells = matrix::routeTableColumns (getLocalBounds());
    sourceChip.setBounds (centred (cells[matrix::sourceColumn], 104, 48));
    destination.setBounds (centred (cells[matrix::destinationColumn], 128, 48));
    clearButton.setBounds (centred (cells[matrix::clearColumn], 48, 48));
    if (curveControl != nullptr)
        curveControl->setBounds (centred (cells[matrix::curveColumn], 64, 48));
    if (modeControl != nullptr)
        modeControl->setBounds (centred (cells[matrix::modeColumn], 104, 48));

    const auto depthCell = cells[matrix::depthColumn];
    // At the 704-pixel default the depth cell is 112 wide, below 160, so there is no readout and
    // the track is max(112, 104) = 112. A 200-wide cell would show the readout with a 200 - 56 =
    // 144 track.
    const bool readout = depthCell.getWidth() >= 160;
    depthBar.setShowsReadout (readout);
    depthBar.setTrackWidth (readout ? depthCell.getWidth() - 56 : juce::jmax (depthCell.getWidth(), 104));
    // Only the height is reduced; the bar spans the cell's full width.
    depthBar.setBounds (centred (depthCell, depthCell.getWidth(), 44));
}

void RoutingRow::paint (juce::Graphics& g)
{
    const auto& t = tokens();
    const auto b = getLocalBounds().toFloat();
    const bool needsRoute = state == matrix::SlotState::needsRoute;
    const bool empty = state == matrix::SlotState::empty;

    corvel::paint::ControlSurfaceState surface;
    surface.variant = static_cast<int> (corvel::paint::SurfaceVariant::row);
    surface.hover = hovered;
    surface.selected = selected;
    surface.enabled = true;
    surface.inactive = empty;
    surface.warning = needsRoute;
    corvel::paint::drawControlSurface (g, b, surface);

    const auto inner = b.reduced (1.0f);
    // Empty rows get a wash of the ground colour and incomplete ones a warning tint, stronger
    // under hover; active rows keep the bare surface.
    if (empty)
        g.setColour (t.bgGround.withAlpha (0.28f)), g.fillRoundedRectangle (inner, cornerRadius);
    else if (needsRoute)
        g.setColour (t.semanticWarn.withAlpha (hovered ? 0.10f : 0.06f)), g.fillRoundedRectangle (inner, cornerRadius);

    const auto cells = matrix::routeTableColumns (getLocalBounds());
    if (! empty)
    {
        g.setColour (active ? accent.withAlpha (hovered ? 0.95f : 0.72f) : t.semanticWarn.withAlpha (hovered ? 0.58f : 0.38f));
        // A left-edge stripe at most 3 pixels wide, inset 1 pixel top and bottom: the source
        // colour when active, the warning colour otherwise.
        g.fillRoundedRectangle (b.getX(), b.getY() + 1.0f, juce::jmin (b.getWidth(), 3.0f), b.getHeight() - 2.0f, cornerRadius);

        const auto from = cells[matrix::sourceColumn].toFloat();
        const auto to = cells[matrix::destinationColumn].toFloat();
        g.setColour (accent.withAlpha (active ? (selected ? 0.42f : 0.26f) : (selected ? 0.18f : 0.10f)));
        // A hairline from the source cell's right edge to the destination cell's left edge, each
        // at its vertical centre.
        g.drawLine (from.getRight(), from.getCentreY(), to.getX(), to.getCentreY(), 1.0f);
    }

    if (selected)
    {
        // The selection outline fades with the slot state, like the other overlays.
        g.setColour (t.accentSelection.withAlpha (active ? 0.86f : needsRoute ? 0.66f : 0.48f));
        g.drawRoundedRectangle (inner, cornerRadius, 2.0f);
    }

    g.setColour (t.borderHair.withMultipliedAlpha (active ? 1.0f : needsRoute ? 0.62f : 0.34f));
    g.drawRoundedRectangle (b.reduced (0.5f), cornerRadius, 1.0f);

    if (moreTargets.isNotEmpty())
    {
        // In the row's space under the destination, where the route's other targets are counted.
        const auto box = destination.getBounds();
        // Spans from the dropdown's bottom to 4 pixels above the row's bottom. At 96 high with a
        // centred 48-high dropdown, that is y 72 to 92.
        const auto under = juce::Rectangle<int> (box.getX(), box.getBottom(), box.getWidth(), getHeight() - box.getBottom())
                               .withTrimmedBottom (4);
        typography::drawText (g, typography::TextRole::captionStrong, moreTargets, under.toFloat(),
                              active ? t.textSecondary : t.textTertiary, juce::Justification::centred);
    }

    // Two-digit slot number, so slot 3 draws "03".
    typography::drawText (g, typography::TextRole::label, juce::String::formatted ("%02d", slot),
                          cells[matrix::slotColumn].toFloat(),
                          active ? t.textSecondary : needsRoute ? t.textTertiary : t.textDisabled,
                          juce::Justification::centredLeft);
}
} // namespace vantrel::ui::widgets
