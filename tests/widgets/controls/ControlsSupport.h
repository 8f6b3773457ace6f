#pragma once

// Small helpers shared by the control tests: counting pixels of a colour and clicking components.

#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"
#include "widgets/harness/TestProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace controls_test
{
/** Pixels within the area (the whole image when empty) whose colour is near the given one. */
inline int countPixelsNear (const juce::Image& image, juce::Colour colour, int tolerance = 6,
                            juce::Rectangle<int> area = {})
{
    if (area.isEmpty())
        area = image.getBounds();
    area = area.getIntersection (image.getBounds());

    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (widgets_test::near (image.getPixelAt (x, y), colour, tolerance))
                ++n;
    return n;
}

/** Screen position of a local point of a component. */
inline juce::Point<int> screenPoint (const juce::Component& c, juce::Point<int> local)
{
    return widgets_test::TestWindow::screenPointOf (c, local);
}

inline juce::Point<int> screenCentre (const juce::Component& c)
{
    return screenPoint (c, c.getLocalBounds().getCentre());
}

/** A processor whose parameter tree has the layout a test needs ("shape": a choice of "saw",
    "square" and "pulse" with lower-case texts; "depth": a float 0..1; "gain": a float -24..24). */
class ChoiceProcessor : public widgets_test::TestProcessor
{
public:
    ChoiceProcessor() : widgets_test::TestProcessor (makeLayout()) {}

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "shape", 1 }, "Shape",
                                                                  juce::StringArray { "saw", "square", "pulse" }, 0));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "depth", 1 }, "Depth",
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain",
                                                                 juce::NormalisableRange<float> (-24.0f, 24.0f), 0.0f));
        return layout;
    }
};
} // namespace controls_test
