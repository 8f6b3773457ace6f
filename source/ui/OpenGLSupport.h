#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace vantrel::ui
{
/** True when the display the editor opens on can give it an OpenGL context: the GLX extension,
    a double-buffered RGBA framebuffer configuration and a context on it that renders directly
    (made and destroyed here, any X error the display answers with caught). Without them the
    framework's render thread would dereference a missing configuration, end the process through
    Xlib's default error handler or paint nothing, so such a display is painted in software. */
bool displayOffersOpenGL();

/** What the display tells of its OpenGL renderer. */
struct OpenGLRenderer
{
    /** The display can give the editor a context at all (see displayOffersOpenGL). Tried only
        where the choice depends on it: false, untried, for a renderer known to be a rasteriser
        without a context while the switch is unset. */
    bool offered = false;
    /** The renderer's name, as GL_RENDERER gives it ("llvmpipe (LLVM 15.0.6, 256 bits)"). */
    juce::String name;
    /** Whether the driver calls itself hardware-accelerated, where it says so. */
    std::optional<bool> accelerated;
};

/** VANTREL_OPENGL: "on" or "off" overrides the renderer check, for drivers that misreport. */
enum class OpenGLSwitch
{
    automatic,
    forceOn,
    forceOff
};

OpenGLSwitch openGLSwitchFromEnvironment();

/** A rasteriser on the processor (llvmpipe, softpipe, swrast) or a driver that reports no
    acceleration: through it every repaint re-composites the whole window on the processor, which
    costs far more than painting in software. A renderer that tells nothing counts as software. */
bool isSoftwareRenderer (const OpenGLRenderer& renderer);

/** Whether the editor paints through OpenGL with this renderer and switch. The switch never
    forces OpenGL onto a display that offers none. */
bool choosesOpenGL (const OpenGLRenderer& renderer, OpenGLSwitch openGLSwitch);

/** Asks the display the framework is connected to: GLX's renderer query where the driver has it
    (no context needed), otherwise GL_RENDERER read through a context of its own, after which the
    context that was current on this thread (a host's) is current again. A context is made only
    where the choice for this switch depends on it: while the switch is unset, a display that
    offers no rendering on a graphics processor (no DRI3, DRI2 or NV-GLX) is reported as a
    rasteriser without loading any OpenGL driver, and a renderer the driver's query calls a
    rasteriser gets no context. Message thread. */
OpenGLRenderer queryDisplayRenderer (OpenGLSwitch openGLSwitch = OpenGLSwitch::automatic);

/** What the probes above have asked in this process: GLX set-ups (framebuffer queries, the
    first of which loads the OpenGL driver) and contexts made. */
struct ProbeCounts
{
    int glxSetUps = 0, contexts = 0;
};
ProbeCounts probeCounts() noexcept;

/** GL_RENDERER read through a short-lived context of its own; whatever context was current on the
    calling thread before is current again afterwards. Empty when no context could be made. */
juce::String rendererNameThroughContext();

/** Whether editors in this process paint through OpenGL: decided on the first call (from
    VANTREL_OPENGL and, unless it is "off", the display's renderer) and kept. Message thread. */
bool editorsPaintWithOpenGL();

/** Replaces the display's report with the given one (an empty function restores the real
    query) and forgets the decision, so the next editor decides again. */
void setRendererReportForTesting (std::function<OpenGLRenderer()> report);
} // namespace vantrel::ui
