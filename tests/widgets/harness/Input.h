#pragma once

// Real mouse and keyboard input under an X server (Xvfb in the test command): events are injected
// into the server through the XTest extension, so they reach the framework's windows exactly as a
// user's would (hit testing, focus, key mapping, double-click timing).

#include "tests/common/MessagePump.h"
#include "tests/common/SkipOrFail.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace widgets_test
{
/** Runs the message loop (timers, posted calls, window events) for about the given time. */
void pumpMessages (int milliseconds);

using vantrel::test::pumpUntil;
using vantrel::test::runPostedMessages;

/** Injects input through XTest on its own connection to the display. */
class XInput
{
public:
    /** Null when there is no display or no XTest library (the caller skips its test). */
    static XInput* get();

    ~XInput();

    void moveTo (juce::Point<int> screenPosition);
    void pressButton (int button = 1);
    void releaseButton (int button = 1);
    void click (juce::Point<int> screenPosition, int button = 1);
    /** A click at the centre of a component on screen. */
    void clickCentre (const juce::Component& component, int button = 1);
    /** Two clicks sent to the server together: the messages pumped between single clicks can take
        longer than the double-click time on a loaded machine, and the server stamps each event
        when it takes it. */
    void doubleClick (juce::Point<int> screenPosition, int button = 1);

    /** A drag with the first button, in even steps with the message loop run after each (30 ms),
        so that the framework's drag and drop follows it. */
    void drag (juce::Point<int> from, juce::Point<int> to, int steps);

    /** Presses and releases a key given as an X keysym (printable ASCII is its own keysym). */
    void tapKey (unsigned long keysym, bool withShift = false);

    /** Types printable ASCII text, with shift for upper case and shifted symbols. */
    void typeText (const juce::String& text);

    /** Holds a key (a modifier, typically) down until releaseKey, so mouse events in between
        carry it. */
    void pressKey (unsigned long keysym);
    void releaseKey (unsigned long keysym);

    /** One notch of the mouse wheel at the pointer (X buttons 4 and 5). */
    void wheel (bool up);

    static constexpr unsigned long returnKey = 0xff0d;
    static constexpr unsigned long escapeKey = 0xff1b;
    static constexpr unsigned long tabKey = 0xff09;
    static constexpr unsigned long backspaceKey = 0xff08;
    static constexpr unsigned long shiftKey = 0xffe1;
    static constexpr unsigned long controlKey = 0xffe3;
    static constexpr unsigned long altKey = 0xffe9;

    XInput (const XInput&) = delete;
    XInput& operator= (const XInput&) = delete;

private:
    struct Library;
    explicit XInput (std::unique_ptr<Library>);
    void key (unsigned long keysym, bool down);
    void flush();

    std::unique_ptr<Library> lib;
};

/** A top-level window on the display, for tests that need focus and real input. The content is
    added as a child filling the window. */
class TestWindow : public juce::Component
{
public:
    TestWindow (int width, int height, juce::Point<int> position = { 80, 80 });
    ~TestWindow() override;

    /** Shows the window and waits until the display has it mapped and focused. */
    bool showAndWait();

    /** The screen position of a point of a component inside the window. */
    static juce::Point<int> screenPointOf (const juce::Component& component, juce::Point<int> local);

    void paint (juce::Graphics& g) override;
};

/** The menu windows open now: on the desktop (a menu in a window of its own) or inside the parent
    (a menu shown as one of its children). */
std::vector<juce::Component*> openMenuWindows (juce::Component& parent);
} // namespace widgets_test

/** Skips the current test when there is no display to drive (fails it under the test command). */
#define REQUIRE_X_INPUT()                                                                  \
    auto* xinput = widgets_test::XInput::get();                                            \
    if (xinput == nullptr)                                                                 \
        VANTREL_SKIP_OR_FAIL ("no X display with the XTest extension (run under xvfb-run)");
