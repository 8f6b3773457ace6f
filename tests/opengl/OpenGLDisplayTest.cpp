// The editor on a display that offers OpenGL through Mesa's software rasteriser (Xvfb with GLX):
// left alone it paints in software; with VANTREL_OPENGL=on its context attaches and the window
// shows the editor, painted on the render thread. This program starts its private display with
// GLX whatever the test command asks of the others, and is left out of the sanitizer run (the
// system's OpenGL libraries are not instrumented).

// The framework's X11 declarations (its display connection).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/rig/EditorRig.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"
#include "widgets/harness/WindowGrab.h"

#include "ui/OpenGLSupport.h"

#include <juce_opengl/juce_opengl.h>

#include <GL/glx.h>

namespace vantrel::test
{
class OpenGLDisplay : public EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        ui::setRendererReportForTesting ({}); // each test decides afresh, from the real display
        widgets_test::XInput::get();          // X errors are not fatal
    }

    void TearDown() override
    {
        ui::setRendererReportForTesting ({});
        EditorRig::TearDown();
    }
};

TEST_F (OpenGLDisplay, RasteriserIsFoundAndLeftAloneUnlessTheSwitchForcesIt)
{
    ASSERT_TRUE (ui::displayOffersOpenGL()) << "this program's display must offer GLX";
    const auto renderer = ui::queryDisplayRenderer();
    EXPECT_TRUE (renderer.name.containsIgnoreCase ("llvmpipe")) << renderer.name;
    ASSERT_TRUE (renderer.accelerated.has_value());
    EXPECT_FALSE (*renderer.accelerated);

    {
        ScopedEnvironment variable ("VANTREL_OPENGL", nullptr);
        auto editor = openEditor();
        EXPECT_FALSE (editor->isOpenGLAttached());
        EXPECT_EQ (juce::OpenGLContext::getContextAttachedTo (*editor), nullptr);
    }

    ui::setRendererReportForTesting ({});
    ScopedEnvironment variable ("VANTREL_OPENGL", "on");
    auto editor = openEditor();
    ASSERT_TRUE (editor->isOpenGLAttached());
    auto* context = juce::OpenGLContext::getContextAttachedTo (*editor);
    ASSERT_NE (context, nullptr);

    // The window shows the editor as its render thread painted it: the same pixels a software
    // paint of the editor gives, at points across the header, the workspace and the footer.
    EditorWindow window (*editor);
    const auto expected = widgets_test::renderComponent (*editor);
    const juce::Point<int> points[] = { { 4, 4 }, { 200, 30 }, { 684, 450 }, { 60, 120 }, { 1300, 870 } };
    juce::Image shown;
    const auto showsEditor = [&]
    {
        shown = widgets_test::grabWindow (*editor);
        if (! shown.isValid())
            return false;
        for (const auto point : points)
            if (! widgets_test::near (shown.getPixelAt (point.x, point.y), expected.getPixelAt (point.x, point.y), 8))
                return false;
        return true;
    };
    EXPECT_TRUE (widgets_test::pumpUntil (showsEditor, 20000));
    EXPECT_TRUE (context->isActive());
    for (const auto point : points)
        EXPECT_PIXEL (shown, point.x, point.y, expected.getPixelAt (point.x, point.y), 8) << point.toString();
}

TEST_F (OpenGLDisplay, RendererNameThroughAContextLeavesTheHostsContextCurrent)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (display, nullptr);
    const int attributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, None };
    int count = 0;
    auto* configs = glXChooseFBConfig (display, juce::X11Symbols::getInstance()->xDefaultScreen (display), attributes, &count);
    ASSERT_TRUE (configs != nullptr && count > 0);
    const int size[] = { GLX_PBUFFER_WIDTH, 4, GLX_PBUFFER_HEIGHT, 4, None };
    const auto hostSurface = glXCreatePbuffer (display, configs[0], size);
    const auto hostContext = glXCreateNewContext (display, configs[0], GLX_RGBA_TYPE, nullptr, True);
    juce::X11Symbols::getInstance()->xFree (configs);
    ASSERT_TRUE (glXMakeContextCurrent (display, hostSurface, hostSurface, hostContext));

    const auto name = ui::rendererNameThroughContext();
    EXPECT_TRUE (name.containsIgnoreCase ("llvmpipe")) << name;
    EXPECT_EQ (glXGetCurrentContext(), hostContext);
    EXPECT_EQ (glXGetCurrentDrawable(), hostSurface);

    glXMakeContextCurrent (display, 0, 0, nullptr);
    glXDestroyContext (display, hostContext);
    glXDestroyPbuffer (display, hostSurface);
}
} // namespace vantrel::test
