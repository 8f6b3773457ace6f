// A host built on the framework's VST3 hosting, kept as small as such a host gets: it loads the
// built Vantrel.vst3, opens its editor in a window on the current display, waits until the window
// holds a settled picture, prints the window's pixels at a few points and closes the editor.
//
// Like many hosts it leaves X errors to Xlib's default handler: an X error the plug-in provokes
// ends this process, as it would end such a host. The one exception is an error a bare virtual
// display gives every window (it has no window manager, so the framework reads and sets properties
// under atoms the server never made), which a desktop never gives. Exit status 0 once the pixels are
// printed; 1 when the plug-in or its editor cannot be opened or the window never settles. Used by
// the tests that open the editor on displays whose OpenGL is unusual.

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#undef None

#include "common/MessagePump.h"
#include "targets/Vst3Support.h"
#include "widgets/harness/WindowGrab.h"

#include <iostream>
#include <vector>

namespace
{
// Points across the header, the workspace and the footer that show no moving read-out.
const juce::Point<int> probes[] = { { 4, 4 }, { 200, 30 }, { 684, 450 }, { 60, 120 }, { 1100, 300 }, { 1300, 870 } };

XErrorHandler& defaultHandler()
{
    static XErrorHandler handler = nullptr;
    return handler;
}

int passOnAllButBareDisplayErrors (::Display* display, XErrorEvent* event)
{
    if (event->error_code == BadAtom && event->resourceid == 0)
        return 0;
    return defaultHandler() != nullptr ? defaultHandler() (display, event) : 0;
}

std::vector<juce::uint32> pixelsAtProbes (juce::Component& onDesktop)
{
    std::vector<juce::uint32> pixels;
    const auto shown = widgets_test::grabWindow (onDesktop);
    if (! shown.isValid())
        return pixels;
    for (const auto point : probes)
        pixels.push_back (shown.getPixelAt (point.x, point.y).getARGB() & 0xffffff);
    return pixels;
}

int run()
{
    if (juce::XWindowSystem::getInstance()->getDisplay() == nullptr)
    {
        std::cerr << "no X display\n";
        return 1;
    }
    defaultHandler() = juce::X11Symbols::getInstance()->xSetErrorHandler (&passOnAllButBareDisplayErrors);

    auto plugin = vst3test::loadVst3();
    if (plugin == nullptr)
    {
        std::cerr << "the plug-in could not be loaded\n";
        return 1;
    }
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    if (editor == nullptr)
    {
        std::cerr << "the plug-in gave no editor\n";
        return 1;
    }
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);

    // Settled: the same pixels at every probe over several reads in a row.
    std::vector<juce::uint32> last;
    int unchanged = 0;
    const auto settled = vantrel::test::pumpUntil ([&]
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        auto pixels = pixelsAtProbes (*editor);
        unchanged = ! pixels.empty() && pixels == last ? unchanged + 1 : 0;
        last = std::move (pixels);
        return unchanged >= 5;
    }, 30000);
    editor.reset();
    plugin.reset();
    if (! settled)
    {
        std::cerr << "the window never settled\n";
        return 1;
    }

    std::cout << "pixels";
    for (const auto pixel : last)
        std::cout << ' ' << juce::String::toHexString ((int) pixel).paddedLeft ('0', 6);
    std::cout << std::endl;
    return 0;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return run();
}
