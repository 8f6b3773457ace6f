#pragma once

#include "corvel/widgets/SectionFrame.h"

#include <memory>

class VantrelAudioProcessor;

namespace vantrel::ui::widgets
{
class OscRelationHub;

/** The narrow frame between the two oscillator cards; it holds the oscillators' relation hub. */
class CentrePanel : public corvel::widgets::SectionFrame
{
public:
    /** The hub's voicing pop-out opens on the overlay parent (the panel's window without one). */
    explicit CentrePanel (VantrelAudioProcessor& processor, juce::Component* overlayParent = nullptr);
    ~CentrePanel() override;

    OscRelationHub& getHub() { return *hub; }

    void resized() override;

private:
    std::unique_ptr<OscRelationHub> hub;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CentrePanel)
};
} // namespace vantrel::ui::widgets
