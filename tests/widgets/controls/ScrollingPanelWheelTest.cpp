// Value controls inside a scrolling panel leave the wheel to the panel until the user has clicked
// or focused them: real wheel notches over each kind of control.

#include "corvel/widgets/BipolarBar.h"
#include "corvel/widgets/InlineChipSlider.h"
#include "corvel/widgets/Knob.h"
#include "corvel/widgets/ScrubField.h"
#include "widgets/harness/Input.h"

#include <gtest/gtest.h>

using widgets_test::pumpMessages;

namespace
{
// One kind of control under test: a name for the trace, a factory that builds a fresh one, and a
// reader that returns its value as a double so every kind is compared the same way.
struct Control
{
    const char* name;
    std::function<std::unique_ptr<juce::Component>()> make;
    std::function<double (juce::Component&)> value;
};

// Builds a slider-based control over 0 to 1 set at 0.5 without notifying, so a wheel notch in
// either direction can move it. Its value is read through a dynamic_cast to juce::Slider.
template <typename SliderType, typename... Args>
Control sliderControl (const char* name, Args... args)
{
    return { name,
             [=]
             {
                 auto slider = std::make_unique<SliderType> (args...);
                 slider->setRange (0.0, 1.0);
                 slider->setValue (0.5, juce::dontSendNotification);
                 return std::unique_ptr<juce::Component> (std::move (slider));
             },
             [] (juce::Component& c) { return dynamic_cast<juce::Slider&> (c).getValue(); } };
}
} // namespace

TEST (ScrollingPanelWheel, TheWheelScrollsThePanelUntilTheControlHasTheFocus)
{
    REQUIRE_X_INPUT();
    const Control controls[] = {
        sliderControl<corvel::widgets::Knob> ("knob"),
        sliderControl<corvel::widgets::ScrubField> ("scrub field"),
        sliderControl<corvel::widgets::InlineChipSlider> ("inline chip slider", juce::String ("AMOUNT")),
        { "bipolar bar",
          []
          {
              auto bar = std::make_unique<corvel::widgets::BipolarBar>();
              // The bar is made interactive, and its value is read through its own getter rather
              // than as a slider.
              bar->setInteractive (true);
              return std::unique_ptr<juce::Component> (std::move (bar));
          },
          [] (juce::Component& c) { return (double) dynamic_cast<corvel::widgets::BipolarBar&> (c).getValue(); } },
    };

    for (const auto& c : controls)
    {
        SCOPED_TRACE (c.name);
        widgets_test::TestWindow window (300, 300);
        juce::Viewport panel;
        juce::Component content;
        auto control = c.make();
        content.setSize (300, 1000);
        content.addAndMakeVisible (*control);
        control->setBounds (60, 100, 160, 60);
        // The content stays owned by this scope, not by the viewport.
        panel.setViewedComponent (&content, false);
        window.addAndMakeVisible (panel);
        panel.setBounds (window.getLocalBounds());
        ASSERT_TRUE (window.showAndWait());

        const auto pointAtControl = [&]
        {
            xinput->moveTo (widgets_test::TestWindow::screenPointOf (*control, control->getLocalBounds().getCentre()));
            pumpMessages (30);
        };
        const auto before = c.value (*control);
        pointAtControl();
        // One notch over an unfocused control must scroll the panel and leave the control's value
        // at what it was.
        xinput->wheel (false);
        pumpMessages (60);
        EXPECT_GT (panel.getViewPositionY(), 0) << "the panel scrolls";
        EXPECT_EQ (c.value (*control), before) << "the control keeps its value";

        // Focused (as a click does), the control takes the wheel and the panel stays.
        panel.setViewPosition (0, 0);
        // Keyboard focus is given directly, as a click would give it, and the notch then goes the
        // other way.
        control->grabKeyboardFocus();
        pointAtControl();
        xinput->wheel (true);
        pumpMessages (60);
        EXPECT_EQ (panel.getViewPositionY(), 0);
        EXPECT_NE (c.value (*control), before);
        // The content is detached before the end of the iteration, since it is destroyed before
        // the viewport that still points at it.
        panel.setViewedComponent (nullptr, false);
    }
}
