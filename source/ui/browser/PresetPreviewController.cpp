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

bool PresetPreviewController::audioIsRunning() { return processor.getBlockFlow().arriving(); }

void PresetPreviewController::start()
{
    if (state == playing)
        return;
    if (! entryAvailable())
    {
        state = unavailable;
        return;
    }
    // Nothing would sound: the preview stays ready, and the detail panel says why.
    if (! audioIsRunning())
        return;

    VantrelAudioProcessor::SoundValues preset;
    const auto xml = readPresetEntryXml (*entry);
    if (xml == nullptr || ! processor.getPresetSoundValues (*xml, preset))
    {
        state = unavailable;
        return;
    }

    restoreNow(); // the hold latch and the loop to keep are the user's, not the last preview's
    savedHold = processor.hold.load();
    savedLoop = processor.isPreviewLoopRunning();

    // The preview note must neither be latched nor fed to the pattern loop; both come back at the
    // end. Letting go of the latch queues the reset itself.
    processor.setPreviewLoopRunning (false);
    if (savedHold)
        processor.setHoldEnabled (false);
    else
        processor.queueReset();

    processor.holdUserSoundAside (preset);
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

    // A load, a restore or a user action put the user's sound back: the preview is over.
    if (! processor.isUserSoundHeldAside())
    {
        stop();
        return;
    }
    // No block rendered for a while: nothing plays, so nothing waits for a fade either.
    if (! audioIsRunning())
    {
        stopAndRestoreNow();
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
        if (processor.isUserSoundHeldAside())
        {
            // The candidate's note may still ring: it must not go on in the user's sound. It fades
            // out, with the master effects' tails, in the candidate's sound; the user's comes
            // back once the audio thread has finished that fade.
            fadesAtStop = processor.getFinishedFades();
            blocksAtStop = processor.getRenderedBlocks();
            stopTimeMs = clock();
            processor.queueFadingReset();
            restorePending = true;
        }
        else
        {
            endSwap(); // the sound is back already; the latch and the loop come back too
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
    // Done when the fade is over, or when no block has been rendered for a while (no audio
    // running: nothing rings). A fade ends within a few milliseconds of audio; the limit covers
    // one cut short by a reset that stops at once, and waits for two blocks, however long.
    const bool faded = processor.getFinishedFades() != fadesAtStop;
    const bool cutShort = processor.getRenderedBlocks() - blocksAtStop >= 2 && clock() - stopTimeMs >= longestFadeWaitMs;
    if (faded || cutShort || ! audioIsRunning())
        restoreNow();
}

void PresetPreviewController::restoreNow()
{
    if (! std::exchange (restorePending, false))
        return;
    stopTimer();
    endSwap();
}

void PresetPreviewController::endSwap()
{
    if (! std::exchange (swapped, false))
        return;
    processor.putUserSoundBack();
    processor.setPreviewLoopRunning (savedLoop);
    processor.setHoldEnabled (savedHold);
}
} // namespace vantrel::ui::presenters
