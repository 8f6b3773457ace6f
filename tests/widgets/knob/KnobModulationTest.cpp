// The knob as a modulation destination: depth drags, routing mode, balanced host gestures, drops,
// the context menu and its depth slider.

#include "corvel/widgets/DepthSliderItem.h"
#include "corvel/widgets/Knob.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"
#include "widgets/harness/TestProcessor.h"
#include "widgets/knob/KnobTestSupport.h"

#include <gtest/gtest.h>

using corvel::widgets::DepthSliderItem;
using corvel::widgets::Knob;
using knob_test::FakeRouting;
using knob_test::GestureRecorder;
using widgets_test::pumpMessages;
using widgets_test::pumpUntil;
using widgets_test::RepaintRecorder;
using widgets_test::TestWindow;

namespace
{
// Left-button presses with and without a modifier, plus a plain right button. On Linux the
// framework treats ctrl as the command key, so ctrl is what the "command" press cases use.
const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys ctrl { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };
const juce::ModifierKeys shift { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };
const juce::ModifierKeys alt { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier };
const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };

/** Presses, drags and releases a component with hand-made events, remembering the press point. */
struct Mouse
{
    juce::Component& target;
    juce::Point<float> down;
    // Lets the random test press only while released, and release before destruction when it
    // chooses to.
    bool pressed = false;

    void press (juce::Point<float> p, juce::ModifierKeys mods = left)
    {
        down = p;
        pressed = true;
        target.mouseDown (knob_test::mouseEvent (target, p, mods, p));
    }
    void drag (juce::Point<float> p, juce::ModifierKeys mods = left)
    {
        target.mouseDrag (knob_test::mouseEvent (target, p, mods, down));
    }
    void release (juce::Point<float> p, juce::ModifierKeys mods = left)
    {
        pressed = false;
        target.mouseUp (knob_test::mouseEvent (target, p, mods, down));
    }
};

// A point on the dial's ring band: half the scaled ring diameter to the right of the dial centre,
// on the horizontal line through it.
juce::Point<float> onRing (const Knob& knob)
{
    return knob.getDialCentre() + juce::Point<float> (knob.getScaledGeometry().ringDiameter * 0.5f, 0.0f);
}

/** A modulated knob bound to "alpha" whose single route's depth gestures land on "beta". */
struct ModulatedKnob
{
    widgets_test::TestProcessor processor;
    // routes is installed as the knob's route hooks and sends its depth gestures to beta. routing
    // backs routing mode's hooks and sends them to gain. Each test can therefore tell from the two
    // logs which hooks a gesture went through.
    FakeRouting routes { processor.getState().getParameter ("beta") };
    FakeRouting routing { processor.getState().getParameter ("gain") };
    // The third argument is the modulated flag, as in the press-case test where it is taken from
    // the case.
    Knob knob { Knob::standard, false, true };
    Mouse mouse { knob, {} };

    // Starts with alpha at its default of 0.5, an existing route at depth 0.5, and the route hooks
    // installed. Tests set routes.depth after construction to choose another start depth.
    ModulatedKnob()
    {
        knob.attachToParameter (processor.getState(), "alpha");
        routes.hasRoute = true;
        routes.depth = 0.5f;
        routes.install (knob);
    }

    // Enters routing mode for a source, source 5 by default. Its hooks read and write the routing
    // fake, so a routing drag leaves routes untouched.
    void enterRouting (int source = 5)
    {
        knob.enterRoutingMode (source, juce::Colours::orange, [this] { return routing.depth; }, [this] { routing.begin(); },
                               [this] (float d) { routing.set (d); }, [this] { routing.end(); });
    }
};
} // namespace

// Depth moves by 1 for every 100 pixels upward, by a quarter of that with shift, and is clamped to
// -1..1. Traces: from 0.5, 80 px up gives 1.3, clamped to 1. With shift it gives 0.5 + 0.8 / 4 =
// 0.7. 30 px down gives 0.5 - 0.3 = 0.2. From 0, 400 px down gives -4, clamped to -1.
TEST (KnobDepth, DragUpwardsSetsDepthAtOneUnitPer100PixelsAndShiftQuarters)
{
    struct Case
    {
        const char* name;
        float start;
        int upwards;
        juce::ModifierKeys mods;
        float expected;
    };
    const Case cases[] = {
        { "80 px up from 0.5 clamps at 1", 0.5f, 80, left, 1.0f },
        { "80 px up with shift", 0.5f, 80, shift, 0.7f },
        { "30 px down", 0.5f, -30, left, 0.2f },
        { "far down clamps at -1", 0.0f, -400, left, -1.0f },
    };

    for (const auto& c : cases)
    {
        ModulatedKnob m;
        m.routes.depth = c.start;
        const auto p = onRing (m.knob);
        m.mouse.press (p, c.mods);
        ASSERT_TRUE (m.knob.isDepthDragActive()) << c.name;
        m.mouse.drag (p + juce::Point<float> (37.0f, static_cast<float> (-c.upwards)), c.mods); // sideways is ignored
        EXPECT_NEAR (m.routes.depth, c.expected, 1.0e-5f) << c.name;
        m.mouse.release (p);
        // The route's log must open with begin and close with end, so the depth gesture is
        // balanced even when the value hit a clamp.
        EXPECT_EQ (m.routes.log[0], "begin") << c.name;
        EXPECT_EQ (m.routes.log[m.routes.log.size() - 1], "end") << c.name;
        EXPECT_FLOAT_EQ (m.processor.getState().getParameter ("alpha")->getValue(), 0.5f) << "value untouched: " << c.name;
    }
}

// Decides whether a press drags the depth or the value. On a modulated knob, a ring press needs
// the depth hooks, while a command press anywhere needs either the hooks or an overlay provider.
// Routing mode starts a depth drag anywhere, even on an unmodulated knob with no hooks. Every
// other press drags the value.
TEST (KnobDepth, PressCasesChooseBetweenDepthAndValue)
{
    struct Case
    {
        const char* name;
        bool modulated;
        bool depthHooks;
        bool overlays;
        bool routingMode;
        bool onRingBand;
        juce::ModifierKeys mods;
        bool depthDrag;
    };
    const Case cases[] = {
        { "modulated, press on the ring", true, true, false, false, true, left, true },
        { "modulated, press in the middle", true, true, false, false, false, left, false },
        { "modulated, command anywhere", true, true, false, false, false, ctrl, true },
        { "modulated, command with only overlays", true, false, true, false, false, ctrl, true },
        { "modulated, command without any depth hook", true, false, false, false, false, ctrl, false },
        { "unmodulated, press on the ring", false, true, false, false, true, left, false },
        { "unmodulated, routing mode anywhere", false, false, false, true, false, left, true },
        { "modulated ring press without depth hooks", true, false, true, false, true, left, false },
    };

    for (const auto& c : cases)
    {
        widgets_test::TestProcessor processor;
        FakeRouting routes;
        Knob knob (Knob::standard, false, c.modulated);
        knob.attachToParameter (processor.getState(), "alpha");
        if (c.depthHooks)
            routes.install (knob);
        int overlayCalls = 0;
        if (c.overlays)
            knob.setModulationOverlaysProvider ([&overlayCalls]
                                                {
                                                    ++overlayCalls;
                                                    return std::vector<Knob::ModulationOverlay> { { {}, 0.4f, 0.0f, 0 } };
                                                });
        FakeRouting routing;
        if (c.routingMode)
            knob.enterRoutingMode (2, juce::Colours::red, [] { return 0.1f; }, [&] { routing.begin(); },
                                   [&] (float d) { routing.set (d); }, [&] { routing.end(); });

        Mouse mouse { knob, {} };
        // Ring-band cases press on the ring; every other case presses at the dial centre.
        const auto p = c.onRingBand ? onRing (knob) : knob.getDialCentre();
        mouse.press (p, c.mods);
        EXPECT_EQ (knob.isDepthDragActive(), c.depthDrag) << c.name;
        // A 20-pixel upward drag. In routing mode it starts from the getter's 0.1 and reaches 0.1
        // + 20 / 100 = 0.3, the "set 0.300" the routing log expects.
        mouse.drag (p + juce::Point<float> (0.0f, -20.0f), c.mods);
        // Exactly one of depth and value may move: alpha leaves 0.5 only when the press dragged
        // the value.
        const auto alphaMoved = processor.getState().getParameter ("alpha")->getValue() != 0.5f;
        EXPECT_EQ (alphaMoved, ! c.depthDrag) << c.name;
        mouse.release (p, c.mods);
        EXPECT_FALSE (knob.isDepthDragActive()) << c.name;

        if (c.routingMode)
        {
            EXPECT_EQ (routing.log.joinIntoString (","), "begin,set 0.300,end") << c.name;
        }
        if (c.overlays && ! c.depthHooks && c.depthDrag)
        {
            EXPECT_GE (overlayCalls, 1) << c.name; // the start depth comes from the first overlay
        }
    }
}

// A depth drag cut short by leaving, clearing or changing routing mode ends its gesture through
// the hooks it began with, even when other hooks are installed during the drag. The rest of that
// press is then ignored.
TEST (KnobDepth, DepthGesturesEndThroughTheHooksTheyBeganWith)
{
    // Every way a running depth drag can be cut short, with the log each route should see.
    struct Case
    {
        const char* name;
        bool startInRouting;
        std::function<void (ModulatedKnob&)> interrupt;
        const char* normalLog;
        const char* routingLog;
    };
    // 10 pixels upward is 0.1 of depth, so a normal drag moves the route from 0.5 to 0.6 and logs
    // "set 0.600". A routing drag logs its getter's depth plus 0.1 on the routing fake only.
    const Case cases[] = {
        { "Escape during a normal drag", false, [] (ModulatedKnob& m) { m.knob.exitRoutingMode(); }, "begin,set 0.600,end", "" },
        { "routing source 0 during a normal drag", false,
          [] (ModulatedKnob& m) { m.knob.enterRoutingMode (0, {}, nullptr, nullptr, nullptr, nullptr); }, "begin,set 0.600,end", "" },
        { "routing mode entered during a normal drag", false, [] (ModulatedKnob& m) { m.enterRouting (3); },
          "begin,set 0.600,end", "" },
        { "Escape during a routing drag", true, [] (ModulatedKnob& m) { m.knob.exitRoutingMode(); }, "", "begin,set 0.100,end" },
        { "another source during a routing drag", true, [] (ModulatedKnob& m) { m.enterRouting (7); }, "",
          "begin,set 0.100,end" },
    };

    for (const auto& c : cases)
    {
        ModulatedKnob m;
        if (c.startInRouting)
            m.enterRouting();
        const auto p = onRing (m.knob);
        m.mouse.press (p);
        m.mouse.drag (p + juce::Point<float> (0.0f, -10.0f));
        c.interrupt (m);
        // The interruption itself must end the drag, before any further mouse event arrives.
        EXPECT_FALSE (m.knob.isDepthDragActive()) << c.name;

        // The rest of the press does nothing: no depth, no value, no second end.
        m.mouse.drag (p + juce::Point<float> (0.0f, -40.0f));
        m.mouse.release (p);
        EXPECT_EQ (m.routes.log.joinIntoString (","), c.normalLog) << c.name;
        EXPECT_EQ (m.routing.log.joinIntoString (","), c.routingLog) << c.name;
        EXPECT_FLOAT_EQ (m.processor.getState().getParameter ("alpha")->getValue(), 0.5f) << c.name;
    }
}

// Destroying the knob during a gesture must close whichever gesture is open: first a depth drag on
// beta, then a value drag on alpha.
TEST (KnobDepth, DeletingTheKnobMidDragClosesItsGestures)
{
    widgets_test::TestProcessor processor;
    auto* alpha = processor.getState().getParameter ("alpha");
    auto* beta = processor.getState().getParameter ("beta");
    GestureRecorder alphaRecorder (*alpha);
    GestureRecorder betaRecorder (*beta);
    FakeRouting routes (beta);
    routes.hasRoute = true;

    {
        Knob knob (Knob::standard, false, true);
        knob.attachToParameter (processor.getState(), "alpha");
        routes.install (knob);
        Mouse mouse { knob, {} };
        mouse.press (onRing (knob));
        mouse.drag (onRing (knob) + juce::Point<float> (0.0f, -10.0f));
        EXPECT_TRUE (betaRecorder.open);
    }
    // Checked after the scope closes, that is, after the knob's destructor has run.
    EXPECT_TRUE (betaRecorder.balanced());

    {
        // A default knob with no route hooks drags the value from a centre press; a 30-pixel
        // sideways drag is expected to change alpha.
        Knob knob;
        knob.attachToParameter (processor.getState(), "alpha");
        Mouse mouse { knob, {} };
        mouse.press (knob.getDialCentre());
        mouse.drag (knob.getDialCentre() + juce::Point<float> (30.0f, 0.0f));
        EXPECT_TRUE (alphaRecorder.open);
        EXPECT_GT (alphaRecorder.changes, 0);
    }
    EXPECT_TRUE (alphaRecorder.balanced()) << (alphaRecorder.faults.empty() ? "open" : alphaRecorder.faults.front());
}

// A fuzz test over 1000 seeded sequences. Each sequence presses, drags, releases, double-clicks,
// changes routing mode and toggles modulation on a knob built from random constructor arguments,
// then destroys the knob, pressed or not. After every sequence, every parameter's gestures must be
// balanced.
TEST (KnobDepth, GesturesStayBalancedAcrossRandomPressDragReleaseAndRoutingChanges)
{
    widgets_test::TestProcessor processor;
    auto* alpha = processor.getState().getParameter ("alpha");
    auto* beta = processor.getState().getParameter ("beta");
    auto* gain = processor.getState().getParameter ("gain");

    int depthDrags = 0, valueDrags = 0, deletedWhilePressed = 0;
    for (int sequence = 0; sequence < 1000; ++sequence)
    {
        // Seeding with sequence + 1 makes any failure reproducible from the sequence number the
        // assertion reports.
        juce::Random rng (sequence + 1);
        // Recorders, fakes and the knob are made fresh for each sequence. The processor is shared,
        // so parameter values carry over from one sequence to the next, but no gesture may be left
        // open.
        GestureRecorder alphaRecorder (*alpha), betaRecorder (*beta), gainRecorder (*gain);
        FakeRouting routes (beta), routing (gain);
        routes.hasRoute = true;
        // A start depth spread uniformly over -1..1.
        routes.depth = rng.nextFloat() * 2.0f - 1.0f;

        auto knob = std::make_unique<Knob> (rng.nextInt (4), rng.nextBool(), rng.nextBool());
        knob->attachToParameter (processor.getState(), "alpha");
        routes.install (*knob);
        if (rng.nextBool())
            knob->setModulationOverlaysProvider ([] { return std::vector<Knob::ModulationOverlay> { { {}, 0.25f, 0.0f, 0 } }; });

        Mouse mouse { *knob, {} };
        const auto somewhere = [&]
        {
            switch (rng.nextInt (3))
            {
                case 0: return onRing (*knob);
                case 1: return knob->getDialCentre();
                // A random point that may fall outside the knob's bounds.
                default: return juce::Point<float> (rng.nextFloat() * 104.0f, rng.nextFloat() * 100.0f);
            }
        };
        const juce::ModifierKeys pressMods[] = { left, ctrl, shift, alt, ctrl.withFlags (juce::ModifierKeys::shiftModifier) };

        // Between 4 and 33 steps, since nextInt (30) gives 0..29.
        const auto steps = 4 + rng.nextInt (30);
        for (int step = 0; step < steps; ++step)
        {
            // Out of ten: 0..1 change routing mode and 2 toggles modulation. While released, 3
            // double-clicks and 4..9 press. While pressed, 3..7 drag and 8..9 release.
            const auto action = rng.nextInt (10);
            if (action < 2)
            {
                // Routing mode changes: a source, source 0, or Escape.
                const auto which = rng.nextInt (3);
                if (which == 0)
                    knob->enterRoutingMode (1 + rng.nextInt (17), juce::Colours::orange, [&] { return routing.depth; },
                                            [&] { routing.begin(); }, [&] (float d) { routing.set (d); },
                                            [&] { routing.end(); });
                else if (which == 1)
                    knob->enterRoutingMode (0, {}, nullptr, nullptr, nullptr, nullptr);
                else
                    knob->exitRoutingMode();
            }
            else if (action == 2)
            {
                knob->setModulated (rng.nextBool());
            }
            else if (! mouse.pressed)
            {
                if (action == 3)
                {
                    // A double-click only while released; continue skips the press counters below.
                    knob->mouseDoubleClick (knob_test::mouseEvent (*knob, knob->getDialCentre(), left, knob->getDialCentre(), 2));
                    continue;
                }
                mouse.press (somewhere(), pressMods[rng.nextInt (5)]);
                // Records how each press was taken, for the coverage floors checked after the
                // loop.
                depthDrags += knob->isDepthDragActive() ? 1 : 0;
                valueDrags += knob->isDepthDragActive() ? 0 : 1;
            }
            else if (action < 8)
            {
                mouse.drag (somewhere(), rng.nextBool() ? left : shift);
            }
            else
            {
                mouse.release (somewhere());
            }
        }

        // Half of the sequences that end pressed destroy the knob with no release; the rest
        // release first. In both cases reset() must close anything left open.
        if (mouse.pressed && rng.nextBool())
            ++deletedWhilePressed;
        else if (mouse.pressed)
            mouse.release (somewhere());
        knob.reset();

        // ASSERT stops at the first unbalanced sequence, so the report names a single seed along
        // with its first fault.
        for (auto* r : { &alphaRecorder, &betaRecorder, &gainRecorder })
            ASSERT_TRUE (r->balanced()) << "sequence " << sequence << ": "
                                        << (r->faults.empty() ? "left open" : r->faults.front());
    }

    // The runs really exercised every path.
    EXPECT_GT (depthDrags, 500);
    // Floors for 1000 sequences. They fail if the random mix stops reaching a path, and they are
    // not exact expectations.
    EXPECT_GT (valueDrags, 500);
    EXPECT_GT (deletedWhilePressed, 50);
}

//==================================================================================================
namespace
{
// A drag with only a description: no source component and a default position.
juce::DragAndDropTarget::SourceDetails dragOf (const juce::var& description)
{
    return { description, nullptr, {} };
}
} // namespace

// A drop whose description names a source, either by integer index or by key, is passed to the
// drop callback. An accepted drop marks the knob modulated, starts a pulse and opens the menu. The
// cases accept indices 5 and 17 but refuse 0 and 18. Keys must match in case, and a double is
// refused even when it is whole.
TEST (KnobDrop, AcceptedDropMarksModulatedPulsesForASecondAndOpensTheMenu)
{
    // Opening the popup menu needs a display; the macro decides whether its absence skips or fails
    // the test.
    if (std::getenv ("DISPLAY") == nullptr)
        VANTREL_SKIP_OR_FAIL ("the menu needs a display");

    struct Case
    {
        const char* name;
        juce::var description;
        int expectedSource; // 0: refused before the hook
    };
    const Case cases[] = {
        { "integer index", juce::var (5), 5 },
        { "source key", juce::var ("lfo1"), 5 },
        { "last key", juce::var ("unisonVoiceIndex"), 17 },
        { "index 18", juce::var (18), 0 },
        { "index 0", juce::var (0), 0 },
        { "unknown key", juce::var ("lfo9"), 0 },
        { "key of the wrong case", juce::var ("LFO1"), 0 },
        { "a number that is not an integer", juce::var (5.0), 0 },
    };

    for (const auto& c : cases)
    {
        TestWindow window (200, 160);
        Knob knob;
        window.addAndMakeVisible (knob);
        ASSERT_TRUE (window.showAndWait());
        juce::Array<int> dropped;
        knob.setSourceDropCallback ([&] (int source)
                                    {
                                        dropped.add (source);
                                        return true;
                                    });
        knob.setModulationDropEnabled (true);

        const auto details = dragOf (c.description);
        // Interest is decided before any callback runs, so refused descriptions never reach the
        // callback.
        EXPECT_EQ (knob.isInterestedInDragSource (details), c.expectedSource != 0) << c.name;
        knob.itemDragEnter (details);
        // Hovering starts on enter whatever the description, and ends on the drop whether or not
        // the drop is accepted.
        EXPECT_TRUE (knob.isDragHovering());
        knob.itemDropped (details);
        EXPECT_FALSE (knob.isDragHovering());

        if (c.expectedSource == 0)
        {
            EXPECT_TRUE (dropped.isEmpty()) << c.name;
            EXPECT_FALSE (knob.isModulated()) << c.name;
            EXPECT_FALSE (knob.isPulsing()) << c.name;
            // Pumps messages first, so that a menu opened asynchronously would have appeared
            // before checking that none did.
            pumpMessages (60);
            EXPECT_FALSE (knob_test::closeMenus()) << c.name;
            continue;
        }

        EXPECT_EQ (dropped, juce::Array<int> { c.expectedSource }) << c.name;
        EXPECT_TRUE (knob.isModulated()) << c.name;
        EXPECT_TRUE (knob.isPulsing()) << c.name;
        // dismissAllActiveMenus returns true only when it closed a menu. This therefore waits for
        // the menu to open and closes it before the next case.
        EXPECT_TRUE (pumpUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); })) << "menu opened: " << c.name;
    }

    // The pulse lasts one second and then stops its timer.
    TestWindow window (200, 160);
    Knob knob;
    window.addAndMakeVisible (knob);
    knob.setSourceDropCallback ([] (int) { return true; });
    knob.setModulationDropEnabled (true);
    const auto started = juce::Time::getMillisecondCounter();
    knob.itemDropped (dragOf (3));
    ASSERT_TRUE (pumpUntil ([&] { return ! knob.isPulsing(); }, 3000));
    const auto lasted = juce::Time::getMillisecondCounter() - started;
    EXPECT_GE (lasted, 1000u);
    EXPECT_LT (lasted, 1500u);
    // Closes the menu this drop opened.
    knob_test::closeMenus();
}

// A callback that returns false refuses the route: the knob stays unmodulated, does not pulse and
// opens no menu. Disabling drops during a hover clears both the hover and the drop highlight.
TEST (KnobDrop, RefusedOrDisabledDropsChangeNothing)
{
    Knob knob;
    int calls = 0;
    knob.setSourceDropCallback ([&] (int)
                                {
                                    ++calls;
                                    return false; // no route could be made
                                });
    EXPECT_FALSE (knob.isInterestedInDragSource (dragOf (5))) << "drops are off until enabled";

    knob.setModulationDropEnabled (true);
    knob.setDropHighlight (true, juce::Colours::red);
    knob.itemDropped (dragOf (5));
    EXPECT_EQ (calls, 1);
    EXPECT_FALSE (knob.isModulated());
    EXPECT_FALSE (knob.isPulsing());
    pumpMessages (60);
    EXPECT_FALSE (knob_test::closeMenus());

    knob.itemDragEnter (dragOf (5));
    knob.setModulationDropEnabled (false);
    EXPECT_FALSE (knob.isDragHovering());
    EXPECT_FALSE (knob.isDropHighlighted());
}

namespace
{
/** A window content that can run drags, with a source chip stand-in that drags a description. */
struct DragHost : juce::Component, juce::DragAndDropContainer
{
    // Starts a drag through the nearest drag container on a drag event, and not again while a drag
    // is already active.
    struct Source : juce::Component
    {
        juce::var description;
        void mouseDrag (const juce::MouseEvent&) override
        {
            if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
                if (! container->isDragAndDropActive())
                    container->startDragging (description, this);
        }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::orange); }
    };

    Source source;
    // The host is both the source's parent and the drag container, so findParentDragContainerFor
    // reaches it from the source.
    DragHost() { addAndMakeVisible (source); }
};
} // namespace

// A real drag driven by synthetic X input: press on the source, move to the knob's dial centre in
// eight steps, then release. The key "filterEnv" is expected to arrive as source 8.
TEST (KnobDrop, RealDragFromASourceOntoTheKnob)
{
    REQUIRE_X_INPUT();
    TestWindow window (320, 180);
    DragHost host;
    window.addAndMakeVisible (host);
    host.setBounds (window.getLocalBounds());
    host.source.setBounds (10, 10, 60, 30);
    host.source.description = "filterEnv";

    Knob knob;
    host.addAndMakeVisible (knob);
    knob.setTopLeftPosition (180, 40);
    knob.setModulationDropEnabled (true);
    juce::Array<int> dropped;
    knob.setSourceDropCallback ([&] (int s)
                                {
                                    dropped.add (s);
                                    return true;
                                });
    ASSERT_TRUE (window.showAndWait());

    const auto from = TestWindow::screenPointOf (host.source, { 30, 15 });
    const auto to = TestWindow::screenPointOf (knob, knob.getDialCentre().toInt());
    xinput->moveTo (from);
    xinput->pressButton();
    // Moving in steps gives the framework several drag events. The first of them starts the drag
    // in Source::mouseDrag; the later ones carry it over the knob.
    for (int i = 1; i <= 8; ++i)
        xinput->moveTo (from + (to - from) * i / 8);
    EXPECT_TRUE (pumpUntil ([&] { return knob.isDragHovering(); }));
    xinput->releaseButton();

    EXPECT_TRUE (pumpUntil ([&] { return dropped.size() == 1; }));
    EXPECT_EQ (dropped, juce::Array<int> { 8 });
    EXPECT_TRUE (knob.isModulated());
    EXPECT_TRUE (pumpUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }));
    // Parks the pointer at the screen origin, away from the next test's window.
    xinput->moveTo ({ 0, 0 });
}

//==================================================================================================
namespace
{
/** The menu as lines: "header:...", "sep", "item:<id>:<text>[:ticked]", "custom:<id>", and for a
    submenu "sub:<text>" followed by its items indented with "  ". */
juce::StringArray describeMenu (const juce::PopupMenu& menu, const juce::String& indent = {})
{
    juce::StringArray lines;
    // The checks run in this order, so each item is described by the first kind it matches. A
    // plain item that is disabled gains ":disabled".
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.add (indent + "sep");
        else if (item.isSectionHeader)
            lines.add (indent + "header:" + item.text);
        else if (item.subMenu != nullptr)
        {
            lines.add (indent + "sub:" + item.text);
            lines.addArray (describeMenu (*item.subMenu, indent + "  "));
        }
        else if (item.customComponent != nullptr)
            lines.add (indent + "custom:" + juce::String (item.itemID));
        else
            lines.add (indent + "item:" + juce::String (item.itemID) + ":" + item.text + (item.isEnabled ? "" : ":disabled"));
    }
    return lines;
}
} // namespace

// The context menu follows the installed hooks. A bare knob shows only value items 3 to 6. Source
// hooks add the "Modulate from" submenu, with IDs from 101 for the listed sources, plus MIDI learn
// (2) and reveal (7). A route adds the header, the depth slider as custom item 300 and remove (8).
// Extra items come last.
TEST (KnobMenu, ItemsFollowTheInstalledHooks)
{
    const juce::StringArray valueItems { "item:3:Reset to default", "item:4:Copy value", "item:5:Paste value",
                                         "item:6:Enter value..." };
    const juce::StringArray submenu { "sub:Modulate from", "  item:101:Velocity", "  item:102:Key", "  item:103:Mod wheel" };

    {
        Knob bare;
        EXPECT_EQ (describeMenu (bare.createContextMenu()), valueItems);
    }
    {
        // Sources but no route yet: only the submenu, no header, no depth item, no remove.
        Knob knob;
        FakeRouting routes;
        routes.install (knob);
        juce::StringArray expected (submenu);
        expected.add ("item:2:MIDI learn");
        expected.addArray (valueItems);
        expected.addArray ({ "sep", "item:7:Reveal in matrix" });
        EXPECT_EQ (describeMenu (knob.createContextMenu()), expected);
    }
    {
        // A route: header, depth slider, submenu, remove; MIDI learn running; extra items last.
        Knob knob (Knob::standard, false, true);
        FakeRouting routes;
        routes.hasRoute = true;
        routes.depth = 0.35f;
        routes.install (knob);
        knob.setMidiLearnActive (true);
        knob.setExtraMenuItems ([] (juce::PopupMenu& m) { m.addItem (900, "Cents"); });
        // The header shows the route's depth as a percent, so 0.35 reads 35%.
        juce::StringArray expected { "header:Modulating: Velocity 35%", "custom:300", "sep" };
        expected.addArray (submenu);
        // With MIDI learn active, item 2 reads "Cancel MIDI learn".
        expected.addArray ({ "item:8:Remove modulation", "sep", "item:2:Cancel MIDI learn" });
        expected.addArray (valueItems);
        expected.addArray ({ "sep", "item:7:Reveal in matrix", "sep", "item:900:Cents" });
        EXPECT_EQ (describeMenu (knob.createContextMenu()), expected);

        // The depth slider is the second item, after the header, so two calls to next() reach it.
        const auto menu = knob.createContextMenu();
        juce::PopupMenu::MenuItemIterator it (menu);
        it.next();
        it.next();
        auto* depth = dynamic_cast<DepthSliderItem*> (it.getItem().customComponent.get());
        ASSERT_NE (depth, nullptr);
        EXPECT_FLOAT_EQ (depth->getDepth(), 0.35f);
        EXPECT_EQ (depth->getColour(), routes.colour);
        knob.setMidiLearnActive (false);
    }
    {
        // A route summary without the setter hooks: header and remove, no depth item.
        Knob knob;
        // Only a source list and a description hook. The expected menu is the header from the
        // description, the submenu, a separator and the value items: no depth item, no remove, no
        // MIDI learn and no reveal.
        knob.setModulationSources ({ "Velocity" }, [] (int) {});
        knob.setModulationDescription ([] { return juce::String ("LFO 1"); }, nullptr);
        EXPECT_EQ (describeMenu (knob.createContextMenu()),
                   juce::StringArray ({ "header:LFO 1", "sub:Modulate from", "  item:101:Velocity", "sep",
                                        "item:3:Reset to default", "item:4:Copy value", "item:5:Paste value",
                                        "item:6:Enter value..." }));
    }
}

// Menu results act through the hooks: 102 assigns source 2, 2 starts learn, 7 reveals and 8
// removes, while 104, 0 and 300 log nothing. Value items 3 to 5 change alpha, and the recorder
// must end balanced.
TEST (KnobMenu, ResultsActThroughHooksAndTheValue)
{
    widgets_test::TestProcessor processor;
    auto* alpha = processor.getState().getParameter ("alpha");
    GestureRecorder recorder (*alpha);
    Knob knob;
    knob.attachToParameter (processor.getState(), "alpha");
    FakeRouting routes;
    routes.install (knob);

    knob.handleMenuResult (102); // "Key"
    EXPECT_EQ (routes.log.joinIntoString (","), "assign 2");
    EXPECT_TRUE (knob.isModulated());
    knob.handleMenuResult (104); // past the list: nothing
    knob.handleMenuResult (2);
    knob.handleMenuResult (7);
    knob.handleMenuResult (0);
    knob.handleMenuResult (300);
    knob.handleMenuResult (8);
    EXPECT_EQ (routes.log.joinIntoString (","), "assign 2,learn,reveal,remove");
    EXPECT_FALSE (knob.isModulated());

    knob.setValue (0.8, juce::sendNotificationSync);
    // Clearing the recorder's faults after each direct setValue leaves only the faults raised by
    // the menu result itself.
    recorder.faults.clear();
    // Reset to default returns alpha to 0.5.
    knob.handleMenuResult (3);
    EXPECT_FLOAT_EQ (alpha->getValue(), 0.5f);

    // The clipboard needs a display, so copy and paste are checked only when one is available.
    if (std::getenv ("DISPLAY") != nullptr)
    {
        knob.setValue (0.125, juce::sendNotificationSync);
        recorder.faults.clear();
        knob.handleMenuResult (4);
        // Copy writes the value as text, 0.125 here.
        EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "0.125");
        knob.setValue (0.9, juce::sendNotificationSync);
        recorder.faults.clear();
        knob.handleMenuResult (5);
        EXPECT_FLOAT_EQ (alpha->getValue(), 0.125f);

        // Paste reads the leading number; 7.5 is above alpha's 0..1 range and lands on 1.
        juce::SystemClipboard::copyTextToClipboard ("7.5 and more");
        knob.handleMenuResult (5);
        EXPECT_FLOAT_EQ (alpha->getValue(), 1.0f) << "clamped into the range";

        // Text with no leading number reads as 0, the nearest value in range 20..20000 is 20.
        Knob wide;
        wide.setRange (20.0, 20000.0, 0.0);
        wide.setValue (440.0, juce::dontSendNotification);
        juce::SystemClipboard::copyTextToClipboard ("abc");
        wide.handleMenuResult (5);
        EXPECT_EQ (wide.getValue(), 20.0);
    }
    EXPECT_TRUE (recorder.balanced()) << (recorder.faults.empty() ? "open" : recorder.faults.front());
}

// A right-click in routing mode opens the menu instead of starting a depth drag, so no routing
// hook runs.
TEST (KnobMenu, RightClickOpensTheMenuAlsoInRoutingMode)
{
    REQUIRE_X_INPUT();
    TestWindow window (200, 160);
    Knob knob;
    window.addAndMakeVisible (knob);
    FakeRouting routing;
    knob.enterRoutingMode (4, juce::Colours::green, [] { return 0.0f; }, [&] { routing.begin(); },
                           [&] (float d) { routing.set (d); }, [&] { routing.end(); });
    ASSERT_TRUE (window.showAndWait());

    xinput->moveTo (TestWindow::screenPointOf (knob, knob.getDialCentre().toInt()));
    xinput->pressButton (3);
    xinput->releaseButton (3);
    EXPECT_TRUE (pumpUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }));
    EXPECT_TRUE (routing.log.isEmpty());
    EXPECT_FALSE (knob.isDepthDragActive());
    xinput->moveTo ({ 0, 0 });
}

//==================================================================================================
namespace
{
// Counts exact matches of an entry in a log, used to check that begin and end each occur exactly
// once.
int countOf (const juce::StringArray& log, const juce::String& entry)
{
    int n = 0;
    for (const auto& line : log)
        n += line == entry ? 1 : 0;
    return n;
}

// Searches each desktop component's tree depth-first for a depth slider item. An open menu is one
// of those desktop components, so this returns null once the menu has gone.
DepthSliderItem* findDepthItem()
{
    std::function<DepthSliderItem* (juce::Component*)> search = [&] (juce::Component* c) -> DepthSliderItem*
    {
        if (auto* item = dynamic_cast<DepthSliderItem*> (c))
            return item;
        for (auto* child : c->getChildren())
            if (auto* found = search (child))
                return found;
        return nullptr;
    };

    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* found = search (desktop.getComponent (i)))
            return found;
    return nullptr;
}

/** A modulated knob with a route in a window, and its menu opened by a real right-click. */
class DepthItem : public ::testing::Test
{
protected:
    // Opens the knob's menu with a real right-click at the dial centre, then waits until the depth
    // item exists and is showing. The extra pump lets the menu finish appearing before the tests
    // move the pointer onto it.
    void SetUp() override
    {
        xinput = widgets_test::XInput::get();
        if (xinput == nullptr)
            VANTREL_SKIP_OR_FAIL ("no X display with the XTest extension (run under xvfb-run)");

        window = std::make_unique<TestWindow> (200, 160);
        knob = std::make_unique<Knob> (Knob::standard, false, true);
        window->addAndMakeVisible (*knob);
        knob->setTopLeftPosition (20, 20);
        routes.hasRoute = true;
        // Depth 0 matches itemPoint (0.0f), the point where every test presses.
        routes.depth = 0.0f;
        routes.install (*knob);
        ASSERT_TRUE (window->showAndWait());

        xinput->moveTo (TestWindow::screenPointOf (*knob, knob->getDialCentre().toInt()));
        xinput->pressButton (3);
        xinput->releaseButton (3);
        ASSERT_TRUE (pumpUntil ([&] { return (item = findDepthItem()) != nullptr && item->isShowing(); }));
        pumpMessages (100);
    }

    void TearDown() override
    {
        knob_test::closeMenus();
        if (xinput != nullptr)
        {
            // A release that lands after its menu window has gone reaches no window, so the
            // framework still believes the button is down; a click of our own puts that right.
            xinput->click (TestWindow::screenPointOf (*window, { 190, 150 }));
            xinput->moveTo ({ 0, 0 });
        }
        knob.reset();
        window.reset();
    }

    // Maps a depth in -1..1 to a screen point. The track is taken as the item's width less 8
    // pixels on each side, with depth 0 at its middle. For a 200-pixel item, half is 92, so depth
    // 0.5 lands at x = 8 + 92 + 46 = 146, at half the height.
    juce::Point<int> itemPoint (float depth) const
    {
        const auto half = (static_cast<float> (item->getWidth()) - 16.0f) * 0.5f;
        return item->localPointToGlobal (juce::Point<int> (juce::roundToInt (8.0f + half + half * depth), item->getHeight() / 2));
    }

    widgets_test::XInput* xinput = nullptr;
    std::unique_ptr<TestWindow> window;
    std::unique_ptr<Knob> knob;
    FakeRouting routes;
    DepthSliderItem* item = nullptr;
};
} // namespace

// Pressing at depth 0 and moving to 0.5 brings routes.depth within 0.02 of 0.5. Releasing then
// closes the menu, leaving one begin first and one end last.
TEST_F (DepthItem, DragSetsTheDepthAndReleaseClosesTheMenu)
{
    xinput->moveTo (itemPoint (0.0f));
    xinput->pressButton();
    xinput->moveTo (itemPoint (0.5f));
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (routes.depth - 0.5f) < 0.02f; })) << routes.depth;
    xinput->releaseButton();
    EXPECT_TRUE (pumpUntil ([] { return findDepthItem() == nullptr; }));
    EXPECT_EQ (routes.log[0], "begin");
    EXPECT_EQ (routes.log[routes.log.size() - 1], "end");
    EXPECT_EQ (countOf (routes.log, "begin"), 1);
    EXPECT_EQ (countOf (routes.log, "end"), 1);
}

// A gesture begun on the item must still end exactly once when the menu is closed while the button
// is down.
TEST_F (DepthItem, MenuDismissedMidDragStillEndsTheGesture)
{
    xinput->moveTo (itemPoint (0.0f));
    xinput->pressButton();
    xinput->moveTo (itemPoint (-0.4f));
    // Waits for both the begin and the item's own drag state, so that the menu really is closed
    // mid-drag.
    ASSERT_TRUE (pumpUntil ([&] { return routes.log.contains ("begin") && item->isDragging(); }));

    EXPECT_TRUE (knob_test::closeMenus()); // Escape, a host closing the editor...
    EXPECT_TRUE (pumpUntil ([] { return findDepthItem() == nullptr; }));
    xinput->releaseButton();
    pumpMessages (50);
    EXPECT_EQ (routes.log[0], "begin");
    EXPECT_EQ (routes.log[routes.log.size() - 1], "end");
    EXPECT_EQ (countOf (routes.log, "begin"), 1);
    EXPECT_EQ (countOf (routes.log, "end"), 1);
}

// Destroying the knob while its menu item is being dragged must close the menu and end the gesture
// exactly once.
TEST_F (DepthItem, KnobDeletedMidDragStillEndsTheGesture)
{
    xinput->moveTo (itemPoint (0.0f));
    xinput->pressButton();
    xinput->moveTo (itemPoint (0.3f));
    ASSERT_TRUE (pumpUntil ([&] { return item->isDragging(); }));

    knob.reset(); // the page went away under the open menu
    EXPECT_TRUE (pumpUntil ([] { return findDepthItem() == nullptr; }));
    xinput->releaseButton();
    pumpMessages (50);
    EXPECT_EQ (routes.log[0], "begin");
    EXPECT_EQ (routes.log[routes.log.size() - 1], "end");
    EXPECT_EQ (countOf (routes.log, "begin"), 1);
    EXPECT_EQ (countOf (routes.log, "end"), 1) << routes.log.joinIntoString (",");
}

// depthText rounds to the nearest whole percent and always shows a sign, so -0.004 reads "+0%".
// The constructor clamps a depth of 3 to 1, and a transparentBlack colour reads back as white. The
// ideal size is 200 by 24.
TEST (DepthSliderItem, TextIsTheNearestSignedPercent)
{
    EXPECT_EQ (DepthSliderItem::depthText (0.35f), "+35%");
    EXPECT_EQ (DepthSliderItem::depthText (-0.2f), "-20%");
    EXPECT_EQ (DepthSliderItem::depthText (0.0f), "+0%");
    EXPECT_EQ (DepthSliderItem::depthText (-0.004f), "+0%");
    EXPECT_EQ (DepthSliderItem::depthText (1.0f), "+100%");

    DepthSliderItem clamped (juce::Colours::transparentBlack, 3.0f, nullptr, nullptr, nullptr);
    EXPECT_EQ (clamped.getDepth(), 1.0f);
    EXPECT_EQ (clamped.getColour(), juce::Colours::white);
    int w = 0, h = 0;
    clamped.getIdealSize (w, h);
    EXPECT_EQ (w, 200);
    EXPECT_EQ (h, 24);
}

//==================================================================================================
TEST (KnobTooltip, ComposesBaseSummaryAndRoutingHint)
{
    // The tooltip is the base text, then a newline, then either the route summary with its usage
    // hint or, in routing mode, the routing hint. With no route and no base text it is empty.
    Knob knob;
    FakeRouting routes;
    routes.install (knob);
    EXPECT_EQ (knob.getTooltip(), "");

    // The summary appears once the route exists and the knob is modulated; a depth of 0.5 reads
    // 50%.
    routes.hasRoute = true;
    routes.depth = 0.5f;
    knob.setModulated (true);
    EXPECT_EQ (knob.getTooltip(), "Modulating: Velocity 50%  -  Ctrl-drag to adjust, right-click for slots");

    knob.setTooltip ("Filter cutoff");
    EXPECT_EQ (knob.getTooltip(), "Filter cutoff\nModulating: Velocity 50%  -  Ctrl-drag to adjust, right-click for slots");

    routes.depth = -0.25f; // the summary follows the route without another setter call
    EXPECT_EQ (knob.getTooltip(), "Filter cutoff\nModulating: Velocity -25%  -  Ctrl-drag to adjust, right-click for slots");

    // Routing mode replaces the summary with its own hint while it lasts, and the summary returns
    // on exit.
    knob.enterRoutingMode (3, juce::Colours::red, nullptr, nullptr, [] (float) {}, nullptr);
    EXPECT_EQ (knob.getTooltip(), "Filter cutoff\nRouting mode - drag to set depth, Esc to exit");
    knob.exitRoutingMode();

    knob.setModulated (false);
    EXPECT_EQ (knob.getTooltip(), "Filter cutoff");
}

// Counts the knob's repaint requests, not its paints: a loaded X server's late exposes paint a
// window again through no fault of the knob.
TEST (KnobRefresh, SettersRepaintOnlyOnARealChange)
{
    // Only repaint requests are recorded. The recorder makes the knob visible so that requests
    // happen with no window.
    Knob knob (Knob::standard, false, true);
    knob.setBounds (0, 0, 200, 160);
    auto& requests = RepaintRecorder::install (knob);
    // Settles the state first, so the loop below repeats values the knob already holds.
    knob.setModulatedValue (0.4);
    knob.setLabel ("CUTOFF");
    knob.setDropHighlight (false, juce::Colours::red);
    pumpMessages (20);

    // What the editor's refresh does 20 times a second, with nothing changing.
    requests.areas.clear();
    for (int i = 0; i < 10; ++i)
    {
        knob.setModulated (true);
        // Alternates 0.4 and 0.4004: a change this small must request no repaint, while the move
        // from 0.4 to 0.6 below must request one.
        knob.setModulatedValue (0.4 + 0.0004 * (i % 2));
        knob.setMidiLearnActive (false);
        knob.setModulationDropEnabled (false);
        knob.setDropHighlight (false, juce::Colours::red);
        knob.setLabel ("CUTOFF");
        knob.setTooltip ("Cutoff");
        knob.setCompactLabel (false);
        pumpMessages (20);
    }
    EXPECT_TRUE (requests.areas.empty()) << requests.areas.size() << " repaints asked for";

    requests.areas.clear();
    knob.setModulatedValue (0.6);
    // Waits up to 500 ms, so the request may come from a later message as well as from the setter
    // itself.
    EXPECT_TRUE (pumpUntil ([&] { return ! requests.areas.empty(); }, 500));
    requests.areas.clear();
    knob.setModulated (false);
    EXPECT_TRUE (pumpUntil ([&] { return ! requests.areas.empty(); }, 500));
}
