#pragma once

#include "corvel/widgets/BypassablePanel.h"

namespace vantrel::ui::widgets
{
/** A bypassable card frame whose children dim while it is bypassed, by its hierarchy tier's child
    alphas; the enable chip and children marked to ignore their parent's alpha keep theirs. A
    child added later takes the current state's alpha at once. */
class SectionPanel : public corvel::widgets::BypassablePanel
{
public:
    explicit SectionPanel (const juce::String& title);
    ~SectionPanel() override;

    void applyActiveAlpha (bool active);

    void childrenChanged() override;

protected:
    void activeStateChanged (bool active) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionPanel)
};
} // namespace vantrel::ui::widgets
