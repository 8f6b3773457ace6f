// The window's size and scale: from the settings file, from a host's resize, from the zoom keys
// and from a display too small for the stored scale.

#include "ui/rig/EditorRig.h"
#include "ui/rig/Lookup.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"

namespace vantrel::test
{
namespace
{
using widgets_test::pumpUntil;

// Waits for what a real key press does; generous, as the test machine may be busy.
constexpr int keyTimeout = 10000;

juce::Rectangle<int> editorSize (const ui::Editor& editor) { return { editor.getWidth(), editor.getHeight() }; }

/** What a component draws, its children included (spaces draw nothing). */
juce::String drawnText (juce::Component& component) { return widgets_test::paintedText (component); }

void pressZoomKey (widgets_test::XInput& xinput, char key)
{
    xinput.pressKey (widgets_test::XInput::controlKey);
    xinput.tapKey ((unsigned long) key);
    xinput.releaseKey (widgets_test::XInput::controlKey);
}
} // namespace

TEST_F (EditorRig, OpensAtTheStoredScaleClampedAndKeepsTheStoredValue)
{
    struct Row
    {
        const char* stored;
        int width, height;
    };
    const Row rows[] = { { nullptr, 1368, 904 }, { "1.25", 1710, 1130 }, { "3.0", 2052, 1356 },
                         { "0.5", 1026, 678 },   { "1.1", 1505, 994 },   { "abc", 1368, 904 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.stored != nullptr ? row.stored : "absent");
        settingsFile().deleteFile();
        if (row.stored != nullptr)
            writeSettings ({ { "displayScale", row.stored } });

        for (int open = 0; open < 2; ++open)
        {
            auto editor = openEditor();
            EXPECT_EQ (editorSize (*editor), juce::Rectangle<int> (row.width, row.height));
            EXPECT_EQ (editor->getContent().getBounds(), juce::Rectangle<int> (0, 0, 1368, 904));
            EXPECT_EQ (editor->getContent().getTransform(),
                       juce::AffineTransform::scale (editor->getDisplayScale()));

            const auto& light = corvel::paint::lightSource();
            EXPECT_TRUE (light.enabled);
            EXPECT_FLOAT_EQ (light.x, (float) row.width * 0.5f);
            EXPECT_FLOAT_EQ (light.y, (float) row.height * 0.04f);
            EXPECT_FLOAT_EQ (light.falloff, (float) row.height);
        }
        // Opening never rewrites the scale: 1.1 does not drift to the scale its rounded size gives.
        EXPECT_EQ (storedSetting ("displayScale"), juce::String (row.stored != nullptr ? row.stored : ""));
    }
}

TEST_F (EditorRig, HostResizesSnapToTheDesignAspectAndStoreTheirScale)
{
    struct Row
    {
        int askedWidth, askedHeight, width, height;
        double stored;
    };
    const Row rows[] = { { 1600, 1000, 1600, 1057, 1.16942 },
                         { 1200, 800, 1211, 800, 0.885095 },
                         { 3000, 2000, 2052, 1356, 1.5 },
                         { 500, 500, 1026, 678, 0.75 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.askedWidth) + " x " + juce::String (row.askedHeight));
        settingsFile().deleteFile();
        {
            auto editor = openEditor();
            editor->setBoundsConstrained ({ 0, 0, row.askedWidth, row.askedHeight });
            EXPECT_EQ (editorSize (*editor), juce::Rectangle<int> (row.width, row.height));
            EXPECT_NEAR (editor->getDisplayScale(), row.stored, 1.0e-5);
        }
        // A resize coalesces its write; closing the editor writes it.
        EXPECT_NEAR (storedSetting ("displayScale").getDoubleValue(), row.stored, 1.0e-5);
    }

    // A host asking for more than the display holds gets the largest window that fits it.
    ui::Editor::setDisplayAreasForTesting ({ juce::Rectangle<int> (0, 0, 1366, 768) });
    {
        auto editor = openEditor();
        editor->setBoundsConstrained ({ 0, 0, 3000, 2000 });
        EXPECT_EQ (editorSize (*editor), juce::Rectangle<int> (1090, 720));
    }
    ui::Editor::setDisplayAreasForTesting ({});

    // A host that sets a size off the aspect still gets the mean of the two ratios.
    settingsFile().deleteFile();
    {
        auto editor = openEditor();
        editor->setSize (1600, 1000);
        EXPECT_NEAR (editor->getDisplayScale(), 1.137893, 1.0e-6);
        EXPECT_EQ (editor->getContent().getTransform(), juce::AffineTransform::scale (editor->getDisplayScale()));
    }
    EXPECT_NEAR (storedSetting ("displayScale").getDoubleValue(), 1.137893, 1.0e-6);
}

TEST_F (EditorRig, ADisplayTooSmallOpensAtTheLargestStepThatFits)
{
    // A 1366 x 768 laptop screen: even 1.0 (1368 x 904 and a title bar) would not fit.
    ui::Editor::setDisplayAreasForTesting ({ juce::Rectangle<int> (0, 0, 1366, 768) });
    {
        auto editor = openEditor();
        EXPECT_EQ (editorSize (*editor), juce::Rectangle<int> (1026, 678));
    }
    EXPECT_EQ (storedSetting ("displayScale"), "");

    // A stored scale that no longer fits is lowered for this open only.
    ui::Editor::setDisplayAreasForTesting ({ juce::Rectangle<int> (0, 0, 1920, 1040) });
    writeSettings ({ { "displayScale", "1.5" } });
    {
        auto editor = openEditor();
        EXPECT_EQ (editorSize (*editor), juce::Rectangle<int> (1368, 904));
    }
    EXPECT_EQ (storedSetting ("displayScale"), "1.5");

    struct Row
    {
        float wanted;
        int areaWidth, areaHeight;
        float expected;
    };
    const Row rows[] = { { 1.0f, 1366, 768, 0.75f },  { 1.5f, 1920, 1040, 1.0f }, { 1.5f, 2560, 1440, 1.5f },
                         { 1.1f, 1920, 1080, 1.1f },  { 1.1f, 1440, 900, 0.75f }, { 1.1f, 1600, 1000, 1.0f },  { 1.0f, 800, 600, 0.75f },
                         { 1.25f, 1920, 1200, 1.25f } };
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ (ui::Editor::scaleFittingArea (row.wanted, { row.areaWidth, row.areaHeight }), row.expected)
            << row.wanted << " on " << row.areaWidth << " x " << row.areaHeight;
}

TEST_F (EditorRig, ZoomKeysStepThroughTheScalesAndStoreEachStep)
{
    REQUIRE_X_INPUT();

    struct Step
    {
        char key;
        bool shift;
        const char* stored;
    };
    struct Sequence
    {
        const char* start;
        std::vector<Step> steps;
    };
    const Sequence sequences[] = {
        { "1.0", { { '=', false, "1.25" }, { '=', false, "1.5" }, { '=', false, "1.5" } } },
        { "1.5", { { '-', false, "1.25" }, { '-', false, "1.0" }, { '-', false, "0.75" }, { '-', false, "0.75" } } },
        { "1.1", { { '=', false, "1.25" } } },
        { "1.1", { { '-', false, "1.0" } } },
        { "1.25", { { '0', false, "1.0" }, { '=', true, "1.25" } } },
    };

    for (const auto& sequence : sequences)
    {
        SCOPED_TRACE (juce::String ("from ") + sequence.start);
        writeSettings ({ { "displayScale", sequence.start } });
        auto editor = openEditor();
        EditorWindow window (*editor);
        ASSERT_TRUE (window.isFocused());

        for (const auto& step : sequence.steps)
        {
            const auto before = editor->getDisplayScale();
            xinput->pressKey (widgets_test::XInput::controlKey);
            xinput->tapKey ((unsigned long) step.key, step.shift);
            xinput->releaseKey (widgets_test::XInput::controlKey);
            const auto expected = juce::String (step.stored).getFloatValue();
            EXPECT_TRUE (pumpUntil ([&] { return juce::approximatelyEqual (editor->getDisplayScale(), expected); }, keyTimeout))
                << "after ctrl+" << step.key << " from " << before << " the scale is " << editor->getDisplayScale();
            EXPECT_FLOAT_EQ (storedSetting ("displayScale").getFloatValue(), expected);
            EXPECT_EQ (editor->getWidth(), juce::roundToInt (1368.0f * expected));
        }
    }
}
TEST_F (EditorRig, AScaleChosenWhileOpenFitsTheScreenAndIsStoredAsShown)
{
    REQUIRE_X_INPUT();

    // A 1920 x 1080 screen less a panel: 125 % (1710 x 1130) and 150 % would reach off the screen.
    ui::Editor::setDisplayAreasForTesting ({ juce::Rectangle<int> (0, 0, 1920, 1040) });
    auto editor = openEditor();
    EditorWindow window (*editor);
    ASSERT_TRUE (window.isFocused());
    editor->setOverlay (ui::OverlayKind::settings);
    auto& panel = editor->getSettingsPanel();

    // The tabs that cannot fit show as unavailable, the panel says why in words (tooltips may be
    // off), and a click on one changes nothing.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (panel.getScaleTab (i).isEnabled(), i < 2) << i;
    EXPECT_TRUE (drawnText (panel.getBody()).containsIgnoreCase ("Largersizesdonotfitthisscreen")) << drawnText (panel.getBody());
    xinput->clickCentre (panel.getScaleTab (3));
    widgets_test::pumpMessages (200);
    EXPECT_EQ (editorSize (*editor), juce::Rectangle<int> (1368, 904));

    EXPECT_EQ (storedSetting ("displayScale"), "");

    // Zooming in by key asks for 125 %: the window stays at the largest step that fits and says
    // so, and the settings hold the 100 % it shows, which is what the next start opens at.
    pressZoomKey (*xinput, '=');
    ASSERT_TRUE (pumpUntil ([&] { return toastTexts (editor->getContent()).contains ("125% does not fit this screen: showing 100%"); }, keyTimeout))
        << toastTexts (editor->getContent()).joinIntoString ("|");
    EXPECT_EQ (editorSize (*editor), juce::Rectangle<int> (1368, 904));
    EXPECT_EQ (storedSetting ("displayScale"), "1.0");

    // On a screen with room the same choice is taken as it is.
    ui::Editor::setDisplayAreasForTesting ({ juce::Rectangle<int> (0, 0, 2200, 1500) });
    editor->chooseDisplayScale (1.5f);
    EXPECT_EQ (editorSize (*editor), juce::Rectangle<int> (2052, 1356));
    EXPECT_EQ (storedSetting ("displayScale"), "1.5");
    EXPECT_TRUE (panel.getScaleTab (3).isEnabled());
    EXPECT_FALSE (drawnText (panel.getBody()).containsIgnoreCase ("fitthisscreen"));
}

TEST_F (EditorRig, ACornerDragStopsAtTheEdgeOfTheScreenAndCtrlZeroFitsToo)
{
    REQUIRE_X_INPUT();

    // A 1366 x 768 laptop screen: the window opens at 75 %.
    const juce::Rectangle<int> laptop (0, 0, 1366, 768);
    ui::Editor::setDisplayAreasForTesting ({ laptop });
    {
        auto editor = openEditor();
        EditorWindow window (*editor, { 20, 60 });
        ASSERT_TRUE (window.isFocused());
        ASSERT_EQ (editorSize (*editor), juce::Rectangle<int> (1026, 678));

        // Drag the corner far past the screen's bottom right, as a user reaching for a larger window.
        juce::Component* corner = nullptr;
        for (auto* child : editor->getChildren())
            if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
                corner = child;
        ASSERT_NE (corner, nullptr);
        const auto start = corner->localPointToGlobal (corner->getLocalBounds().getCentre());
        xinput->moveTo (start);
        widgets_test::pumpMessages (50);
        xinput->pressButton();
        widgets_test::pumpMessages (50);
        for (int step = 1; step <= 8; ++step)
        {
            xinput->moveTo (start + juce::Point<int> (step * 60, step * 60));
            widgets_test::pumpMessages (30);
        }
        ASSERT_TRUE (pumpUntil ([&] { return editor->getWidth() > 1026; }, keyTimeout)) << "the drag did not resize";
        widgets_test::pumpMessages (100);
        xinput->releaseButton();
        widgets_test::pumpMessages (50);

        // It grew as far as the screen allows where the window stands: the bottom stops 8 pixels
        // (the window's border) above the area's edge.
        const auto onScreen = editor->getScreenBounds();
        EXPECT_LE (onScreen.getBottom(), laptop.getBottom() - 8) << onScreen.toString();
        EXPECT_GE (onScreen.getBottom(), laptop.getBottom() - 10) << onScreen.toString();
        EXPECT_TRUE (laptop.contains (onScreen)) << onScreen.toString();
        const auto dragged = editor->getDisplayScale();
        EXPECT_NEAR (dragged, (float) onScreen.getHeight() / 904.0f, 0.002f);

        // The panel lights no tab for a scale between them and shows the percentage instead.
        editor->setOverlay (ui::OverlayKind::settings);
        auto& panel = editor->getSettingsPanel();
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE (panel.getScaleTab (i).getToggleState()) << i;
        EXPECT_EQ (panel.getScaleLabel().getText(), "Scale (" + juce::String (juce::roundToInt (dragged * 100.0f)) + "%)");
        editor->closeOverlays();

        // Ctrl+0 asks for 100 %, which this screen cannot hold: the window takes the largest step
        // that fits, says so, as the other zoom keys do, and stores the step it shows.
        window.isFocused();
        pressZoomKey (*xinput, '0');
        ASSERT_TRUE (pumpUntil ([&] { return storedSetting ("displayScale") == "0.75"; }, keyTimeout));
        EXPECT_EQ (editorSize (*editor), juce::Rectangle<int> (1026, 678));
        EXPECT_TRUE (toastTexts (editor->getContent()).contains ("100% does not fit this screen: showing 75%"))
            << toastTexts (editor->getContent()).joinIntoString ("|");
    }
}

TEST_F (EditorRig, TheScaleFitsTheDisplayTheWindowIsOn)
{
    REQUIRE_X_INPUT();

    // A small primary display and a large second one to its right.
    const juce::Rectangle<int> primary (0, 0, 1366, 768), second (1366, 0, 2560, 1440);
    ui::Editor::setDisplayAreasForTesting ({ primary, second });
    const juce::Point<int> onSecond (1400, 20);

    // A window opened at the primary's fit grows to the stored scale once it shows on the second.
    writeSettings ({ { "displayScale", "1.25" } });
    {
        auto editor = openEditor();
        ASSERT_EQ (editorSize (*editor), juce::Rectangle<int> (1026, 678));
        EditorWindow window (*editor, onSecond);
        ASSERT_TRUE (pumpUntil ([&] { return editorSize (*editor) == juce::Rectangle<int> (1710, 1130); }, keyTimeout))
            << editorSize (*editor).toString();

        // There every tab is available and the zoom keys reach 150 %.
        editor->setOverlay (ui::OverlayKind::settings);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE (editor->getSettingsPanel().getScaleTab (i).isEnabled()) << i;
        EXPECT_FALSE (editor->getSettingsPanel().getScaleFitNote().isVisible());
        editor->closeOverlays();
        pressZoomKey (*xinput, '=');
        EXPECT_TRUE (pumpUntil ([&] { return editorSize (*editor) == juce::Rectangle<int> (2052, 1356); }, keyTimeout))
            << editorSize (*editor).toString();
    }

    // On the primary display the same stored scale stays at the step that fits.
    {
        auto editor = openEditor();
        EditorWindow window (*editor);
        editor->timerCallback();
        EXPECT_EQ (editorSize (*editor), juce::Rectangle<int> (1026, 678));
    }

    // Which display a window is on: the one holding most of it; the primary before it shows.
    {
        auto editor = openEditor();
        EXPECT_EQ (editor->screenArea(), primary);
        EditorWindow window (*editor, { 1300, 20 });
        EXPECT_EQ (editor->screenArea(), second);
    }
}
} // namespace vantrel::test

namespace vantrel::test
{
// The standalone's window grows to the right and down from where it stands: a larger scale that
// the screen holds, chosen with the keys or the settings panel, moves the window back inside the
// screen's user area rather than leaving its right side (SETTINGS, HELP) off the screen.
TEST_F (EditorRig, AWindowThatGrowsIsKeptOnItsScreen)
{
    REQUIRE_X_INPUT();
    const juce::Rectangle<int> screen (0, 0, 1920, 1080);
    ui::Editor::setDisplayAreasForTesting ({ screen });
    writeSettings ({ { "displayScale", "0.75" } });
    auto editor = openEditor();
    EditorWindow window (*editor, { 800, 100 }, EditorWindow::inHostWindow);
    ASSERT_TRUE (window.isFocused());
    ASSERT_EQ (editorSize (*editor), juce::Rectangle<int> (1026, 678));

    pressZoomKey (*xinput, '=');
    ASSERT_TRUE (pumpUntil ([&] { return editorSize (*editor) == juce::Rectangle<int> (1368, 904); }, keyTimeout));
    EXPECT_TRUE (screen.contains (window.window().getScreenBounds())) << window.window().getScreenBounds().toString();
    EXPECT_EQ (window.window().getScreenBounds().getRight(), screen.getRight()) << "moved only as far as needed";
    EXPECT_EQ (window.window().getY(), 100);

    // The settings panel's scale tab.
    editor->setDisplayScale (0.75f);
    window.window().setTopLeftPosition (850, 100);
    editor->setOverlay (ui::OverlayKind::settings);
    xinput->clickCentre (editor->getSettingsPanel().getScaleTab (1));
    ASSERT_TRUE (pumpUntil ([&] { return editorSize (*editor) == juce::Rectangle<int> (1368, 904); }, keyTimeout));
    EXPECT_TRUE (screen.contains (window.window().getScreenBounds())) << window.window().getScreenBounds().toString();
    ui::Editor::setDisplayAreasForTesting ({});
}
} // namespace vantrel::test
