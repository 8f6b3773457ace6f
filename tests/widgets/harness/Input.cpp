/*
 * Drives the display as a user would. XInput loads Xlib and XTest at run time, opens its own
 * display connection and injects pointer, button and key events. After each action it syncs with
 * the server and runs the message loop, so the framework has handled the events before the test
 * looks. TestWindow gives tests a top-level window to receive that input, and openMenuWindows
 * finds visible components named "menu" on the desktop or directly under a parent.
 */
#include "widgets/harness/Input.h"

#include "tests/common/XErrors.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace widgets_test
{
void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

std::vector<juce::Component*> openMenuWindows (juce::Component& parent)
{
    std::vector<juce::Component*> found;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isVisible())
            found.push_back (c);
    // Only direct children are searched, not deeper descendants.
    for (auto* c : parent.getChildren())
        if (c->getName() == "menu" && c->isVisible())
            found.push_back (c);
    return found;
}

using vantrel::test::makeXErrorsNonFatal;

// The few Xlib and XTest entry points used, loaded at run time so the tests need no X development
// headers of the extension and still build where it is missing.
struct XInput::Library
{
    using Display = void;
    void* x11 = nullptr;
    void* xtst = nullptr;
    Display* display = nullptr;

    Display* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (Display*) = nullptr;
    int (*flush) (Display*) = nullptr;
    int (*sync) (Display*, int) = nullptr;
    unsigned char (*keysymToKeycode) (Display*, unsigned long) = nullptr;
    int (*fakeMotion) (Display*, int, int, int, unsigned long) = nullptr;
    int (*fakeButton) (Display*, unsigned int, int, unsigned long) = nullptr;
    int (*fakeKey) (Display*, unsigned int, int, unsigned long) = nullptr;

    template <typename Fn>
    static bool load (void* lib, const char* name, Fn& fn)
    {
        fn = reinterpret_cast<Fn> (dlsym (lib, name));
        return fn != nullptr;
    }

    // Fails without DISPLAY, without either library, when any symbol is missing, or when the
    // connection cannot be opened; a null name makes XOpenDisplay read DISPLAY.
    bool open()
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return false;

        x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        xtst = dlopen ("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (x11 == nullptr || xtst == nullptr)
            return false;

        if (! (load (x11, "XOpenDisplay", openDisplay) && load (x11, "XCloseDisplay", closeDisplay)
               && load (x11, "XFlush", flush) && load (x11, "XSync", sync)
               && load (x11, "XKeysymToKeycode", keysymToKeycode)
               && load (xtst, "XTestFakeMotionEvent", fakeMotion) && load (xtst, "XTestFakeButtonEvent", fakeButton)
               && load (xtst, "XTestFakeKeyEvent", fakeKey)))
            return false;

        display = openDisplay (nullptr);
        return display != nullptr;
    }

    ~Library()
    {
        if (display != nullptr)
            closeDisplay (display);
        if (xtst != nullptr)
            dlclose (xtst);
        // libX11 stays loaded: the framework holds its own handle to it.
    }
};

XInput* XInput::get()
{
    // Built once: when opening fails, the null result is kept, so later calls return null without
    // trying again, and the partly opened library is released at once.
    static std::unique_ptr<XInput> instance = []() -> std::unique_ptr<XInput>
    {
        makeXErrorsNonFatal();
        auto lib = std::make_unique<Library>();
        if (! lib->open())
            return nullptr;
        return std::unique_ptr<XInput> (new XInput (std::move (lib)));
    }();
    return instance.get();
}

XInput::XInput (std::unique_ptr<Library> library) : lib (std::move (library)) {}
XInput::~XInput() = default;

void XInput::flush()
{
    // XSync with discard off waits until the server has handled every request sent; the loop then
    // runs so the framework reads the events that came of them.
    lib->sync (lib->display, 0);
    pumpMessages (20);
}

void XInput::moveTo (juce::Point<int> p)
{
    // Screen -1 means the pointer's current screen, and delay 0 sends the event at once.
    lib->fakeMotion (lib->display, -1, p.x, p.y, 0);
    flush();
}

void XInput::pressButton (int button)
{
    lib->fakeButton (lib->display, static_cast<unsigned int> (button), 1, 0);
    flush();
}

void XInput::releaseButton (int button)
{
    lib->fakeButton (lib->display, static_cast<unsigned int> (button), 0, 0);
    flush();
}

void XInput::click (juce::Point<int> p, int button)
{
    moveTo (p);
    pressButton (button);
    releaseButton (button);
}

void XInput::drag (juce::Point<int> from, juce::Point<int> to, int steps)
{
    // As a hand does it: the pointer rests before the press and at the target before the release,
    // so a loaded machine has read every move where it happened before the button changes.
    moveTo (from);
    pumpMessages (30);
    pressButton();
    // Integer division places each step: from (0, 0) to (10, 0) in 3 steps visits x 3, 6 and 10,
    // so the last step always lands on the target; zero steps presses and releases at the start.
    for (int i = 1; i <= steps; ++i)
    {
        moveTo (from + (to - from) * i / steps);
        pumpMessages (30);
    }
    pumpMessages (60);
    releaseButton();
}

void XInput::clickCentre (const juce::Component& component, int button)
{
    click (TestWindow::screenPointOf (component, component.getLocalBounds().getCentre()), button);
}

void XInput::doubleClick (juce::Point<int> p, int button)
{
    moveTo (p);
    // All four button events are queued before one flush, so the server receives them together.
    for (int i = 0; i < 2; ++i)
    {
        lib->fakeButton (lib->display, static_cast<unsigned int> (button), 1, 0);
        lib->fakeButton (lib->display, static_cast<unsigned int> (button), 0, 0);
    }
    flush();
}

void XInput::key (unsigned long keysym, bool down)
{
    // No flush here: callers send every key of a sequence, then flush once.
    const auto code = lib->keysymToKeycode (lib->display, keysym);
    lib->fakeKey (lib->display, code, down ? 1 : 0, 0);
}

void XInput::tapKey (unsigned long keysym, bool withShift)
{
    // Shift is held around both the press and the release of the key.
    if (withShift)
        key (shiftKey, true);
    key (keysym, true);
    key (keysym, false);
    if (withShift)
        key (shiftKey, false);
    flush();
}

void XInput::pressKey (unsigned long keysym)
{
    key (keysym, true);
    flush();
}

void XInput::releaseKey (unsigned long keysym)
{
    key (keysym, false);
    flush();
}

void XInput::wheel (bool up)
{
    // X reports the wheel as button 4 for up and 5 for down, each notch a press and a release.
    const auto button = up ? 4u : 5u;
    lib->fakeButton (lib->display, button, 1, 0);
    lib->fakeButton (lib->display, button, 0, 0);
    flush();
}

void XInput::typeText (const juce::String& text)
{
    static const juce::String shifted ("~!@#$%^&*()_+{}|:\"<>?");
    static const juce::String unshifted ("`1234567890-=[]\\;',./");

    for (auto c : text)
    {
        // Capitals go as the lower-case keysym with shift, and a shifted symbol as the unshifted
        // character at the same index, so '!' becomes shift with '1'; anything else goes as its
        // own keysym without shift.
        if (c >= 'A' && c <= 'Z')
            tapKey (static_cast<unsigned long> (c - 'A' + 'a'), true);
        else if (const auto i = shifted.indexOfChar (c); i >= 0)
            tapKey (static_cast<unsigned long> (unshifted[i]), true);
        else
            tapKey (static_cast<unsigned long> (c), false);
    }
}


TestWindow::TestWindow (int width, int height, juce::Point<int> position)
{
    // The window is only sized here; it reaches the desktop in showAndWait.
    makeXErrorsNonFatal();
    setOpaque (true);
    setBounds (position.x, position.y, width, height);
}

TestWindow::~TestWindow()
{
    removeFromDesktop();
}

bool TestWindow::showAndWait()
{
    // No style flags gives a bare window with no title bar or native border.
    addToDesktop (0);
    setVisible (true);
    toFront (true);
    // The result tells whether the window came up; the settling pause below follows either way.
    const auto shown = pumpUntil ([this] { return isShowing() && getPeer() != nullptr; });
    // Let the server map the window and settle focus before input is injected.
    pumpMessages (150);
    return shown;
}

juce::Point<int> TestWindow::screenPointOf (const juce::Component& component, juce::Point<int> local)
{
    return component.localPointToGlobal (local);
}

void TestWindow::paint (juce::Graphics& g)
{
    // Filling every pixel keeps the promise made by setOpaque.
    g.fillAll (juce::Colours::darkgrey);
}
} // namespace widgets_test
