#include "ui/browser/PresetPreviewController.h"

#include "ui/browser/PresetSummary.h"

#include <utility>

namespace vantrel::ui::presenters
{
PresetPreviewController::PresetPreviewController (VantrelAudioProcessor& p)
    : processor (p), clock ([] { return juce::Time::getMillisecondCounterHiRes(); })
{
}

PresetPreviewController::~PresetPreviewController()
{
    // An editor closed during a preview leaves the sound as it was before the preview.
    onStateChanged = nullptr;
    stopAndRestoreNow();
}

void PresetPreviewController::setClock (std::function<double()> newClock) { clock = std::move (newClock); }

void PresetPreviewController::setEntry (const PresetEntry* newEntry)
{
    const bool same = newEntry != nullptr && entry.has_value() && newEntry->xml == entry->xml;
    if (same)
    {
        // A results refresh hands over a fresh copy of the same preset: a preview goes on.
        const auto keepPlaying = state == playing;
        entry = *newEntry;
        if (! keepPlaying)
            state = entryAvailable() ? ready : unavailable;
        return;
    }

    stop();
    entry.reset();
    if (newEntry != nullptr)
        entry = *newEntry;
    noteStarted = false;
    state = entryAvailable() ? ready : unavailable;
}

int PresetPreviewController::noteForTags (const std::vector<juce::String>& tags)
{
    const auto containsAny = [] (const juce::String& tag, std::initializer_list<const char*> words)
    {
        for (const auto* word : words)
            if (tag.containsIgnoreCase (word))
                return true;
        return false;
    };

    for (const auto& tag : tags)
    {
        if (containsAny (tag, { "bass", "sub", "reese" }))
            return 36;
        if (containsAny (tag, { "lead", "pluck", "bell" }))
            return 60;
        if (containsAny (tag, { "pad", "texture" }))
            return 48;
    }
    return 48;
}

void PresetPreviewController::start()
{
    if (state == playing)
        return;
    if (! entryAvailable())
    {
        state = unavailable;
        return;
    }

    VantrelAudioProcessor::SoundValues preset;
    const auto xml = readPresetEntryXml (*entry);
    if (xml == nullptr || ! processor.getPresetSoundValues (*xml, preset))
    {
        state = unavailable;
        return;
    }

    restoreNow(); // this candidate must replace the user's sound, not the last one's
    savedUnsaved = processor.saveUnsavedChangesState();
    savedSound = processor.getSoundValues();
    savedHold = processor.hold.load();
    savedLoop = processor.isPreviewLoopRunning();

    // The preview note must neither be latched nor fed to the pattern loop; both come back at the
    // end. Letting go of the latch queues the reset itself.
    processor.setPreviewLoopRunning (false);
    if (savedHold)
        processor.setHoldEnabled (false);
    else
        processor.queueReset();

    processor.writeSoundValuesQuietly (preset);
    replacementsAfterSwap = processor.getStateReplacementCount();
    swapped = true;

    note = noteForTags (entry->tags);
    processor.queueHeldNoteOn (note, velocity);
    noteReleased = false;
    startTimeMs = clock();
    noteStarted = true;
    state = playing;
    startTimerHz (30);
}

void PresetPreviewController::tick()
{
    if (restorePending)
    {
        restoreOnceFaded();
        return;
    }
    if (state != playing)
        return;

    // Another load took over: nothing of the preview is left to play or to restore.
    if (processor.getStateReplacementCount() != replacementsAfterSwap)
    {
        stop();
        return;
    }

    const auto elapsed = clock() - startTimeMs;
    if (! noteReleased && elapsed >= noteOffMs)
    {
        if (note >= 0)
            processor.queueHeldNoteOff (note);
        noteReleased = true;
    }
    if (elapsed >= endMs)
        stop();
}

void PresetPreviewController::stop()
{
    stopTimer();
    if (noteStarted && ! noteReleased && note >= 0)
        processor.queueHeldNoteOff (note);

    if (swapped && ! restorePending)
    {
        // A preset loaded (or a state restored) since the swap is what the user chose last: the
        // restore would overwrite it, so the preview ends without one.
        if (processor.getStateReplacementCount() == replacementsAfterSwap)
        {
            // The candidate's note may still ring: it must not go on in the user's sound. It fades
            // out, with the master effects' tails, in the candidate's sound; the user's comes
            // back once the audio thread has finished that fade.
            fadesAtStop = processor.getFinishedFades();
            blocksAtLastLook = processor.getRenderedBlocks();
            processor.queueFadingReset();
            restorePending = true;
            ticksWaited = 0;
        }
        else
        {
            swapped = false;
            savedSound = {};
        }
    }

    if (restorePending)
        startTimerHz (30);
    note = -1;
    noteReleased = false;
    noteStarted = false;
    state = entryAvailable() ? ready : unavailable;
    if (onStateChanged)
        onStateChanged();
}

void PresetPreviewController::stopAndRestoreNow()
{
    stop();
    restoreNow();
}

void PresetPreviewController::restoreOnceFaded()
{
    // Done when the fade is over, or when no block has been rendered since the last look (no
    // audio running: nothing rings). A fade ends within a few blocks; the limit covers one cut
    // short by a reset that stops at once.
    constexpr int mostTicks = 6;
    const auto blocks = processor.getRenderedBlocks();
    const bool faded = processor.getFinishedFades() != fadesAtStop;
    const bool noAudio = blocks == blocksAtLastLook;
    blocksAtLastLook = blocks;
    if (faded || noAudio || ++ticksWaited >= mostTicks)
        restoreNow();
}

void PresetPreviewController::restoreNow()
{
    if (! std::exchange (restorePending, false))
        return;
    stopTimer();

    if (std::exchange (swapped, false) && processor.getStateReplacementCount() == replacementsAfterSwap)
    {
        processor.writeSoundValuesQuietly (savedSound);
        processor.restoreUnsavedChangesState (savedUnsaved);
        processor.setPreviewLoopRunning (savedLoop);
        processor.setHoldEnabled (savedHold);
    }
    savedSound = {};
}
} // namespace vantrel::ui::presenters
