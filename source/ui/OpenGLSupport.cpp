// The framework's X11 declarations (its display connection and its loaded Xlib functions).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/OpenGLSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <cstdlib>

#if JUCE_LINUX || JUCE_BSD
 #include <GL/glx.h>
 #ifndef GLX_RENDERER_ACCELERATED_MESA
  #define GLX_RENDERER_ACCELERATED_MESA 0x8186
 #endif
#endif

namespace vantrel::ui
{
namespace
{
std::function<OpenGLRenderer()>& reportOverride()
{
    static std::function<OpenGLRenderer()> report;
    return report;
}

std::optional<bool>& decision()
{
    static std::optional<bool> decided;
    return decided;
}

#if JUCE_LINUX || JUCE_BSD
::Display* frameworkDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

int defaultScreen (::Display* display) { return juce::X11Symbols::getInstance()->xDefaultScreen (display); }

/** The first framebuffer configuration with these attributes, or null. */
GLXFBConfig firstConfig (::Display* display, const int* attributes)
{
    int count = 0;
    auto* configs = glXChooseFBConfig (display, defaultScreen (display), attributes, &count);
    GLXFBConfig first = configs != nullptr && count > 0 ? configs[0] : nullptr;
    if (configs != nullptr)
        juce::X11Symbols::getInstance()->xFree (configs);
    return first;
}

/** GLX_MESA_query_renderer: answers without a context. Asks only after the screen's GLX set-up
    (the framebuffer query), which the driver's answer needs. */
bool queryThroughMesaExtension (::Display* display, OpenGLRenderer& renderer)
{
    const auto* extensions = glXQueryExtensionsString (display, defaultScreen (display));
    if (extensions == nullptr || ! juce::String (extensions).containsWholeWord ("GLX_MESA_query_renderer"))
        return false;

    using QueryInteger = Bool (*) (::Display*, int, int, int, unsigned int*);
    using QueryString = const char* (*) (::Display*, int, int, int);
    auto queryInteger = reinterpret_cast<QueryInteger> (glXGetProcAddressARB ((const GLubyte*) "glXQueryRendererIntegerMESA"));
    auto queryString = reinterpret_cast<QueryString> (glXGetProcAddressARB ((const GLubyte*) "glXQueryRendererStringMESA"));
    if (queryInteger == nullptr || queryString == nullptr)
        return false;

    const auto screen = defaultScreen (display);
    unsigned int accelerated = 0;
    if (queryInteger (display, screen, 0, GLX_RENDERER_ACCELERATED_MESA, &accelerated))
        renderer.accelerated = accelerated != 0;
    if (const auto* name = queryString (display, screen, 0, GLX_RENDERER_DEVICE_ID_MESA))
        renderer.name = juce::String::fromUTF8 (name);
    return renderer.accelerated.has_value() || renderer.name.isNotEmpty();
}
#endif
} // namespace

bool displayOffersOpenGL()
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = frameworkDisplay();
    if (display == nullptr)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock xLock;
    int errorBase = 0, eventBase = 0;
    if (! glXQueryExtension (display, &errorBase, &eventBase))
        return false;

    const int attributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True,
                               GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None };
    return firstConfig (display, attributes) != nullptr;
#else
    return true;
#endif
}

OpenGLSwitch openGLSwitchFromEnvironment()
{
    const auto* raw = std::getenv ("VANTREL_OPENGL");
    if (raw == nullptr)
        return OpenGLSwitch::automatic;
    const auto value = juce::String::fromUTF8 (raw).trim();
    for (const auto* word : { "on", "1", "true", "yes" })
        if (value.equalsIgnoreCase (word))
            return OpenGLSwitch::forceOn;
    for (const auto* word : { "off", "0", "false", "no" })
        if (value.equalsIgnoreCase (word))
            return OpenGLSwitch::forceOff;
    return OpenGLSwitch::automatic;
}

bool isSoftwareRenderer (const OpenGLRenderer& renderer)
{
    if (renderer.accelerated.has_value())
        return ! *renderer.accelerated;
    if (renderer.name.isEmpty())
        return true;
    for (const auto* rasteriser : { "llvmpipe", "softpipe", "swrast", "software rasterizer" })
        if (renderer.name.containsIgnoreCase (rasteriser))
            return true;
    return false;
}

bool choosesOpenGL (const OpenGLRenderer& renderer, OpenGLSwitch openGLSwitch)
{
    if (! renderer.offered || openGLSwitch == OpenGLSwitch::forceOff)
        return false;
    return openGLSwitch == OpenGLSwitch::forceOn || ! isSoftwareRenderer (renderer);
}

juce::String rendererNameThroughContext()
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = frameworkDisplay();
    if (display == nullptr)
        return {};

    juce::XWindowSystemUtilities::ScopedXLock xLock;
    const int attributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, None };
    auto* config = firstConfig (display, attributes);
    if (config == nullptr)
        return {};

    // What the host had current on this thread goes back once the name is read.
    auto* previousDisplay = glXGetCurrentDisplay();
    const auto previousContext = glXGetCurrentContext();
    const auto previousDraw = glXGetCurrentDrawable();
    const auto previousRead = glXGetCurrentReadDrawable();

    juce::String name;
    const int pbufferAttributes[] = { GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None };
    const auto pbuffer = glXCreatePbuffer (display, config, pbufferAttributes);
    const auto context = glXCreateNewContext (display, config, GLX_RGBA_TYPE, nullptr, True);
    if (pbuffer != 0 && context != nullptr && glXMakeContextCurrent (display, pbuffer, pbuffer, context))
    {
        // The framework loads its GL functions only inside its own contexts: this one asks GLX.
        using GetString = const GLubyte* (*) (GLenum);
        if (auto getString = reinterpret_cast<GetString> (glXGetProcAddressARB ((const GLubyte*) "glGetString")))
            if (const auto* text = getString (juce::gl::GL_RENDERER))
                name = juce::String::fromUTF8 ((const char*) text);
    }

    if (previousContext != nullptr && previousDisplay != nullptr)
        glXMakeContextCurrent (previousDisplay, previousDraw, previousRead, previousContext);
    else
        glXMakeContextCurrent (display, 0, 0, nullptr);

    if (context != nullptr)
        glXDestroyContext (display, context);
    if (pbuffer != 0)
        glXDestroyPbuffer (display, pbuffer);
    return name;
#else
    return {};
#endif
}

OpenGLRenderer queryDisplayRenderer()
{
    OpenGLRenderer renderer;
    renderer.offered = displayOffersOpenGL();
#if JUCE_LINUX || JUCE_BSD
    if (renderer.offered)
    {
        bool answered = false;
        {
            juce::XWindowSystemUtilities::ScopedXLock xLock;
            answered = queryThroughMesaExtension (frameworkDisplay(), renderer);
        }
        if (! answered)
            renderer.name = rendererNameThroughContext();
    }
#else
    renderer.accelerated = true;
#endif
    return renderer;
}

bool editorsPaintWithOpenGL()
{
    auto& decided = decision();
    if (! decided.has_value())
    {
        const auto& report = reportOverride();
        decided = choosesOpenGL (report ? report() : queryDisplayRenderer(), openGLSwitchFromEnvironment());
    }
    return *decided;
}

void setRendererReportForTesting (std::function<OpenGLRenderer()> report)
{
    reportOverride() = std::move (report);
    decision().reset();
}
} // namespace vantrel::ui
