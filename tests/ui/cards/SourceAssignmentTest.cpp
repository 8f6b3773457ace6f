// Source chips, the assignment menu and routing mode, against real processors and editors: every
// write is checked by a recorder of host gestures on every parameter.

#include "processor/ModulationRouting.h"
#include "ui/pages/cards/KnobRegistry.h"
#include "ui/pages/cards/ModulationWiring.h"
#include "ui/pages/cards/SourceAssignment.h"
#include "ui/pages/cards/SourceChip.h"
#include "ui/rig/EditorRig.h"
#include "widgets/harness/GestureRecorder.h"
#include "widgets/harness/Input.h"
#include "ui/cards/MatrixHelpers.h"

namespace vantrel::test
{
namespace
{
using corvel::widgets::Knob;
using widgets_test::XInput;
namespace menu = corvel::widgets::modulation_menu;

// Destination numbers given to the wiring calls and route lookups below. The assertions compare
// them with what the processor reports, so they must follow its numbering.
constexpr int cutoff = 1, pulseWidth = 21, dcwDepth = 4;
// Source numbers. lfo also decides the colour and drag description expected of the "lfo1" chip.
constexpr int velocity = 1, key = 2, lfo = 5;

// Shorthand readers, so that assertions stay on one line.
float plainOf (VantrelAudioProcessor& p, const juce::String& id) { return getParameterPlainValue (p.apvts, id); }
int choiceOf (VantrelAudioProcessor& p, const juce::String& id) { return choiceParameterIndex (p.apvts, id); }

// Fills every slot: slots 1 to 8 all take the given source, and target t of each slot goes to
// destination 30 + t (31 to 38). For example, slot 3 target 2 gets destination 32. No slot is left
// free for a new route, and none points at pulseWidth (21).
void fillMatrixWith (VantrelAudioProcessor& p, int source)
{
    for (int slot = 1; slot <= 8; ++slot)
    {
        setChoiceParameterIndex (p.apvts, "mod" + juce::String (slot) + "Source", source);
        for (int target = 1; target <= 8; ++target)
            setChoiceParameterIndex (p.apvts, modTargetDestParameterId (slot, target), 30 + target);
    }
}

// Flattens the top level of a popup menu into (id, text) pairs and drops separators. Tests can
// then check items by position and id.
std::vector<std::pair<int, juce::String>> menuItems (const juce::PopupMenu& m)
{
    std::vector<std::pair<int, juce::String>> items;
    for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
        if (! it.getItem().isSeparator)
            items.push_back ({ it.getItem().itemID, it.getItem().text });
    return items;
}

/** A window that is also the drag-and-drop container, as the editor is. */
struct DragWindow : widgets_test::TestWindow, juce::DragAndDropContainer
{
    // The chip's drag needs a juce::DragAndDropContainer among its parents. The 600 by 300 size
    // holds the chip at (20, 20), the knob at x 300 and the field at (300, 200).
    DragWindow() : widgets_test::TestWindow (600, 300) {}
};

/** A knob on a window with real input, wired into a registry of a real processor. */
class Routing : public ::testing::Test
{
protected:
    // Runs before each Routing test. Without an XTest display the test is skipped or failed. The
    // matrix is cleared so that every drag starts from no route. The knob is bound to the pulse
    // width parameter and wired as destination pulseWidth into this processor's registry.
    void SetUp() override
    {
        xinput = XInput::get();
        if (xinput == nullptr)
            VANTREL_SKIP_OR_FAIL ("no X display with the XTest extension (run under xvfb-run)");
        clearMatrix (processor);
        window.addAndMakeVisible (knob);
        knob.setBounds (40, 30, 104, 100);
        knob.attachToParameter (processor.apvts, "osc1PulseWidth");
        ui::matrix::wireKnob (knob, processor, "osc1PulseWidth", pulseWidth);
        // Screen positions and real pointer input only mean something once the window is on
        // screen.
        ASSERT_TRUE (window.showAndWait());
    }

    // Parks the pointer at the origin so that the next test does not start with it over a control.
    // The null check covers a skipped SetUp.
    void TearDown() override
    {
        if (xinput != nullptr)
            xinput->moveTo ({ 0, 0 });
    }

    /** Presses the knob, drags vertically by dy pixels and releases. */
    void drag (int dy)
    {
        // The press goes on the dial centre in screen coordinates. The move happens in two steps
        // so that the knob sees an intermediate drag event before the release. After release, the
        // method waits for the depth drag to end, then pumps more messages so that trailing
        // gesture ends are recorded. A positive dy moves the pointer down.
        const auto centre = widgets_test::TestWindow::screenPointOf (knob, knob.getDialCentre().toInt());
        xinput->moveTo (centre);
        xinput->pressButton();
        xinput->moveTo (centre + juce::Point<int> (0, dy / 2));
        xinput->moveTo (centre + juce::Point<int> (0, dy));
        xinput->releaseButton();
        widgets_test::pumpUntil ([this] { return ! knob.isDepthDragActive(); }, 1000);
        widgets_test::pumpMessages (30);
    }

    // Members are built in declaration order, so the registry gets an existing processor. The knob
    // is declared last, so it is destroyed first, before the window and the registry it was wired
    // into.
    VantrelAudioProcessor processor;
    ui::KnobRegistry registry { processor };
    XInput* xinput = nullptr;
    widgets_test::TestWindow window { 300, 200 };
    Knob knob;
};
} // namespace

// Knobs come before fields whatever order they are wired in. A titled knob shows its title, and an
// untitled entry is named by its 1-based place in the list. The knob wired with destination 0 is
// not listed.
TEST (SourceAssignmentMenu, ListsKnobsThenFieldsAndMakesTheChosenRoute)
{
    VantrelAudioProcessor p;
    clearMatrix (p);
    ui::KnobRegistry registry (p);
    Knob titled, untitled, gone;
    titled.setTitle ("CUTOFF");
    corvel::widgets::ScrubField field (1, false);
    ui::matrix::wireKnob (titled, p, "filterCutoff", cutoff);
    ui::matrix::wireScrubField (field, p, "osc1PulseWidth", pulseWidth);
    ui::matrix::wireKnob (untitled, p, "filterCutoff", cutoff);
    ui::matrix::wireKnob (gone, p, "osc1DcwDepth", 0);

    // The field was wired before the untitled knob, yet it comes third, after both knobs.
    const auto items = ui::matrix::buildDestinationMenuItems (registry);
    ASSERT_EQ (items.size(), 3u);
    EXPECT_EQ (items[0].label, "CUTOFF");
    EXPECT_EQ (items[1].label, "Destination 2");
    EXPECT_EQ (items[1].destination, cutoff);
    EXPECT_EQ (items[2].label, "Destination 3");
    EXPECT_EQ (items[2].destination, pulseWidth);

    // With a named source, the menu is a heading, the routing-mode item (id 199), then the
    // destinations with ids from 200 in list order. Id 202 is therefore items[2], which is
    // pulseWidth.
    const auto withRouting = menuItems (ui::matrix::createSourceAssignmentMenu (items, "LFO 1", lfo));
    ASSERT_EQ (withRouting.size(), 5u);
    EXPECT_EQ (withRouting[0].second, "Assign LFO 1");
    EXPECT_EQ (withRouting[1], std::make_pair (199, juce::String ("Routing mode - click destinations to set depth")));
    EXPECT_EQ (withRouting[2].first, 200);
    EXPECT_EQ (withRouting[4].first, 202);
    // Source 0 with no name yields one item fewer.
    EXPECT_EQ (menuItems (ui::matrix::createSourceAssignmentMenu (items, "Unknown", 0)).size(), 4u);

    // Records begin and end gestures on every parameter. Each menu result below must leave them
    // paired.
    widgets_test::GestureRecorder recorder (p);
    // On a cleared matrix, the new route for item 202 lands in slot 1.
    ui::matrix::handleSourceAssignmentResult (p, lfo, items, 202);
    EXPECT_EQ (p.findRouteSlot (lfo, pulseWidth), 1);
    // An id past the end of the list must not throw off gesture pairing.
    ui::matrix::handleSourceAssignmentResult (p, lfo, items, 203); // no such item
    // Item 199 puts the registry, and every knob in it, into routing mode for the source.
    ui::matrix::handleSourceAssignmentResult (p, lfo, items, 199);
    EXPECT_EQ (registry.getRoutingSource(), lfo);
    EXPECT_TRUE (titled.isRoutingModeActive());
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    registry.exitRoutingMode();
    EXPECT_FALSE (untitled.isRoutingModeActive());
}

// Pressing the chip and moving past the drag threshold starts a drag. While it lasts, both the
// knob and the field wired as destinations show a drop highlight. A drop outside every control
// clears both highlights and makes no route.
TEST (SourceChipDrag, LightsEveryWiredControlInItsColourUntilTheDragEnds)
{
    REQUIRE_X_INPUT();
    VantrelAudioProcessor p;
    clearMatrix (p);
    ui::KnobRegistry registry (p);
    // The chip's drag needs a DragAndDropContainer parent.
    DragWindow window;
    ui::widgets::SourceChip chip ("lfo1", "LFO 1");
    chip.setValueTreeState (&p.apvts);
    Knob knob;
    corvel::widgets::ScrubField field (1, false);
    for (auto* c : std::initializer_list<juce::Component*> { &chip, &knob, &field })
        window.addAndMakeVisible (c);
    chip.setBounds (20, 20, 156, 44);
    knob.setBounds (300, 20, 104, 100);
    field.setBounds (300, 200, 160, 24);
    ui::matrix::wireKnob (knob, p, "filterCutoff", cutoff);
    ui::matrix::wireScrubField (field, p, "osc1PulseWidth", pulseWidth);
    ASSERT_TRUE (window.showAndWait());
    // The chip's id resolves to source lfo, so it takes that source's colour and drags that source
    // number.
    EXPECT_EQ (chip.getColour(), ui::matrix::modSourceColour (lfo));
    EXPECT_EQ (chip.makeDragDescription(), juce::var (lfo));

    // The point lies inside the chip. The two steps of 60 pixels carry the drag well past any
    // threshold.
    const auto start = widgets_test::TestWindow::screenPointOf (chip, { 40, 22 });
    xinput->moveTo (start);
    xinput->pressButton();
    xinput->moveTo (start + juce::Point<int> (20, 60));
    xinput->moveTo (start + juce::Point<int> (40, 120));
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return knob.isDropHighlighted() && field.isDropHighlighted(); }, 1000));
    xinput->moveTo ({ 5, 5 }); // dropped outside every control
    xinput->releaseButton();
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return ! knob.isDropHighlighted() && ! field.isDropHighlighted(); }, 1000));
    // Result 0 means no slot targets cutoff.
    EXPECT_EQ (p.findModSlotForDestination (cutoff), 0);
}

TEST (SourceChipChoose, AChooseHandlerReplacesTheMenu)
{
    REQUIRE_X_INPUT(); // the menu opens on the display
    VantrelAudioProcessor p;
    ui::KnobRegistry registry (p);
    Knob knob;
    ui::matrix::wireKnob (knob, p, "filterCutoff", cutoff);
    ui::widgets::SourceChip chip ("velocity", "Velocity");
    chip.setValueTreeState (&p.apvts);
    widgets_test::TestWindow window (300, 100);
    window.addAndMakeVisible (chip);

    ASSERT_TRUE (window.showAndWait());
    // While a popup menu is open, it counts as a modal component.
    const auto menuOpen = [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; };

    int chosen = 0;
    // With a choose handler set, Return calls the handler once and opens no menu.
    chip.setChooseHandler ([&] { ++chosen; });
    chip.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    widgets_test::pumpMessages (50);
    EXPECT_EQ (chosen, 1);
    EXPECT_FALSE (menuOpen());

    // An empty handler brings back the menu on Return.
    chip.setChooseHandler ({});
    chip.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (closeMenuOnceOpen());

    // A source no row names: accent colour, description 0.
    ui::widgets::SourceChip stranger ("nothing", "Nothing");
    EXPECT_EQ (stranger.getColour(), ui::tokens().accentPrimary);
    EXPECT_EQ (stranger.makeDragDescription(), juce::var (0));
}

// The first drag of 20 pixels down from no route yields depth -0.2, which is 0.01 per pixel,
// negative downwards. The route is made as the drag begins. The second drag of 30 pixels up goes
// from -0.2 to +0.1, crossing zero within a single begin/end gesture.
TEST_F (Routing, ANewRouteIsMadeOnTheFirstStepAndTheDragStoresTheSignedDepthInOneGesture)
{
    setParameterPlainValue (processor.apvts, "lfo1Depth", 0.5f);
    // Entering routing mode for lfo lights the fixture's knob, which is already in the registry.
    ui::matrix::enterRoutingMode (processor, lfo);
    ASSERT_TRUE (knob.isRoutingModeActive());
    widgets_test::GestureRecorder recorder (processor);

    drag (20); // downwards from no route (0)
    const int slot = processor.findRouteSlot (lfo, pulseWidth);
    ASSERT_GT (slot, 0);
    // The depth parameter is found through the slot and the target in that slot which holds
    // pulseWidth.
    const auto depthId = modTargetDepthParameterId (slot, processor.findTargetForDestination (slot, pulseWidth));
    EXPECT_NEAR (plainOf (processor, depthId), -0.2f, 0.011f);
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();

    // The route exists now: the next drag starts from its depth, in one more gesture.
    recorder.clear();
    drag (-30);
    EXPECT_NEAR (plainOf (processor, depthId), 0.1f, 0.011f);
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    EXPECT_EQ (recorder.begins, 1);
}

// With every slot already taken by key routes, a velocity route has nowhere to go. The drag must
// make no parameter change and open no gesture at all, not even an empty begin/end pair.
TEST_F (Routing, AFullMatrixTakesNoWriteAndOpensNoGesture)
{
    fillMatrixWith (processor, key);
    ui::matrix::enterRoutingMode (processor, velocity);
    widgets_test::GestureRecorder recorder (processor);
    drag (-20);
    EXPECT_EQ (recorder.changes, 0);
    EXPECT_EQ (recorder.begins + recorder.ends, 0);
}

TEST_F (Routing, AKnobWiredAgainEditsItsNewDestination)
{
    ui::matrix::enterRoutingMode (processor, lfo);
    // Wiring the same knob again, this time by parameter id, moves it to the destination found for
    // osc1DcwDepth. The assertions expect that destination to be dcwDepth.
    ui::matrix::wireKnobByParameter (knob, processor, "osc1DcwDepth");
    widgets_test::GestureRecorder recorder (processor);
    drag (-20);
    EXPECT_EQ (processor.findRouteSlot (lfo, pulseWidth), 0);
    EXPECT_GT (processor.findRouteSlot (lfo, dcwDepth), 0);
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
}

// The knob joins the editor's own content, and the focused window receives the real Escape key. A
// 20 pixel move up makes the route while the button is still held. Escape must end routing mode
// during the drag and close its gesture. Releasing afterwards must add no unpaired gesture.
TEST_F (EditorRig, EscapeEndsRoutingModeAndTheDragItInterrupted)
{
    REQUIRE_X_INPUT();
    auto& p = processor();
    clearMatrix (p);
    auto editor = openEditor();
    Knob knob;
    editor->getContent().addAndMakeVisible (knob);
    knob.setBounds (600, 300, 104, 100);
    ui::matrix::wireKnob (knob, p, "filterCutoff", cutoff);
    EditorWindow window (*editor);
    ASSERT_TRUE (window.isFocused());

    ui::matrix::enterRoutingMode (p, lfo);
    widgets_test::GestureRecorder recorder (p);
    const auto centre = widgets_test::TestWindow::screenPointOf (knob, knob.getDialCentre().toInt());
    xinput->moveTo (centre);
    xinput->pressButton();
    xinput->moveTo (centre + juce::Point<int> (0, -20));
    // Waits for the route, so that Escape surely arrives during an active depth drag.
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return p.findRouteSlot (lfo, cutoff) > 0; }, 1000));
    xinput->tapKey (XInput::escapeKey);
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return ! editor->getKnobRegistry().isInRoutingMode(); }, 1000));
    EXPECT_FALSE (knob.isRoutingModeActive());
    // Balanced before the release: interrupting the drag has already closed its gesture.
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    xinput->releaseButton();
    widgets_test::pumpMessages (30);
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    // Restores the pointer and takes the local knob out of the editor's content before the scope
    // ends.
    xinput->moveTo ({ 0, 0 });
    editor->getContent().removeChildComponent (&knob);
}

// Two processors, each with its own editor and registry. wireKnob adds a knob only to the registry
// of the processor it names. Routing mode on p1 does not reach p2's knob. After editor2 is gone,
// lookups for p1 still find editor1's registry.
TEST_F (EditorRig, EachEditorReachesOnlyItsOwnControls)
{
    REQUIRE_X_INPUT(); // a drop opens the knob's menu
    auto& p1 = processor();
    VantrelAudioProcessor p2;
    clearMatrix (p1);
    clearMatrix (p2);
    auto editor1 = openEditor();
    auto editor2 = std::make_unique<ui::Editor> (p2);
    // Each editor's own pages have wired their controls already; the new knob joins only its own.
    const auto own1 = editor1->getKnobRegistry().knobs.size();
    const auto own2 = editor2->getKnobRegistry().knobs.size();
    Knob knob1, knob2;
    ui::matrix::wireKnob (knob1, p1, "filterCutoff", cutoff);
    ui::matrix::wireKnob (knob2, p2, "filterCutoff", cutoff);
    EXPECT_EQ (editor1->getKnobRegistry().knobs.size(), own1 + 1);
    EXPECT_EQ (editor2->getKnobRegistry().knobs.size(), own2 + 1);

    // Only knob1 lights, because routing mode is entered through p1.
    ui::matrix::enterRoutingMode (p1, lfo);
    EXPECT_TRUE (knob1.isRoutingModeActive());
    EXPECT_FALSE (knob2.isRoutingModeActive());
    ui::matrix::enterRoutingMode (p1, 0);

    // Destroying the second editor must not disturb the lookup of the first.
    editor2.reset();
    ASSERT_EQ (ui::KnobRegistry::find (p1), &editor1->getKnobRegistry());

    widgets_test::GestureRecorder recorder2 (p2);
    juce::Component chip;
    // A drop of source lfo onto knob1 opens the knob's menu. After the menu is closed, the route
    // lfo to cutoff sits in slot 1 of p1. p2 gets neither a route nor any parameter change.
    knob1.itemDropped ({ juce::var (lfo), &chip, {} });
    EXPECT_TRUE (closeMenuOnceOpen());
    EXPECT_EQ (p1.findRouteSlot (lfo, cutoff), 1);
    EXPECT_EQ (p2.findModSlotForDestination (cutoff), 0);
    EXPECT_EQ (recorder2.changes, 0);

    // The reveal item switches editor1 to the matrix page.
    knob1.handleMenuResult (menu::revealItem);
    EXPECT_EQ (editor1->getActivePage(), ui::MainPage::matrix);
    ui::matrix::enterRoutingMode (p1, lfo);
    EXPECT_TRUE (knob1.isRoutingModeActive());
    EXPECT_TRUE (editor1->getKnobRegistry().isInRoutingMode());
    // The knob outlives editor1. Destroying the editor takes it out of routing mode.
    editor1.reset();
    EXPECT_FALSE (knob1.isRoutingModeActive());
}
} // namespace vantrel::test
