// Menus are drawn by the look and feel of the component they are shown from, as the rest of that
// component's window is, submenus included; the widgets' own menus are shown that way.

#include "corvel/widgets/ChoiceDropdown.h"
#include "corvel/widgets/Knob.h"
#include "corvel/widgets/MenuFrom.h"
#include "corvel/widgets/ScrubField.h"
#include "widgets/harness/Input.h"
#include "widgets/knob/KnobTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
const juce::Colour menuFill { 0xffc0e070 };

/** A window's look: menus in a colour no default look uses. */
struct OwnLook : juce::LookAndFeel_V4
{
    OwnLook() { setColour (juce::PopupMenu::backgroundColourId, menuFill); }
};

struct MenuFrom : ::testing::Test
{
    MenuFrom()
    {
        window.setLookAndFeel (&look);
    }
    ~MenuFrom() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        window.setLookAndFeel (nullptr);
    }

    OwnLook look;
    widgets_test::TestWindow window { 600, 400 };
};
} // namespace

TEST_F (MenuFrom, AMenuAndItsSubmenuArePaintedByTheLookOfTheComponentTheyAreShownFrom)
{
    juce::Component anchor;
    window.addAndMakeVisible (anchor);
    anchor.setBounds (20, 20, 80, 24);

    juce::PopupMenu sub;
    sub.addItem (11, "Inner");
    juce::PopupMenu menu;
    menu.addItem (1, "First");
    menu.addSubMenu ("More", sub, true, nullptr, false, 2);
    corvel::widgets::showMenuFrom (anchor, menu,
                                   juce::PopupMenu::Options().withTargetComponent (&anchor).withParentComponent (&window)
                                       .withInitiallySelectedItem (2));
    auto shown = widgets_test::openMenuWindows (window);
    ASSERT_EQ (shown.size(), 1u);
    shown.front()->keyPressed (juce::KeyPress (juce::KeyPress::rightKey)); // opens the submenu
    shown = widgets_test::openMenuWindows (window);
    ASSERT_EQ (shown.size(), 2u);

    for (auto* menuWindow : shown)
    {
        EXPECT_EQ (&menuWindow->getLookAndFeel(), &look);
        const auto image = menuWindow->createComponentSnapshot (menuWindow->getLocalBounds(), false);
        EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, 2), menuFill); // under the outline, above the items
    }
}

TEST_F (MenuFrom, TheWidgetsMenusTakeTheirWindowsLook)
{
    REQUIRE_X_INPUT(); // these menus open windows of their own
    (void) xinput;
    corvel::widgets::Knob knob;
    corvel::widgets::ScrubField field;
    corvel::widgets::ChoiceDropdown dropdown ("Mode");
    dropdown.addItem ("ONE", 1);
    const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };
    const auto rightClick = [right] (juce::Component& c)
    {
        const juce::Point<float> centre (10.0f, 10.0f);
        c.mouseDown (knob_test::mouseEvent (c, centre, right, centre));
    };

    const struct
    {
        const char* name;
        juce::Component& widget;
        std::function<void()> open;
    } cases[] = {
        { "knob", knob, [&] { rightClick (knob); } },
        { "scrub field", field, [&] { rightClick (field); } },
        { "choice dropdown", dropdown, [&] { dropdown.getComboBox().showPopup(); } },
    };
    ASSERT_TRUE (window.showAndWait());
    for (const auto& c : cases)
    {
        window.addAndMakeVisible (c.widget);
        c.widget.setBounds (20, 20, 120, 60);
        c.open();
        const auto shown = widgets_test::openMenuWindows (window);
        ASSERT_EQ (shown.size(), 1u) << c.name;
        EXPECT_EQ (&shown.front()->getLookAndFeel(), &look) << c.name;
        juce::PopupMenu::dismissAllActiveMenus();
        widgets_test::pumpMessages (20);
        window.removeChildComponent (&c.widget);
    }
}

// A menu in a window of its own leaves what it covered for the display to have redrawn, which a
// display without a compositor may ask late and an OpenGL window may not redraw for: the window
// it was shown from redraws as the menu closes, whatever the display says.
TEST_F (MenuFrom, TheWindowAMenuWasShownFromRedrawsWhenItCloses)
{
    REQUIRE_X_INPUT(); // the menu opens a window of its own
    (void) xinput;
    struct Probe : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            ++paints;
            g.fillAll (juce::Colours::grey);
        }
        int paints = 0;
    };
    juce::Component anchor;
    Probe probe; // away from the menu: nothing the display exposes reaches it
    window.addAndMakeVisible (anchor);
    window.addAndMakeVisible (probe);
    anchor.setBounds (20, 20, 80, 24);
    probe.setBounds (500, 340, 40, 40);
    ASSERT_TRUE (window.showAndWait());

    for (const bool chosen : { false, true })
    {
        SCOPED_TRACE (chosen ? "an item chosen" : "dismissed");
        juce::PopupMenu menu;
        menu.addItem (1, "First");
        int result = -1;
        corvel::widgets::showMenuFrom (anchor, menu,
                                       juce::PopupMenu::Options().withTargetComponent (&anchor).withInitiallySelectedItem (1),
                                       [&result] (int r) { result = r; });
        ASSERT_TRUE (widgets_test::pumpUntil ([&] { return widgets_test::openMenuWindows (window).size() == 1; }));
        widgets_test::pumpMessages (50);
        const auto before = probe.paints;
        if (chosen)
            widgets_test::openMenuWindows (window).front()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        else
            juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (widgets_test::pumpUntil ([&] { return result >= 0; }));
        EXPECT_TRUE (widgets_test::pumpUntil ([&] { return probe.paints > before; }, 1000));
    }
}
