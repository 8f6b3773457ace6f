// One user action, one undo step: routes made, changed and cleared on the Matrix page, a source
// dropped from the footer onto a knob and a knob drag, all with real input, then Ctrl+Z and
// Ctrl+Shift+Z walked back and forth over them. Each key must land exactly on the state before
// (or after) one action: a step that merged two actions, or that lost its redo, lands elsewhere.

#include "ui/cards/MatrixHelpers.h"
#include "ui/pages/MacroPerformanceCard.h"
#include "ui/pages/MacrosSlideOut.h"
#include "ui/pages/MatrixPage.h"
#include "ui/pages/PerformControls.h"
#include "ui/pages/cards/SourceAssignment.h"
#include "ui/pages/sound/AdsrRow.h"
#include "ui/pages/sound/DcwVisualiser.h"
#include "ui/rig/EditorRig.h"
#include "ui/rig/Lookup.h"
#include "widgets/harness/GestureRecorder.h"
#include "widgets/harness/Input.h"

#include "corvel/widgets/Knob.h"

namespace vantrel::test
{
namespace
{
using widgets_test::XInput;

constexpr int keyTimeout = 3000;

/** Every parameter's normalised value. */
std::vector<float> soundState (VantrelAudioProcessor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

/** The identifiers whose values differ, for the failure message. */
juce::String differences (VantrelAudioProcessor& p, const std::vector<float>& expected)
{
    juce::StringArray ids;
    const auto now = soundState (p);
    for (size_t i = 0; i < now.size(); ++i)
        if (std::abs (now[i] - expected[i]) > 1.0e-6f)
            ids.add (p.parameterList[i]->getParameterID());
    return ids.joinIntoString (", ");
}

/** The showing item of an open popup menu with this text, or null. */
juce::Component* findMenuItem (const juce::String& text)
{
    std::function<juce::Component* (juce::Component&)> search = [&] (juce::Component& c) -> juce::Component*
    {
        if (auto* handler = c.getAccessibilityHandler(); handler != nullptr && c.isShowing()
                                                            && handler->getRole() == juce::AccessibilityRole::menuItem
                                                            && handler->getTitle() == text)
            return &c;
        for (auto* child : c.getChildren())
            if (auto* found = search (*child))
                return found;
        return nullptr;
    };
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* found = search (*juce::Desktop::getInstance().getComponent (i)))
            return found;
    return nullptr;
}

class EditorUndoTest : public EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        clearMatrix (processor());
        editor = openEditor();
        window = std::make_unique<EditorWindow> (*editor, juce::Point<int> (20, 20), frame());
        processor().undoManager.clearUndoHistory();
    }

    void TearDown() override
    {
        window.reset();
        editor.reset();
        EditorRig::TearDown();
    }

    virtual EditorWindow::Frame frame() const { return EditorWindow::editorAlone; }

    ui::widgets::MatrixPage* showMatrixPage()
    {
        editor->setActivePage (ui::MainPage::matrix);
        return dynamic_cast<ui::widgets::MatrixPage*> (editor->getWorkspace().getPageComponent (4));
    }

    /** Runs a user action and waits until it changed the sound; the state after it is kept. */
    void act (const juce::String& name, const std::function<void()>& action)
    {
        SCOPED_TRACE (name);
        const auto before = soundState (processor());
        action();
        ASSERT_TRUE (widgets_test::pumpUntil ([&] { return soundState (processor()) != before; }, keyTimeout)) << name << " changed nothing";
        widgets_test::pumpMessages (60); // the action's last writes and the message loop's turn
        names.push_back (name);
        states.push_back (soundState (processor()));
    }

    /** Puts the pointer on a menu's item (which opens its submenu) and returns it. */
    juce::Component* pointAtMenuItem (const juce::String& text)
    {
        juce::Component* item = nullptr;
        EXPECT_TRUE (widgets_test::pumpUntil ([&] { return (item = findMenuItem (text)) != nullptr; }, 10000)) << text;
        if (item != nullptr)
            input->moveTo (widgets_test::TestWindow::screenPointOf (*item, item->getLocalBounds().getCentre()));
        // The menu follows the pointer and the button on its own timer.
        widgets_test::pumpMessages (300);
        return item;
    }

    void clickMenuItem (const juce::String& text)
    {
        ASSERT_NE (pointAtMenuItem (text), nullptr);
        input->pressButton();
        widgets_test::pumpMessages (100);
        input->releaseButton();
        ASSERT_TRUE (widgets_test::pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; },
                                              keyTimeout));
    }

    /** Ctrl+Z (or Ctrl+Shift+Z) as typed; the sound must then be the given state. */
    void press (bool redo, size_t expectedState, const juce::String& what)
    {
        // An action that failed recorded no state: there is nothing to step back to.
        ASSERT_LT (expectedState, states.size()) << what;
        input->pressKey (XInput::controlKey);
        input->tapKey ('z', redo);
        input->releaseKey (XInput::controlKey);
        const auto& expected = states[expectedState];
        const bool reached = widgets_test::pumpUntil (
            [&]
            {
                const auto now = soundState (processor());
                for (size_t i = 0; i < now.size(); ++i)
                    if (std::abs (now[i] - expected[i]) > 1.0e-6f)
                        return false;
                return true;
            },
            keyTimeout);
        widgets_test::pumpMessages (60);
        EXPECT_TRUE (reached) << what << ": expected the state " << (expectedState == 0 ? juce::String ("before every action")
                                                                                        : "after " + names[expectedState - 1])
                              << "; differs in " << differences (processor(), expected);
    }

    /** Undoes every action one by one, redoes them all, then goes back and forth once more. */
    void walkTheHistory()
    {
        const auto last = states.size() - 1;
        for (size_t k = last; k > 0; --k)
            press (false, k - 1, "Ctrl+Z undoing " + names[k - 1]);
        for (size_t k = 1; k <= last; ++k)
            press (true, k, "Ctrl+Shift+Z redoing " + names[k - 1]);
        press (false, last - 1, "Ctrl+Z once more");
        press (false, last - 2, "and again");
        press (true, last - 1, "Ctrl+Shift+Z after two undos");
    }

    XInput* input = nullptr;
    std::unique_ptr<ui::Editor> editor;
    std::unique_ptr<EditorWindow> window;
    std::vector<juce::String> names;
    std::vector<std::vector<float>> states;
};
} // namespace

TEST_F (EditorUndoTest, EachMatrixActionIsOneStepBackAndForth)
{
    REQUIRE_X_INPUT();
    input = xinput;
    ASSERT_TRUE (window->isFocused());
    auto* page = showMatrixPage();
    ASSERT_NE (page, nullptr);
    widgets_test::GestureRecorder recorder (processor());
    states = { soundState (processor()) };

    auto& row1 = page->getRow (1);
    const auto chooseDestination = [&] (ui::widgets::RoutingRow& row, const char* item)
    {
        xinput->clickCentre (row.getDestinationDropdown().getComboBox());
        clickMenuItem (item);
    };
    const auto items = ui::matrix::buildDestinationMenuItems (editor->getKnobRegistry());
    ASSERT_FALSE (items.empty());

    act ("source chosen in row 1", [&] { xinput->clickCentre (row1.getSourceChip()); clickMenuItem ("LFO 1"); });
    act ("destination chosen in row 1", [&] { chooseDestination (row1, "CUTOFF"); });
    act ("destination changed in row 1", [&] { chooseDestination (row1, "AMP"); });
    act ("route made from the footer's Velocity menu", [&]
    {
        xinput->clickCentre (editor->getFooter().getSourceChip (1));
        clickMenuItem (items.front().label);
    });
    ASSERT_EQ (page->getRow (2).getState(), ui::matrix::SlotState::active);
    act ("row 2 cleared with its X", [&] { xinput->clickCentre (page->getRow (2).getClearButton()); });
    act ("row 1 cleared with its X", [&] { xinput->clickCentre (row1.getClearButton()); });
    ASSERT_EQ (page->getRow (1).getState(), ui::matrix::SlotState::empty);

    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();

    walkTheHistory();
}

TEST_F (EditorUndoTest, FooterDropsAKnobDragAndAMenuCommandAreOneStepEach)
{
    REQUIRE_X_INPUT();
    input = xinput;
    ASSERT_TRUE (window->isFocused());
    constexpr int lfo = 5, cutoff = 1;
    corvel::widgets::Knob* cutoffKnob = nullptr;
    for (const auto& entry : editor->getKnobRegistry().knobs)
        if (auto* knob = dynamic_cast<corvel::widgets::Knob*> (entry.widget.get()); knob != nullptr && knob->isShowing() && entry.destination == cutoff)
            cutoffKnob = knob;
    ASSERT_NE (cutoffKnob, nullptr);

    // The feedback tone at a value that its range reads back a little off: undoing back to it
    // must not make that difference a new edit, which would throw the redo steps away.
    auto& tone = *processor().apvts.getParameter ("feedbackTone");
    const auto readsBackOff = [&tone] (float normalised)
    {
        tone.setValueNotifyingHost (normalised);
        const auto plain = tone.convertFrom0to1 (tone.getValue());
        tone.setValueNotifyingHost (tone.convertTo0to1 (plain));
        return tone.convertFrom0to1 (tone.getValue()) != plain;
    };
    int k = 1;
    while (k < 1000 && ! readsBackOff ((float) k / 1000.0f))
        ++k;
    ASSERT_LT (k, 1000);
    tone.setValueNotifyingHost ((float) k / 1000.0f);
    processor().apvts.copyState();
    processor().undoManager.clearUndoHistory();
    widgets_test::GestureRecorder recorder (processor());
    states = { soundState (processor()) };

    const auto drag = [&] (juce::Point<int> from, juce::Point<int> to) { input->drag (from, to, 8); };
    const auto centreOf = [] (juce::Component& c) { return widgets_test::TestWindow::screenPointOf (c, c.getLocalBounds().getCentre()); };

    act ("LFO 1 dropped from the footer onto CUTOFF", [&]
    {
        drag (centreOf (editor->getFooter().getSourceChip (0)), centreOf (*cutoffKnob));
        EXPECT_TRUE (closeMenuOnceOpen()) << "the drop opens the knob's menu";
    });
    EXPECT_GT (processor().findRouteSlot (lfo, cutoff), 0);
    act ("CUTOFF dragged", [&] { drag (centreOf (*cutoffKnob), centreOf (*cutoffKnob) - juce::Point<int> (0, 60)); });
    act ("Velocity dropped onto CUTOFF", [&]
    {
        drag (centreOf (editor->getFooter().getSourceChip (1)), centreOf (*cutoffKnob));
        EXPECT_TRUE (closeMenuOnceOpen());
    });
    act ("drive randomised from the MANAGE menu", [&]
    {
        input->clickCentre (editor->getHeader().getManageButton());
        pointAtMenuItem ("Randomise");
        clickMenuItem ("Drive");
    });
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();

    walkTheHistory();
}

namespace
{
/** A press (or drag) of the left button at that point, as the mouse sends it. */
juce::MouseEvent leftButtonAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
             0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, position, now, 1, false };
}

/** Presses the component at the point and drags 30 units up, never releasing. */
void pressAndDrag (juce::Component* component, juce::Point<float> at)
{
    ASSERT_NE (component, nullptr);
    component->mouseDown (leftButtonAt (*component, at));
    component->mouseDrag (leftButtonAt (*component, at - juce::Point<float> (0.0f, 30.0f)));
}
} // namespace

// A host closes the editor while a control is held: each control's gesture ends with it, and
// the processor's undo history keeps making one step per later action.
TEST_F (EditorRig, AnEditorClosedMidDragEndsItsGesturesAndUndoKeepsOneStepPerAction)
{
    struct Row
    {
        const char* control;
        std::function<void (ui::Editor&)> press;
    };
    const Row rows[] = {
        { "phase distortion preview", [] (ui::Editor& e)
          {
              auto* preview = overlays_test::findFirst<ui::widgets::DcwVisualiser> (e.getContent());
              ASSERT_NE (preview, nullptr);
              pressAndDrag (preview, preview->getLocalBounds().getCentre().toFloat());
          } },
        { "footer macro", [] (ui::Editor& e)
          {
              auto& macro = e.getFooter().getMacroControl (0);
              pressAndDrag (&macro, macro.getLocalBounds().getCentre().toFloat());
          } },
        { "envelope handle", [] (ui::Editor& e)
          {
              auto* envelope = overlays_test::findFirst<ui::widgets::AdsrRow> (e.getContent());
              ASSERT_NE (envelope, nullptr);
              pressAndDrag (envelope, envelope->handlePoints()[0]);
          } },
        { "perform chip", [] (ui::Editor& e)
          {
              auto* perform = dynamic_cast<ui::widgets::MacrosSlideOut*> (e.getWorkspace().getPageComponent (1));
              ASSERT_NE (perform, nullptr);
              auto& chip = perform->getPerformControls().getChip ("OCT");
              pressAndDrag (&chip, chip.getLocalBounds().getCentre().toFloat());
          } },
        { "perform macro disc", [] (ui::Editor& e)
          {
              auto* perform = dynamic_cast<ui::widgets::MacrosSlideOut*> (e.getWorkspace().getPageComponent (1));
              ASSERT_NE (perform, nullptr);
              auto& card = perform->getCard (0);
              pressAndDrag (&card, card.computeGeometry().disc.getCentre().toFloat());
          } },
    };

    auto& drive = *processor().apvts.getParameter ("drive");
    auto& cutoff = *processor().apvts.getParameter ("filterCutoff");
    const auto edit = [] (juce::RangedAudioParameter& parameter, float value)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (value);
        parameter.endChangeGesture();
        widgets_test::pumpMessages (30);
    };
    float value = 0.9f;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.control);
        widgets_test::GestureRecorder recorder (processor());
        {
            auto editor = openEditor();
            auto window = std::make_unique<EditorWindow> (*editor);
            widgets_test::pumpMessages (30);
            recorder.clear();
            row.press (*editor);
            ASSERT_TRUE (recorder.open) << "the press opened no gesture";
        }
        widgets_test::pumpMessages (30);
        EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();

        // Two later actions; one undo takes back the second alone.
        value -= 0.2f;
        edit (drive, value);
        const auto driveAfter = drive.getValue();
        const auto cutoffBefore = cutoff.getValue();
        edit (cutoff, value);
        ASSERT_TRUE (processor().undoSteps.undo());
        EXPECT_NEAR (cutoff.getValue(), cutoffBefore, 1.0e-6f);
        EXPECT_NEAR (drive.getValue(), driveAfter, 1.0e-6f) << "the undo took back an earlier action too";
    }
}
} // namespace vantrel::test

namespace vantrel::test
{
namespace
{
/** The editor held as the standalone app holds it: focus that falls out of the editor lands on the
    window around it, which the editor's keys would never pass through. */
class EditorKeysInAHostWindowTest : public EditorUndoTest
{
protected:
    EditorWindow::Frame frame() const override { return EditorWindow::inHostWindow; }

    /** Clicks the showing button with that text (a dialog's). */
    void clickButton (const juce::String& text)
    {
        juce::Button* found = nullptr;
        ASSERT_TRUE (widgets_test::pumpUntil ([&]
        {
            std::function<juce::Button* (juce::Component&)> search = [&] (juce::Component& c) -> juce::Button*
            {
                if (auto* b = dynamic_cast<juce::Button*> (&c); b != nullptr && b->isShowing() && b->getButtonText() == text)
                    return b;
                for (auto* child : c.getChildren())
                    if (auto* f = search (*child))
                        return f;
                return nullptr;
            };
            return (found = search (*editor)) != nullptr;
        }, keyTimeout)) << text;
        widgets_test::pumpMessages (100);
        input->clickCentre (*found);
    }
};
} // namespace

TEST_F (EditorKeysInAHostWindowTest, CtrlZWorksAtOnceAfterAClearedRouteAMenuChoiceAndADialog)
{
    REQUIRE_X_INPUT();
    input = xinput;
    ASSERT_TRUE (window->isFocused());
    auto* page = showMatrixPage();
    ASSERT_NE (page, nullptr);
    auto& row1 = page->getRow (1);
    states = { soundState (processor()) };

    act ("source chosen in row 1", [&] { xinput->clickCentre (row1.getSourceChip()); clickMenuItem ("LFO 1"); });
    act ("destination chosen in row 1", [&]
    {
        xinput->clickCentre (row1.getDestinationDropdown().getComboBox());
        clickMenuItem ("CUTOFF");
    });
    // The X hides itself with the slot cleared, and it held the focus.
    act ("row 1 cleared with its X", [&] { xinput->clickCentre (row1.getClearButton()); });
    press (false, 2, "Ctrl+Z right after the X");

    editor->getEditorSession().capture (true);
    act ("drive randomised from the MANAGE menu", [&]
    {
        input->clickCentre (editor->getHeader().getManageButton());
        pointAtMenuItem ("Randomise");
        clickMenuItem ("Drive");
    });
    editor->getEditorSession().capture (false);
    act ("A/B morphed halfway", [&]
    {
        input->clickCentre (editor->getHeader().getCompareButton());
        pointAtMenuItem ("Morph A to B");
        clickMenuItem ("50%");
    });
    press (false, 4, "Ctrl+Z right after the morph menu");

    // "Unsaved changes", answered with Cancel.
    processor().recheckDirtyState();
    ASSERT_TRUE (processor().stateDirty.load());
    input->clickCentre (editor->getHeader().getManageButton());
    ASSERT_NE (pointAtMenuItem ("Load init preset..."), nullptr);
    input->pressButton();
    widgets_test::pumpMessages (100);
    input->releaseButton();
    clickButton ("Cancel");
    ASSERT_TRUE (widgets_test::pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; },
                                          keyTimeout));
    widgets_test::pumpMessages (60);
    press (false, 2, "Ctrl+Z right after the dialog");

    // Wherever else the focus falls out of the editor, the keys still reach it: onto nothing (a
    // focused control deleted with no other to take it), or onto the window around the editor
    // (the window getting the keyboard back with the control it had gone).
    const std::pair<const char*, std::function<void()>> falls[] = {
        { "the focus on nothing", [] { juce::Component::unfocusAllComponents(); } },
        { "the focus on the window", [&] { window->window().grabKeyboardFocus(); } },
    };
    for (const auto& [where, fall] : falls)
    {
        names.push_back ("Ctrl+Z");
        states.push_back (soundState (processor()));
        act (juce::String ("oscillators randomised before ") + where,
             [&] { editor->getEditorSession().randomise ("osc"); });
        fall();
        widgets_test::pumpMessages (60);
        press (false, states.size() - 2, juce::String ("Ctrl+Z with ") + where);
    }
}
} // namespace vantrel::test
