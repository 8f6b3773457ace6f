// The framework's X11 declarations (its display connection and its loaded Xlib functions).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/OpenGLSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#if JUCE_LINUX || JUCE_BSD
 #include <GL/glx.h>
#endif

namespace vantrel::ui
{
bool displayOffersOpenGL()
{
#if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock xLock;
    int errorBase = 0, eventBase = 0;
    if (! glXQueryExtension (display, &errorBase, &eventBase))
        return false;

    const int attributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True,
                               GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None };
    int count = 0;
    auto* configs = glXChooseFBConfig (display, juce::X11Symbols::getInstance()->xDefaultScreen (display), attributes, &count);
    if (configs != nullptr)
        juce::X11Symbols::getInstance()->xFree (configs);
    return configs != nullptr && count > 0;
#else
    return true;
#endif
}
} // namespace vantrel::ui
