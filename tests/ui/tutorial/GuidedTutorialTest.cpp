// The guided tutorial that routes LFO 1 to the filter cutoff: its two steps on the card, the ring
// and the dimming, "Assign for me", completion by the user's own route, and every way it ends.
// It points at the Sound page's own cutoff knob.

#include "processor/ModulationRouting.h"
#include "ui/cards/MatrixHelpers.h"
#include "ui/pages/cards/ModulationWiring.h"
#include "ui/rig/EditorRig.h"
#include "ui/rig/Lookup.h"
#include "ui/pages/sound/SingleCanvasView.h"
#include "ui/pages/sound/VoiceFilterPanel.h"
#include "widgets/harness/GestureRecorder.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"

#include "corvel/widgets/Knob.h"

#include <cmath>

namespace vantrel::test
{
namespace
{
using ui::MainPage;
using ui::OverlayKind;
using juce::Rectangle;
using widgets_test::pumpUntil;
using widgets_test::XInput;

constexpr int lfo = 5, cutoff = 1;
const juce::String tutorial { "modulate-filter-cutoff" };
const juce::String firstStep { "Start with LFO 1." }, secondStep { "Drag LFO 1 onto Filter Cutoff." };
const juce::String routeMade { "LFO 1 now modulates Filter Cutoff" };
const juce::String matrixFull { "Matrix is full. Clear a route before adding another." };
const Rectangle<int> knobInContent { 220, 454, 104, 108 };

/** Counts the presses that reach the Sound page or anything on it. */
struct PressCounter : juce::MouseListener
{
    int presses = 0;
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
};

/** The editor on its Sound page, with a clock the test steps for the tutorial's first step. */
class Tutorial : public EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        editor = openEditor();
        editor->setTutorialDelayedCall ([this] (int ms, std::function<void()> call) { pending.push_back ({ now + ms, std::move (call) }); });
        soundPage = dynamic_cast<ui::views::SingleCanvasView*> (editor->getWorkspace().getPageComponent (0));
        ASSERT_NE (soundPage, nullptr);
        soundPage->addMouseListener (&pressCounter, true);
    }

    void TearDown() override
    {
        if (soundPage != nullptr)
            soundPage->removeMouseListener (&pressCounter);
        editor.reset();
        EditorRig::TearDown();
    }

    corvel::widgets::Knob& cutoffKnob()
    {
        auto* filter = dynamic_cast<ui::widgets::VoiceFilterPanel*> (soundPage->getCard (ui::views::SingleCanvasView::voiceFilter));
        return filter->getCutoffKnob();
    }

    /** Runs, in time order, every delayed call due by then (the tutorial's clock stands at ms). */
    void advanceTo (int ms)
    {
        for (;;)
        {
            auto due = std::min_element (pending.begin(), pending.end(), [] (auto& a, auto& b) { return a.first < b.first; });
            if (due == pending.end() || due->first > ms)
                break;
            now = due->first;
            auto call = std::move (due->second);
            pending.erase (due);
            call();
        }
        now = ms;
    }

    ui::Editor::CoachOverlay& coach() { return editor->getCoachOverlay(); }
    juce::StringArray toasts() { return toastTexts (editor->getContent()); }
    int choice (const juce::String& id) { return choiceParameterIndex (processor().apvts, id); }
    float plain (const juce::String& id) { return getParameterPlainValue (processor().apvts, id); }

    /** Every slot taken by a source other than LFO 1. */
    void fillMatrixWithoutLfo()
    {
        for (int slot = 1; slot <= 8; ++slot)
            route (processor(), slot, 1, 1, 30, 0.2f);
    }

    ui::views::SingleCanvasView* soundPage = nullptr;
    PressCounter pressCounter;
    std::unique_ptr<ui::Editor> editor;
    std::vector<std::pair<int, std::function<void()>>> pending;
    int now = 0;
};

juce::Component* focused() { return juce::Component::getCurrentlyFocusedComponent(); }
} // namespace

TEST_F (Tutorial, GuideMeShowsTheFirstStepOnTheLfoChipThenTheSecondOnTheKnob)
{
    editor->setActivePage (MainPage::matrix);
    editor->setOverlay (OverlayKind::help);
    ASSERT_TRUE (editor->getHelpPanel().getGuideButton().isVisible());
    editor->getHelpPanel().getGuideButton().onClick();

    EXPECT_EQ (editor->getOverlay(), OverlayKind::none);
    EXPECT_EQ (editor->getActivePage(), MainPage::sound);
    ASSERT_TRUE (editor->isTutorialRunning());
    EXPECT_TRUE (coach().isVisible());
    EXPECT_EQ (coach().getBounds(), Rectangle<int> (0, 0, 1368, 904));
    EXPECT_EQ (coach().getTitle(), "Guided tutorial");

    // The first step points at the footer's LFO 1 chip, the card just above it.
    const auto chip = editor->getContent().getLocalArea (&editor->getFooter(), editor->getFooter().lfoSourceBounds());
    EXPECT_EQ (coach().getTarget(), chip);
    EXPECT_EQ (coach().getStepText(), firstStep);
    EXPECT_EQ (coach().cardBounds().getY(), 712);
    EXPECT_EQ (coach().cardBounds().getBottom() + 16, chip.getY());
    EXPECT_FALSE (coach().getAssignButton().isVisible());
    EXPECT_EQ (coach().getCancelButton().getBounds(), coach().cardBounds().reduced (16).removeFromBottom (48).withWidth (104));

    advanceTo (1000);
    EXPECT_EQ (editor->getTutorialStep(), 1);
    EXPECT_EQ (coach().getStepText(), firstStep);

    // The second step rings the cutoff knob, with the card above it and both buttons in a row.
    advanceTo (1500);
    EXPECT_EQ (editor->getTutorialStep(), 2);
    EXPECT_EQ (coach().getStepText(), secondStep);
    EXPECT_EQ (coach().getTarget(), knobInContent);
    const Rectangle<int> card { 122, 310, 300, 128 };
    EXPECT_EQ (coach().cardBounds(), card);
    ASSERT_TRUE (coach().getAssignButton().isVisible());
    EXPECT_EQ (coach().getAssignButton().getBounds(), Rectangle<int> (138, 374, 160, 48));
    EXPECT_EQ (coach().getCancelButton().getBounds(), Rectangle<int> (306, 374, 100, 48));
    EXPECT_EQ (coach().getAssignButton().getTooltip(), "Create this modulation route.");
    EXPECT_EQ (coach().getCancelButton().getTitle(), "Cancel tutorial");

    // The ring lies 7 units outside the knob at every scale; beyond it the editor is dimmed.
    for (const auto scale : { 0.75f, 1.0f, 1.5f })
    {
        editor->setDisplayScale (scale);
        EXPECT_EQ (coach().getTarget(), knobInContent) << scale;
        const auto image = widgets_test::renderComponent (*editor);
        const auto y = juce::roundToInt (508.0f * scale);
        const auto ringX = (int) std::floor (213.0f * scale - 0.5f);
        EXPECT_TRUE (widgets_test::near (image.getPixelAt (ringX, y), ui::tokens().accentPrimary, 3))
            << scale << ": " << widgets_test::describe (image.getPixelAt (ringX, y));
        EXPECT_FALSE (widgets_test::near (image.getPixelAt ((int) std::floor (196.0f * scale), y), ui::tokens().accentPrimary, 40)) << scale;
    }
    editor->setDisplayScale (1.0f);

    const auto under = juce::Colour (0xff336699);
    const auto dimmed = widgets_test::renderComponent (coach(), under);
    for (const auto point : { juce::Point<int> (40, 40), { 700, 700 }, { 1300, 880 } })
        EXPECT_TRUE (widgets_test::near (dimmed.getPixelAt (point.x, point.y), widgets_test::blend (under, ui::tokens().bgGround, 0.48f)))
            << point.toString() << " " << widgets_test::describe (dimmed.getPixelAt (point.x, point.y));
    EXPECT_FALSE (widgets_test::near (dimmed.getPixelAt (card.getCentreX(), card.getY() + 8), widgets_test::blend (under, ui::tokens().bgGround, 0.48f), 6))
        << "the card is drawn over the dimming";
}

TEST_F (Tutorial, AssignForMeMakesTheRouteOrSaysTheMatrixIsFull)
{
    ASSERT_EQ (processor().findRouteSlot (lfo, cutoff), 0);
    ASSERT_EQ (choice ("mod2Source"), 0);
    setParameterPlainValue (processor().apvts, "lfo1Depth", 0.0f);

    editor->startTutorial (tutorial);
    advanceTo (1200);
    ASSERT_TRUE (coach().getAssignButton().isVisible());
    {
        widgets_test::GestureRecorder recorder (processor());
        coach().getAssignButton().onClick();
        EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    }
    const auto slot = processor().findRouteSlot (lfo, cutoff);
    EXPECT_EQ (slot, 2); // the default sound's first slot is taken
    EXPECT_EQ (choice ("mod2Source"), lfo);
    EXPECT_EQ (choice (modTargetDestParameterId (2, 1)), cutoff);
    EXPECT_NEAR (plain (modTargetDepthParameterId (2, 1)), 0.35f, 1.0e-4f);
    EXPECT_NEAR (plain ("lfo1Depth"), 1.0f, 1.0e-4f);
    EXPECT_FALSE (editor->isTutorialRunning());
    EXPECT_FALSE (coach().isVisible());
    EXPECT_EQ (toasts(), juce::StringArray (routeMade));
    editor->timerCallback(); // the route is there, but the tutorial has ended already
    EXPECT_EQ (toasts().size(), 1);

    // A matrix of other sources only: no tutorial, and the page and the overlay stay.
    clearMatrix (processor());
    fillMatrixWithoutLfo();
    editor->setActivePage (MainPage::matrix);
    editor->setOverlay (OverlayKind::help);
    editor->startTutorial (tutorial);
    EXPECT_FALSE (editor->isTutorialRunning());
    EXPECT_FALSE (coach().isVisible());
    EXPECT_EQ (editor->getActivePage(), MainPage::matrix);
    EXPECT_EQ (editor->getOverlay(), OverlayKind::help);
    EXPECT_EQ (toasts()[1], matrixFull);

    // LFO 1 holds a slot but all its targets are used: still full, unless its route is one of them.
    for (int target = 1; target <= 8; ++target)
        route (processor(), 3, lfo, target, 30 + target, 0.2f);
    editor->startTutorial (tutorial);
    EXPECT_FALSE (editor->isTutorialRunning());
    EXPECT_EQ (toasts().size(), 3);

    route (processor(), 3, lfo, 8, cutoff, 0.2f);
    editor->startTutorial (tutorial);
    EXPECT_TRUE (editor->isTutorialRunning());
    EXPECT_EQ (editor->getActivePage(), MainPage::sound);
    EXPECT_EQ (toasts().size(), 3);
    editor->timerCallback();
    EXPECT_FALSE (editor->isTutorialRunning());
    EXPECT_EQ (toasts()[3], routeMade);

    // The matrix fills up while the card shows: the button says so and ends the tutorial.
    fillMatrixWithoutLfo();
    route (processor(), 8, 0, 1, 0, 0.0f);
    editor->startTutorial (tutorial);
    ASSERT_TRUE (editor->isTutorialRunning());
    route (processor(), 8, 1, 1, 30, 0.2f);
    coach().getAssignButton().onClick();
    EXPECT_FALSE (editor->isTutorialRunning());
    EXPECT_EQ (toasts()[4], matrixFull);
    EXPECT_EQ (processor().findRouteSlot (lfo, cutoff), 0);

    // Only the one tutorial runs.
    clearMatrix (processor());
    editor->startTutorial ("another-tutorial");
    EXPECT_FALSE (editor->isTutorialRunning());
}

TEST_F (Tutorial, ARestartKeepsItsOwnTimingAndAStaleStepDoesNothing)
{
    editor->startTutorial (tutorial);
    advanceTo (600);
    editor->startTutorial (tutorial); // the first run's step is still waiting
    advanceTo (1700);
    EXPECT_EQ (editor->getTutorialStep(), 1);
    EXPECT_EQ (coach().getStepText(), firstStep);
    advanceTo (2100);
    EXPECT_EQ (editor->getTutorialStep(), 2);

    // Any refresh during the first step shows the second at once.
    editor->startTutorial (tutorial);
    editor->setSize (editor->getWidth() + 40, editor->getHeight() + 26);
    EXPECT_EQ (coach().getStepText(), secondStep);
    EXPECT_EQ (coach().getTarget(), knobInContent);

    // Switching pages ends it without a word; its waiting step does nothing later.
    editor->setActivePage (MainPage::sound);
    editor->startTutorial (tutorial);
    editor->getFooter().onPageSelected (MainPage::matrix);
    EXPECT_FALSE (editor->isTutorialRunning());
    EXPECT_FALSE (coach().isVisible());
    advanceTo (5000);
    EXPECT_FALSE (coach().isVisible());
    EXPECT_EQ (editor->getTutorialStep(), 0);
    processor().addModulationRoute (lfo, cutoff);
    editor->timerCallback();
    EXPECT_TRUE (toasts().isEmpty());

    // The editor may go before the step is due.
    clearMatrix (processor());
    editor->startTutorial (tutorial);
    soundPage->removeMouseListener (&pressCounter);
    soundPage = nullptr;
    editor.reset();
    advanceTo (10000);
}

TEST_F (Tutorial, EscapeAndCancelGiveTheFocusBack)
{
    REQUIRE_X_INPUT();
    EditorWindow window (*editor);
    ASSERT_TRUE (window.isFocused());
    auto& before = editor->getHeader().getCompareButton();
    before.setWantsKeyboardFocus (true);

    const auto startFrom = [&]
    {
        before.grabKeyboardFocus();
        EXPECT_EQ (focused(), &before);
        editor->startTutorial (tutorial);
        EXPECT_TRUE (pumpUntil ([&] { return focused() == &coach(); }));
    };

    startFrom();
    xinput->tapKey (XInput::escapeKey);
    EXPECT_TRUE (pumpUntil ([&] { return ! editor->isTutorialRunning(); }));
    EXPECT_EQ (focused(), &before);

    startFrom();
    advanceTo (now + 1200);
    xinput->click (widgets_test::TestWindow::screenPointOf (coach().getCancelButton(), { 20, 20 }));
    EXPECT_TRUE (pumpUntil ([&] { return ! editor->isTutorialRunning(); }));
    EXPECT_EQ (focused(), &before);
    EXPECT_TRUE (toasts().isEmpty());
}

TEST_F (Tutorial, TheCardTakesOnlyItsOwnClicksAndADragPastItFinishesTheTutorial)
{
    REQUIRE_X_INPUT();
    EditorWindow window (*editor);
    ASSERT_TRUE (window.isFocused());
    editor->startTutorial (tutorial);
    advanceTo (1200);
    const auto card = coach().cardBounds();
    const auto screen = [&] (juce::Point<int> contentPoint)
    { return widgets_test::TestWindow::screenPointOf (editor->getContent(), contentPoint); };

    // Inside the card, away from its buttons: nothing happens, and nothing underneath hears it.
    xinput->click (screen ({ card.getX() + 8, card.getY() + 8 }));
    widgets_test::pumpMessages (100);
    EXPECT_EQ (pressCounter.presses, 0);
    EXPECT_TRUE (editor->isTutorialRunning());

    // Outside it the page takes the press.
    xinput->click (screen ({ 60, 200 }));
    EXPECT_TRUE (pumpUntil ([&] { return pressCounter.presses == 1; }));
    EXPECT_TRUE (editor->isTutorialRunning());

    // The footer's LFO 1 chip dragged onto the knob makes the route; the next tick ends the tutorial.
    const auto chip = editor->getFooter().getSourceChip (0).getBounds() + editor->getFooter().getPosition();
    const auto start = screen (chip.getCentre());
    const auto knob = screen (knobInContent.getCentre());
    xinput->drag (start, knob, 6);
    EXPECT_TRUE (pumpUntil ([&] { return processor().findRouteSlot (lfo, cutoff) > 0; }, 5000));
    closeMenuOnceOpen(); // the knob offers its menu after a drop
    EXPECT_TRUE (pumpUntil ([&] { return ! editor->isTutorialRunning(); }, 5000));
    EXPECT_EQ (toasts(), juce::StringArray (routeMade));
    EXPECT_FALSE (cutoffKnob().isDropHighlighted());
}
} // namespace vantrel::test
