#include "processor/HostValueSync.h"

#include <thread>

namespace vantrel
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
} // namespace

HostValueSync::~HostValueSync()
{
    stopTimer();
    if (parameterList != nullptr)
        for (auto* parameter : *parameterList)
            parameter->removeListener (this);
}

void HostValueSync::attach (const std::vector<juce::RangedAudioParameter*>& parameters, Vst3EditLine& hostEdits)
{
    parameterList = &parameters;
    editLine = &hostEdits;
    count = parameters.size();
    passedOn01 = std::make_unique<std::atomic<float>[]> (count);
    moved = std::make_unique<std::atomic<bool>[]> (count);
    passedSinceBlock = std::make_unique<std::atomic<bool>[]> (count);
    owed = std::make_unique<std::atomic<bool>[]> (count);
    movedInRun = std::make_unique<std::atomic<bool>[]> (count);
    beforeRun01 = std::make_unique<std::atomic<float>[]> (count);
    toldInRunCount = std::make_unique<std::atomic<int>[]> (count);
    toldInRun01 = std::make_unique<std::atomic<float>[]> (count * toldSlots);
    sound01 = std::make_unique<std::atomic<float>[]> (count);
    for (size_t i = 0; i < count; ++i)
    {
        passedOn01[i].store (parameters[i]->getValue(), relaxed);
        parameters[i]->addListener (this);
    }
}

//==============================================================================
void HostValueSync::enterAsWriter() noexcept
{
    // Waits only while a block settles, which takes as long as one pass over the parameters.
    for (auto current = gate.load();;)
    {
        if (current >= 0 && gate.compare_exchange_weak (current, current + 1))
            return;
        if (current < 0)
        {
            std::this_thread::yield();
            current = gate.load();
        }
    }
}

bool HostValueSync::tryEnterAsBlock() noexcept
{
    auto open = 0;
    return gate.compare_exchange_strong (open, -1);
}

void HostValueSync::writeStarting() noexcept
{
    enterAsWriter();
    if (writeDepth.fetch_add (1) == 0)
    {
        // What the write leaves alone is the sound's as it stands now.
        for (size_t i = 0; i < count; ++i)
            sound01[i].store ((*parameterList)[i]->getValue(), relaxed);
        writerThread.store (juce::Thread::getCurrentThreadId());
    }
}

void HostValueSync::writeEnded() noexcept
{
    if (writeDepth.load() == 1)
    {
        putSoundBack();
        writerThread.store (nullptr);
    }
    writeDepth.fetch_sub (1);
    leaveAsWriter();
}

void HostValueSync::parameterValueChanged (int parameterIndex, float)
{
    // Only the writer's own changes are the sound's: a block's (the host's values, applied by the
    // wrapper on the audio thread) come from other threads.
    const auto index = static_cast<size_t> (parameterIndex);
    if (index >= count || writeDepth.load (relaxed) == 0 || writerThread.load (relaxed) != juce::Thread::getCurrentThreadId())
        return;
    sound01[index].store ((*parameterList)[index]->getValue(), relaxed);
}

void HostValueSync::putSoundBack() noexcept
{
    for (size_t i = 0; i < count; ++i)
    {
        auto* parameter = (*parameterList)[i];
        const auto value = sound01[i].load (relaxed);
        if (parameter->getValue() != value)
            parameter->setValueNotifyingHost (value);
    }
}

void HostValueSync::soundReplacing() noexcept
{
    // A restore still to be settled is settled first: its values are what the host must hold
    // under those the new sound passes on. After that nothing of the restore is left to report.
    settle();
    phase.store (idle);
    runGoingOn.store (true);
    for (size_t i = 0; i < count; ++i)
        passedOn01[i].store ((*parameterList)[i]->getValue(), relaxed);
}

void HostValueSync::soundReplaced() noexcept
{
    // What a block applied meanwhile gives way to the sound before the host is told it, and the
    // host is told the sound's values even where a block moves one again while it is told: the
    // write's end puts that one back too. Off the wrapper's message thread, in a host that takes
    // edits through its own line, the first replacement since a block tells them in this call,
    // on the host's thread, and later ones before the next block owe them; on the message thread
    // the wrapper has already sent them: see the class comment.
    putSoundBack();
    const bool hostTakesEdits = editLine->carriesEdits();
    // Only what reached the host as edits makes a later replacement part of a run (the sound an
    // instance starts with, loaded before the host has given it a handler, does not).
    const bool firstSinceBlock = ! hostTakesEdits || ! replacedSinceBlock.exchange (true);
    const bool tellsNow = hostTakesEdits && firstSinceBlock;
    const bool owesEdits = hostTakesEdits && ! firstSinceBlock;
    const bool toldAsEdits = editLine->wrapperTellsEdits();
    bool anyMoved = false;
    for (size_t i = 0; i < count; ++i)
    {
        const auto value = sound01[i].load (relaxed);
        if (value != passedOn01[i].load (relaxed))
        {
            // Once moved, a parameter stays among those a later restore tells the host: what was
            // passed on may still be on its way back however long ago it went.
            moved[i].store (true, relaxed);
            passedSinceBlock[i].store (true, relaxed);
            if (! movedInRun[i].exchange (true, relaxed))
                beforeRun01[i].store (passedOn01[i].load (relaxed), relaxed);
            passedOn01[i].store (value, relaxed);
            if (tellsNow)
                editLine->edit (i, value);
            if (owesEdits)
                owed[i].store (true, relaxed);
            if (tellsNow || toldAsEdits)
                rememberToldInRun (i, value);
            anyMoved = true;
        }
    }
    if (anyMoved)
    {
        anyPassedSinceBlock.store (true);
        if (hostTakesEdits || toldAsEdits)
            editsRun.store (true);
        if (owesEdits)
            anyOwed.store (true);
    }
    runGoingOn.store (true);
    ticksWaited.store (0, relaxed);
    if ((hostTakesEdits || toldAsEdits) && anyMoved && ! isTimerRunning())
        startTimer (owedTimerMs);
}

void HostValueSync::rememberToldInRun (size_t index, float value01) noexcept
{
    // Under the gate as a writer: the block that forgets them never runs meanwhile.
    auto* slots = toldInRun01.get() + index * toldSlots;
    const auto used = toldInRunCount[index].load (relaxed);
    for (int slot = 0; slot < used; ++slot)
        if (slots[slot].load (relaxed) == value01)
            return;
    if (used < toldSlots)
    {
        slots[used].store (value01, relaxed);
        toldInRunCount[index].store (used + 1, relaxed);
    }
}

bool HostValueSync::wasToldInRun (size_t index, float value01) const noexcept
{
    const auto* slots = toldInRun01.get() + index * toldSlots;
    const auto used = toldInRunCount[index].load (relaxed);
    for (int slot = 0; slot < used; ++slot)
        if (slots[slot].load (relaxed) == value01)
            return true;
    return false;
}

void HostValueSync::stateRestored() noexcept
{
    reopening.store (true);
    phase.store (restored);
}

void HostValueSync::settle() noexcept
{
    if (phase.load() != restored)
        return;
    // What it tells is what a block settles: the two never run at once.
    enterAsWriter();
    auto expected = static_cast<int> (restored);
    if (phase.compare_exchange_strong (expected, telling))
    {
        tellHostCurrentValues (false);
        expected = telling;
        phase.compare_exchange_strong (expected, told);
    }
    leaveAsWriter();
}

void HostValueSync::tellHostCurrentValues (bool fromBlock) noexcept
{
    for (size_t i = 0; i < count; ++i)
        if (moved[i].load (relaxed))
        {
            auto* parameter = (*parameterList)[i];
            const auto value = parameter->getValue();
            passedOn01[i].store (value, relaxed);
            // The host is told the restored value after any the wrapper told it before: nothing
            // it sends from now on is an echo of those.
            toldInRunCount[i].store (0, relaxed);
            parameter->setValueNotifyingHost (value);
            if (! fromBlock)
            {
                // Told here as an edit, once: nothing of it is owed any more.
                editLine->edit (i, value);
                owed[i].store (false, relaxed);
                passedSinceBlock[i].store (true, relaxed);
                anyPassedSinceBlock.store (true);
            }
        }
}

void HostValueSync::settleWhatWasPassedOn() noexcept
{
    if (! anyPassedSinceBlock.exchange (false))
        return;
    for (size_t i = 0; i < count; ++i)
    {
        if (! passedSinceBlock[i].exchange (false, relaxed))
            continue;
        auto* parameter = (*parameterList)[i];
        const auto value = parameter->getValue();
        const auto latest = passedOn01[i].load (relaxed);
        if (value == latest)
            continue;
        const bool inRun = movedInRun[i].load (relaxed);
        const bool echoOfTheRun = inRun && wasToldInRun (i, value);
        if (inRun && (value == beforeRun01[i].load (relaxed) || echoOfTheRun))
        {
            // What the host held before the run, handed back late: queued before the programs
            // came (its reading of the controller, its own earlier value), delivered after them;
            // or a value of one of the run's sounds that reached the host as an edit (the run's
            // first, told in its call, or any the wrapper told on its message thread), handed
            // back in the block after it, by a host that dropped the later ones too. The run's
            // value is put back, and told to the host as the run's others are (an edit, or a
            // report).
            parameter->setValueNotifyingHost (latest);
            if (editsRun.load())
            {
                owed[i].store (true, relaxed);
                anyOwed.store (true);
            }
        }
        else
        {
            // The host's own value: it stands, and the wrapper reports it instead of the one the
            // replacement left waiting. The host holds it: no edit is owed.
            passedOn01[i].store (value, relaxed);
            owed[i].store (false, relaxed);
            parameter->setValueNotifyingHost (value);
        }
    }

    for (size_t i = 0; i < count; ++i)
    {
        movedInRun[i].store (false, relaxed);
        toldInRunCount[i].store (0, relaxed);
    }
    editsRun.store (false);
}

void HostValueSync::releaseWhatTheHostSet() noexcept
{
    if (! anyOwed.load())
        return;
    for (size_t i = 0; i < count; ++i)
        if (owed[i].load (relaxed) && (*parameterList)[i]->getValue() != passedOn01[i].load (relaxed))
            owed[i].store (false, relaxed);
}

void HostValueSync::blockStarting() noexcept
{
    reopening.store (false);

    // A sound being written (or told) now is left whole: this block settles nothing, the next
    // one that finds the gate open does.
    if (! tryEnterAsBlock())
        return;

    auto current = phase.load();
    if (current == restored)
    {
        // No call since the restore has told the host anything: this block does, from what
        // plays now, the host's own values of this block included.
        if (phase.compare_exchange_strong (current, telling))
        {
            tellHostCurrentValues (true);
            phase.store (idle);
        }
    }
    else if (current == told)
    {
        phase.compare_exchange_strong (current, idle);
    }
    settleWhatWasPassedOn();
    releaseWhatTheHostSet();
    runGoingOn.store (false);
    replacedSinceBlock.store (false);
    leaveAsBlock();
}

void HostValueSync::tellOwedEdits() noexcept
{
    // Never while a whole sound is written, nor beside a block's settling: what is told is the
    // sound's value as a block would settle it.
    if (writeDepth.load() > 0 || hostCalls.load() > 0 || ! anyOwed.load())
        return;
    enterAsWriter();
    if (anyOwed.exchange (false))
        for (size_t i = 0; i < count; ++i)
        {
            if (hostCalls.load() > 0)
            {
                // A host call has begun meanwhile: the rest waits for the next tick after it.
                anyOwed.store (true);
                break;
            }
            if (owed[i].exchange (false, relaxed))
            {
                // The value as it stands now: the last sound's, or the host's own if it has sent
                // one since (then nothing was owed, unless it came in this very moment: it is
                // what plays). While the host has the plug-in inactive, the rest waits for it.
                if (! editLine->tell (i, (*parameterList)[i]->getValue()))
                {
                    owed[i].store (true, relaxed);
                    anyOwed.store (true);
                    break;
                }
            }
        }
    leaveAsWriter();
}

void HostValueSync::hostActivated()
{
    editLine->open();
    hostInactive.store (false);
    if (anyOwed.load() && ! isTimerRunning())
        startTimer (owedTimerMs);
}

void HostValueSync::hostDeactivated()
{
    hostInactive.store (true);
    editLine->close();
}

void HostValueSync::timerCallback()
{
    if (hostInactive.load())
    {
        // What is owed goes once the host activates the plug-in again.
        stopTimer();
        if (! hostInactive.load() && anyOwed.load()) // activated meanwhile
            startTimer (owedTimerMs);
        return;
    }
    // Until a block has started the run may go on, and that block may still owe what it puts
    // back; without blocks the run counts as over after a while.
    if (runGoingOn.load())
    {
        if (ticksWaited.fetch_add (1, relaxed) + 1 < ticksWithoutBlock)
            return;
        runGoingOn.store (false);
        replacedSinceBlock.store (false);
    }
    ticksWaited.store (0, relaxed);
    tellOwedEdits();
    if (! anyOwed.load() && ! runGoingOn.load())
    {
        stopTimer();
        if (anyOwed.load() || runGoingOn.load()) // by a replacement that found the timer running
            startTimer (owedTimerMs);
    }
}
} // namespace vantrel
