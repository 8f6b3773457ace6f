#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class VantrelAudioProcessor;

namespace vantrel::ui
{
/** The standalone application's word that it cannot play. It opens its own audio output, and when
    none is open (none was chosen, or the chosen one could not be opened) no block is rendered:
    once that has lasted a while, the user is told, once, where to choose one. A plug-in plays
    through its host, which shows its own audio setup, so there this says nothing. Message thread
    only. */
class NoAudioOutputNotice
{
public:
    using Tell = std::function<void (const juce::String&)>;

    NoAudioOutputNotice (VantrelAudioProcessor& processor, Tell tell);

    /** One look; the editor's timer calls it. The notice comes after ticksBeforeNotice looks in a
        row without blocks, so an output that is still opening is not reported. */
    void tick();
    bool hasTold() const noexcept { return told; }

    /** Two seconds of the editor's 20 Hz timer. */
    static constexpr int ticksBeforeNotice = 40;
    static constexpr const char* text = "No audio output: choose one in Options > Audio/MIDI Settings";

private:
    VantrelAudioProcessor& processor;
    Tell tell;
    int ticksWithoutBlocks = 0;
    bool told = false;

    JUCE_DECLARE_NON_COPYABLE (NoAudioOutputNotice)
};
} // namespace vantrel::ui
