#pragma once

#include "ui/StandInPanel.h"

class VantrelAudioProcessor;

namespace vantrel::ui::widgets
{
/** The Perform page: macros, the voice scope and the perform controls. */
class MacrosSlideOut : public StandInPanel
{
public:
    explicit MacrosSlideOut (VantrelAudioProcessor& processor);
    ~MacrosSlideOut() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacrosSlideOut)
};
} // namespace vantrel::ui::widgets
