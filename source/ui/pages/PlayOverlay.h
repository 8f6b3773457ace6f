#pragma once

#include "ui/StandInPanel.h"

class VantrelAudioProcessor;

namespace vantrel::ui::widgets
{
/** The Pattern page: the step pattern and the arpeggiator. */
class PlayOverlay : public StandInPanel
{
public:
    explicit PlayOverlay (VantrelAudioProcessor& processor);
    ~PlayOverlay() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayOverlay)
};
} // namespace vantrel::ui::widgets
