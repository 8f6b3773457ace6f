// The editor applying its stored theme: which palette the settings choose, what the widget
// library's theme and the existing components take from it, and the product look and feel of
// every open editor following it.

#include "ui/rig/EditorRig.h"
#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/HierarchyTier.h"
#include "ui/theme/Recolour.h"
#include "widgets/harness/Render.h"

#include "corvel/widgets/SectionFrame.h"

namespace vantrel::test
{
namespace
{
using namespace ui::theme;
using widgets_test::renderPainting;

juce::Colour opaque (juce::uint32 rgb) { return juce::Colour (rgb | 0xff000000u); }
} // namespace

using EditorTheme = EditorRig;

TEST_F (EditorTheme, SettingsChooseThePalette)
{
    const bool systemDark = juce::Desktop::getInstance().isDarkModeActive();
    struct Row
    {
        const char* themeName;
        const char* mode;
        juce::uint32 ground;
        const char* nameInMemory;
    };
    const Row rows[] = {
        { "graphiteBloom", "light", 0xF4F8F7, "graphiteBloom" },
        { "untitled", "dark", 0x22272C, "untitled" },
        { "Dark", "dark", 0x22272C, "dark" }, // not an id: the dark theme, renamed in memory only
        { "custom", "dark", 0x22272C, "dark" }, // no stored custom theme
        { "phaseMatrix", "auto", systemDark ? 0x030508u : 0xF2F5FCu, "phaseMatrix" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.themeName) + " " + row.mode);
        writeSettings ({ { "themeName", row.themeName }, { "appearanceMode", row.mode } });
        auto editor = openEditor();
        EXPECT_EQ (ui::tokens().bgGround, opaque (row.ground));
        EXPECT_EQ (editor->getThemeName(), row.nameInMemory);
        EXPECT_EQ (storedSetting ("themeName"), row.themeName);
        EXPECT_EQ (editor->resolveDarkAppearance(), juce::String (row.mode) == "auto" ? systemDark : juce::String (row.mode) == "dark");
    }
}

TEST_F (EditorTheme, TheSystemsDarkModeCountsOnlyInAutoMode)
{
    writeSettings ({ { "appearanceMode", "auto" } });
    auto editor = openEditor();
    const auto applied = ui::tokens().bgGround;

    ui::tokens().bgGround = juce::Colours::red;
    editor->darkModeSettingChanged();
    EXPECT_EQ (ui::tokens().bgGround, applied);

    editor->getSettingsPanel().onAppearanceModeChanged ("dark");
    ui::tokens().bgGround = juce::Colours::red;
    editor->darkModeSettingChanged();
    EXPECT_EQ (ui::tokens().bgGround, juce::Colours::red);
}

TEST_F (EditorTheme, ALightThemeReachesTheWidgetThemeTheComponentsAndTheBackground)
{
    auto editor = openEditor();
    auto& content = editor->getContent();

    juce::Label heading ({}, "OSC 1"), name ({}, "Cutoff"), bound;
    ui::configureThemedLabel (bound, "LFO", juce::Font (12.0f), ui::tokens().accentPrimary);
    bound.getProperties().set (labelTokenProperty(), "source.lfo"); // a token names cannot reach
    corvel::widgets::SectionFrame tiered, plain;
    tiered.getProperties().set (ui::hierarchyTierProperty(), "Primary");
    juce::TextEditor field;
    field.getProperties().set (editorBackgroundProperty(), "bg.surface2");
    field.getProperties().set (editorFocusProperty(), "border.focus");
    for (auto* c : std::initializer_list<juce::Component*> { &heading, &name, &bound, &tiered, &plain, &field })
        content.addAndMakeVisible (c);
    const auto boundBefore = bound.findColour (juce::Label::textColourId);

    editor->getSettingsPanel().onAppearanceModeChanged ("light");
    editor->selectTheme ("graphiteBloom");

    const auto& widget = corvel::Theme::current();
    EXPECT_EQ (widget.colour (corvel::ColourRole::surfaceBase), opaque (0xF4F8F7));
    EXPECT_EQ (widget.colour (corvel::ColourRole::accentPrimaryText), ui::tokens().bgGround);
    EXPECT_EQ (widget.colour (corvel::ColourRole::textMuted), opaque (0x344D3E)); // text.tertiary, held readable as thin strokes
    // A hovered command is the palette's control fill a step darker under its dark texts, not the
    // library default's dark teal.
    EXPECT_EQ (widget.colour (corvel::ColourRole::surfaceLifted), opaque (0xD0DFDA).interpolatedWith (juce::Colours::black, 0.1f));
    // Modulated values follow the palette: the default theme's near-white would vanish here.
    EXPECT_EQ (widget.colour (corvel::ColourRole::indicatorModulation), ui::tokens().indicatorModulation);
    EXPECT_EQ (ui::tokens().indicatorModulation, opaque (0x060D12));

    EXPECT_EQ (heading.findColour (juce::Label::textColourId), opaque (0x12261F)); // text.secondary
    EXPECT_EQ (name.findColour (juce::Label::textColourId), opaque (0x344D3E));    // text.tertiary
    EXPECT_EQ (bound.findColour (juce::Label::textColourId), boundBefore);
    EXPECT_EQ (tiered.getProperties()[ui::hierarchyTierProperty()].toString(), "secondary");
    EXPECT_EQ (tiered.getEffectiveFill(), opaque (0xE4EEE9)); // bg.surface
    EXPECT_EQ (plain.getEffectiveFill(), opaque (0xE4EEE9));  // the raised role, now bg.surface
    EXPECT_EQ (field.findColour (juce::TextEditor::backgroundColourId), opaque (0xD0DFDA));
    EXPECT_EQ (field.findColour (juce::CaretComponent::caretColourId), opaque (0x3D8870));

    // The window's background: a light ground, faintly brighter at the centre, darker at the corners.
    const auto ground = opaque (0xF4F8F7);
    const auto image = renderPainting (editor->getWidth(), editor->getHeight(), [&] (juce::Graphics& g) { editor->paint (g); });
    EXPECT_PIXEL (image, editor->getWidth() / 2, editor->getHeight() / 2, ground.brighter (0.015f), 2);
    EXPECT_PIXEL (image, 0, 0, ground.darker (0.04f), 3);
    EXPECT_PIXEL (image, editor->getWidth() - 1, editor->getHeight() - 1, ground.darker (0.04f), 3);

    for (auto* c : std::initializer_list<juce::Component*> { &heading, &name, &bound, &tiered, &plain, &field })
        content.removeChildComponent (c);
}

TEST_F (EditorTheme, EveryEditorsMenusAndTooltipsFollowTheLastThemeApplied)
{
    auto first = openEditor();
    auto second = openEditor();

    second->getSettingsPanel().onAppearanceModeChanged ("light");
    second->selectTheme ("graphiteBloom");
    const auto surface2 = opaque (0xD0DFDA);

    for (auto* editor : { first.get(), second.get() })
    {
        auto& lookAndFeel = editor->getLookAndFeel();
        const auto menu = renderPainting (120, 60, [&] (juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground (g, 120, 60); });
        EXPECT_PIXEL (menu, 60, 30, surface2, 0);
        const auto tip = renderPainting (120, 40, [&] (juce::Graphics& g) { lookAndFeel.drawTooltip (g, {}, 120, 40); });
        EXPECT_PIXEL (tip, 60, 20, surface2, 0);
        EXPECT_EQ (lookAndFeel.findColour (juce::TextEditor::backgroundColourId), surface2);
        EXPECT_EQ (lookAndFeel.findColour (juce::AlertWindow::backgroundColourId), surface2);
        // The generic parameter page standing in for the Sound page paints on this.
        EXPECT_EQ (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId), opaque (0xE4EEE9));
    }
}
} // namespace vantrel::test
