#pragma once

#include "ui/StandInPanel.h"

class VantrelAudioProcessor;

namespace vantrel::ui::widgets
{
/** The Effects page: the voice and master effect racks. */
class FxPage : public StandInPanel
{
public:
    explicit FxPage (VantrelAudioProcessor& processor);
    ~FxPage() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxPage)
};
} // namespace vantrel::ui::widgets
