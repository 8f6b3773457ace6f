// The editor on a display that offers OpenGL through Mesa's software rasteriser (Xvfb with GLX):
// left alone it paints in software; with VANTREL_OPENGL=on its context attaches and the window
// shows the editor, painted on the render thread. This program starts its private display with
// GLX whatever the test command asks of the others, and is left out of the sanitizer run (the
// system's OpenGL libraries are not instrumented).

#include "opengl/HostContext.h"
#include "ui/rig/EditorRig.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"
#include "widgets/harness/WindowGrab.h"

#include "ui/OpenGLSupport.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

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
    const auto renderer = ui::queryDisplayRenderer (ui::OpenGLSwitch::forceOn); // asks everything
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

    // The window shows the editor: the same pixels a software paint of it gives, at points across
    // the header, the workspace and the footer.
    EditorWindow window (*editor);
    auto* context = juce::OpenGLContext::getContextAttachedTo (*editor);
    ASSERT_NE (context, nullptr); // the context takes the window once it shows
    const juce::Point<int> points[] = { { 4, 4 }, { 200, 30 }, { 684, 450 }, { 60, 120 }, { 1100, 300 }, { 1300, 870 } };
    juce::Image shown, expected;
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
    expected = widgets_test::renderComponent (*editor);
    EXPECT_TRUE (widgets_test::pumpUntil (showsEditor, 20000));

    // The render thread runs with its context current.
    auto active = std::make_shared<std::atomic<bool>> (false);
    context->executeOnGLThread ([active] (juce::OpenGLContext& c) { *active = c.isActive(); }, false);
    EXPECT_TRUE (widgets_test::pumpUntil ([active] { return active->load(); }, 20000));

    // With the context attached, a repaint reaches the window only through it: another page
    // showing there was painted on the render thread. Checked where the two pages differ.
    const auto soundPage = expected;
    editor->setActivePage (ui::MainPage::matrix);
    expected = widgets_test::renderComponent (*editor);
    std::vector<juce::Point<int>> changed;
    for (int y = 80; y < 840 && changed.size() < 12; y += 37)
        for (int x = 30; x < 1340 && changed.size() < 12; x += 53)
            if (! widgets_test::near (soundPage.getPixelAt (x, y), expected.getPixelAt (x, y), 24))
                changed.push_back ({ x, y });
    ASSERT_GE (changed.size(), 6u);
    const auto showsMatrixPage = [&]
    {
        shown = widgets_test::grabWindow (*editor);
        return shown.isValid() && std::all_of (changed.begin(), changed.end(), [&] (juce::Point<int> p)
                                               { return widgets_test::near (shown.getPixelAt (p.x, p.y), expected.getPixelAt (p.x, p.y), 8); });
    };
    EXPECT_TRUE (widgets_test::pumpUntil (showsMatrixPage, 20000));
    for (const auto point : changed)
        EXPECT_PIXEL (shown, point.x, point.y, expected.getPixelAt (point.x, point.y), 8) << point.toString();
}

TEST_F (OpenGLDisplay, RasteriserIsToldApartWithoutLoadingTheDriverOrMakingAContext)
{
    // Loading llvmpipe and making a context on it each cost about as long as opening the editor:
    // with the switch unset, what the display offers decides (this one offers no rendering on a
    // graphics processor).
    const auto before = ui::probeCounts();
    const auto unchanged = [&before]
    {
        const auto now = ui::probeCounts();
        return now.glxSetUps == before.glxSetUps && now.contexts == before.contexts;
    };
    {
        ScopedEnvironment variable ("VANTREL_OPENGL", nullptr);
        EXPECT_FALSE (ui::editorsPaintWithOpenGL());
        EXPECT_TRUE (unchanged());

        const auto renderer = ui::queryDisplayRenderer();
        ASSERT_TRUE (renderer.accelerated.has_value());
        EXPECT_FALSE (*renderer.accelerated);
        EXPECT_TRUE (unchanged());
    }

    // Forced on, the display must still prove it gives a direct context.
    ui::setRendererReportForTesting ({});
    ScopedEnvironment variable ("VANTREL_OPENGL", "on");
    EXPECT_TRUE (ui::editorsPaintWithOpenGL());
    EXPECT_GT (ui::probeCounts().contexts, before.contexts);
}

TEST_F (OpenGLDisplay, RendererNameThroughAContextLeavesTheHostsContextCurrent)
{
    HostContext host;
    ASSERT_TRUE (host.isReady());
    ASSERT_TRUE (host.isCurrent());

    const auto name = ui::rendererNameThroughContext();
    EXPECT_TRUE (name.containsIgnoreCase ("llvmpipe")) << name;
    EXPECT_TRUE (host.isCurrent());
}
} // namespace vantrel::test
