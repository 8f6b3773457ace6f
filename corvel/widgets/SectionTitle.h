#pragma once

#include "corvel/widgets/SectionHeader.h"

namespace corvel::widgets
{
/** A section header that ignores the mouse (clicks reach whatever lies below), with a status text
    at its right, such as a bypassed panel's "BYPASS". */
class SectionTitle : public SectionHeader
{
public:
    explicit SectionTitle (const juce::String& title);
    ~SectionTitle() override;

    void setStatusText (const juce::String& text);
    const juce::String& getStatusText() const noexcept { return getDetailText(); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionTitle)
};
} // namespace corvel::widgets
