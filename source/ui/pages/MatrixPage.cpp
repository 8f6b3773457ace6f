/*
 * Builds the modulation matrix page: a header with route counts, a caption strip, one RoutingRow
 * per matrix slot in two columns, and below them either an empty-state panel or the inspector for
 * the selected slot. Selection flows through the processor's knob registry: clicking a row sets
 * the registry's selected slot, and the registry's callback then calls selectSlot, which marks the
 * row and points the inspector at it. A ChangeMarker listens to every slot parameter and folds
 * their changes into one posted refresh. That refresh re-reads every row, recounts active and
 * partial routes and chooses which lower panel shows.
 */
#include "ui/pages/MatrixPage.h"

#include "processor/ModulationRouting.h"
#include "processor/PluginProcessor.h"
#include "ui/TokenPalette.h"
#include "ui/pages/cards/KnobRegistry.h"
#include "ui/theme/HierarchyTier.h"
#include "ui/theme/Typography.h"

#include "corvel/widgets/Knob.h"

namespace vantrel::ui::widgets
{
namespace
{
constexpr int headStripHeight = 24;
// Four rows of 96 with three 8-pixel gaps: 4 x 96 + 3 x 8 = 408.
constexpr int rowAreaHeight = 408;
constexpr int rowHeight = 96;
constexpr int rowGap = 8;
constexpr int columnGap = 8;

juce::String countText (int count, const char* word)
{
    // A count of 1 gives "1 ACTIVE ROUTE", and 3 gives "3 ACTIVE ROUTES".
    return juce::String (count) + " " + word + " ROUTE" + (count == 1 ? "" : "S");
}
} // namespace

/** Hears every matrix parameter on whatever thread changes it and only marks the page: one posted
    refresh serves every change made before it runs. */
class MatrixPage::ChangeMarker : private juce::AudioProcessorValueTreeState::Listener
{
public:
    ChangeMarker (juce::AudioProcessorValueTreeState& s, MatrixPage& page)
        : state (s),
          call ([safe = juce::Component::SafePointer<MatrixPage> (&page)]
                {
                    // The SafePointer turns a refresh that arrives after the page is gone into
                    // nothing.
                    if (auto* p = safe.getComponent())
                        p->refresh();
                })
    {
        // Collects every parameter ID of slots 1 to numSlots and keeps the list, so the destructor
        // can remove exactly the listeners added here.
        for (int slot = 1; slot <= matrix::numSlots; ++slot)
            ids.addArray (matrix::slotParameterIds (slot));
        for (const auto& id : ids)
            state.addParameterListener (id, this);
    }

    ~ChangeMarker() override
    {
        for (const auto& id : ids)
            state.removeParameterListener (id, this);
    }

private:
    void parameterChanged (const juce::String&, float) override { call.trigger(); }

    juce::AudioProcessorValueTreeState& state;
    juce::StringArray ids;
    corvel::widgets::CoalescedAsyncCall call;
};

MatrixPage::MatrixPage (VantrelAudioProcessor& p)
    : processor (p), registry (KnobRegistry::forProcessor (p)), inspector (p.apvts)
{
    applyHierarchyTier (*this, HierarchyTier::secondary);
    setPadding (0);
    setTitle ("Modulation matrix page");
    // The page itself takes the focus when shown: a row's chip taking it would select that row.
    setWantsKeyboardFocus (true);

    header.setTitle ("Matrix");
    header.setSubtitle ("Route modulation to any highlighted destination");
    header.setStatus ("0 ACTIVE ROUTES");
    addAndMakeVisible (header);

    emptyState.setTitleText ("No modulation routes");
    emptyState.setMessage ("Drag a source onto a highlighted control to create modulation.");
    emptyState.setActionText ("Show me");
    emptyState.onAction = [this]
    {
        if (onShowMe)
            onShowMe();
    };
    // Hidden until refresh finds no routes.
    addChildComponent (emptyState);

    for (int n = 1; n <= matrix::numSlots; ++n)
    {
        // Rows are built for slots 1 to numSlots and stored at slot - 1.
        auto row = std::make_unique<RoutingRow> (processor.apvts, n);
        // A click only tells the registry. The registry's callback, set below, brings the change
        // back through selectSlot, the same path the reveal handler's selection takes.
        row->onSelect = [this, n] { registry.setSelectedSlot (n); };
        row->onDestinationHover = [this] (int destination) { pulseDestination (destination); };
        addAndMakeVisible (*row);
        rows[(size_t) n - 1] = std::move (row);
    }
    // Also hidden until refresh decides which panel to show.
    addChildComponent (inspector);

    juce::Component::SafePointer<MatrixPage> safe (this);
    registry.setOnSelectedSlotChanged ([safe] (int slot)
                                       {
                                           if (auto* page = safe.getComponent())
                                               page->selectSlot (slot);
                                       });
    registry.setOnRevealSlot ([safe] (int destination)
                              {
                                  auto* page = safe.getComponent();
                                  if (page == nullptr)
                                      return false;
                                  const auto slot = routing::findModSlotForDestination (page->processor.apvts, destination);
                                  // When no slot routes to the destination, the handler returns
                                  // false and leaves the selection unchanged.
                                  if (slot <= 0)
                                      return false;
                                  page->registry.setSelectedSlot (slot);
                                  // The slot may route to several targets: the one revealed is shown.
                                  page->inspector.setTarget (routing::findTargetForDestination (page->processor.apvts, slot, destination));
                                  return true;
                              });

    // The marker is created once the rows and callbacks exist; one refresh then sets the initial
    // counts and panels.
    changeMarker = std::make_unique<ChangeMarker> (processor.apvts, *this);
    refresh();
}

MatrixPage::~MatrixPage()
{
    // Only this editor's registry: another editor on the same processor keeps its own handlers.
    registry.setOnSelectedSlotChanged (nullptr);
    registry.setOnRevealSlot (nullptr);
    // Removes the parameter listeners before the rows and the inspector they refresh are
    // destroyed.
    changeMarker.reset();
}

void MatrixPage::pulseDestination (int destination)
{
    // Zero or below means no destination, so nothing pulses.
    if (destination <= 0)
        return;
    registry.prune();
    // Every registered knob bound to this destination pulses; entries whose widget is not a Knob
    // are skipped.
    for (const auto& entry : registry.knobs)
        if (entry.destination == destination)
            if (auto* knob = dynamic_cast<corvel::widgets::Knob*> (entry.widget.get()))
                knob->startPulse();
    // The registry's own pulse hook is called as well, if one is set.
    if (registry.onDestinationPulse)
        registry.onDestinationPulse (destination);
}

void MatrixPage::selectSlot (int slot)
{
    // Out-of-range slots are clamped into 1..numSlots, and a row is marked selected only when its
    // slot matches.
    selectedSlot = juce::jlimit (1, matrix::numSlots, slot);
    for (auto& row : rows)
        row->setSelected (row->getSlot() == selectedSlot);
    inspector.setSlot (selectedSlot);
}

void MatrixPage::refresh()
{
    ++refreshCount;
    // The counts are rebuilt from zero on each refresh; a slot adds to active or to partial
    // (needsRoute), never to both.
    activeCount = partialCount = 0;
    for (auto& row : rows)
    {
        row->refreshFromParameters();
        activeCount += row->getState() == matrix::SlotState::active ? 1 : 0;
        partialCount += row->getState() == matrix::SlotState::needsRoute ? 1 : 0;
    }

    statusText = countText (activeCount, "ACTIVE");
    // For example, 2 active and 1 partial give "2 ACTIVE ROUTES, 1 PARTIAL ROUTE".
    if (partialCount > 0)
        statusText << ", " << countText (partialCount, "PARTIAL");
    header.setStatus (statusText);

    // The empty state shows only when there are no active and no partial routes; otherwise the
    // inspector shows in the same area. The inspector is updated even while hidden.
    const bool none = activeCount == 0 && partialCount == 0;
    emptyState.setVisible (none);
    inspector.setVisible (! none);
    inspector.updateFromParameters();
}

void MatrixPage::visibilityChanged()
{
    // The marker test skips calls made before the constructor has set it up; after that, showing
    // the page re-reads every parameter.
    if (isVisible() && changeMarker != nullptr)
        refresh();
}

std::array<juce::Rectangle<int>, 2> MatrixPage::columns (juce::Rectangle<int> area) const
{
    auto right = area;
    // The left column takes half of what is left after the gap, rounded down, and the right takes
    // the rest: at 1001 wide, the left is 496 and the right is 497.
    const auto left = right.removeFromLeft ((area.getWidth() - columnGap) / 2);
    right.removeFromLeft (juce::jmin (columnGap, right.getWidth()));
    return { left, right };
}

void MatrixPage::resized()
{
    if (rows.back() == nullptr)
        return; // the frame lays out while the page is still being built
    auto area = getContentBounds();
    header.setBounds (primitives::PageHeader::boundsInPage (area));
    area.removeFromTop (juce::jmin (primitives::PageHeader::height, area.getHeight()));
    area.removeFromTop (juce::jmin (headStripHeight, area.getHeight()));

    // The row area is capped at 408, the height that four rows and their gaps need.
    const auto rowArea = area.removeFromTop (juce::jmin (rowAreaHeight, area.getHeight()));
    const auto cols = columns (rowArea);
    for (int c = 0; c < 2; ++c)
    {
        auto column = cols[(size_t) c];
        for (int i = 0; i < 4; ++i)
        {
            auto bounds = i == 3 ? column : column.removeFromTop (juce::jmin (rowHeight, column.getHeight()));
            if (i < 3)
                column.removeFromTop (juce::jmin (rowGap, column.getHeight()));
            // Column 0 holds rows 0-3 and column 1 holds rows 4-7. The last row in each column
            // takes what the column has left, but no more than 96.
            rows[(size_t) (c * 4 + i)]->setBounds (bounds.withHeight (juce::jmin (rowHeight, bounds.getHeight())));
        }
    }

    // The selected route's panel keeps the gap the rows keep between each other.
    area.removeFromTop (juce::jmin (rowGap, area.getHeight()));
    emptyState.setBounds (area);
    // Both panels get the same area; refresh makes only one of them visible.
    inspector.setBounds (area);
}

void MatrixPage::paint (juce::Graphics& g)
{
    auto area = getContentBounds();
    area.removeFromTop (juce::jmin (primitives::PageHeader::height, area.getHeight()));
    // The strip is found the same way resized skips it, so the captions sit over the row columns.
    const auto strip = area.removeFromTop (juce::jmin (headStripHeight, area.getHeight()));
    // Captions in the palette's tertiary colour, unfaded: the palette holds it at 3:1 as thin
    // strokes show it, and any fading takes the headings below that at the smallest scale.
    const auto colour = tokens().textTertiary;
    struct Head
    {
        matrix::RouteColumn column;
        const char* text;
        bool centred;
    };
    const Head heads[] = { { matrix::slotColumn, "SLOT", false },      { matrix::sourceColumn, "SOURCE", false },
                           { matrix::destinationColumn, "DESTINATION", false }, { matrix::depthColumn, "DEPTH", false },
                           { matrix::modeColumn, "MODE", true },       { matrix::curveColumn, "CURVE", true } };
    // The captions are drawn once per column, each placed in the cell that
    // matrix::routeTableColumns gives for that column.
    for (const auto& column : columns (strip))
    {
        const auto cells = matrix::routeTableColumns (column);
        for (const auto& head : heads)
            typography::drawText (g, typography::TextRole::caption, head.text, cells[head.column].toFloat(), colour,
                                  head.centred ? juce::Justification::centred : juce::Justification::centredLeft);
    }
}
} // namespace vantrel::ui::widgets
