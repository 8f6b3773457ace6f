// The confirm and name dialogs driven the way a user drives them: real clicks and keys through the
// X server, so focus, modality, Tab order and the framework's Return handling are all the real ones.

#include "corvel/widgets/ConfirmDialog.h"
#include "corvel/widgets/FloatingPanel.h"
#include "corvel/widgets/NamePromptDialog.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"
#include "widgets/overlays/OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using corvel::ColourRole;
using corvel::widgets::ConfirmDialog;
using corvel::widgets::FloatingPanel;
using corvel::widgets::NamePromptDialog;
using Log = std::vector<std::string>;
using X = widgets_test::XInput;

namespace
{
/** A window with a parent for the dialogs that leaves a strip of window above it, so that a click
    can land outside the parent. */
struct DialogRig
{
    // The parent starts 40 pixels down in a 640 by 440 window and is 400 high, so the window keeps
    // a 40-pixel strip above the parent; clickOutsideParent aims into that strip.
    explicit DialogRig (X& input) : xinput (input)
    {
        window.addAndMakeVisible (parent);
        parent.setBounds (0, 40, 640, 400);
    }

    // Every test that uses the rig asserts on this before sending any input, because X clicks and
    // keys need a window that is actually on screen.
    bool show() { return window.showAndWait(); }

    // Searches under the parent each time it is called, so it returns null before a dialog appears
    // and after the last one has gone.
    FloatingPanel* panel() { return overlays_test::findFirst<FloatingPanel> (parent); }
    // Any child of the parent counts as an open dialog. The rig adds nothing else to the parent,
    // so the count drops to zero only when every dialog has removed itself.
    bool isOpen() { return parent.getNumChildComponents() > 0; }

    /** Waits for the dialog to go away, then for anything it posted. */
    bool waitClosed()
    {
        // The result of the wait is kept before the extra pumping. The 30 extra messages let
        // callbacks that the dialog posted run before the caller checks the log.
        const auto closed = widgets_test::pumpUntil ([this] { return ! isOpen(); });
        widgets_test::pumpMessages (30);
        return closed;
    }

    // Open means both that a FloatingPanel exists under the parent and that it is showing. A panel
    // that has been added but is not yet visible still counts as not open.
    bool waitOpen()
    {
        // Let the panel settle (focus, first paint) before input arrives.
        const auto open = widgets_test::pumpUntil ([this] { return panel() != nullptr && panel()->isShowing(); });
        // The result of the wait is returned only after these extra messages, so a caller that
        // asserts on it sends input to a panel that has already settled.
        widgets_test::pumpMessages (60);
        return open;
    }

    // Converts the component's centre to a screen point and clicks there through the X server. The
    // click therefore goes through the real hit-testing and modal blocking, not through a direct
    // call on the component.
    void click (juce::Component& c) { xinput.click (widgets_test::TestWindow::screenPointOf (c, c.getLocalBounds().getCentre())); }
    void clickButton (const juce::String& text)
    {
        auto* b = overlays_test::findButton (parent, text);
        // ASSERT_NE inside a void helper returns only from clickButton, not from the test. The
        // streamed text names the button that was not found.
        ASSERT_NE (b, nullptr) << text;
        click (*b);
    }
    // (8, 8) is in the parent's own coordinates, near its top-left corner. The cases expect this
    // point to land on the dimmed backdrop, not on the dialog card.
    void clickDimmedArea() { xinput.click (widgets_test::TestWindow::screenPointOf (parent, { 8, 8 })); }
    // (320, 20) is in window coordinates: horizontally centred in the 640-wide window and 20
    // pixels down, inside the strip above the parent, which starts at y = 40.
    void clickOutsideParent() { xinput.click (widgets_test::TestWindow::screenPointOf (window, { 320, 20 })); }
    void key (unsigned long keysym, bool shift = false)
    {
        // Passing shift turns Tab into Shift-Tab. The 30 messages pumped afterwards let the key's
        // effects arrive before the next step looks at focus or the log.
        xinput.tapKey (keysym, shift);
        widgets_test::pumpMessages (30);
    }
    // JUCE's global keyboard focus, which may be null; it is not limited to components under the
    // parent.
    juce::Component* focused() { return juce::Component::getCurrentlyFocusedComponent(); }

    X& xinput;
    // Members are destroyed in reverse order, so parent goes before window. That removes parent
    // from the window before the window itself is torn down.
    widgets_test::TestWindow window { 640, 440 };
    juce::Component parent;
};

// One row of the table-driven confirm test. An empty secondaryText or checkboxText means that part
// is not requested, and expected is the exact sequence of callback names the action must produce.
struct ConfirmCase
{
    const char* name;
    juce::String secondaryText;
    juce::String checkboxText;
    bool checkboxChecked;
    std::function<void (DialogRig&)> act;
    Log expected;
};
} // namespace

TEST (ConfirmDialog, EachWayOfAnsweringGivesExactlyTheStatedCallbacks)
{
    REQUIRE_X_INPUT();
    DialogRig rig (*xinput);
    ASSERT_TRUE (rig.show());

    // Reports the text of the focused button, or a placeholder when focus is on something else or
    // nowhere. Failure messages stay readable even when focus ends up on the text field or the
    // panel.
    const auto focusedText = [&rig]
    {
        auto* b = dynamic_cast<juce::Button*> (rig.focused());
        return b != nullptr ? b->getButtonText() : juce::String ("(not a button)");
    };
    // Tab (or Shift-Tab) and wait for the focus to arrive where it should.
    const auto tabTo = [&] (DialogRig& r, const juce::String& expected, bool back = false)
    {
        // Shift-Tab is sent when back is true. Focus is then polled until it reaches the named
        // button, not checked once, and the message shows where focus actually went.
        r.key (X::tabKey, back);
        EXPECT_TRUE (widgets_test::pumpUntil ([&] { return focusedText() == expected; }))
            << "focus is on " << focusedText() << ", expected " << expected;
    };

    // Each expected log must match exactly, in order and count. A callback that fires twice, or a
    // stray cancel on close, fails the row. In these rows the checkbox callback appears only
    // alongside confirm, never with cancel, secondary, Escape or a backdrop click.
    const ConfirmCase cases[] = {
        { "confirm clicked", {}, {}, false, [] (DialogRig& r) { r.clickButton ("Discard"); }, { "confirm" } },
        { "cancel clicked", {}, {}, false, [] (DialogRig& r) { r.clickButton ("Keep"); }, { "cancel" } },
        { "secondary clicked, checkbox shown", "Save As", "Don't show again", true,
          [] (DialogRig& r) { r.clickButton ("Save As"); }, { "secondary" } },
        { "Escape", {}, "Don't show again", true, [] (DialogRig& r) { r.key (X::escapeKey); }, { "cancel" } },
        { "Return right after opening: the cancel button has the focus", {}, {}, false,
          [&] (DialogRig& r)
          {
              // Checked before any key: right after the dialog opens, Keep (the cancel button) has
              // focus, so Return answers cancel.
              EXPECT_EQ (focusedText(), "Keep");
              r.key (X::returnKey);
          },
          { "cancel" } },
        { "Tab to confirm, Return", {}, {}, false,
          [&] (DialogRig& r)
          {
              tabTo (r, "Discard");
              r.key (X::returnKey);
          },
          { "confirm" } },
        { "Tab to secondary, Return", "Save As", {}, false,
          [&] (DialogRig& r)
          {
              tabTo (r, "Save As");
              r.key (X::returnKey);
          },
          { "secondary" } },
        { "Return on the focused checkbox toggles it and the dialog stays open", {}, "Don't show again", false,
          [&] (DialogRig& r)
          {
              // Shift-Tab from Keep reaches the checkbox, so the checkbox comes before Keep in the
              // Tab order.
              tabTo (r, "Don't show again", true); // back from cancel to the checkbox
              r.key (X::returnKey);
              auto* box = overlays_test::findButton (r.parent, "Don't show again");
              // The box is found by its label, and the test waits for its toggle state, because
              // Return on the checkbox has to toggle it, not answer the dialog.
              EXPECT_TRUE (widgets_test::pumpUntil ([box] { return box->getToggleState(); }));
              widgets_test::pumpMessages (50);
              // The extra 50 messages give a wrongly posted close time to happen before the dialog
              // is checked to be still open.
              EXPECT_TRUE (r.isOpen());
              tabTo (r, "Keep");
              tabTo (r, "Discard");
              // Forward Tab goes checkbox, Keep, Discard. Confirming here logs "checkbox:1" before
              // "confirm": the checkbox callback runs first and gets the state the user left.
              r.key (X::returnKey);
          },
          { "checkbox:1", "confirm" } },
        { "confirm with the checkbox left clear", {}, "Don't show again", false,
          [] (DialogRig& r) { r.clickButton ("Discard"); }, { "checkbox:0", "confirm" } },
        { "no checkbox text: its callback never runs", {}, {}, true, [] (DialogRig& r) { r.clickButton ("Discard"); },
          { "confirm" } },
        { "click in the dimmed area", {}, "Don't show again", true, [] (DialogRig& r) { r.clickDimmedArea(); },
          { "cancel" } },
        { "click outside the parent", {}, {}, false, [] (DialogRig& r) { r.clickOutsideParent(); }, { "cancel" } },
    };

    // One rig and one parent serve every row. The closing checks in each iteration (closed, log,
    // no modal) keep one row's dialog from leaking into the next.
    for (const auto& c : cases)
    {
        // Tags every failure inside this iteration with the row's name.
        SCOPED_TRACE (c.name);
        Log log;
        ConfirmDialog::Config config;
        config.title = "Discard changes?";
        config.message = "The current sound has unsaved changes.";
        config.confirmText = "Discard";
        config.cancelText = "Keep";
        // Tone 1 is the value the colour test below pairs with the destructive confirm colour,
        // semanticError.
        config.tone = 1;
        config.secondaryText = c.secondaryText;
        config.checkboxText = c.checkboxText;
        config.checkboxChecked = c.checkboxChecked;
        // The callback gets the box's state and logs it as "checkbox:1" or "checkbox:0". It is set
        // on every row, and the rows with no checkbox text check that it then never runs even when
        // checkboxChecked is true.
        config.onCheckboxConfirmed = [&log] (bool on) { log.push_back (on ? "checkbox:1" : "checkbox:0"); };

        // The arguments after the config are the confirm, cancel and secondary callbacks, in that
        // order. They capture log by reference, so log has to outlive the dialog, which the
        // waitClosed check in the same iteration makes sure of.
        ConfirmDialog::show (
            rig.parent, config, [&log] { log.push_back ("confirm"); }, [&log] { log.push_back ("cancel"); },
            [&log] { log.push_back ("secondary"); });
        ASSERT_TRUE (rig.waitOpen());
        // While the dialog is up, exactly one component is modal.
        EXPECT_EQ (overlays_test::activeModalCount(), 1);

        c.act (rig);

        // The log is compared only after the dialog is gone and posted messages have run, so
        // callbacks that arrive late are still counted.
        EXPECT_TRUE (rig.waitClosed());
        EXPECT_EQ (log, c.expected);
        EXPECT_EQ (overlays_test::activeModalCount(), 0);
    }
}

TEST (ConfirmDialog, CallbacksRunAfterTheDialogIsGoneAndMayOpenAnother)
{
    REQUIRE_X_INPUT();
    DialogRig rig (*xinput);
    ASSERT_TRUE (rig.show());

    Log log;
    ConfirmDialog::Config config;
    config.title = "Clear pattern?";
    config.confirmText = "Clear";
    // The confirm callback records how many children the parent has and how many modal components
    // exist when it runs. It then opens a second dialog from inside the callback, which needs the
    // first dialog to be fully gone by then.
    ConfirmDialog::show (
        rig.parent, config,
        [&]
        {
            // By now the first dialog has left the parent and the modal stack.
            log.push_back ("confirm, children " + std::to_string (rig.parent.getNumChildComponents()) + ", modal "
                           + std::to_string (overlays_test::activeModalCount()));
            // Reuses config, captured by reference; it stays alive for the whole test body. The
            // second dialog wires up no secondary callback.
            ConfirmDialog::show (
                rig.parent, config, [&log] { log.push_back ("second confirm"); },
                [&log] { log.push_back ("second cancel"); });
        },
        [&log] { log.push_back ("cancel"); });
    ASSERT_TRUE (rig.waitOpen());
    rig.clickButton ("Clear");
    // Waits for the first callback only. The expected "children 0, modal 0" shows the first dialog
    // had left both the parent and the modal stack before its confirm callback ran.
    ASSERT_TRUE (widgets_test::pumpUntil ([&] { return log.size() == 1; }));
    EXPECT_EQ (log[0], "confirm, children 0, modal 0");

    // The second dialog, opened from the callback, must come up normally. Escape then cancels it,
    // adding only "second cancel".
    ASSERT_TRUE (rig.waitOpen());
    rig.key (X::escapeKey);
    EXPECT_TRUE (rig.waitClosed());
    EXPECT_EQ (log, (Log { "confirm, children 0, modal 0", "second cancel" }));
}

namespace
{
// One row of the name prompt table: the initial text, the user's action, and the exact callbacks
// expected, where a commit is logged with the committed name.
struct PromptCase
{
    const char* name;
    juce::String initialText;
    std::function<void (DialogRig&)> act;
    Log expected;
};
} // namespace

TEST (NamePromptDialog, EachWayOfAnsweringGivesExactlyTheStatedCallbacks)
{
    REQUIRE_X_INPUT();
    DialogRig rig (*xinput);
    ASSERT_TRUE (rig.show());

    // Looked up again on every call, so it follows whichever prompt is currently open under the
    // parent.
    const auto field = [&rig] { return overlays_test::findFirst<juce::TextEditor> (rig.parent); };
    // Reads the Save button's enabled state fresh on each call, so pumpUntil can poll it while
    // typing changes it.
    const auto saveEnabled = [&rig] { return overlays_test::findButton (rig.parent, "Save")->isEnabled(); };

    const PromptCase cases[] = {
        { "typing replaces the selected name; Return commits it trimmed", "Init",
          [&] (DialogRig& r)
          {
              // The text field gets focus as soon as the prompt opens.
              EXPECT_EQ (r.focused(), field());
              // The whole initial text starts selected (checked after opening), so typing replaces
              // "Init". The leading and trailing spaces are trimmed on commit, giving "Deep Bass
              // 2".
              r.xinput.typeText ("  Deep Bass 2 ");
              r.key (X::returnKey);
          },
          { "commit:Deep Bass 2" } },
        { "Return with an empty name keeps the prompt open and calls nothing", "Init",
          [&] (DialogRig& r)
          {
              // The field's description is empty while the name is valid. Backspace then deletes
              // the selected "Init", leaves the field empty, and switches the description to the
              // prompt text.
              EXPECT_EQ (field()->getDescription(), "");
              r.key (X::backspaceKey);
              EXPECT_TRUE (widgets_test::pumpUntil ([&] { return ! saveEnabled(); }));
              EXPECT_EQ (field()->getDescription(), "Type a name first"); // and the message line shows it
              // Return with nothing to commit: after 80 pumped messages the prompt must still be
              // open and no callback may have run. Escape then gives the single "cancel".
              r.key (X::returnKey);
              widgets_test::pumpMessages (80);
              EXPECT_TRUE (r.isOpen());
              r.key (X::escapeKey);
          },
          { "cancel" } },
        { "a blank initial name disables Save until a letter is typed", "   ",
          [&] (DialogRig& r)
          {
              // An initial name of only spaces counts as blank, so Save starts disabled. Typing
              // "x" replaces the selected spaces and enables Save, and Backspace empties the field
              // again.
              EXPECT_FALSE (saveEnabled());
              r.xinput.typeText ("x");
              EXPECT_TRUE (widgets_test::pumpUntil ([&] { return saveEnabled(); }));
              r.key (X::backspaceKey);
              EXPECT_TRUE (widgets_test::pumpUntil ([&] { return ! saveEnabled(); }));
              // A real click on the disabled Save must neither commit nor close; Cancel then
              // closes with "cancel".
              r.clickButton ("Save"); // disabled: nothing
              widgets_test::pumpMessages (50);
              EXPECT_TRUE (r.isOpen());
              r.clickButton ("Cancel");
          },
          { "cancel" } },
        { "Escape in the field", "Lead", [] (DialogRig& r) { r.key (X::escapeKey); }, { "cancel" } },
        { "Save clicked", "  Lead  ", [] (DialogRig& r) { r.clickButton ("Save"); }, { "commit:Lead" } },
        { "Tab to Cancel, Return", "Lead",
          [&] (DialogRig& r)
          {
              // Tab from the focused field reaches Cancel first.
              r.key (X::tabKey);
              EXPECT_TRUE (widgets_test::pumpUntil (
                  [&] { return r.focused() == overlays_test::findButton (r.parent, "Cancel"); }));
              r.key (X::returnKey);
          },
          { "cancel" } },
        { "click in the dimmed area", "Lead", [] (DialogRig& r) { r.clickDimmedArea(); }, { "cancel" } },
    };

    // As in the confirm table, one rig serves every row, and each row must end with the prompt
    // closed and no modal left.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Log log;
        NamePromptDialog::Config config;
        config.title = "Save preset";
        config.message = "Name your preset";
        config.initialText = c.initialText;
        config.accessibleTitle = "Save preset dialog";
        NamePromptDialog::show (
            rig.parent, config, [&log] (juce::String name) { log.push_back ("commit:" + name.toStdString()); },
            [&log] { log.push_back ("cancel"); });
        ASSERT_TRUE (rig.waitOpen());
        // The accessibleTitle from the config shows up on the panel, not only on the content.
        EXPECT_EQ (rig.panel()->getAccessibleTitle(), "Save preset dialog");
        // The selection covers the whole initial text, spaces included: (0, 4) for "Init", (0, 8)
        // for "  Lead  ", (0, 3) for "   ".
        EXPECT_EQ (field()->getHighlightedRegion(), juce::Range<int> (0, c.initialText.length()));

        c.act (rig);

        EXPECT_TRUE (rig.waitClosed());
        EXPECT_EQ (log, c.expected);
        EXPECT_EQ (overlays_test::activeModalCount(), 0);
    }
}

// Runs without a window or X input: the parent is never on screen, and only bounds are checked.
TEST (NamePromptDialog, LayoutFollowsTheMessageBand)
{
    juce::Component parent;
    parent.setSize (1368, 904);
    Log log;
    NamePromptDialog::Config config;
    config.title = "Save preset";
    config.message = "Name your preset";
    NamePromptDialog::show (parent, config, [] (juce::String) {}, [&log] { log.push_back ("cancel"); });
    auto* withMessage = overlays_test::findFirst<juce::TextEditor> (parent);
    ASSERT_NE (withMessage, nullptr);
    const auto fieldTopWithMessage = withMessage->getY();
    // The field is 48 high and Save is 104 wide. Cancel sits to the left of Save with an 8-pixel
    // gap.
    EXPECT_EQ (withMessage->getHeight(), 48);
    EXPECT_EQ (overlays_test::findButton (parent, "Save")->getBounds().getWidth(), 104);
    EXPECT_EQ (overlays_test::findButton (parent, "Cancel")->getRight() + 8,
               overlays_test::findButton (parent, "Save")->getX());
    // The log is checked with no message pumping in between, so closing the panel directly has to
    // report cancel before close() returns.
    overlays_test::findFirst<FloatingPanel> (parent)->close();
    EXPECT_EQ (log, (Log { "cancel" }));

    // With the message and blank text both empty, the field moves up by exactly 24 pixels compared
    // with the run that has a message.
    config.message = {};
    config.blankText = {};
    NamePromptDialog::show (parent, config, [] (juce::String) {}, [] {});
    auto* withoutMessage = overlays_test::findFirst<juce::TextEditor> (parent);
    ASSERT_NE (withoutMessage, nullptr);
    EXPECT_EQ (withoutMessage->getY(), fieldTopWithMessage - 24);
    overlays_test::findFirst<FloatingPanel> (parent)->close();
}

TEST (ConfirmDialog, LayoutRightAlignsTheButtonsAndFitsTheMessage)
{
    juce::Component parent;
    parent.setSize (1368, 904);

    ConfirmDialog::Config config;
    config.title = "Load init preset?";
    config.confirmText = "Load Init";
    ConfirmDialog::show (parent, config, {}, {});
    auto* confirm = overlays_test::findButton (parent, "Load Init");
    auto* cancel = overlays_test::findButton (parent, "Cancel");
    ASSERT_TRUE (confirm != nullptr && cancel != nullptr);
    // The confirm button's parent is the content component, 420 wide. The button's right edge is
    // 16 pixels in from that edge (420 - 16 = 404), and its bottom is 16 pixels up from the
    // content's bottom.
    EXPECT_EQ (confirm->getParentComponent()->getBounds().getWidth(), 420); // the content
    EXPECT_EQ (confirm->getRight(), 420 - 16);
    EXPECT_EQ (confirm->getWidth(), 104);
    // With no secondary button, Cancel sits directly left of confirm with only the 8-pixel gap.
    EXPECT_EQ (cancel->getRight() + 8, confirm->getX()); // no gap left for a missing secondary
    EXPECT_EQ (confirm->getBottom(), confirm->getParentComponent()->getHeight() - 16);
    EXPECT_EQ (confirm->getHeight(), 44);
    overlays_test::findFirst<FloatingPanel> (parent)->close();

    // A long confirm text widens its button (text width + 32), up to the inner width.
    config.confirmText = "Discard all of these unsaved changes now";
    config.secondaryText = "Save As";
    // The fifth argument is an empty secondary callback; secondaryText is set, so the Save As
    // button is laid out.
    ConfirmDialog::show (parent, config, {}, {}, {});
    confirm = overlays_test::findButton (parent, config.confirmText);
    auto* secondary = overlays_test::findButton (parent, "Save As");
    cancel = overlays_test::findButton (parent, "Cancel");
    // The long label makes confirm wider than the 104 minimum but no wider than 420 - 2 * 16 =
    // 388. From right to left the row reads confirm, secondary, cancel, with 8-pixel gaps.
    EXPECT_GT (confirm->getWidth(), 104);
    EXPECT_LE (confirm->getWidth(), 420 - 32);
    EXPECT_EQ (secondary->getRight() + 8, confirm->getX());
    EXPECT_EQ (cancel->getRight() + 8, secondary->getX());
    overlays_test::findFirst<FloatingPanel> (parent)->close();
}

TEST (ConfirmDialog, ButtonTextIsDrawnOnceInTheRoleColour)
{
    // The probe theme stays installed for the scope of this test, and probeColour gives the colour
    // it assigns to each role, so the expected text colours are known exactly.
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    const auto P = widgets_test::probeColour;
    juce::Component parent;
    parent.setSize (1368, 904);

    // Every pixel of a painted button must be its surface, the role colour, or a blend of the two:
    // a second pass of the text in another colour leaves glyph edges that are neither.
    const auto check = [&] (const char* label, int tone, const juce::String& text, juce::Colour expected, bool enabled)
    {
        SCOPED_TRACE (label);
        ConfirmDialog::Config config;
        // Wide repeated glyphs give enough text pixels for the count check below.
        config.confirmText = "WWWWWW";
        config.cancelText = "MMMMMM";
        config.tone = tone;
        ConfirmDialog::show (parent, config, {}, {});
        auto* button = overlays_test::findButton (parent, text);
        ASSERT_NE (button, nullptr);
        // Enabled state is set before both renders, so the disabled case is drawn with and without
        // text in the same state.
        button->setEnabled (enabled);

        // Rendering the same button with its text and then with no text gives the exact surface
        // under every pixel. Any pixel that changed belongs to the text.
        const auto withText = widgets_test::renderComponent (*button);
        button->setButtonText ({});
        const auto surface = widgets_test::renderComponent (*button);

        int textPixels = 0, unexplained = 0;
        for (int y = 0; y < withText.getHeight(); ++y)
            for (int x = 0; x < withText.getWidth(); ++x)
            {
                const auto under = surface.getPixelAt (x, y);
                const auto seen = withText.getPixelAt (x, y);
                // A pixel within 1 of the surface has no text on it and is skipped.
                if (widgets_test::near (seen, under, 1))
                    continue;
                ++textPixels;
                // Best coverage along the line from the surface to the expected colour.
                const auto channel = [] (juce::Colour c, int i)
                { return (float) (i == 0 ? c.getRed() : i == 1 ? c.getGreen() : c.getBlue()); };
                // Projects the seen colour onto the line from surface to expected. For example,
                // surface (0,0,0), expected (200,100,0) and seen (100,50,0) give num 25000 and den
                // 50000, so t = 0.5.
                float num = 0.0f, den = 0.0f;
                for (int i = 0; i < 3; ++i)
                {
                    const auto d = channel (expected, i) - channel (under, i);
                    num += (channel (seen, i) - channel (under, i)) * d;
                    den += d * d;
                }
                // When the expected colour equals the surface, den is 0 and t falls back to 0. t
                // is clamped to [0, 1] so the blend stays between the two colours.
                const auto t = juce::jlimit (0.0f, 1.0f, den > 0.0f ? num / den : 0.0f);
                // A glyph edge drawn in a second colour does not lie on the surface-to-role line,
                // so it fails this 4-unit tolerance and counts as unexplained.
                if (! widgets_test::near (seen, widgets_test::blend (under, expected, t), 4))
                    ++unexplained;
            }
        // More than 30 text pixels are required, so a button that drew no text at all cannot pass
        // with zero unexplained pixels.
        EXPECT_GT (textPixels, 30);
        EXPECT_EQ (unexplained, 0);
        overlays_test::findFirst<FloatingPanel> (parent)->close();
    };

    // Tone 0 confirm uses accentPrimary and tone 1 uses semanticError. Cancel uses textMuted, and
    // a disabled confirm uses textDisabled.
    check ("plain confirm", 0, "WWWWWW", P (ColourRole::accentPrimary), true);
    check ("destructive confirm", 1, "WWWWWW", P (ColourRole::semanticError), true);
    check ("cancel", 0, "MMMMMM", P (ColourRole::textMuted), true);
    check ("disabled", 0, "WWWWWW", P (ColourRole::textDisabled), false);
}

namespace
{
/** Stands for the editor: its own parts are gone by the time its base destructor tells the
    dialogs, so any callback that reached it then would touch freed memory. */
struct FakeEditor : juce::Component
{
    explicit FakeEditor (Log& l) : log (l) {}
    // Runs before the members and the juce::Component base are destroyed, so record can tell
    // callbacks that arrive during teardown.
    ~FakeEditor() override { alive = false; }

    void record (const std::string& what)
    {
        *counter += 1; // freed before the base destructor runs
        // The counter dereference and this log line together make any call after the members are
        // gone show up, either as a memory error or as a "(during teardown)" entry.
        log.push_back (what + (alive ? "" : " (during teardown)"));
    }

    Log& log;
    // A heap member is destroyed after the destructor body but before the base class destructor,
    // which is the window the comment above describes.
    std::unique_ptr<int> counter = std::make_unique<int> (0);
    bool alive = true;
};

// Opens a confirm and a name prompt on the same parent. Every callback of both, including the
// checkbox callback, goes through record, so any callback that reaches the editor leaves a log
// entry.
void showBothDialogs (FakeEditor& editor)
{
    ConfirmDialog::Config confirm;
    confirm.title = "Discard changes?";
    confirm.confirmText = "Discard";
    confirm.checkboxText = "Don't show again";
    confirm.onCheckboxConfirmed = [&editor] (bool) { editor.record ("checkbox"); };
    ConfirmDialog::show (
        editor, confirm, [&editor] { editor.record ("confirm"); }, [&editor] { editor.record ("cancel"); },
        [&editor] { editor.record ("secondary"); });

    NamePromptDialog::Config prompt;
    prompt.title = "Save preset";
    prompt.initialText = "Init";
    NamePromptDialog::show (
        editor, prompt, [&editor] (juce::String) { editor.record ("commit"); },
        [&editor] { editor.record ("prompt cancel"); });
}
} // namespace

TEST (ConfirmDialog, DialogsCloseSilentlyWithTheirParent)
{
    REQUIRE_X_INPUT();
    widgets_test::TestWindow window (640, 440);
    ASSERT_TRUE (window.showAndWait());

    Log log;
    // Allocated with new and deleted by hand at a chosen point, while the window it sits in stays
    // alive.
    auto* editor = new FakeEditor (log);
    window.addAndMakeVisible (editor);
    editor->setBounds (window.getLocalBounds());
    showBothDialogs (*editor);

    // SafePointers go null when their component is deleted, so they show whether the dialog parts
    // are really gone after the editor is deleted.
    juce::Array<juce::Component::SafePointer<juce::Component>> parts;
    for (auto* owner : editor->getChildren())
        parts.add (owner);
    parts.add (overlays_test::findFirst<juce::TextEditor> (*editor));
    // The editor's two children (one per dialog) plus the prompt's text field make three parts.
    ASSERT_EQ (parts.size(), 3);
    // Waits until the prompt's field has focus, so deleting the editor has to handle a focused
    // component inside a dialog.
    ASSERT_TRUE (widgets_test::pumpUntil ([&] { return parts[2]->hasKeyboardFocus (false); }));
    EXPECT_EQ (overlays_test::activeModalCount(), 2);

    delete editor; // as a host closes the editor with the dialogs still up

    // These checks run straight after the delete, with no pumping: the modal stack, the dialog
    // parts, the window's children and the focus must all be cleared by the delete itself.
    EXPECT_EQ (overlays_test::activeModalCount(), 0);
    for (auto& part : parts)
        EXPECT_EQ (part.getComponent(), nullptr);
    EXPECT_EQ (window.getNumChildComponents(), 0);
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);

    // 400 messages give posted calls and fade-out animations time to run; none of them may reach
    // the editor. The streamed log.front() is evaluated only when the check fails, so it is never
    // called on an empty log.
    widgets_test::pumpMessages (400); // posted calls and the fade-out animations run out
    EXPECT_TRUE (log.empty()) << log.front();
    EXPECT_EQ (overlays_test::activeModalCount(), 0);

    // Without a window (nothing modal grabs focus) the same holds.
    {
        // A stack object: the closing brace destroys it, and its dialogs with it, with no window
        // and no modal focus involved.
        FakeEditor offscreen (log);
        offscreen.setSize (640, 440);
        showBothDialogs (offscreen);
        // Reuses the array for the second editor's dialog parts.
        parts.clearQuick();
        for (auto* owner : offscreen.getChildren())
            parts.add (owner);
    }
    // After the scope ends every part must already be null, and pumping afterwards must still log
    // nothing.
    for (auto& part : parts)
        EXPECT_EQ (part.getComponent(), nullptr);
    widgets_test::pumpMessages (50);
    EXPECT_TRUE (log.empty());
}

TEST (ConfirmDialog, SeveralDialogsEachCloseOnlyThemselves)
{
    juce::Component parent;
    parent.setSize (800, 600);
    Log log;
    ConfirmDialog::Config config;
    config.title = "First";
    // The first dialog gets only a cancel callback and the second only a confirm callback, so the
    // log shows which dialog answered.
    ConfirmDialog::show (parent, config, {}, [&log] { log.push_back ("first cancel"); });
    config.title = "Second";
    config.confirmText = "Go";
    ConfirmDialog::show (parent, config, [&log] { log.push_back ("second confirm"); }, {});
    ASSERT_EQ (parent.getNumChildComponents(), 2);

    // Child 1 is the second dialog shown. Its Go button is clicked directly, with no X input, and
    // only that dialog may answer and close.
    auto* secondGo = overlays_test::findButton (*parent.getChildComponent (1), "Go");
    ASSERT_NE (secondGo, nullptr);
    secondGo->triggerClick();
    widgets_test::pumpUntil ([&] { return log.size() == 1; });
    EXPECT_EQ (log, (Log { "second confirm" }));
    // The first dialog stays under the parent. Closing it afterwards gives "first cancel" at once,
    // and the parent ends up empty.
    ASSERT_EQ (parent.getNumChildComponents(), 1);

    overlays_test::findFirst<FloatingPanel> (parent)->close();
    EXPECT_EQ (log, (Log { "second confirm", "first cancel" }));
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

TEST (ConfirmDialog, BackdropDimsEvenlyAndTheCardIsAsTallAsItsContentAtEveryScale)
{
    // The editor draws its content, the dialogs' parent, through a scale.
    struct Flat : juce::Component
    {
        // An opaque flat fill gives a known, uniform colour under the backdrop, so any unevenness
        // in the dimming shows up.
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff8090a0)); }
    };
    // True when any of the three channels differs by more than the given amount.
    const auto differs = [] (juce::Colour a, juce::Colour b, int by)
    {
        return std::abs (a.getRed() - b.getRed()) > by || std::abs (a.getGreen() - b.getGreen()) > by
               || std::abs (a.getBlue() - b.getBlue()) > by;
    };

    ConfirmDialog::Config replace;
    replace.title = "Replace preset?";
    replace.message = "A preset named \"Second Bass\" already exists. Replace it, or keep both and save this one as \"Second Bass 2\".";
    replace.confirmText = "Replace";
    replace.secondaryText = "Keep both";
    replace.tone = 1;
    // Copies replace, including its confirm, secondary and tone, and then swaps the title and
    // message and adds a checkbox.
    auto unsaved = replace;
    unsaved.title = "Unsaved changes";
    unsaved.message = "Unsaved changes to \"Sub-harmonic growl with a long descriptive name that runs on and on, and on past the counter\" will be lost.";
    unsaved.checkboxText = "Don't show again";

    for (const auto& config : { replace, unsaved })
        for (const float scale : { 0.75f, 1.0f, 1.5f })
        {
            SCOPED_TRACE (config.title + " at " + juce::String (scale));
            juce::Component window;
            // The window is the scaled parent size rounded up, e.g. 1026 by 678 at 0.75 and 2052
            // by 1356 at 1.5, so the scaled parent just fits.
            window.setSize ((int) std::ceil (1368.0f * scale), (int) std::ceil (904.0f * scale));
            Flat parent;
            window.addAndMakeVisible (parent);
            parent.setBounds (0, 0, 1368, 904);
            // The parent keeps 1368 by 904 logical bounds and only its drawing is scaled, as the
            // comment at the top of the test describes.
            parent.setTransform (juce::AffineTransform::scale (scale));
            ConfirmDialog::show (parent, config, {}, {}, {});
            auto* panel = overlays_test::findFirst<FloatingPanel> (parent);
            ASSERT_NE (panel, nullptr);
            // Waits for the fade-in to reach full alpha before rendering, so the backdrop and card
            // are measured at their final look.
            widgets_test::pumpUntil ([panel] { return panel->getAlpha() >= 1.0f; });
            const auto image = widgets_test::renderComponent (window);
            // The card's bounds mapped through the parent's transform into window pixels, the same
            // space the rendered image uses.
            const auto card = window.getLocalArea (panel, panel->getCardBounds());
            const auto backdrop = image.getPixelAt (2, 2);

            // Even across the whole width above the card (where pieces of dimming met in seams
            // down the whole window), and beside the card beyond its shadow.
            int uneven = 0;
            // Scans the whole row halfway between the window's top and the card's top against the
            // corner sample from (2, 2).
            for (int x = 0; x < image.getWidth(); ++x)
                uneven += differs (image.getPixelAt (x, card.getY() / 2), backdrop, 1) ? 1 : 0;
            // Stops 48 pixels left of the card so its shadow is not counted as uneven backdrop.
            for (int x = 0; x < card.getX() - 48; ++x)
                uneven += differs (image.getPixelAt (x, card.getCentreY()), backdrop, 1) ? 1 : 0;
            EXPECT_EQ (uneven, 0);

            // The shadow below the card darkens the backdrop and fades out without an edge.
            const auto x = card.getCentreX();
            // Two pixels below the card the backdrop must be darker by more than 4 in some
            // channel, which shows the shadow is there.
            EXPECT_TRUE (differs (image.getPixelAt (x, card.getBottom() + 2), backdrop, 4));
            int largestStep = 0;
            // Walks up to 58 rows down from the card, stopping early at the bottom of the image.
            // No step between neighbouring rows may exceed 3 in any channel.
            for (int y = card.getBottom() + 2; y < card.getBottom() + 60 && y + 1 < image.getHeight(); ++y)
            {
                const auto a = image.getPixelAt (x, y), b = image.getPixelAt (x, y + 1);
                largestStep = juce::jmax (largestStep, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                          std::abs (a.getBlue() - b.getBlue()));
            }
            EXPECT_LE (largestStep, 3);

            // The buttons (or the checkbox above them) follow the message's last line within the
            // dialog's spacing: no empty band.
            auto* cancel = overlays_test::findButton (parent, "Cancel");
            ASSERT_NE (cancel, nullptr);
            auto* content = cancel->getParentComponent();
            // The band ends at the checkbox when the config has one, otherwise at the Cancel
            // button.
            const auto below = window.getLocalArea (content, config.checkboxText.isNotEmpty()
                                                                  ? overlays_test::findButton (*content, config.checkboxText)->getBounds()
                                                                  : cancel->getBounds());
            // A rectangle inside the content, mapped into window pixels, taken as the area where
            // the message is drawn.
            const auto message = window.getLocalArea (content, content->getLocalBounds().reduced (16).withTrimmedTop (32).withTrimmedLeft (22));
            // Samples the card fill just inside the top-right of that area; ink is anything
            // differing from it by more than 40.
            const auto fill = image.getPixelAt (message.getRight() - 2, message.getY() - 4);
            // lastInk ends as the lowest row, above the checkbox or button, that holds any ink.
            int lastInk = -1;
            for (int y = message.getY(); y < below.getY(); ++y)
                for (int px = message.getX(); px < message.getRight(); ++px)
                    if (differs (image.getPixelAt (px, y), fill, 40))
                        lastInk = y;
            ASSERT_GE (lastInk, message.getY()) << "no message drawn";
            // The gap is divided by scale to compare in logical units. At 1.5, a 27-pixel gap is
            // 18 and passes the 20 limit.
            EXPECT_LE ((float) (below.getY() - lastInk) / scale, 12.0f + 8.0f) << "the line's descent and the spacing";
            panel->close();
            // Runs what closing posted before the next iteration destroys this window and parent.
            widgets_test::runPostedMessages();
        }
}
