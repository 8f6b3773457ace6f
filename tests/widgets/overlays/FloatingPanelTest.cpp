/*
 * Tests for the floating panel: where its card sits in the parent, how Escape, outside clicks and
 * modal input attempts close it and run onClose once, how it leaves the modal stack, the dim it
 * paints around the card, and how it traps Tab and gives focus back. Most tests use PanelOver, a
 * parent holding the panel as a hidden child. The tests that need real keys and clicks use a shown
 * window and the framework's modal stack.
 */
#include "corvel/widgets/FloatingPanel.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"
#include "widgets/overlays/OverlayTestSupport.h"

#include <gtest/gtest.h>

using corvel::ColourRole;
using corvel::widgets::FloatingPanel;
using overlays_test::MouseScript;

namespace
{
// Owns a parent of the given size with the panel added as a hidden child. Members are destroyed in
// reverse order, so the panel goes before its parent.
struct PanelOver
{
    explicit PanelOver (int w, int h) { parent.setSize (w, h); parent.addChildComponent (panel); }

    juce::Component parent;
    FloatingPanel panel;
    juce::Component content;
};
} // namespace

TEST (FloatingPanel, CardGeometry)
{
    struct Case
    {
        int parentW, parentH, cardW, cardH;
        juce::Rectangle<int> card;
    };
    // The expected cards keep a 24-pixel margin inside the parent and add a 12-pixel border around
    // the requested size, centred in the free area. For 1368 by 904 the free area is 1320 by 856
    // at (24, 24), and 420 by 252 grows to 444 by 276 at ((1368 - 444) / 2, (904 - 276) / 2) =
    // (462, 314). A height of 10 is raised to 96, so y = (904 - 96) / 2 = 404. A free width of 200
    // - 48 = 152 caps the card at 152.
    const Case cases[] = {
        { 1368, 904, 420, 252, { 462, 314, 444, 276 } }, // the dialogs' card, centred
        { 1368, 904, 0, 252, { 24, 24, 1320, 856 } },   // no size asked: the free area
        { 1368, 904, 2000, 10, { 24, 404, 1320, 96 } },   // clamped to the free area, at least 96
        { 200, 400, 420, 252, { 24, 62, 152, 276 } },     // as wide as the free area allows
        { 140, 400, 420, 252, { 0, 0, 140, 400 } },       // free width 92 < 96: the whole bounds
        { 0, 0, 420, 252, { 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        PanelOver p (c.parentW, c.parentH);
        p.panel.setBounds (p.parent.getLocalBounds());
        p.panel.setCardSize (c.cardW, c.cardH);
        SCOPED_TRACE (testing::Message() << c.parentW << "x" << c.parentH << " card " << c.cardW << "x" << c.cardH);
        EXPECT_EQ (p.panel.getCardBounds(), c.card);
    }

    // The content is expected inside the card's border at 462 + 12 = 474 and 314 + 12 = 326, at
    // exactly the requested 420 by 252, and made visible.
    PanelOver p (1368, 904);
    p.panel.setBounds (p.parent.getLocalBounds());
    p.panel.setContent (&p.content);
    p.panel.setCardSize (420, 252);
    EXPECT_EQ (p.content.getBounds(), juce::Rectangle<int> (474, 326, 420, 252));
    EXPECT_TRUE (p.content.isVisible());
}

TEST (FloatingPanel, EscapeAndOutsideClicksCloseOnceOtherInputDoesNot)
{
    PanelOver p (600, 400);
    p.panel.setContent (&p.content);
    p.panel.setCardSize (200, 100);

    int closes = 0;
    // The panel is expected to clear onClose after running it, so each later open() below sets the
    // callback again.
    p.panel.onClose = [&] { ++closes; };
    p.panel.open();
    ASSERT_TRUE (p.panel.isPanelOpen());
    EXPECT_EQ (p.panel.getBounds(), p.parent.getLocalBounds()); // covers the parent
    EXPECT_TRUE (p.panel.isVisible());

    // Keys other than Escape travel on to the parent.
    EXPECT_FALSE (p.panel.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (p.panel.keyPressed (juce::KeyPress ('a')));

    // A press in the card's 12-pixel border keeps the panel open; one in the dimmed area closes.
    const auto card = p.panel.getCardBounds();
    MouseScript mouse (p.panel);
    mouse.click (card.getTopLeft().toFloat() + juce::Point<float> (5.0f, 5.0f));
    EXPECT_TRUE (p.panel.isPanelOpen());
    EXPECT_EQ (closes, 0);
    mouse.click ({ 5.0f, 5.0f });
    EXPECT_FALSE (p.panel.isPanelOpen());
    EXPECT_FALSE (p.panel.isVisible());
    EXPECT_EQ (closes, 1);
    EXPECT_FALSE (static_cast<bool> (p.panel.onClose)); // run once and gone

    p.panel.close();
    EXPECT_EQ (closes, 1);

    // Opened again, Escape closes and is handled; so does an input attempt elsewhere.
    p.panel.onClose = [&] { ++closes; };
    p.panel.open();
    // True means Escape is consumed here rather than passed on to the parent.
    EXPECT_TRUE (p.panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 2);
    p.panel.onClose = [&] { ++closes; };
    p.panel.open();
    // The framework calls inputAttemptWhenModal when input reaches something outside the modal
    // component. Calling it directly is expected to close the panel the same way.
    p.panel.inputAttemptWhenModal();
    EXPECT_EQ (closes, 3);
}

// The callback deletes the panel while the panel is still handling the key. keyPressed must still
// return and report the key as handled, with the panel gone and removed from its parent.
TEST (FloatingPanel, OnCloseMayDeleteThePanel)
{
    juce::Component parent;
    parent.setSize (600, 400);
    auto* panel = new FloatingPanel();
    parent.addChildComponent (panel);
    juce::Component::SafePointer<FloatingPanel> watch (panel);

    int closes = 0;
    panel->onClose = [&closes, panel]
    {
        ++closes;
        delete panel;
    };
    panel->open();
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (watch.getComponent(), nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

// Destroying an open panel is expected to take it off the framework's modal stack without running
// onClose.
TEST (FloatingPanel, DestructorLeavesTheModalStateWithoutOnClose)
{
    REQUIRE_X_INPUT();
    widgets_test::TestWindow window (600, 400);
    ASSERT_TRUE (window.showAndWait());

    int closes = 0;
    {
        FloatingPanel panel;
        window.addChildComponent (panel);
        panel.onClose = [&] { ++closes; };
        panel.open();
        // false asks whether the panel is anywhere on the modal stack, not only whether it is the
        // foremost modal component.
        EXPECT_TRUE (panel.isCurrentlyModal (false));
        EXPECT_EQ (overlays_test::activeModalCount(), 1);
    }
    EXPECT_EQ (overlays_test::activeModalCount(), 0);
    EXPECT_EQ (closes, 0);
    widgets_test::pumpMessages (50);
}

TEST (FloatingPanel, PaintsTheCardAndDimsEverythingOutsideIt)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    const auto P = widgets_test::probeColour;

    FloatingPanel panel;
    panel.setBounds (0, 0, 400, 300);
    panel.setCardSize (200, 100);
    const auto card = panel.getCardBounds(); // (88, 88, 224, 124)
    ASSERT_EQ (card, juce::Rectangle<int> (88, 88, 224, 124));

    const auto image = widgets_test::renderComponent (panel);
    // The expected dim is surfaceBase laid over the render background at dimAlpha. The three
    // probes lie above-left of, below and left of the card (88, 88, 224, 124).
    const auto dimmed = widgets_test::blend (widgets_test::renderBackground, P (ColourRole::surfaceBase),
                                             FloatingPanel::dimAlpha);
    EXPECT_PIXEL (image, 5, 5, dimmed, 2);
    EXPECT_PIXEL (image, 200, 280, dimmed, 2);
    EXPECT_PIXEL (image, 30, 150, dimmed, 2);

    const auto popupFill = P (corvel::Theme::current().surface (corvel::SurfaceKind::surfacePopup).fill);
    EXPECT_PIXEL (image, 200, 150, popupFill, 2); // the card is not dimmed
}

// Uses real key and mouse input. Tab and Shift-Tab cycle only among the three buttons in the open
// panel, and a click outside closes it and returns focus to the button that held it before open().
TEST (FloatingPanel, TabIsTrappedInsideAndFocusReturnsAfterClosing)
{
    REQUIRE_X_INPUT();
    widgets_test::TestWindow window (600, 400);
    juce::TextButton outside ("outside");
    window.addAndMakeVisible (outside);
    outside.setBounds (10, 10, 80, 30);

    juce::Component host;
    window.addAndMakeVisible (host);
    // The host starts 50 pixels down, so the window point (300, 20) lies outside the host and to
    // the right of the outside button, which spans x 10 to 90.
    host.setBounds (0, 50, 600, 350);

    FloatingPanel panel;
    host.addChildComponent (panel);
    juce::Component content;
    juce::TextButton first ("first"), second ("second"), third ("third");
    for (auto* b : { &first, &second, &third })
        content.addAndMakeVisible (b);
    first.setBounds (10, 10, 60, 30);
    second.setBounds (80, 10, 60, 30);
    third.setBounds (150, 10, 60, 30);
    panel.setContent (&content);
    panel.setCardSize (240, 80);

    ASSERT_TRUE (window.showAndWait());
    outside.grabKeyboardFocus();
    ASSERT_TRUE (widgets_test::pumpUntil ([&] { return outside.hasKeyboardFocus (false); }));

    panel.open();
    // The content wants no focus itself, so its first focusable child gets it.
    ASSERT_TRUE (widgets_test::pumpUntil ([&] { return first.hasKeyboardFocus (false); }));

    using X = widgets_test::XInput;
    const std::pair<bool, juce::Component*> steps[] = {
        { false, &second }, { false, &third }, { false, &first }, // Tab wraps from the last to the first
        { true, &third },   { true, &second },                     // Shift-Tab wraps back
    };
    for (const auto& [shift, expected] : steps)
    {
        xinput->tapKey (X::tabKey, shift);
        EXPECT_TRUE (widgets_test::pumpUntil ([&] { return expected->hasKeyboardFocus (false); }))
            << "expected " << expected->getName() << ", focus is on "
            << (juce::Component::getCurrentlyFocusedComponent() != nullptr
                    ? juce::Component::getCurrentlyFocusedComponent()->getName()
                    : juce::String ("nothing"));
        EXPECT_TRUE (panel.isParentOf (juce::Component::getCurrentlyFocusedComponent()));
    }

    // A click outside the panel (on the window, beside the host) closes it and does not reach
    // the button below; focus goes back to where it was.
    xinput->click (widgets_test::TestWindow::screenPointOf (window, { 300, 20 }));
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return ! panel.isPanelOpen(); }));
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return outside.hasKeyboardFocus (false); }));
    EXPECT_EQ (overlays_test::activeModalCount(), 0);
}

// The traverser must outlive the panel that made it, answering null and an empty list once the
// panel is destroyed.
TEST (TrappedKeyboardFocusTraverser, AnswersNothingOnceThePanelIsGone)
{
    auto panel = std::make_unique<FloatingPanel>();
    juce::TextButton inside ("inside");
    panel->addAndMakeVisible (inside);
    auto traverser = panel->createKeyboardFocusTraverser();
    ASSERT_NE (traverser, nullptr);
    // With a single focusable child, the next one after it wraps round to itself.
    EXPECT_EQ (traverser->getNextComponent (&inside), &inside);
    EXPECT_EQ (traverser->getAllComponents (panel.get()).size(), 1u);

    juce::TextButton elsewhere ("elsewhere");
    // A component outside the panel is answered with the panel's first focusable one, so focus
    // cannot escape.
    EXPECT_EQ (traverser->getNextComponent (&elsewhere), &inside); // not inside: the first one
    EXPECT_EQ (traverser->getDefaultComponent (&elsewhere), &inside);

    // The button is detached first so it is no longer the panel's child when the panel is
    // destroyed. The button itself lives until the test ends.
    panel->removeChildComponent (&inside);
    panel.reset();
    EXPECT_EQ (traverser->getNextComponent (&inside), nullptr);
    EXPECT_EQ (traverser->getPreviousComponent (&inside), nullptr);
    EXPECT_EQ (traverser->getDefaultComponent (nullptr), nullptr);
    EXPECT_TRUE (traverser->getAllComponents (nullptr).empty());
}
