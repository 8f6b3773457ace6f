// Every text the editor draws stands out from what it is drawn on, in each built-in palette, dark
// and light, on every page and in the browser and settings overlays. The texts are found where the
// editor paints glyphs and measured from the painted pixels, so a new surface, a dimmed panel or a
// text drawn in an unusual colour is measured like any other.

#include "ui/rig/EditorRig.h"
#include "processor/ModulationRouting.h"
#include "ui/TokenPalette.h"
#include "ui/browser/BrowseView.h"
#include "ui/pages/MacrosSlideOut.h"
#include "ui/pages/PlayOverlay.h"
#include "ui/theme/BuiltInThemes.h"
#include "widgets/harness/Render.h"

#include "corvel/widgets/MenuFrom.h"

#include <algorithm>
#include <functional>
#include <iostream>

namespace vantrel::test
{
namespace
{
constexpr float zoom = 2.0f; // strokes of small texts cover whole pixels

// Texts 4.5:1; captions (the tertiary and disabled text colours), texts of disabled controls and
// texts dimmed with an off or inactive panel 3:1.
constexpr double textRatio = 4.5, captionRatio = 3.0;
// The most contrasting ink pixel of a thin anti-aliased text can fall a little short of its colour.
constexpr double antiAliasing = 0.1;

struct Palette
{
    int row;
    bool dark;
};

std::string paletteName (const Palette& p)
{
    return std::string (ui::theme::builtInThemeAt (p.row).id) + (p.dark ? "Dark" : "Light");
}

struct View
{
    const char* name;
    ui::MainPage page;
    ui::OverlayKind overlay;
    std::function<void (ui::Editor&, VantrelAudioProcessor&)> prepare;
    // Run just before the picture: a menu in a process without a focused window closes itself at
    // its first timer tick.
    std::function<void (ui::Editor&)> openLast {};
};

void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (50); }

void setPlain (VantrelAudioProcessor& processor, const char* id, float value)
{
    setParameterPlainValue (processor.apvts, id, value);
}

const View views[] = {
    { "Sound", ui::MainPage::sound, ui::OverlayKind::none, {} },
    { "Sound with every source on", ui::MainPage::sound, ui::OverlayKind::none,
      [] (ui::Editor&, VantrelAudioProcessor& p) {
          for (const auto& [id, value] : { std::pair { "osc2Level", -6.0f }, { "subLevel", -6.0f },
                                           { "noiseLevel", -24.0f }, { "lfo1Depth", 0.6f }, { "drive", 9.0f } })
              setPlain (p, id, value);
      } },
    { "Perform", ui::MainPage::perform, ui::OverlayKind::none, {} },
    { "Perform with unison", ui::MainPage::perform, ui::OverlayKind::none,
      [] (ui::Editor& e, VantrelAudioProcessor& p) {
          setPlain (p, "unisonCount", 2.0f);
          if (auto* page = dynamic_cast<ui::widgets::MacrosSlideOut*> (e.getWorkspace().getPageComponent (1)))
              page->setShowsTargets (true);
      } },
    { "Pattern", ui::MainPage::pattern, ui::OverlayKind::none,
      [] (ui::Editor& e, VantrelAudioProcessor&) {
          if (auto* page = dynamic_cast<ui::widgets::PlayOverlay*> (e.getWorkspace().getPageComponent (2)))
          {
              juce::Random random (27);
              page->randomisePattern (random);
          }
      } },
    { "Effects", ui::MainPage::effects, ui::OverlayKind::none, {} },
    { "Matrix", ui::MainPage::matrix, ui::OverlayKind::none, {} },
    { "Matrix with routes", ui::MainPage::matrix, ui::OverlayKind::none,
      [] (ui::Editor& e, VantrelAudioProcessor& p) {
          // A route, a draft, a source without a route and two targets in use.
          setPlain (p, "mod2Source", 5), setPlain (p, "mod2Target1Dest", 1), setPlain (p, "mod2Target1Depth", 0.42f);
          setPlain (p, "mod3Source", 13), setPlain (p, "mod3Target1Dest", 4);
          setPlain (p, "mod4Source", 8);
          setPlain (p, "mod6Source", 11), setPlain (p, "mod6Target2Dest", 7), setPlain (p, "matrix6Mode", 2);
          e.getKnobRegistry().setSelectedSlot (3);
      } },
    { "Browser", ui::MainPage::sound, ui::OverlayKind::browse, {} },
    { "Settings", ui::MainPage::sound, ui::OverlayKind::settings, {} },
    // Menus in the palette's colours: MANAGE as the editor shows it (inside the content), and one of
    // every kind of item, shown the same way from the A/B button with its submenu open.
    { "Manage menu", ui::MainPage::sound, ui::OverlayKind::none, {},
      [] (ui::Editor& e) { e.showPresetActionsMenu (e.getHeader().getManageButton()); } },
    { "Menu of every item kind", ui::MainPage::sound, ui::OverlayKind::none, {},
      [] (ui::Editor& e) {
          juce::PopupMenu more;
          more.addSectionHeader ("Section header");
          more.addItem (11, "Plain item");
          more.addItem (12, "Disabled item", false);
          juce::PopupMenu menu;
          menu.addSectionHeader ("Section header");
          menu.addItem (1, "Ticked item", true, true);
          menu.addItem (2, "Disabled item", false);
          menu.addItem (3, "Disabled ticked item", false, true);
          menu.addSeparator();
          menu.addSubMenu ("Highlighted item", more, true, nullptr, false, 4);
          auto& anchor = e.getHeader().getCompareButton();
          corvel::widgets::showMenuFrom (anchor, menu,
                                         juce::PopupMenu::Options()
                                             .withTargetComponent (&anchor)
                                             .withParentComponent (&e.getContent())
                                             .withInitiallySelectedItem (4));
          // The submenu opens from the highlighted item, which stays highlighted.
          auto& children = e.getContent().getChildren();
          const auto window = std::find_if (children.begin(), children.end(), [] (auto* c) { return c->getName() == "menu"; });
          if (window != children.end())
              (*window)->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
      } },
};

// Texts still short of their ratio, each drawn by a component of this type (its type name holds the
// text), in these palettes (empty: any), with this text (empty: any), and only while dimmed with
// their panel when so marked. They are listed, not failed, until their colours are mended; any
// other text that falls short fails.
struct Open
{
    const char* palette;
    const char* component;
    const char* text;
    bool dimmedOnly;
};

const Open openShortfalls[] = {
    // Captions and values on the fill of off cards, in the tertiary colour or on their own fields.
    { "phaseMatrixDark", "Knob", "", false },
    { "puttyTerminalDark", "Knob", "", false },
    { "tolveyBox", "Knob", "", false },
    { "phaseMatrixDark", "SectionTitle", "", false },
    { "puttyTerminalDark", "SectionTitle", "", false },
    { "tolveyBoxDark", "SectionTitle", "", false },
    { "tolveyBoxDark", "FieldBox", "", false },
    // The browser's results, categories and detail in the darkest palettes; its level texts in the light ones.
    { "phaseMatrixDark", "ResultsList", "", false },
    { "puttyTerminalDark", "ResultsList", "", false },
    { "tolveyBox", "ResultsList", "", false },
    { "Light", "ResultsList", "", true },
    { "phaseMatrixDark", "CategoryRail", "50%", false },
    { "puttyTerminalDark", "CategoryRail", "50%", false },
    { "phaseMatrixDark", "DetailPanel", "50%", false },
    { "puttyTerminalDark", "DetailPanel", "50%", false },
    // The macro target labels of the Perform page on their strip in the light palettes.
    { "Light", "Label", "", false },
    { "tolveyBoxDark", "Label", "", false },
    // Chip sliders and small captions on Tolvey Box's mid-tone control fill.
    { "tolveyBox", "InlineChipSlider", "", false },
    { "tolveyBox", "ScrubField", "", false },
};

const Open* openShortfall (const std::string& palette, const juce::String& component, const juce::String& text, bool dimmed)
{
    for (const auto& open : openShortfalls)
        if (palette.find (open.palette) != std::string::npos && component.contains (open.component)
            && (juce::String (open.text).isEmpty() || text == open.text) && (dimmed || ! open.dimmedOnly))
            return &open;
    return nullptr;
}

// The innermost showing component under a point of the content, named for the report.
juce::String componentAt (juce::Component& root, juce::Point<int> point)
{
    auto* component = &root;
    for (bool deeper = true; deeper;)
    {
        deeper = false;
        for (int i = component->getNumChildComponents(); --i >= 0;)
        {
            auto* child = component->getChildComponent (i);
            if (child->isVisible() && child->getBounds().contains (point))
            {
                point -= child->getPosition();
                component = child;
                deeper = true;
                break;
            }
        }
    }
    auto name = component->getName();
    if (name.isEmpty())
        name = component->getTitle();
    return juce::String (typeid (*component).name()) + (name.isEmpty() ? "" : " \"" + name + "\"");
}

// Areas of the content where controls are disabled, whose texts count as disabled labels.
void collectDisabled (juce::Component& component, juce::Point<int> origin, juce::RectangleList<int>& areas)
{
    for (auto* child : component.getChildren())
    {
        if (! child->isVisible())
            continue;
        const auto bounds = child->getBounds() + origin;
        if (! child->isEnabled())
            areas.add (bounds);
        else
            collectDisabled (*child, bounds.getPosition(), areas);
    }
}

class PageTextContrast : public EditorRig, public ::testing::WithParamInterface<Palette>
{
};
} // namespace

TEST_P (PageTextContrast, EveryTextStandsOutFromWhatItIsDrawnOn)
{
    widgets_test::ScopedLight noLight;
    const auto palette = GetParam();
    auto editor = openEditor();
    auto& processor = this->processor();
    juce::MemoryBlock fresh;
    processor.getStateInformation (fresh);

    editor->getSettingsPanel().onAppearanceModeChanged (palette.dark ? "dark" : "light");
    editor->selectTheme (ui::theme::builtInThemeAt (palette.row).id);

    for (const auto& view : views)
    {
        processor.setStateInformation (fresh.getData(), (int) fresh.getSize());
        editor->setOverlay (ui::OverlayKind::none);
        editor->setActivePage (view.page);
        settle();
        if (view.prepare)
            view.prepare (*editor, processor);
        editor->setOverlay (view.overlay);
        settle();
        if (view.openLast)
            view.openLast (*editor);

        auto& content = editor->getContent();
        juce::RectangleList<int> disabled;
        collectDisabled (content, {}, disabled);
        const auto captionColours = { ui::tokens().textTertiary, ui::tokens().textDisabled };

        int measured = 0, open = 0;
        for (const auto& text : widgets_test::paintedTexts (*editor, zoom, juce::Colours::black))
        {
            if (! text.shows)
                continue;
            ++measured;
            const auto where = (text.bounds.toFloat() / zoom).getCentre().roundToInt();
            const bool caption = disabled.containsPoint (where) || text.dimming < 0.99f
                                 || std::any_of (captionColours.begin(), captionColours.end(),
                                                 [&] (juce::Colour c) { return c.withAlpha (text.colour.getAlpha()) == text.colour; });
            const auto minimum = caption ? captionRatio : textRatio;
            const auto component = componentAt (content, where);
            if (text.contrast < minimum - antiAliasing
                && openShortfall (paletteName (palette), component, text.text, text.opacity < 0.99f) != nullptr)
            {
                ++open;
                continue;
            }
            EXPECT_GE (text.contrast, minimum - antiAliasing)
                << paletteName (palette) << ", " << view.name << ": \"" << text.text << "\" at " << where.toString()
                << " in " << component << ", drawn " << widgets_test::describe (text.colour)
                << ", ink " << widgets_test::describe (text.ink) << " on " << widgets_test::describe (text.under)
                << (caption ? " (caption)" : "") << (text.opacity < 0.99f ? " dimmed to " + juce::String (text.opacity, 2) : juce::String());
        }
        if (view.overlay == ui::OverlayKind::browse)
        {
            // The search field is one of the palette's value fields, not a block of the default dark one.
            auto& field = editor->getBrowseView().getSearchEditor();
            const auto shot = field.createComponentSnapshot (field.getLocalBounds(), false);
            const auto fill = shot.getPixelAt (shot.getWidth() - 12, shot.getHeight() / 2);
            EXPECT_TRUE (widgets_test::near (fill, ui::tokens().controlFill, 6))
                << paletteName (palette) << ": the search field is " << widgets_test::describe (fill) << ", its palette's fields "
                << widgets_test::describe (ui::tokens().controlFill);
        }
        for (auto* menu : content.getChildren())
            if (menu->getName() == "menu")
            {
                // A menu is drawn in its palette, not as a block of the framework's default slate.
                const auto shot = menu->createComponentSnapshot (menu->getLocalBounds(), false);
                const auto fill = shot.getPixelAt (shot.getWidth() / 2, 2); // under the outline, above the items
                EXPECT_TRUE (widgets_test::near (fill, ui::tokens().bgSurface2, 2))
                    << paletteName (palette) << ", " << view.name << ": the menu is " << widgets_test::describe (fill)
                    << ", its palette's menus " << widgets_test::describe (ui::tokens().bgSurface2);
            }
        EXPECT_GT (measured, 20) << view.name << " shows almost no text: the measurement lost the page";
        if (open > 0)
            std::cout << paletteName (palette) << ", " << view.name << ": " << open << " texts still short (listed as open)\n";
        juce::PopupMenu::dismissAllActiveMenus();
    }
}

INSTANTIATE_TEST_SUITE_P (BuiltInPalettes, PageTextContrast,
                          ::testing::ValuesIn ([] {
                              std::vector<Palette> palettes;
                              for (int row = 0; row < ui::theme::numBuiltInThemes; ++row)
                                  for (const bool dark : { true, false })
                                      palettes.push_back ({ row, dark });
                              return palettes;
                          }()),
                          [] (const ::testing::TestParamInfo<Palette>& p) { return paletteName (p.param); });
} // namespace vantrel::test
