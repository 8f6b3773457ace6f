// The framework's X11 declarations (its display connection and its loaded Xlib functions).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "opengl/HostContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <GL/glx.h>

namespace vantrel::test
{
// Makes a GLX context with a 4×4 pbuffer on the framework's X display and makes it current, and
// the destructor tears both down. Parts keeps the GLX types out of the header; isReady reports
// whether every setup step succeeded.
struct HostContext::Parts
{
    ::Display* display = nullptr;
    GLXPbuffer surface = 0;
    GLXContext context = nullptr;
    bool ready = false;
};

HostContext::HostContext() : parts (std::make_unique<Parts>())
{
    auto& p = *parts;
    p.display = juce::XWindowSystem::getInstance()->getDisplay();
    // With no display, ready stays false and the destructor returns at once.
    if (p.display == nullptr)
        return;
    const int attributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, None };
    int count = 0;
    // The first matching config serves both the pbuffer and the context, and is freed right after.
    auto* configs = glXChooseFBConfig (p.display, juce::X11Symbols::getInstance()->xDefaultScreen (p.display), attributes, &count);
    if (configs == nullptr || count <= 0)
        return;
    const int size[] = { GLX_PBUFFER_WIDTH, 4, GLX_PBUFFER_HEIGHT, 4, None };
    p.surface = glXCreatePbuffer (p.display, configs[0], size);
    p.context = glXCreateNewContext (p.display, configs[0], GLX_RGBA_TYPE, nullptr, True);
    juce::X11Symbols::getInstance()->xFree (configs);
    // The short-circuit skips making anything current when either object failed.
    p.ready = p.surface != 0 && p.context != nullptr && glXMakeContextCurrent (p.display, p.surface, p.surface, p.context);
}

HostContext::~HostContext()
{
    auto& p = *parts;
    if (p.display == nullptr)
        return;
    // Unbinds whatever is current on this thread before destroying.
    glXMakeContextCurrent (p.display, 0, 0, nullptr);
    if (p.context != nullptr)
        glXDestroyContext (p.display, p.context);
    if (p.surface != 0)
        glXDestroyPbuffer (p.display, p.surface);
}

bool HostContext::isReady() const noexcept { return parts->ready; }

bool HostContext::isCurrent() const
{
    // The read drawable must match too.
    return glXGetCurrentContext() == parts->context && glXGetCurrentDrawable() == parts->surface
        && glXGetCurrentReadDrawable() == parts->surface;
}
} // namespace vantrel::test
