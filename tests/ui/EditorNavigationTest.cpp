// Pages, overlays, keyboard focus and the keys that move between them, driven by real key presses.

#include "ui/rig/EditorRig.h"
#include "ui/pages/cards/SourceAssignment.h"
#include "widgets/harness/Input.h"

namespace vantrel::test
{
namespace
{
using ui::MainPage;
using ui::OverlayKind;
using widgets_test::pumpUntil;

// Waits for what a real key press does; generous, as the test machine may be busy.
constexpr int keyTimeout = 10000;
using widgets_test::XInput;

// Returns whichever component has keyboard focus anywhere, or null when none has.
juce::Component* focused() { return juce::Component::getCurrentlyFocusedComponent(); }

bool isInside (const juce::Component* child, const juce::Component& parent)
{
    // Counts the parent itself as well as any descendant; a null child always counts as outside.
    return child != nullptr && (child == &parent || parent.isParentOf (child));
}
} // namespace

TEST_F (EditorRig, EscapeClosesOneThingAtATimeThenIsNotConsumed)
{
    REQUIRE_X_INPUT();
    auto editor = openEditor();
    // The editor sits in a focused window because the synthetic key presses go to whichever window
    // has the focus.
    EditorWindow window (*editor);
    ASSERT_TRUE (window.isFocused());

    editor->setActivePage (MainPage::matrix);
    ui::matrix::enterRoutingMode (processor(), 5);
    editor->startTutorial ("modulate-filter-cutoff");
    editor->setActivePage (MainPage::matrix); // ends the tutorial: it lives on the sound page
    EXPECT_FALSE (editor->isTutorialRunning());
    editor->setOverlay (OverlayKind::help);
    editor->getHeader().onBrowsePresets(); // the quick picker closes the overlays before it opens
    EXPECT_EQ (editor->getOverlay(), OverlayKind::none);
    editor->setOverlay (OverlayKind::help);
    editor->getQuickPicker().setAnchorBounds ({ 500, 16, 300, 32 });
    // At this point four things are stacked: the matrix page, routing mode, the help overlay and,
    // above it, the open quick picker.
    editor->getQuickPicker().open();

    // Each row: what Escape must have closed once it has been pressed.
    const std::function<bool()> steps[] = {
        [&] { return ! editor->getQuickPicker().isOpen() && editor->getOverlay() == OverlayKind::help; },
        [&] { return editor->getOverlay() == OverlayKind::none && editor->getActivePage() == MainPage::matrix; },
        [&] { return editor->getActivePage() == MainPage::sound && ! editor->getKnobRegistry().isInRoutingMode(); },
    };
    // Each press must close exactly one layer, from the top down: the picker, then the overlay,
    // then the matrix page together with routing mode, which leaves the sound page.
    for (size_t i = 0; i < std::size (steps); ++i)
    {
        xinput->tapKey (XInput::escapeKey);
        EXPECT_TRUE (pumpUntil (steps[i], keyTimeout)) << "after Escape " << i + 1;
    }

    // The tutorial card is closed by Escape too, and routing mode on the sound page after it.
    editor->startTutorial ("modulate-filter-cutoff");
    ui::matrix::enterRoutingMode (processor(), 5);
    // The coach card must be showing first, so that closing it can be credited to the Escape that
    // follows.
    ASSERT_TRUE (editor->getCoachOverlay().isVisible());
    xinput->tapKey (XInput::escapeKey);
    EXPECT_TRUE (pumpUntil ([&] { return ! editor->isTutorialRunning() && ! editor->getCoachOverlay().isVisible(); }, keyTimeout));
    // The first Escape closes only the tutorial; routing mode must survive it.
    EXPECT_TRUE (editor->getKnobRegistry().isInRoutingMode());
    xinput->tapKey (XInput::escapeKey);
    EXPECT_TRUE (pumpUntil ([&] { return ! editor->getKnobRegistry().isInRoutingMode(); }, keyTimeout));

    // Nothing left: the editor lets the key go to the host.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // An unrelated key with no modifiers is not consumed either.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('z')));
}

TEST_F (EditorRig, UndoAndRedoKeysWorkOnTheProcessorsHistory)
{
    REQUIRE_X_INPUT();
    auto editor = openEditor();
    EditorWindow window (*editor);
    ASSERT_TRUE (window.isFocused());

    auto* cutoff = processor().apvts.getParameter ("filterCutoff");
    ASSERT_NE (cutoff, nullptr);
    const auto original = cutoff->getValue();
    // The edit always lands far from the start: an original of 0.7 gives 0.2 and one of 0.3 gives
    // 0.8, so each undo or redo moves the value well past the 1e-4 tolerance.
    const auto edited = original > 0.5f ? 0.2f : 0.8f;
    // A transaction is started before the edit and again once the tree holds it, so the edit forms
    // its own undo step.
    processor().undoManager.beginNewTransaction();
    cutoff->setValueNotifyingHost (edited);
    // The parameter tree takes the new value (and the undo history its step) on its own timer.
    const auto inTree = [&]
    {
        const auto node = processor().apvts.state.getChildWithProperty ("id", "filterCutoff");
        // The tree stores the value in real units, so the normalised target is converted with
        // convertFrom0to1 before the two are compared.
        return std::abs ((float) node.getProperty ("value") - cutoff->convertFrom0to1 (edited)) < 1.0e-3f;
    };
    ASSERT_TRUE (pumpUntil (inTree, keyTimeout));
    processor().undoManager.beginNewTransaction();

    struct Row
    {
        unsigned long key;
        bool shift;
        float expected;
    };
    // The rows run undo (ctrl+z), redo (ctrl+shift+z), undo again, then redo with ctrl+y, so both
    // redo bindings are exercised.
    const Row rows[] = { { 'z', false, original }, { 'z', true, edited }, { 'z', false, original }, { 'y', false, edited } };
    for (const auto& row : rows)
    {
        // Control is held down around the tap, so the modifier is already down when the key
        // arrives.
        xinput->pressKey (XInput::controlKey);
        xinput->tapKey (row.key, row.shift);
        xinput->releaseKey (XInput::controlKey);
        EXPECT_TRUE (pumpUntil ([&] { return std::abs (cutoff->getValue() - row.expected) < 1.0e-4f; }, keyTimeout))
            << "ctrl+" << (row.shift ? "shift+" : "") << (char) row.key << " left " << cutoff->getValue();
    }

    // With nothing to redo the key is still the editor's.
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('y', juce::ModifierKeys::ctrlModifier, 0)));
    // Once the redo history is empty, the consumed key leaves the value where it was.
    EXPECT_NEAR (cutoff->getValue(), edited, 1.0e-4f);
}

TEST_F (EditorRig, OverlaysGiveTheFocusBackToWhereItWas)
{
    auto editor = openEditor();
    EditorWindow window (*editor);
    ASSERT_TRUE (window.isFocused());

    auto& workspace = editor->getWorkspace();
    auto* soundPage = workspace.getPageComponent (0);
    // The first focus lands somewhere inside the sound page, at index 0, and may take several
    // message-loop passes to arrive.
    ASSERT_TRUE (pumpUntil ([&] { return isInside (focused(), *soundPage); }));

    editor->setOverlay (OverlayKind::browse);
    EXPECT_TRUE (editor->getBrowseView().isVisible());
    EXPECT_TRUE (isInside (focused(), editor->getBrowseView()));

    // Settings over the browser hides it and keeps the focus remembered when the browser opened.
    editor->openSettingsPanel();
    EXPECT_FALSE (editor->getBrowseView().isVisible());
    EXPECT_TRUE (editor->getSettingsPanel().isVisible());
    // The settings panel and the help panel both end at x 1352 (912 + 440 and 932 + 420) and both
    // span y 64 to 840.
    EXPECT_EQ (editor->getSettingsPanel().getBounds(), juce::Rectangle<int> (912, 64, 440, 776));
    EXPECT_TRUE (isInside (focused(), editor->getSettingsPanel()));

    // The close callback is called directly, as a close button would call it.
    editor->getSettingsPanel().onClose();
    EXPECT_FALSE (editor->getSettingsPanel().isVisible());
    EXPECT_TRUE (isInside (focused(), *soundPage));

    // When the remembered owner is gone, the page takes the focus.
    editor->setActivePage (MainPage::effects);
    // Index 3 is the effects page in this workspace.
    auto* effectsPage = workspace.getPageComponent (3);
    {
        // This component takes the focus and is destroyed at the end of the block, so the
        // remembered focus owner is gone by the time the overlay closes.
        auto transient = std::make_unique<juce::Component>();
        transient->setWantsKeyboardFocus (true);
        transient->setBounds (100, 100, 40, 40);
        editor->getContent().addAndMakeVisible (*transient);
        transient->grabKeyboardFocus();
        ASSERT_TRUE (transient->hasKeyboardFocus (false));
        editor->setOverlay (OverlayKind::help);
    }
    EXPECT_EQ (editor->getHelpPanel().getBounds(), juce::Rectangle<int> (932, 64, 420, 776));
    // The help panel shows the page that was active when it opened.
    EXPECT_EQ (editor->getHelpPanel().getPage(), MainPage::effects);
    editor->closeOverlays();
    EXPECT_TRUE (isInside (focused(), *effectsPage));

    // A page tab closes the overlay and shows its page.
    editor->setOverlay (OverlayKind::help);
    editor->getFooter().getTab (MainPage::pattern).triggerClick();
    // The tab click may switch pages asynchronously, so the test polls for the change.
    EXPECT_TRUE (pumpUntil ([&] { return editor->getActivePage() == MainPage::pattern; }));
    EXPECT_EQ (editor->getOverlay(), OverlayKind::none);
    // Index 2 is the pattern page.
    EXPECT_TRUE (isInside (focused(), *workspace.getPageComponent (2)));
}

TEST_F (EditorRig, TooltipLayerExistsOnlyWhileTipsAreOnAndLiesOnTop)
{
    auto editor = openEditor();
    ASSERT_TRUE (editor->hasTooltipLayer());
    EXPECT_EQ (editor->getTooltipLayer()->getParentComponent(), editor.get());

    editor->setTooltipsEnabled (false);
    EXPECT_FALSE (editor->hasTooltipLayer());
    // The setting is stored as the text "0" or "1".
    EXPECT_EQ (storedSetting ("showTooltips"), "0");

    editor->setTooltipsEnabled (true);
    ASSERT_TRUE (editor->hasTooltipLayer());
    // Being the last child makes the tooltip layer the frontmost; re-enabling tips must put it
    // there.
    EXPECT_EQ (editor->getChildComponent (editor->getNumChildComponents() - 1), editor->getTooltipLayer());
    EXPECT_EQ (storedSetting ("showTooltips"), "1");

    editor->setActivePage (MainPage::matrix);
    // Changing pages must not push any other component above the tooltip layer.
    EXPECT_EQ (editor->getChildComponent (editor->getNumChildComponents() - 1), editor->getTooltipLayer());
}

TEST_F (EditorRig, WorkspaceShowsOnePageAndTheStripAboveThePatternPages)
{
    // The workspace host is tested on its own, with no editor around it.
    ui::views::WorkspaceHost host (processor());
    host.setBounds (0, 0, 1336, 776);
    // The strip is 76 pixels tall at the top; the pages beneath it start at y 92 (a 16-pixel gap)
    // and are 776 - 92 = 684 tall.
    const juce::Rectangle<int> full (0, 0, 1336, 776), strip (0, 0, 1336, 76), rest (0, 92, 1336, 684);
    // Pages 0, 3 and 4 fill the whole host; pages 1 and 2 sit under the strip.
    const juce::Rectangle<int> expectedBounds[] = { full, rest, rest, full, full };

    for (int page = 0; page < 5; ++page)
    {
        host.setPage (page);
        for (int other = 0; other < 5; ++other)
            EXPECT_EQ (host.getPageComponent (other)->isVisible(), other == page) << page << " shows " << other;
        EXPECT_EQ (host.getPageComponent (page)->getBounds(), expectedBounds[page]) << page;
        EXPECT_EQ (host.getPhraseStrip().isVisible(), page == 1 || page == 2) << page;
        // The strip keeps the same bounds on every page, including the pages where it is hidden.
        EXPECT_EQ (host.getPhraseStrip().getBounds(), strip);
    }

    // Too short for the strip and the pages under it; no height at all lays everything out empty.
    host.setBounds (0, 0, 1336, 50);
    // At a height of 50 the strip takes all 50 pixels and pages 1 and 2 get empty bounds, because
    // their top edge of 92 lies below the host.
    EXPECT_EQ (host.getPhraseStrip().getBounds(), juce::Rectangle<int> (0, 0, 1336, 50));
    EXPECT_TRUE (host.getPageComponent (1)->getBounds().isEmpty());
    EXPECT_TRUE (host.getPageComponent (2)->getBounds().isEmpty());
    host.setBounds (0, 0, 1336, 0);
    for (int page = 0; page < 5; ++page)
        EXPECT_TRUE (host.getPageComponent (page)->getBounds().isEmpty());
    EXPECT_TRUE (host.getPhraseStrip().getBounds().isEmpty());
}

TEST_F (EditorRig, ChoosingTheShowingPageAgainMovesNoFocus)
{
    auto editor = openEditor();
    EditorWindow window (*editor);
    ASSERT_TRUE (window.isFocused());

    // The perform page is workspace page 1, one of the two pages that show the strip, so the strip
    // can take the focus here.
    editor->setActivePage (MainPage::perform);
    auto& strip = editor->getWorkspace().getPhraseStrip();
    strip.grabKeyboardFocus();
    ASSERT_TRUE (strip.hasKeyboardFocus (false));
    const auto stripBounds = strip.getBounds();

    // Page 1 is the page already showing, so selecting it again must leave the focus on the strip.
    editor->getWorkspace().setPage (1);
    EXPECT_TRUE (strip.hasKeyboardFocus (false));

    editor->setActivePage (MainPage::pattern);
    EXPECT_TRUE (strip.isVisible());
    // The pattern page shows the same strip with the same bounds.
    EXPECT_EQ (strip.getBounds(), stripBounds);
    editor->setActivePage (MainPage::sound);
    EXPECT_FALSE (strip.isVisible());
}
} // namespace vantrel::test
