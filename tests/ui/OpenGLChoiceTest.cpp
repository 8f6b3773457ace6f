// Whether the editor paints through OpenGL: only on a renderer in hardware, or when the switch
// says so on a display that offers OpenGL at all.

#include "ui/rig/EditorRig.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"
#include "widgets/harness/WindowGrab.h"

#include "ui/OpenGLSupport.h"

#include <juce_opengl/juce_opengl.h>

#include <optional>

namespace vantrel::test
{
using ui::OpenGLRenderer;
using ui::OpenGLSwitch;

TEST (OpenGLChoice, HardwareRenderersOnlyUnlessTheSwitchSaysOtherwise)
{
    const auto automatic = OpenGLSwitch::automatic, on = OpenGLSwitch::forceOn, off = OpenGLSwitch::forceOff;
    const std::optional<bool> unknown, yes (true), no (false);
    struct Row
    {
        bool offered;
        const char* name;
        std::optional<bool> accelerated;
        OpenGLSwitch openGLSwitch;
        bool chosen;
    };
    const Row rows[] = {
        { true, "llvmpipe (LLVM 15.0.6, 256 bits)", unknown, automatic, false },
        { true, "llvmpipe (LLVM 15.0.6, 256 bits)", no, automatic, false },
        { true, "softpipe", unknown, automatic, false },
        { true, "Mesa DRI swrast", unknown, automatic, false },
        { true, "Software Rasterizer", unknown, automatic, false },
        { true, "", unknown, automatic, false },
        // The driver's own word on acceleration outranks the name.
        { true, "SVGA3D; build: RELEASE", no, automatic, false },
        { true, "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", unknown, automatic, true },
        { true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", yes, automatic, true },
        { true, "NVIDIA GeForce GTX 1060/PCIe/SSE2", unknown, automatic, true },
        { true, "llvmpipe (LLVM 15.0.6, 256 bits)", no, on, true },
        { true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", yes, off, false },
        // No GLX: nothing forces OpenGL there.
        { false, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", yes, automatic, false },
        { false, "", unknown, on, false },
    };
    for (const auto& row : rows)
        EXPECT_EQ (ui::choosesOpenGL ({ row.offered, row.name, row.accelerated }, row.openGLSwitch), row.chosen)
            << "'" << row.name << "' offered " << row.offered << " switch " << (int) row.openGLSwitch;
}

TEST (OpenGLChoice, SwitchReadsOnAndOffWords)
{
    struct Row
    {
        const char* value;
        OpenGLSwitch openGLSwitch;
    };
    const Row rows[] = { { "on", OpenGLSwitch::forceOn },      { " ON ", OpenGLSwitch::forceOn },
                         { "1", OpenGLSwitch::forceOn },       { "off", OpenGLSwitch::forceOff },
                         { "0", OpenGLSwitch::forceOff },      { "False", OpenGLSwitch::forceOff },
                         { "auto", OpenGLSwitch::automatic },  { "", OpenGLSwitch::automatic },
                         { nullptr, OpenGLSwitch::automatic } };
    for (const auto& row : rows)
    {
        ScopedEnvironment variable ("VANTREL_OPENGL", row.value);
        EXPECT_EQ (ui::openGLSwitchFromEnvironment(), row.openGLSwitch) << (row.value != nullptr ? row.value : "unset");
    }
}

class OpenGLChoiceInEditor : public EditorRig
{
protected:
    void TearDown() override
    {
        ui::setRendererReportForTesting ({});
        EditorRig::TearDown();
    }
};

TEST_F (OpenGLChoiceInEditor, SoftwareRendererGetsNoContextAndTheWindowShowsTheEditor)
{
    ScopedEnvironment variable ("VANTREL_OPENGL", nullptr);
    int asked = 0;
    ui::setRendererReportForTesting ([&asked]
    {
        ++asked;
        return OpenGLRenderer { true, "llvmpipe (LLVM 15.0.6, 256 bits)", std::nullopt };
    });

    auto editor = openEditor();
    EXPECT_FALSE (editor->isOpenGLAttached());
    EXPECT_EQ (juce::OpenGLContext::getContextAttachedTo (*editor), nullptr);
    EXPECT_EQ (editor->getCachedComponentImage(), nullptr);

    // Painted in software, the window holds what the editor paints.
    EditorWindow window (*editor);
    const auto expected = widgets_test::renderComponent (*editor);
    juce::Image shown;
    ASSERT_TRUE (widgets_test::pumpUntil ([&]
    {
        shown = widgets_test::grabWindow (*editor);
        return shown.isValid() && widgets_test::near (shown.getPixelAt (200, 30), expected.getPixelAt (200, 30), 8);
    }));
    for (const auto point : { juce::Point<int> (4, 4), { 200, 30 }, { 684, 450 }, { 1300, 870 }, { 60, 120 } })
        EXPECT_PIXEL (shown, point.x, point.y, expected.getPixelAt (point.x, point.y), 8) << point.toString();

    // Decided once: a second editor does not ask the display again.
    auto second = openEditor();
    EXPECT_FALSE (second->isOpenGLAttached());
    EXPECT_EQ (asked, 1);
}

TEST_F (OpenGLChoiceInEditor, SwitchOffAsksTheDisplayNothing)
{
    // A display may answer an OpenGL question with an X error that ends the host: "off" is the
    // way round any such display, so it must not ask at all.
    ScopedEnvironment variable ("VANTREL_OPENGL", "off");
    int asked = 0;
    ui::setRendererReportForTesting ([&asked]
    {
        ++asked;
        return OpenGLRenderer { true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true };
    });

    auto editor = openEditor();
    EXPECT_FALSE (editor->isOpenGLAttached());
    EXPECT_EQ (asked, 0);
}
} // namespace vantrel::test
