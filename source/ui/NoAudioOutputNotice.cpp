/*
 * Counts consecutive ticks without rendered blocks in the standalone app, and calls tell once
 * after enough of them.
 */
#include "ui/NoAudioOutputNotice.h"

#include "processor/PluginProcessor.h"

#include <utility>

namespace vantrel::ui
{
NoAudioOutputNotice::NoAudioOutputNotice (VantrelAudioProcessor& p, Tell tellUser)
    : processor (p), tell (std::move (tellUser))
{
}

void NoAudioOutputNotice::tick()
{
    if (told || processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;

    // Any arriving block resets the count, so only an unbroken run triggers the notice.
    ticksWithoutBlocks = processor.getBlockFlow().arriving() ? 0 : ticksWithoutBlocks + 1;
    if (ticksWithoutBlocks < ticksBeforeNotice)
        return;

    // Set before tell runs, so the notice stays spent even when no handler is set.
    told = true;
    if (tell)
        tell (text);
}
} // namespace vantrel::ui
