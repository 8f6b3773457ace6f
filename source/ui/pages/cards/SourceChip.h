#pragma once

#include "corvel/widgets/SourceChip.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace vantrel::ui::widgets
{
/** A modulation source's chip: coloured by its source, dragged onto wired controls (which light
    up in its colour meanwhile), and chosen to open the assignment menu of its processor's editor
    unless a choose handler of its own replaces that menu. */
class SourceChip : public corvel::widgets::SourceChip
{
public:
    SourceChip (const juce::String& sourceId, const juce::String& label);
    ~SourceChip() override;

    void setSourceById (const juce::String& sourceId, const juce::String& label, const juce::String& detail, bool muted);
    /** The tree whose processor's editor the menu and the drag highlights serve. */
    void setValueTreeState (juce::AudioProcessorValueTreeState* state) noexcept { valueTreeState = state; }
    void setChooseHandler (std::function<void()> handler) { chooseHandler = std::move (handler); }

private:
    void choose();
    /** The processor whose editor's controls this chip serves: the tree's, else the enclosing
        editor's; null when neither is known. */
    juce::AudioProcessor* servedProcessor() const;

    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    std::function<void()> chooseHandler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceChip)
};
} // namespace vantrel::ui::widgets
