#pragma once

#include "ui/StandInPanel.h"

class VantrelAudioProcessor;

namespace vantrel::ui::widgets
{
/** The strip of pattern steps above the Perform and Pattern pages. */
class PhraseStrip : public StandInPanel
{
public:
    explicit PhraseStrip (VantrelAudioProcessor& processor);
    ~PhraseStrip() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhraseStrip)
};
} // namespace vantrel::ui::widgets
