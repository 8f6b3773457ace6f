#pragma once

#include "corvel/widgets/SvgIcon.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel::widgets
{
/** A button that shows only an icon; its name is its accessible title and tooltip. */
class IconButton : public juce::Button
{
public:
    IconButton (const juce::String& name, IconPainter icon);
    ~IconButton() override;

    void setIcon (IconPainter newIcon);

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    IconPainter icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
} // namespace corvel::widgets
