// Every text the editor draws stands out from what it is drawn on, in each built-in palette, dark
// and light, on every page, in the browser and settings overlays, the pop-outs and menus, and at the
// brightness and contrast settings' extremes. The texts are found where the
// editor paints glyphs and measured from the painted pixels, so a new surface, a dimmed panel or a
// text drawn in an unusual colour is measured like any other.

#include "ui/rig/EditorRig.h"
#include "processor/ModulationRouting.h"
#include "ui/TokenPalette.h"
#include "ui/browser/BrowseView.h"
#include "ui/pages/MacrosSlideOut.h"
#include "ui/pages/PlayOverlay.h"
#include "ui/pages/sound/CardSettingsPanel.h"
#include "ui/pages/sound/CentrePanel.h"
#include "ui/pages/sound/DriveCard.h"
#include "ui/pages/sound/OscRelationHub.h"
#include "ui/pages/sound/SingleCanvasView.h"
#include "ui/pages/sound/VoiceFilterPanel.h"
#include "ui/theme/BuiltInThemes.h"
#include "widgets/harness/Render.h"

#include "corvel/widgets/InlineChipSlider.h"
#include "corvel/widgets/MenuFrom.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace vantrel::test
{
namespace
{
// Each view is judged at twice the design size, where the strokes of small texts cover whole
// pixels and show their colour, and at the smallest scale the editor offers, as a user sees it:
// there thin strokes never reach their colour, and the ink the pixels give is what must stand out.
// At that scale every button and chip field is also judged hovered and pressed.
enum class Pointer
{
    away,
    over,
    down
};

struct Look
{
    const char* name;
    float scale; // the editor's display scale
    float zoom;  // the picture's, over that scale
    Pointer pointer;
};

const Look looks[] = {
    { "at 2x", 1.0f, 2.0f, Pointer::away },
    { "at 75 %", 0.75f, 1.0f, Pointer::away },
    { "at 75 %, hovered", 0.75f, 1.0f, Pointer::over },
    { "at 75 %, pressed", 0.75f, 1.0f, Pointer::down },
};

// Texts 4.5:1; captions (the tertiary and disabled text colours), texts of disabled controls and
// texts dimmed with an off or inactive panel 3:1.
constexpr double textRatio = 4.5, captionRatio = 3.0;
// The most contrasting ink pixel of a thin anti-aliased text can fall a little short of its colour.
constexpr double antiAliasing = 0.1;

struct Palette
{
    int row;
    bool dark;
    float brightness = 0.0f, contrast = 1.0f; // the settings panel's appearance adjustment
};

bool atDefaultSettings (const Palette& p) { return p.brightness == 0.0f && p.contrast == 1.0f; }

std::string paletteName (const Palette& p)
{
    // The settings' words name neither appearance, so a row naming one does not match the other.
    const auto setting = [] (const char* what, float value, float neutral)
    { return value == neutral ? std::string() : what + std::string (value > neutral ? "Up" : "Down"); };
    return std::string (ui::theme::builtInThemeAt (p.row).id) + (p.dark ? "Dark" : "Light")
           + setting ("Brightness", p.brightness, 0.0f) + setting ("Contrast", p.contrast, 1.0f);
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

// The Sound page's pop-outs, opened as their buttons open them (each shows in a call-out box).
template <typename Card>
Card* soundCard (ui::Editor& e, ui::views::SingleCanvasView::Card card)
{
    auto* canvas = dynamic_cast<ui::views::SingleCanvasView*> (e.getWorkspace().getPageComponent (0));
    return canvas != nullptr ? dynamic_cast<Card*> (canvas->getCard (card)) : nullptr;
}

void openDriveSettings (ui::Editor& e, VantrelAudioProcessor& p)
{
    setPlain (p, "drive", 9.0f);
    if (auto* drive = soundCard<ui::widgets::DriveCard> (e, ui::views::SingleCanvasView::drive))
        drive->getSettings().open();
}

void openFilterSettings (ui::Editor& e, VantrelAudioProcessor&)
{
    if (auto* filter = soundCard<ui::widgets::VoiceFilterPanel> (e, ui::views::SingleCanvasView::voiceFilter))
        filter->openSettingsCallOut();
}

void openVoicing (ui::Editor& e, VantrelAudioProcessor& p)
{
    setPlain (p, "oscRelation", 1.0f);
    settle();
    if (auto* centre = soundCard<ui::widgets::CentrePanel> (e, ui::views::SingleCanvasView::centre))
        centre->getHub().showVoicingPanel();
}

std::vector<juce::CallOutBox*> callOuts (ui::Editor& e)
{
    std::vector<juce::CallOutBox*> boxes;
    for (auto* child : e.getContent().getChildren())
        if (auto* box = dynamic_cast<juce::CallOutBox*> (child); box != nullptr && box->isVisible())
            boxes.push_back (box);
    return boxes;
}

void closeCallOuts (ui::Editor& e)
{
    for (auto* box : callOuts (e))
        box->dismiss();
    settle();
}

const View views[] = {
    { "Sound", ui::MainPage::sound, ui::OverlayKind::none, {} },
    { "Sound with every source on", ui::MainPage::sound, ui::OverlayKind::none,
      [] (ui::Editor&, VantrelAudioProcessor& p) {
          for (const auto& [id, value] : { std::pair { "osc2Level", -6.0f }, { "subLevel", -6.0f },
                                           { "noiseLevel", -24.0f }, { "lfo1Depth", 0.6f }, { "drive", 9.0f } })
              setPlain (p, id, value);
      } },
    { "Sound with oscillator B cloned", ui::MainPage::sound, ui::OverlayKind::none,
      [] (ui::Editor&, VantrelAudioProcessor& p) { setPlain (p, "oscRelation", 2.0f); } },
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
    { "Sound with the drive settings open", ui::MainPage::sound, ui::OverlayKind::none, openDriveSettings },
    { "Sound with the filter settings open", ui::MainPage::sound, ui::OverlayKind::none, openFilterSettings },
    { "Sound with the voicing pop-out open", ui::MainPage::sound, ui::OverlayKind::none, openVoicing },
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

// At the extremes of the brightness and contrast settings, the views that between them show every
// kind of surface. The least contrast moves the texts towards their surfaces, and either extreme of
// brightness moves the surfaces away from the colours that stay: every text short at the most
// contrast is short at the least too.
const std::string viewsAtExtremes[] = { "Sound with every source on", "Perform with unison", "Effects", "Browser", "Settings",
                                          "Sound with the voicing pop-out open" };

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

// Puts the pointer over every enabled button and chip field of a component at once, or holds it
// down on each, as the framework marks them for a user's pointer, for as long as it lives. Menu
// items show the one highlight they have for hover and press alike; the menu views hold one.
class PointerOnEveryControl
{
public:
    PointerOnEveryControl (juce::Component& root, Pointer pointer) : down (pointer == Pointer::down)
    {
        if (pointer != Pointer::away)
            visit (root);
    }

    ~PointerOnEveryControl()
    {
        for (auto& [button, state] : buttons)
            if (button != nullptr)
                button->setState (state);
        for (auto& chip : chips)
            if (chip != nullptr)
            {
                if (down)
                    chip->mouseUp (eventOn (*chip));
                chip->mouseExit (eventOn (*chip));
            }
    }

private:
    static juce::MouseEvent eventOn (juce::Component& c)
    {
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys(),
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, centre, now, 1, false };
    }

    void visit (juce::Component& component)
    {
        for (auto* child : component.getChildren())
        {
            if (! child->isVisible() || ! child->isEnabled())
                continue;
            if (auto* button = dynamic_cast<juce::Button*> (child))
            {
                buttons.emplace_back (button, button->getState());
                button->setState (down ? juce::Button::buttonDown : juce::Button::buttonOver);
            }
            else if (auto* chip = dynamic_cast<corvel::widgets::InlineChipSlider*> (child))
            {
                chips.emplace_back (chip);
                chip->mouseEnter (eventOn (*chip));
                if (down)
                    chip->mouseDown (eventOn (*chip));
            }
            visit (*child);
        }
    }

    bool down;
    std::vector<std::pair<juce::Component::SafePointer<juce::Button>, juce::Button::ButtonState>> buttons;
    std::vector<juce::Component::SafePointer<corvel::widgets::InlineChipSlider>> chips;
};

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
    if (! atDefaultSettings (palette))
    {
        // As the user sets them: the panel's sliders, whose changes the editor applies to the palette.
        auto& settings = editor->getSettingsPanel();
        settings.getBrightnessSlider().setValue (palette.brightness, juce::sendNotificationSync);
        settings.getContrastSlider().setValue (palette.contrast, juce::sendNotificationSync);
    }

    for (const auto& view : views)
    {
        if (! atDefaultSettings (palette)
            && std::find (std::begin (viewsAtExtremes), std::end (viewsAtExtremes), view.name) == std::end (viewsAtExtremes))
            continue;
        closeCallOuts (*editor);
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
        for (const auto& look : looks)
        {
            editor->setDisplayScale (look.scale);
            const PointerOnEveryControl pointer (content, look.pointer);
            // Read under the pointer: a held appearance slider may apply its value again.
            const auto captionColours = { ui::tokens().textTertiary, ui::tokens().textDisabled };
            const auto pixelsPerUnit = look.scale * look.zoom;
            int measured = 0;
            for (const auto& text : widgets_test::paintedTexts (*editor, look.zoom, juce::Colours::black))
            {
                if (! text.shows)
                    continue;
                ++measured;
                const auto where = (text.bounds.toFloat() / pixelsPerUnit).getCentre().roundToInt();
                const bool caption = disabled.containsPoint (where) || text.dimming < 0.99f
                                     || std::any_of (captionColours.begin(), captionColours.end(),
                                                     [&] (juce::Colour c) { return c.withAlpha (text.colour.getAlpha()) == text.colour; });
                const auto minimum = caption ? captionRatio : textRatio;
                const auto component = componentAt (content, where);
                EXPECT_GE (text.contrast, minimum - antiAliasing)
                    << paletteName (palette) << ", " << view.name << " " << look.name << ": \"" << text.text << "\" at "
                    << where.toString() << " in " << component << ", drawn " << widgets_test::describe (text.colour)
                    << ", ink " << widgets_test::describe (text.ink) << " on " << widgets_test::describe (text.under)
                    << (caption ? " (caption)" : "")
                    << (text.opacity < 0.99f ? " dimmed to " + juce::String (text.opacity, 2) : juce::String());
            }
            EXPECT_GT (measured, 20) << view.name << " " << look.name << " shows almost no text: the measurement lost the page";
        }
        editor->setDisplayScale (1.0f);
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
        juce::PopupMenu::dismissAllActiveMenus();
    }
    closeCallOuts (*editor);
}

// The pop-outs are the palette's floating surface, opaque: painted over black and over white, every
// pixel wholly inside a box's outline (arrow included) comes out the same, and its body is the
// palette's raised surface, so nothing of the page behind shows through in any palette.
class PopOutSurface : public EditorRig
{
};

TEST_F (PopOutSurface, PopOutsAreOpaqueInThePalettesRaisedSurface)
{
    widgets_test::ScopedLight noLight;
    auto editor = openEditor();
    auto& processor = this->processor();
    juce::MemoryBlock fresh;
    processor.getStateInformation (fresh);

    const std::pair<const char*, void (*) (ui::Editor&, VantrelAudioProcessor&)> popOuts[] = {
        { "drive settings", openDriveSettings }, { "filter settings", openFilterSettings }, { "voicing", openVoicing }
    };
    for (int row = 0; row < ui::theme::numBuiltInThemes; ++row)
        for (const bool dark : { true, false })
        {
            const auto palette = paletteName ({ row, dark });
            editor->getSettingsPanel().onAppearanceModeChanged (dark ? "dark" : "light");
            editor->selectTheme (ui::theme::builtInThemeAt (row).id);
            for (const auto& [name, open] : popOuts)
            {
                SCOPED_TRACE (palette + ", " + name);
                processor.setStateInformation (fresh.getData(), (int) fresh.getSize());
                editor->setActivePage (ui::MainPage::sound);
                settle();
                open (*editor, processor);
                settle();
                const auto boxes = callOuts (*editor);
                ASSERT_EQ (boxes.size(), 1u);
                auto& box = *boxes.front();
                const auto overBlack = widgets_test::renderComponent (box, juce::Colours::black);
                const auto overWhite = widgets_test::renderComponent (box, juce::Colours::white);

                // The body is the content with the box's small gap around it; the rest inside the outline is the arrow.
                const auto body = box.getChildComponent (0)->getBounds().expanded (4);
                int inside = 0, arrow = 0, through = 0;
                juce::Point<int> first;
                for (int y = 0; y < box.getHeight(); ++y)
                    for (int x = 0; x < box.getWidth(); ++x)
                    {
                        if (! (box.hitTest (x - 1, y - 1) && box.hitTest (x + 2, y - 1) && box.hitTest (x - 1, y + 2)
                               && box.hitTest (x + 2, y + 2)))
                            continue;
                        ++inside;
                        arrow += body.contains (x, y) ? 0 : 1;
                        if (overBlack.getPixelAt (x, y) != overWhite.getPixelAt (x, y) && through++ == 0)
                            first = { x, y };
                    }
                EXPECT_GT (arrow, 20);
                EXPECT_EQ (through, 0) << "of " << inside << " pixels inside the box, the first at " << first.toString()
                                       << ": " << widgets_test::describe (overBlack.getPixelAt (first.x, first.y))
                                       << " over black, " << widgets_test::describe (overWhite.getPixelAt (first.x, first.y))
                                       << " over white";

                const auto fill = overBlack.getPixelAt (body.getX() + 1, body.getCentreY());
                EXPECT_TRUE (widgets_test::near (fill, ui::tokens().bgSurface, 6))
                    << "the body is " << widgets_test::describe (fill) << ", the palette's raised surface "
                    << widgets_test::describe (ui::tokens().bgSurface);
                closeCallOuts (*editor);
            }
        }
}

namespace
{
// Every built-in palette, dark and light, at each of these brightness and contrast settings.
std::vector<Palette> builtInPalettesAt (std::initializer_list<std::pair<float, float>> settings)
{
    std::vector<Palette> palettes;
    for (int row = 0; row < ui::theme::numBuiltInThemes; ++row)
        for (const bool dark : { true, false })
            for (const auto& [brightness, contrast] : settings)
                palettes.push_back ({ row, dark, brightness, contrast });
    return palettes;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (BuiltInPalettes, PageTextContrast, ::testing::ValuesIn (builtInPalettesAt ({ { 0.0f, 1.0f } })),
                          [] (const ::testing::TestParamInfo<Palette>& p) { return paletteName (p.param); });

INSTANTIATE_TEST_SUITE_P (AtSettingExtremes, PageTextContrast,
                          ::testing::ValuesIn (builtInPalettesAt ({ { -0.1f, 0.8f }, { 0.1f, 0.8f } })),
                          [] (const ::testing::TestParamInfo<Palette>& p) { return paletteName (p.param); });
} // namespace vantrel::test
