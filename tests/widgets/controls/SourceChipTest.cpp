// The draggable modulation source chip.

#include "corvel/widgets/SourceChip.h"
#include "widgets/controls/ControlsSupport.h"

#include <gtest/gtest.h>

using corvel::ColourRole;
using corvel::widgets::SourceChip;
using controls_test::countPixelsNear;
using widgets_test::probeColour;
using widgets_test::pumpMessages;
using widgets_test::pumpUntil;

namespace
{
// The hint added to the description while the chip is draggable.
const juce::String dragHint ("Dotted grip: drag to a destination, or press Return to choose a modulation destination.");

/** Records what is dropped on it. */
struct DropTarget : juce::Component, juce::DragAndDropTarget
{
    juce::Array<juce::var> dropped;
    // Accepts every drag, so a drop is always recorded.
    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDropped (const SourceDetails& details) override { dropped.add (details.description); }
};

// Provides the drag-and-drop container that the chip's drag runs in.
struct DragHost : juce::Component, juce::DragAndDropContainer
{
};

/** The handler is only handed out for a chip on the desktop; its factory is reachable this way. */
struct ExposedChip : SourceChip
{
    using SourceChip::SourceChip;
    using SourceChip::createAccessibilityHandler;
};
} // namespace

TEST (SourceChip, DescriptionTooltipAndHelpText)
{
    SourceChip chip ("lfo", "LFO 1");
    // A chip starts out 156 × 44 with a dragging-hand cursor.
    EXPECT_EQ (chip.getBounds(), juce::Rectangle<int> (0, 0, 156, 44));
    EXPECT_TRUE (chip.getWantsKeyboardFocus());
    EXPECT_EQ (chip.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    EXPECT_EQ (chip.getTitle(), "LFO 1");
    // The description is the label, a full stop, then the drag hint; the tooltip and help text
    // repeat it.
    EXPECT_EQ (chip.getDescription(), "LFO 1. " + dragHint);
    EXPECT_EQ (chip.getTooltip(), chip.getDescription());
    EXPECT_EQ (chip.getHelpText(), chip.getDescription());

    chip.setSource ("lfo", "LFO 1", "Low-frequency oscillator", juce::Colours::orange, false);
    // A source description replaces the label at the start of the text.
    EXPECT_EQ (chip.getDescription(), "Low-frequency oscillator. " + dragHint);

    chip.setDraggable (false);
    // A chip that cannot be dragged swaps the hint for the choose prompt and shows a pointing
    // hand.
    EXPECT_EQ (chip.getDescription(), "Low-frequency oscillator. Choose a modulation source.");
    EXPECT_EQ (chip.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ (chip.getTooltip(), chip.getDescription());

    chip.setSource ("", "", "", juce::Colours::transparentBlack, false);
    // With an empty source, only the prompt remains and the title is empty.
    EXPECT_EQ (chip.getDescription(), "Choose a modulation source.");
    EXPECT_EQ (chip.getTitle(), "");
}

TEST (SourceChip, KeysAndAccessibilityChoose)
{
    ExposedChip chip ("velocity", "Velocity");
    // Return and Space are consumed even when no chooser is set.
    EXPECT_TRUE (chip.keyPressed (juce::KeyPress (juce::KeyPress::returnKey))) << "consumed without a chooser";
    EXPECT_TRUE (chip.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));

    int chosen = 0;
    chip.setOnChoose ([&] { ++chosen; });
    EXPECT_TRUE (chip.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (chip.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (chip.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (chosen, 2);

    auto handler = chip.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
    // Both press and showMenu run the chooser, taking the count from 2 to 4.
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::showMenu));
    EXPECT_EQ (chosen, 4);
}

TEST (SourceChip, DragImageSizeAndOutline)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    SourceChip empty ("x", "");
    // A chip with an empty label makes a 72 × 34 drag image, and a long label is capped at 148
    // wide.
    EXPECT_EQ (empty.createDragImage().getWidth(), 72);
    EXPECT_EQ (empty.createDragImage().getHeight(), 34);

    SourceChip longLabel ("x", "A very long modulation source label indeed");
    EXPECT_EQ (longLabel.createDragImage().getWidth(), 148);

    // Without a colour the outline and the dot take the modulation ring colour.
    const auto image = empty.createDragImage();
    // (1, 17) is on the outline at the left edge, halfway down the 34-pixel height; the wide
    // tolerance allows for antialiasing.
    EXPECT_PIXEL (image, 1, 17, probeColour (ColourRole::accentModRing), 40);
    // (13, 17) lies inside the source dot.
    EXPECT_PIXEL (image, 13, 17, probeColour (ColourRole::accentModRing), 2);

    SourceChip coloured ("x", "Env");
    coloured.setSource ("x", "Env", "", juce::Colour (0xff20c040), false);
    EXPECT_PIXEL (coloured.createDragImage(), 13, 17, juce::Colour (0xff20c040), 2);
}

TEST (SourceChip, PaintsDotGripAndMutedStates)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    const juce::Colour green (0xff20c040);
    SourceChip chip ("env", "Env");
    chip.setSource ("env", "Env", "", green, false);

    // Filled dot at (16, 17) 10 across; grip dots in the right 28 pixels.
    auto image = widgets_test::renderComponent (chip);
    // (21, 22) is the centre of the 10-pixel dot: 16 + 5 and 17 + 5.
    EXPECT_PIXEL (image, 21, 22, green, 2);
    // The grip strip: 156 − 28 = 128.
    const juce::Rectangle<int> grip (128, 0, 28, 44);
    EXPECT_EQ (countPixelsNear (image, green, 30, grip), 0) << "grip in muted text while idle";
    EXPECT_GT (countPixelsNear (image, probeColour (ColourRole::textMuted), 60, grip), 6);

    // Muted: a hollow dot.
    chip.setSource ("env", "Env", "", green, true);
    image = widgets_test::renderComponent (chip);
    // A muted source leaves the dot's centre unfilled.
    EXPECT_FALSE (widgets_test::near (image.getPixelAt (21, 22), green, 30));

    // Not draggable: no grip.
    chip.setSource ("env", "Env", "", green, false);
    chip.setDraggable (false);
    image = widgets_test::renderComponent (chip);
    // Without a grip, at most a few muted pixels remain in the strip.
    EXPECT_LT (countPixelsNear (image, probeColour (ColourRole::textMuted), 60, grip), 3);

    // Compact: the smaller dot near the left edge.
    chip.setCompact (true);
    image = widgets_test::renderComponent (chip);
    // The compact dot's centre moves to x = 7.
    EXPECT_PIXEL (image, 7, 22, green, 2);
}

// ---------------------------------------------------------------------------------------------

class SourceChipInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pumpMessages (10);
        // The input tests need synthetic X input; without it they are skipped or fail.
        if (xinput == nullptr)
            VANTREL_SKIP_OR_FAIL ("no X display with the XTest extension (run under xvfb-run)");

        window = std::make_unique<widgets_test::TestWindow> (500, 200);
        window->addAndMakeVisible (host);
        host.setBounds (0, 0, 500, 200);
        host.addAndMakeVisible (chip);
        host.addAndMakeVisible (target);
        chip.setTopLeftPosition (20, 20);
        target.setBounds (300, 20, 150, 120);
        chip.setSource ("lfo", "LFO 1", "", juce::Colour (0xff20c040), false);
        chip.setOnChoose ([this] { ++chosen; });
        // The start callback records the id, the colour, and whether a drag was already active;
        // the end callback counts ends.
        chip.setDragCallbacks (
            [this] (const juce::String& id, juce::Colour c)
            {
                starts.add (id);
                startColours.add (c);
                dragActiveAtStart = host.isDragAndDropActive();
            },
            [this]
            {
                ++ends;
                dragActiveAtEnd = host.isDragAndDropActive();
            });
        // Each test begins only once the window is visible.
        ASSERT_TRUE (window->showAndWait());
    }

    // Presses at the chip's centre, moves in ten pumped steps, then releases, so the chip sees a
    // gradual drag rather than a jump.
    void dragChipTo (juce::Point<int> screenEnd)
    {
        const auto start = controls_test::screenCentre (chip);
        xinput->moveTo (start);
        pumpMessages (30);
        xinput->pressButton();
        pumpMessages (30);
        for (int i = 1; i <= 10; ++i)
        {
            // Integer steps: at i = 5 the pointer is halfway between start and end.
            xinput->moveTo (start + (screenEnd - start) * i / 10);
            pumpMessages (20);
        }
        xinput->releaseButton();
        pumpMessages (100);
    }

    widgets_test::XInput* xinput = widgets_test::XInput::get();
    std::unique_ptr<widgets_test::TestWindow> window;
    DragHost host;
    SourceChip chip { "lfo", "LFO 1" };
    DropTarget target;
    int chosen = 0;
    int ends = 0;
    juce::StringArray starts;
    juce::Array<juce::Colour> startColours;
    // Starts as true, so expecting false passes only after the start callback has stored its
    // value.
    bool dragActiveAtStart = true;
    bool dragActiveAtEnd = false;
};

TEST_F (SourceChipInput, AClickChoosesAndADragCarriesTheSource)
{
    xinput->click (controls_test::screenCentre (chip));
    ASSERT_TRUE (pumpUntil ([&] { return chosen == 1; }));
    EXPECT_TRUE (starts.isEmpty());
    EXPECT_EQ (ends, 0);
    // A press takes the keyboard focus.
    EXPECT_TRUE (chip.hasKeyboardFocus (false)) << "a press takes the focus";

    // Lets the earlier click settle before the drag begins.
    pumpMessages (400);
    dragChipTo (controls_test::screenCentre (target));
    ASSERT_TRUE (pumpUntil ([&] { return target.dropped.size() == 1; }));
    // With no provider, the drop carries the source id as a plain string.
    EXPECT_EQ (target.dropped[0].toString(), "lfo") << "the plain identifier without a provider";
    EXPECT_EQ (starts, juce::StringArray ("lfo"));
    EXPECT_EQ (startColours[0], juce::Colour (0xff20c040));
    EXPECT_FALSE (dragActiveAtStart) << "the start callback runs before the drag begins";
    EXPECT_EQ (ends, 1);
    EXPECT_EQ (chosen, 1) << "a release that ends a drag chooses nothing";
}

TEST_F (SourceChipInput, AProviderReplacesTheDescription)
{
    // The provider turns the id "lfo" into the integer 5, and that value is what the target
    // receives.
    chip.setDragDescriptionProvider ([] (const juce::String& id) { return juce::var (id == "lfo" ? 5 : 0); });
    dragChipTo (controls_test::screenCentre (target));
    ASSERT_TRUE (pumpUntil ([&] { return target.dropped.size() == 1; }));
    EXPECT_TRUE (target.dropped[0].isInt());
    EXPECT_EQ (static_cast<int> (target.dropped[0]), 5);
    EXPECT_EQ (ends, 1);
}

TEST_F (SourceChipInput, AMovedPressWithoutADragRunsNothing)
{
    chip.setDraggable (false);
    // A chip that cannot be dragged starts no drag, even when the press moves all the way to the
    // target.
    dragChipTo (controls_test::screenCentre (target));
    pumpMessages (100);
    EXPECT_TRUE (target.dropped.isEmpty());
    EXPECT_TRUE (starts.isEmpty());
    EXPECT_EQ (ends, 0);
    EXPECT_EQ (chosen, 0);

    // Released without moving, the non-draggable chip still chooses.
    pumpMessages (400);
    // A press and release in place still runs the chooser.
    xinput->click (controls_test::screenCentre (chip));
    EXPECT_TRUE (pumpUntil ([&] { return chosen == 1; }));
}

TEST_F (SourceChipInput, TheChooserMayDeleteTheChip)
{
    auto owned = std::make_unique<SourceChip> ("lfo", "LFO 1");
    host.addAndMakeVisible (*owned);
    owned->setTopLeftPosition (20, 100);
    // The chooser deletes the chip that is running it, from inside its own callback.
    owned->setOnChoose ([&] { owned.reset(); });
    xinput->click (controls_test::screenCentre (*owned));
    EXPECT_TRUE (pumpUntil ([&] { return owned == nullptr; }));
    // Pumps the messages left over after the deletion.
    pumpMessages (50);
}
