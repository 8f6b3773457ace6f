// What the window itself paints: its background and the layout grid.

#include "ui/rig/EditorRig.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"

namespace vantrel::test
{
using widgets_test::blend;
using widgets_test::renderComponent;
using widgets_test::renderPainting;

TEST_F (EditorRig, BackgroundIsARadialGradientOfTheGroundColour)
{
    struct Row
    {
        juce::Colour ground, centre, corner;
    };
    // There is one row per ground colour: each expects the centre slightly brighter than the
    // ground and the corners slightly darker, by amounts that differ between the dark and the
    // light ground.
    const juce::Colour dark (0xff15171a), light (0xffe8e6df);
    const Row rows[] = { { dark, dark.brighter (0.06f), dark.darker (0.08f) },
                         { light, light.brighter (0.015f), light.darker (0.04f) } };

    auto editor = openEditor();
    for (const auto& row : rows)
    {
        // The editor paints from the shared tokens, so setting bgGround before each render changes
        // the ground without reopening the editor.
        ui::tokens().bgGround = row.ground;
        const auto image = renderPainting (editor->getWidth(), editor->getHeight(), [&] (juce::Graphics& g) { editor->paint (g); });
        // w and h are the indices of the last pixel, so the corner points lie inside the image.
        const auto w = image.getWidth() - 1, h = image.getHeight() - 1;
        EXPECT_PIXEL (image, w / 2, h / 2, row.centre, 2);
        for (const auto corner : { juce::Point<int> (0, 0), { w, 0 }, { 0, h }, { w, h } })
            EXPECT_PIXEL (image, corner.x, corner.y, row.corner, 2);
    }
}

TEST_F (EditorRig, DebugGridFollowsTheVariableAndTheShortcut)
{
    struct Row
    {
        const char* value;
        bool shown;
    };
    // The grid turns on for yes, on, true and 1, in any letter case and with surrounding spaces;
    // "2", the empty string, off and an unset variable all leave it off.
    const Row rows[] = { { " YES ", true }, { "on", true }, { "True", true }, { "1", true },
                         { "2", false },    { "", false },  { "off", false }, { nullptr, false } };
    for (const auto& row : rows)
    {
        // The variable is set only for this row, and a new editor is opened each time, so every
        // row is judged by a freshly opened editor.
        ScopedEnvironment variable ("VANTREL_DEBUG_GRID", row.value);
        auto editor = openEditor();
        EXPECT_EQ (editor->isDebugGridVisible(), row.shown) << (row.value != nullptr ? row.value : "unset");
    }

    auto editor = openEditor();
    // This render, taken with the grid off, is the reference that the grid-on pixels are compared
    // against.
    const auto gridOff = renderComponent (*editor);
    const juce::KeyPress shortcut ('G', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0);
    ASSERT_TRUE (editor->keyPressed (shortcut));
    ASSERT_TRUE (editor->isDebugGridVisible());
    const auto gridOn = renderComponent (*editor);

    // Inside the workspace, away from the grid's lines, the pale fill lies over what was there.
    EXPECT_PIXEL (gridOn, 40, 100, blend (gridOff.getPixelAt (40, 100), juce::Colour (255, 213, 177), 0.12f), 2);
    // The header and the footer lie outside the grid.
    for (const auto point : { juce::Point<int> (30, 30), { 700, 30 }, { 30, 870 }, { 1300, 870 }, { 8, 400 } })
        EXPECT_EQ (gridOn.getPixelAt (point.x, point.y), gridOff.getPixelAt (point.x, point.y)) << point.toString();

    // Pressing the shortcut again with a lowercase g turns the grid off, so the letter's case does
    // not matter.
    ASSERT_TRUE (editor->keyPressed (juce::KeyPress ('g', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (editor->isDebugGridVisible());
}
} // namespace vantrel::test
