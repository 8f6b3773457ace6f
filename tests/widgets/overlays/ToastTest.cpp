#include "corvel/widgets/Toast.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

using corvel::ColourRole;
using corvel::widgets::Toast;

namespace
{
/** Runs the message loop until the toasts have deleted themselves, so that none of their delayed
    calls is still pending when the test program ends. */
bool waitUntilGone (std::initializer_list<juce::Component::SafePointer<Toast>> toasts)
{
    return widgets_test::pumpUntil (
        [&]
        {
            for (const auto& t : toasts)
                if (t.getComponent() != nullptr)
                    return false;
            return true;
        },
        4000);
}

/** The toast's clock, moved on by hand: a call scheduled for t runs when the clock reaches t. */
class ToastClock
{
public:
    ToastClock() { Toast::setDelayedCall (&schedule); }
    ~ToastClock()
    {
        Toast::setDelayedCall (nullptr);
        pending().clear();
        now() = 0;
    }

    /** Moves the clock on, running each call as its time comes, in time order. */
    void advance (int milliseconds)
    {
        const auto end = now() + milliseconds;
        for (;;)
        {
            auto& calls = pending();
            auto next = std::min_element (calls.begin(), calls.end(),
                                          [] (const auto& a, const auto& b) { return a.first < b.first; });
            if (next == calls.end() || next->first > end)
                break;
            now() = next->first;
            auto call = std::move (next->second);
            calls.erase (next);
            call();
        }
        now() = end;
    }

private:
    using Calls = std::vector<std::pair<int, std::function<void()>>>;
    static Calls& pending()
    {
        static Calls calls;
        return calls;
    }
    static int& now()
    {
        static int ms = 0;
        return ms;
    }
    static void schedule (int milliseconds, std::function<void()> call)
    {
        pending().emplace_back (now() + milliseconds, std::move (call));
    }
};
} // namespace

TEST (Toast, NewToastsStackAtTheBottomAndPushOlderOnesUp)
{
    juce::Component parent;
    parent.setSize (800, 600);
    auto first = Toast::show (parent, "Preset saved: Bass", Toast::success, 100);
    auto second = Toast::show (parent, "Could not read preset file", Toast::error, 100);
    auto third = Toast::show (parent, "Matrix is full.", Toast::warning, 100);

    EXPECT_EQ (third->getBounds(), juce::Rectangle<int> (174, 528, 452, 48));
    EXPECT_EQ (second->getBounds(), juce::Rectangle<int> (174, 472, 452, 48));
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (174, 416, 452, 48)); // 112 above its first place

    // On a parent narrower than a toast it keeps its width, centred, and the parent clips it.
    juce::Component narrow;
    narrow.setSize (300, 200);
    auto wide = Toast::show (narrow, "Notice", Toast::info, 0);
    EXPECT_EQ (wide->getBounds(), juce::Rectangle<int> (-76, 128, 452, 48));

    // Toasts never take clicks or focus.
    bool clicks = true, childClicks = true;
    wide->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
    EXPECT_FALSE (wide->getWantsKeyboardFocus());
    EXPECT_EQ (wide->getTitle(), "Notice");
    const auto handler = wide->createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::tooltip);
    EXPECT_EQ (handler->getTitle(), "Notice");
    EXPECT_EQ (handler->getDescription(), "Notice");
    EXPECT_FALSE (handler->getActions().contains (juce::AccessibilityActionType::press));

    EXPECT_TRUE (waitUntilGone ({ first, second, third, wide }));
}

TEST (Toast, FadesInStaysFadesOutAndDeletesItself)
{
    // Each step comes at its time on the toast's clock and not a millisecond before.
    struct Case
    {
        int requestedMs;
        int durationMs;
    };
    for (const auto c : { Case { 300, 300 }, Case { 0, 0 }, Case { -50, 0 } })
    {
        SCOPED_TRACE (c.requestedMs);
        ToastClock clock;
        juce::Component parent;
        parent.setSize (800, 600);
        auto toast = Toast::show (parent, "Preset saved: Bass", Toast::success, c.requestedMs);
        ASSERT_NE (toast.getComponent(), nullptr);
        EXPECT_EQ (toast->getDurationMs(), c.durationMs);
        EXPECT_EQ (toast->getAlpha(), 0.0f);

        // Fading in, then shown, for the duration.
        clock.advance (c.durationMs + Toast::fadeMs - 1);
        EXPECT_FALSE (toast->isFadingOut());
        EXPECT_TRUE (toast->isVisible());
        clock.advance (1);
        EXPECT_TRUE (toast->isFadingOut());
        EXPECT_FALSE (toast->isVisible());

        // Deleted from the message queue once the fade-out is over.
        clock.advance (Toast::fadeMs - 1);
        ASSERT_TRUE (widgets_test::runPostedMessages());
        ASSERT_NE (toast.getComponent(), nullptr);
        clock.advance (1);
        ASSERT_TRUE (widgets_test::runPostedMessages());
        EXPECT_EQ (toast.getComponent(), nullptr);
        // The fading image goes with the animator's own timer.
        EXPECT_TRUE (widgets_test::pumpUntil ([&] { return parent.getNumChildComponents() == 0; }));
    }
}

TEST (Toast, SurvivesEarlyDeletionAndAParentThatGoesFirst)
{
    auto parent = std::make_unique<juce::Component>();
    parent->setSize (800, 600);
    auto early = Toast::show (*parent, "early", Toast::info, 0);
    auto orphan = Toast::show (*parent, "orphan", Toast::info, 0);

    delete early.getComponent(); // the caller may delete it through the returned pointer
    parent.reset();              // the toast is left without a parent...
    ASSERT_NE (orphan.getComponent(), nullptr);
    EXPECT_EQ (orphan->getParentComponent(), nullptr);

    // ...and still deletes itself; the early one's pending calls find nothing.
    EXPECT_TRUE (waitUntilGone ({ orphan }));
    widgets_test::pumpMessages (300);
}

TEST (Toast, PaintsItsTextInTheToneColour)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    const auto P = widgets_test::probeColour;
    EXPECT_EQ (Toast::colourForTone (Toast::info), P (ColourRole::textPrimary));
    EXPECT_EQ (Toast::colourForTone (Toast::success), P (ColourRole::accentPrimary));
    EXPECT_EQ (Toast::colourForTone (Toast::warning), P (ColourRole::semanticWarn));
    EXPECT_EQ (Toast::colourForTone (Toast::error), P (ColourRole::semanticError));
    EXPECT_EQ (Toast::colourForTone (static_cast<Toast::Tone> (7)), P (ColourRole::textPrimary));

    juce::Component parent;
    parent.setSize (800, 600);
    auto toast = Toast::show (parent, "WWWWWWWWWWWW", Toast::error, 0);
    const auto image = widgets_test::renderComponent (*toast);
    EXPECT_PIXEL (image, 20, 40, P (ColourRole::surfaceRaised), 2);
    int errorPixels = 0;
    for (int y = 8; y < 40; ++y)
        for (int x = 16; x < 436; ++x)
            if (widgets_test::near (image.getPixelAt (x, y), P (ColourRole::semanticError), 8))
                ++errorPixels;
    EXPECT_GT (errorPixels, 10);
    EXPECT_TRUE (waitUntilGone ({ toast }));
}

TEST (Toast, ControlsBelowStayClickable)
{
    REQUIRE_X_INPUT();
    widgets_test::TestWindow window (600, 300);
    juce::TextButton below ("below");
    window.addAndMakeVisible (below);
    below.setBounds (250, 220, 100, 40); // under the toast (y 228 to 276)
    int clicks = 0;
    below.onClick = [&] { ++clicks; };
    ASSERT_TRUE (window.showAndWait());

    ToastClock clock;
    auto toast = Toast::show (window, "Preset saved: Bass", Toast::success, 600);
    clock.advance (300);
    ASSERT_TRUE (toast->isVisible());
    xinput->click (widgets_test::TestWindow::screenPointOf (below, { 50, 25 }));
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return clicks == 1; }));
    EXPECT_FALSE (toast->hasKeyboardFocus (true));
    clock.advance (600 + 2 * Toast::fadeMs);
    EXPECT_TRUE (waitUntilGone ({ toast }));
}
