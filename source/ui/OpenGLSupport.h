#pragma once

namespace vantrel::ui
{
/** True when the display the editor opens on can give it an OpenGL context: the GLX extension
    and a double-buffered RGBA framebuffer configuration. Without them the framework's render
    thread would dereference a missing configuration, so such a display is painted in software. */
bool displayOffersOpenGL();
} // namespace vantrel::ui
