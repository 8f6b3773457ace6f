// Menus follow the editor's scale: their items are never smaller than the page's body text, whether
// a menu opens in a window of its own (A/B) or inside the editor (MANAGE).

#include "ui/rig/EditorRig.h"
#include "ui/theme/Typography.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"

#include <functional>

namespace vantrel::test
{
TEST_F (EditorRig, MenuItemsAreAtLeastAsLargeAsTheBodyTextAtEveryScale)
{
    REQUIRE_X_INPUT(); // the A/B menu opens a window of its own
    (void) xinput;
    auto editor = openEditor();
    EditorWindow window (*editor);
    const struct
    {
        const char* name;
        std::function<void (ui::Editor&)> open;
    } menus[] = { { "A/B", [] (ui::Editor& e) { e.showCompareMenu (e.getHeader().getCompareButton()); } },
                  { "MANAGE", [] (ui::Editor& e) { e.showPresetActionsMenu (e.getHeader().getManageButton()); } } };

    for (const float scale : { 0.75f, 1.0f, 1.5f })
    {
        editor->setDisplayScale (scale);
        // The page's body text as the screen shows it, in pixels.
        const auto body = ui::typography::font (ui::typography::TextRole::body).getHeight() * scale;
        for (const auto& menu : menus)
        {
            SCOPED_TRACE (juce::String (menu.name) + " at " + juce::String (scale));
            menu.open (*editor);
            const auto shown = widgets_test::openMenuWindows (editor->getContent());
            ASSERT_EQ (shown.size(), 1u);
            int items = 0;
            for (auto* item : shown.front()->getChildren())
            {
                // The scale the item reaches the screen at, whichever way the menu was opened.
                const auto onScreen = juce::Component::getApproximateScaleFactorForComponent (item);
                const auto glyphs = widgets_test::glyphsPaintedBy (*item, onScreen);
                if (glyphs.empty())
                    continue; // a separator
                ++items;
                EXPECT_GE (item->getHeight() * onScreen, body) << widgets_test::charactersOf (glyphs);
                EXPECT_GE (glyphs.front().font.getHeight() * onScreen, body - 0.01f) << widgets_test::charactersOf (glyphs);
            }
            EXPECT_GT (items, 2);
            juce::PopupMenu::dismissAllActiveMenus();
            widgets_test::pumpMessages (20);
        }
    }
}
} // namespace vantrel::test
