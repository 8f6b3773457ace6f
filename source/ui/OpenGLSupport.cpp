// The framework's X11 declarations (its display connection and its loaded Xlib functions).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/OpenGLSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>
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

std::atomic<int> glxSetUps { 0 }, contextsMade { 0 };

#if JUCE_LINUX || JUCE_BSD
::Display* frameworkDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

int defaultScreen (::Display* display) { return juce::X11Symbols::getInstance()->xDefaultScreen (display); }

/** While it lives, the X errors of one display connection come here instead of to the process's
    handler: a plug-in has none of its own, and Xlib's default handler ends the whole host on the
    first error, which is how a display that refuses a context answers. The handler is process-wide
    (a host, or the framework inside a standalone application, may have set its own): errors of
    other connections go on to the handler that was there, and that same handler is put back at
    the end. Made and ended with the display's lock held; not nested. */
class ScopedXErrorTrap
{
public:
    explicit ScopedXErrorTrap (::Display* displayIn) : display (displayIn)
    {
        auto* x11 = juce::X11Symbols::getInstance();
        x11->xSync (display, False); // errors of earlier requests are not ours to swallow
        trappedDisplay() = display;
        caught() = false;
        previousHandler() = x11->xSetErrorHandler (&record);
    }

    ~ScopedXErrorTrap()
    {
        auto* x11 = juce::X11Symbols::getInstance();
        x11->xSync (display, False); // the answers to our requests arrive while the trap stands
        x11->xSetErrorHandler (previousHandler());
        trappedDisplay() = nullptr;
    }

    /** Whether the display has answered any request made since the trap was set with an error. */
    bool errorCaught()
    {
        juce::X11Symbols::getInstance()->xSync (display, False);
        return caught();
    }

private:
    static int record (::Display* errorDisplay, XErrorEvent* event)
    {
        if (errorDisplay == trappedDisplay())
        {
            caught() = true;
            return 0;
        }
        const auto previous = previousHandler();
        return previous != nullptr ? previous (errorDisplay, event) : 0;
    }

    static ::Display*& trappedDisplay()
    {
        static ::Display* trapped = nullptr;
        return trapped;
    }
    static bool& caught()
    {
        static bool flag = false;
        return flag;
    }
    static XErrorHandler& previousHandler()
    {
        static XErrorHandler handler = nullptr;
        return handler;
    }

    ::Display* display;
};

/** The first framebuffer configuration with these attributes, or null. The first such question
    in a process loads the OpenGL driver. */
GLXFBConfig firstConfig (::Display* display, const int* attributes)
{
    ++glxSetUps;
    int count = 0;
    auto* configs = glXChooseFBConfig (display, defaultScreen (display), attributes, &count);
    GLXFBConfig first = configs != nullptr && count > 0 ? configs[0] : nullptr;
    if (configs != nullptr)
        juce::X11Symbols::getInstance()->xFree (configs);
    return first;
}

/** Whether the display can render OpenGL on a graphics processor at all, asked over the X protocol
    alone: Mesa's hardware drivers need the server's DRI3 or DRI2, NVIDIA's its NV-GLX. Without any
    of them the only direct renderer is a rasteriser on the processor (Xvfb, VNC servers), and no
    OpenGL driver needs loading to know it (loading llvmpipe costs more than opening the editor). */
bool offersGraphicsProcessorRendering (::Display* display)
{
    auto* x11 = juce::X11Symbols::getInstance();
    int opcode = 0, firstEvent = 0, firstError = 0;
    for (const auto* extension : { "DRI3", "DRI2", "NV-GLX" })
        if (x11->xQueryExtension (display, extension, &opcode, &firstEvent, &firstError))
            return true;
    return false;
}

/** The framebuffer configuration the framework's render thread would make its context on, or null
    where the display has no GLX or no such configuration. */
GLXFBConfig editorConfig (::Display* display)
{
    int errorBase = 0, eventBase = 0;
    if (display == nullptr || ! glXQueryExtension (display, &errorBase, &eventBase))
        return nullptr;

    const int attributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True,
                               GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None };
    return firstConfig (display, attributes);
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
    auto* config = editorConfig (display);
    if (config == nullptr)
        return false;

    // A context as the framework's render thread makes it. The display may refuse it (a server
    // that allows no indirect contexts answers with an error), or give one that renders only
    // through the X connection (ssh -X, LIBGL_ALWAYS_INDIRECT): far too slow for the editor, and
    // without the shaders its painting needs. Either way the editor paints in software.
    ScopedXErrorTrap trap (display);
    ++contextsMade;
    const auto context = glXCreateNewContext (display, config, GLX_RGBA_TYPE, nullptr, True);
    const bool direct = context != nullptr && ! trap.errorCaught() && glXIsDirect (display, context);
    if (context != nullptr)
        glXDestroyContext (display, context);
    return direct && ! trap.errorCaught();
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

    // A display that refuses the pbuffer or the context says so with an X error.
    ScopedXErrorTrap trap (display);

    // What the host had current on this thread goes back once the name is read.
    auto* previousDisplay = glXGetCurrentDisplay();
    const auto previousContext = glXGetCurrentContext();
    const auto previousDraw = glXGetCurrentDrawable();
    const auto previousRead = glXGetCurrentReadDrawable();

    juce::String name;
    const int pbufferAttributes[] = { GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None };
    const auto pbuffer = glXCreatePbuffer (display, config, pbufferAttributes);
    ++contextsMade;
    const auto context = glXCreateNewContext (display, config, GLX_RGBA_TYPE, nullptr, True);
    if (pbuffer != 0 && context != nullptr && ! trap.errorCaught() && glXMakeContextCurrent (display, pbuffer, pbuffer, context))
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

OpenGLRenderer queryDisplayRenderer (OpenGLSwitch openGLSwitch)
{
    OpenGLRenderer renderer;
#if JUCE_LINUX || JUCE_BSD
    // Loading the OpenGL driver and making a context are what cost (on a rasteriser each about as
    // long as opening the whole editor). A renderer known to be a rasteriser without them is
    // painted in software, and nothing they could tell would change that unless the switch
    // forces OpenGL.
    const bool decidedWithoutContext = openGLSwitch == OpenGLSwitch::automatic;
    bool answered = false;
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        auto* display = frameworkDisplay();
        if (display == nullptr)
            return renderer;
        if (decidedWithoutContext && ! offersGraphicsProcessorRendering (display))
        {
            renderer.accelerated = false;
            return renderer;
        }
        if (editorConfig (display) == nullptr)
            return renderer;
        answered = queryThroughMesaExtension (display, renderer);
    }

    if (answered && decidedWithoutContext && isSoftwareRenderer (renderer))
        return renderer;

    renderer.offered = displayOffersOpenGL();
    if (renderer.offered && ! answered)
        renderer.name = rendererNameThroughContext();
#else
    juce::ignoreUnused (openGLSwitch);
    renderer.offered = true;
    renderer.accelerated = true;
#endif
    return renderer;
}

ProbeCounts probeCounts() noexcept
{
    return { glxSetUps.load(), contextsMade.load() };
}

bool editorsPaintWithOpenGL()
{
    auto& decided = decision();
    if (! decided.has_value())
    {
        // The switch first: "off" asks the display nothing at all.
        const auto openGLSwitch = openGLSwitchFromEnvironment();
        if (openGLSwitch == OpenGLSwitch::forceOff)
            decided = false;
        else
        {
            const auto& report = reportOverride();
            decided = choosesOpenGL (report ? report() : queryDisplayRenderer (openGLSwitch), openGLSwitch);
        }
    }
    return *decided;
}

void setRendererReportForTesting (std::function<OpenGLRenderer()> report)
{
    reportOverride() = std::move (report);
    decision().reset();
}
} // namespace vantrel::ui
