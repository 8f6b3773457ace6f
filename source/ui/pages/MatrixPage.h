#pragma once

#include "ui/StandInPanel.h"

#include <functional>

class VantrelAudioProcessor;

namespace vantrel::ui::widgets
{
/** The modulation matrix page. */
class MatrixPage : public StandInPanel
{
public:
    explicit MatrixPage (VantrelAudioProcessor& processor);
    ~MatrixPage() override;

    /** Asks the editor to run the guided tutorial that shows how to route modulation. */
    std::function<void()> onShowMe;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixPage)
};
} // namespace vantrel::ui::widgets
