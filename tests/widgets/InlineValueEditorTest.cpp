/*
 * Tests the inline value editor helpers: `ive::begin` builds a styled, focused TextEditor from a
 * Config over a host component, and `wireEndCallbacks` attaches the same commit and cancel endings
 * to an editor the caller owns. `ValueControl` plays the host. It owns the editor, may free it
 * from inside its own onCommit or onCancel, and then keeps using its own members. The fixture
 * shows that control beside a second focusable component in a test window. Tests end edits by
 * calling `keyPressed` directly or by moving focus, then pump messages so the posted reports
 * arrive. The last test repeats the endings with real X input.
 */
#include "corvel/widgets/InlineValueEditor.h"
#include "corvel/widgets/Theme.h"
#include "corvel/widgets/Typography.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"

#include <gtest/gtest.h>

namespace ive = corvel::widgets::inline_value_editor;
using corvel::ColourRole;
using corvel::TextStyle;
using widgets_test::pumpMessages;
using widgets_test::pumpUntil;

namespace
{
/** A value control that opens the inline editor over itself the way the library's controls do:
    it owns the editor, destroys it from inside onCommit and onCancel, and then goes on using its
    own members (captured through `this`). Run under AddressSanitizer this shows every ending of an
    edit is safe. */
struct ValueControl : juce::Component
{
    // Selects what the callbacks do with the editor; `keep` lets a later focus loss reach an
    // editor whose edit has already ended.
    enum class Ending
    {
        destroy, // the library's controls
        keep     // a caller that leaves the editor open
    };

    // Default used by most tests; EveryEndingIsSafeAndHappensOnce sets it for each path.
    Ending ending = Ending::destroy;
    // Owned here; with the destroy ending it is null once an edit ends, and TearDown frees any
    // editor still open.
    std::unique_ptr<juce::TextEditor> editor;
    // Seeds the editor text; only a commit overwrites it, so after Escape it keeps the last
    // committed text.
    juce::String value { "0.50" };
    // Each ending adds "commit:<text>" or "cancel"; tests compare the whole list, so an ending
    // reported twice shows up.
    juce::StringArray events;

    ValueControl() { setWantsKeyboardFocus (true); }

    // Assigning the result replaces and frees any editor already open, then places the new one at
    // (4, 4, 92, 24) inside the control.
    void beginEdit()
    {
        ive::Config config;
        config.text = value;
        config.font = corvel::typography::font (TextStyle::value);
        config.onCommit = [this] (const juce::String& text)
        {
            // From this point the callback runs inside the freed editor's own report, so only the
            // control's members may be used.
            if (ending == Ending::destroy)
                editor.reset();
            value = text;             // touches the control after the editor is gone
            events.add ("commit:" + text);
            repaint();
        };
        config.onCancel = [this]
        {
            // Cancel leaves `value` as it was, which RealKeyboardTypesAndCommits checks after
            // Escape.
            if (ending == Ending::destroy)
                editor.reset();
            events.add ("cancel");
            repaint();
        };
        // The config is moved in; the bounds are relative to the control, the editor's parent.
        editor = ive::begin (std::move (config), *this, { 4, 4, 92, 24 });
    }

    // Lets the real-input test open an edit with an actual double-click.
    void mouseDoubleClick (const juce::MouseEvent&) override { beginEdit(); }
};

class InlineValueEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Keyboard focus needs an X display, so without DISPLAY the test goes through
        // VANTREL_SKIP_OR_FAIL instead of running.
        if (std::getenv ("DISPLAY") == nullptr)
            VANTREL_SKIP_OR_FAIL ("needs a display for keyboard focus (run under xvfb-run)");

        // `elsewhere` sits beside the control and takes focus away in the focus-loss paths.
        window = std::make_unique<widgets_test::TestWindow> (240, 120);
        window->addAndMakeVisible (control);
        window->addAndMakeVisible (elsewhere);
        control.setBounds (10, 10, 100, 32);
        elsewhere.setBounds (130, 10, 100, 32);
        elsewhere.setWantsKeyboardFocus (true);
        // The window must be showing before any component can take keyboard focus.
        ASSERT_TRUE (window->showAndWait());
    }

    void TearDown() override
    {
        // Frees a still-open editor while its parent control is still in the window, before the
        // window goes.
        control.editor.reset();
        window.reset();
    }

public:
    // Delivers the key straight to the editor, bypassing the OS; the ASSERT only returns from this
    // helper, not from the test.
    void press (int keyCode)
    {
        ASSERT_NE (control.editor, nullptr);
        control.editor->keyPressed (juce::KeyPress (keyCode));
        pumpMessages (30); // the editor reports keys and focus loss through posted messages
    }

    ValueControl control;
    juce::Component elsewhere;
    std::unique_ptr<widgets_test::TestWindow> window;
};
} // namespace

// Checks the defaults: parent and bounds, topmost child, whole text selected, single line,
// centred, border, typeface, theme colours, and focus arriving after a pump.
TEST_F (InlineValueEditor, BuildsAStyledFocusedEditorOverTheControl)
{
    // The probe theme gives each role a known colour, and `probeColour` returns it for comparison.
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    control.beginEdit();
    auto* ed = control.editor.get();
    ASSERT_NE (ed, nullptr);
    EXPECT_EQ (ed->getParentComponent(), &control);
    EXPECT_TRUE (ed->isVisible());
    EXPECT_EQ (ed->getBounds(), juce::Rectangle<int> (4, 4, 92, 24));
    // Being the last child puts the editor above the control's other children.
    EXPECT_EQ (control.getIndexOfChildComponent (ed), control.getNumChildComponents() - 1);
    EXPECT_EQ (ed->getText(), "0.50");
    // The range 0 to 4 covers all of "0.50", so typed text replaces the old value.
    EXPECT_EQ (ed->getHighlightedRegion(), juce::Range<int> (0, 4));
    EXPECT_FALSE (ed->isMultiLine());
    EXPECT_FALSE (ed->getReturnKeyStartsNewLine());
    EXPECT_EQ (ed->getPasswordCharacter(), 0);
    EXPECT_EQ (ed->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (ed->getBorder(), juce::BorderSize<int> (1, 8, 1, 8));
    EXPECT_EQ (ed->getLeftIndent(), 0);
    EXPECT_EQ (ed->getFont().getTypefacePtr(), corvel::typography::semiboldTypeface());

    const auto P = widgets_test::probeColour;
    EXPECT_EQ (ed->findColour (juce::TextEditor::textColourId), P (ColourRole::textPrimary));
    EXPECT_EQ (ed->findColour (juce::CaretComponent::caretColourId), P (ColourRole::textPrimary));
    EXPECT_EQ (ed->findColour (juce::TextEditor::highlightColourId), P (ColourRole::accentPrimary).withAlpha (0.35f));
    EXPECT_EQ (ed->findColour (juce::TextEditor::backgroundColourId), P (ColourRole::surfaceOverlay)); // the library style
    EXPECT_TRUE (pumpUntil ([ed] { return ed->hasKeyboardFocus (false); }));
}

// Sets every optional Config field and checks that each reaches the editor; the highlighted text
// colour follows `textColour`.
TEST_F (InlineValueEditor, ConfigOverridesColoursBorderAndIndents)
{
    ive::Config config;
    config.text = "x";
    config.textColour = juce::Colours::orange;
    config.highlightColour = juce::Colours::pink;
    config.backgroundColour = juce::Colours::navy;
    config.outlineColour = juce::Colours::olive;
    config.focusedOutlineColour = juce::Colours::teal;
    config.border = juce::BorderSize<int> (0);
    config.leftIndent = 3;
    config.topIndent = 2;
    config.justification = juce::Justification::centredRight;
    // An empty rectangle is allowed; the editor is still built.
    auto ed = ive::begin (std::move (config), control, {});

    EXPECT_EQ (ed->findColour (juce::TextEditor::textColourId), juce::Colours::orange);
    EXPECT_EQ (ed->findColour (juce::TextEditor::highlightedTextColourId), juce::Colours::orange);
    EXPECT_EQ (ed->findColour (juce::TextEditor::highlightColourId), juce::Colours::pink);
    EXPECT_EQ (ed->findColour (juce::TextEditor::backgroundColourId), juce::Colours::navy);
    EXPECT_EQ (ed->findColour (juce::TextEditor::outlineColourId), juce::Colours::olive);
    EXPECT_EQ (ed->findColour (juce::TextEditor::focusedOutlineColourId), juce::Colours::teal);
    EXPECT_EQ (ed->getBorder(), juce::BorderSize<int> (0));
    EXPECT_EQ (ed->getLeftIndent(), 3);
    EXPECT_EQ (ed->getTopIndent(), 2);
    EXPECT_EQ (ed->getJustificationType(), juce::Justification::centredRight);
    EXPECT_TRUE (ed->getBounds().isEmpty()); // empty bounds: invisible but still focused
}

TEST_F (InlineValueEditor, EveryEndingIsSafeAndHappensOnce)
{
    struct Path
    {
        const char* name;
        ValueControl::Ending ending;
        std::function<void (InlineValueEditor&)> act;
        juce::StringArray expected;
    };

    // Sets the text without a change notification, then presses the key through the fixture.
    const auto typeAndPress = [] (const char* text, int key)
    {
        return [text, key] (InlineValueEditor& t)
        {
            t.control.editor->setText (text, juce::dontSendNotification);
            t.press (key);
        };
    };
    // Taking focus for `elsewhere` makes the editor lose it, and the loss commits the text, as the
    // "focus loss destroys" path expects.
    const auto focusAway = [] (InlineValueEditor& t)
    {
        t.elsewhere.grabKeyboardFocus();
        pumpMessages (30);
    };

    const std::vector<Path> paths = {
        { "Return destroys", ValueControl::Ending::destroy, typeAndPress ("0.75", juce::KeyPress::returnKey), { "commit:0.75" } },
        { "Escape destroys", ValueControl::Ending::destroy, typeAndPress ("9", juce::KeyPress::escapeKey), { "cancel" } },
        { "focus loss destroys", ValueControl::Ending::destroy,
          [&] (InlineValueEditor& t)
          {
              t.control.editor->setText ("1.5", juce::dontSendNotification);
              focusAway (t);
          },
          { "commit:1.5" } },
        { "Return then focus loss, editor kept", ValueControl::Ending::keep,
          [&] (InlineValueEditor& t)
          {
              // With the editor kept after Return, the focus loss that follows must not add a
              // second commit.
              typeAndPress ("2", juce::KeyPress::returnKey) (t);
              focusAway (t);
          },
          { "commit:2" } },
        { "Escape then focus loss, editor kept", ValueControl::Ending::keep,
          [&] (InlineValueEditor& t)
          {
              typeAndPress ("3", juce::KeyPress::escapeKey) (t);
              focusAway (t);
          },
          { "cancel" } },
        { "Return and Escape queued together", ValueControl::Ending::destroy,
          [] (InlineValueEditor& t)
          {
              // Both keys are given before any pump: Return ends the edit with the untouched
              // "0.50" and the queued Escape adds no cancel.
              t.control.editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
              t.control.editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
              pumpMessages (30);
          },
          { "commit:0.50" } },
    };

    for (const auto& path : paths)
    {
        SCOPED_TRACE (path.name);
        control.events.clear();
        control.value = "0.50";
        control.ending = path.ending;
        control.beginEdit();
        // Waiting for focus first means the focus-loss paths really take focus from the editor.
        ASSERT_TRUE (pumpUntil ([this] { return control.editor->hasKeyboardFocus (false); }));
        path.act (*this);
        pumpMessages (30);
        EXPECT_EQ (control.events, path.expected) << control.events.joinIntoString ("|");
        if (path.ending == ValueControl::Ending::destroy)
        {
            EXPECT_EQ (control.editor, nullptr);
        }
        // Paths with the kept editor leave it open; freeing it and pumping clears its pending
        // reports before the next path begins.
        control.editor.reset();
        pumpMessages (20);
    }
}

// The control and its editor go while the Return report is still queued; the test passes if
// draining the queue reaches no freed object.
TEST_F (InlineValueEditor, ClosingTheControlWithAKeyPendingCallsNothing)
{
    auto transient = std::make_unique<ValueControl>();
    window->addAndMakeVisible (*transient);
    transient->setBounds (10, 60, 100, 32);
    transient->beginEdit();
    pumpMessages (20);
    transient->editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); // reported later
    transient.reset();
    pumpMessages (30); // the pending report finds no editor
    SUCCEED();
}

// The commit callback frees the caller's own editor before recording, as ValueControl's destroy
// ending does.
TEST_F (InlineValueEditor, WiringAnOwnEditorEndsTheSameWay)
{
    auto own = std::make_unique<juce::TextEditor>();
    control.addAndMakeVisible (*own);
    own->setBounds (0, 0, 100, 30);
    own->setText ("Bass Lead", juce::dontSendNotification);
    juce::StringArray events;
    ive::wireEndCallbacks (*own, [&] (const juce::String& text)
                           {
                               own.reset();
                               events.add ("rename:" + text);
                           },
                           [&] { events.add ("cancel"); });
    // The editor must hold focus before the key, as with `begin`.
    own->grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&] { return own->hasKeyboardFocus (false); }));
    own->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (30);
    EXPECT_EQ (events, juce::StringArray ("rename:Bass Lead"));
    EXPECT_EQ (own, nullptr);
}

TEST_F (InlineValueEditor, RealKeyboardTypesAndCommits)
{
    REQUIRE_X_INPUT();
    // Centre of the control in screen coordinates, where each double-click lands.
    const auto centre = widgets_test::TestWindow::screenPointOf (control, { 50, 16 });

    // A real double-click opens the editor; typed text replaces the selection; Return commits.
    xinput->doubleClick (centre);
    // The editor exists as soon as the double-click is handled, but focus arrives later, so both
    // conditions are waited for.
    ASSERT_TRUE (pumpUntil ([this] { return control.editor != nullptr && control.editor->hasKeyboardFocus (false); }));
    // The whole old text is selected, so typing replaces it.
    xinput->typeText ("-12.5");
    EXPECT_EQ (control.editor->getText(), "-12.5");
    xinput->tapKey (widgets_test::XInput::returnKey);
    ASSERT_TRUE (pumpUntil ([this] { return control.editor == nullptr; }));
    EXPECT_EQ (control.events, juce::StringArray ("commit:-12.5"));

    // Escape leaves the value as it was.
    xinput->doubleClick (centre);
    ASSERT_TRUE (pumpUntil ([this] { return control.editor != nullptr && control.editor->hasKeyboardFocus (false); }));
    xinput->typeText ("99");
    xinput->tapKey (widgets_test::XInput::escapeKey);
    ASSERT_TRUE (pumpUntil ([this] { return control.editor == nullptr; }));
    EXPECT_EQ (control.value, "-12.5");

    // Clicking elsewhere commits through the focus loss.
    xinput->doubleClick (centre);
    ASSERT_TRUE (pumpUntil ([this] { return control.editor != nullptr && control.editor->hasKeyboardFocus (false); }));
    xinput->typeText ("7");
    xinput->click (widgets_test::TestWindow::screenPointOf (elsewhere, { 50, 16 }));
    ASSERT_TRUE (pumpUntil ([this] { return control.editor == nullptr; }));
    EXPECT_EQ (control.value, "7");
    // Three edits give three events in all: a commit, a cancel and a commit.
    EXPECT_EQ (control.events.size(), 3);
}
