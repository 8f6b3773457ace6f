#include "processor/HostValueSync.h"

#include <thread>

namespace vantrel
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
} // namespace

void HostValueSync::attach (const std::vector<juce::RangedAudioParameter*>& parameters, Vst3EditLine& hostEdits)
{
    parameterList = &parameters;
    editLine = &hostEdits;
    count = parameters.size();
    passedOn01 = std::make_unique<std::atomic<float>[]> (count);
    moved = std::make_unique<std::atomic<bool>[]> (count);
    passedSinceBlock = std::make_unique<std::atomic<bool>[]> (count);
    reportedOnly = std::make_unique<std::atomic<bool>[]> (count);
    heldBefore01 = std::make_unique<std::atomic<float>[]> (count);
    sound01 = std::make_unique<std::atomic<float>[]> (count);
    for (size_t i = 0; i < count; ++i)
        passedOn01[i].store (parameters[i]->getValue(), relaxed);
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

void HostValueSync::writeStarting (bool tellsHost) noexcept
{
    enterAsWriter();
    if (writeDepth.fetch_add (1) == 0)
    {
        writeTellsHost.store (tellsHost);
        // What the write leaves alone is the sound's as it stands now.
        for (size_t i = 0; i < count; ++i)
            sound01[i].store ((*parameterList)[i]->getValue(), relaxed);
    }
}

void HostValueSync::writeEnded() noexcept
{
    if (writeDepth.load() == 1)
        putSoundBack (writeTellsHost.load());
    writeDepth.fetch_sub (1);
    leaveAsWriter();
}

void HostValueSync::soundValue (size_t index, float value01) noexcept
{
    // The value as the writer set it: its listeners are told the value the parameter holds when
    // they are, which a block's may have replaced by then.
    if (index < count && writeDepth.load (relaxed) > 0)
        sound01[index].store (value01, relaxed);
}

void HostValueSync::putSoundBack (bool tell) noexcept
{
    for (size_t i = 0; i < count; ++i)
    {
        auto* parameter = (*parameterList)[i];
        const auto value = sound01[i].load (relaxed);
        if (parameter->getValue() == value)
            continue;
        parameter->setValueNotifyingHost (value);
        if (tell)
            editLine->edit (i, value);
    }
}

void HostValueSync::soundReplacing() noexcept
{
    // A restore still to be told is told first: its values are what the host must hold under
    // those the new sound passes on.
    settle();
    for (size_t i = 0; i < count; ++i)
        passedOn01[i].store ((*parameterList)[i]->getValue(), relaxed);
}

void HostValueSync::soundReplaced() noexcept
{
    // The sound's values are told; what a block applies meanwhile gives way to them as the write
    // ends, and is told again then.
    const bool asEdits = editLine->reachesHostAsEdits();
    bool anyMoved = false;
    for (size_t i = 0; i < count; ++i)
    {
        const auto value = sound01[i].load (relaxed);
        const auto before = passedOn01[i].load (relaxed);
        if (value == before)
            continue;
        // Once moved, a parameter stays among those a later restore tells the host: what was
        // passed on may still be on its way back however long ago it went.
        moved[i].store (true, relaxed);
        if (! asEdits && ! reportedOnly[i].exchange (true, relaxed))
            heldBefore01[i].store (before, relaxed);
        passedSinceBlock[i].store (true, relaxed);
        passedOn01[i].store (value, relaxed);
        editLine->edit (i, value);
        anyMoved = true;
    }
    if (anyMoved)
        anyPassedSinceBlock.store (true);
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
    // The restored sound as it stands is what is told; what a block applies meanwhile gives way
    // to it.
    const SoundWrite writing (*this);
    auto expected = static_cast<int> (restored);
    if (phase.compare_exchange_strong (expected, idle))
        tellMovedValues (false);
}

void HostValueSync::tellMovedValues (bool fromBlock) noexcept
{
    for (size_t i = 0; i < count; ++i)
        if (moved[i].load (relaxed))
        {
            auto* parameter = (*parameterList)[i];
            const auto value = fromBlock ? parameter->getValue() : sound01[i].load (relaxed);
            passedOn01[i].store (value, relaxed);
            // On the message thread an edit newer than anything passed on before; elsewhere a
            // value that replaces the one waiting to be reported, and an edit on the host's line.
            if (! fromBlock)
                soundValue (i, value);
            parameter->setValueNotifyingHost (value);
            if (! fromBlock)
                editLine->edit (i, value);
        }
}

void HostValueSync::blockStarting() noexcept
{
    reopening.store (false);

    // A sound being written (or a restore told) now is left whole: this block settles nothing,
    // the next one that finds the gate open does.
    if (! tryEnterAsBlock())
        return;

    // No call since the restore has told the host anything: this block does, from what plays
    // now, the host's own values of this block included.
    if (auto expected = static_cast<int> (restored); phase.compare_exchange_strong (expected, idle))
        tellMovedValues (true);

    if (anyPassedSinceBlock.exchange (false))
        for (size_t i = 0; i < count; ++i)
        {
            if (! passedSinceBlock[i].exchange (false, relaxed))
                continue;
            const bool onlyReported = reportedOnly[i].exchange (false, relaxed);
            auto* parameter = (*parameterList)[i];
            const auto value = parameter->getValue();
            const auto latest = passedOn01[i].load (relaxed);
            if (value == latest)
                continue;
            if (onlyReported && value == heldBefore01[i].load (relaxed))
            {
                // A host that has heard of the replacement only by the report still to come
                // holds, and may send back, the value it had before: its view, not a choice
                // against the new sound. The sound's value is put back and reported.
                parameter->setValueNotifyingHost (latest);
            }
            else
            {
                // A value the host sent in this block is its own: the wrapper applied it but still
                // reports the replacement's at the end of the block unless told the host's.
                passedOn01[i].store (value, relaxed);
                parameter->setValueNotifyingHost (value);
            }
        }
    leaveAsBlock();
}
} // namespace vantrel
