#include "processor/HostValueSync.h"

#include <algorithm>
#include <thread>

namespace vantrel
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// Set while a block settles on this thread: the values it sets are its own, not the host's.
thread_local bool settlingHere = false;
} // namespace

HostValueSync::~HostValueSync()
{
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
    reportedOnly = std::make_unique<std::atomic<bool>[]> (count);
    heldBefore01 = std::make_unique<std::atomic<float>[]> (count);
    sound01 = std::make_unique<std::atomic<float>[]> (count);
    told01 = std::make_unique<std::atomic<float>[]> (count * toldKept);
    toldCount = std::make_unique<std::atomic<int>[]> (count);
    hostsOwn = std::make_unique<std::atomic<bool>[]> (count);
    for (size_t i = 0; i < count; ++i)
    {
        passedOn01[i].store (parameters[i]->getValue(), relaxed);
        const auto index = parameters[i]->getParameterIndex();
        if (index >= 0)
        {
            if (static_cast<size_t> (index) >= positionOfIndex.size())
                positionOfIndex.resize (static_cast<size_t> (index) + 1, -1);
            positionOfIndex[static_cast<size_t> (index)] = static_cast<int> (i);
        }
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
        passOn (i, value);
        editLine->edit (i, value);
        anyMoved = true;
    }
    if (anyMoved)
        anyPassedSinceBlock.store (true);
}

void HostValueSync::passOn (size_t index, float value01) noexcept
{
    // Writers may overlap (each holds the gate as one of many): each takes a slot of its own.
    const auto slot = toldCount[index].fetch_add (1, relaxed);
    told01[index * toldKept + static_cast<size_t> (slot % toldKept)].store (value01, relaxed);
    passedOn01[index].store (value01, relaxed);
    passedSinceBlock[index].store (true, relaxed);
}

bool HostValueSync::isReplay (size_t index, float value01) const noexcept
{
    if (value01 == passedOn01[index].load (relaxed))
        return false;
    if (reportedOnly[index].load (relaxed) && value01 == heldBefore01[index].load (relaxed))
        return true;
    const auto kept = std::min (toldCount[index].load (relaxed), toldKept);
    for (int slot = 0; slot < kept; ++slot)
        if (told01[index * toldKept + static_cast<size_t> (slot)].load (relaxed) == value01)
            return true;
    return false;
}

void HostValueSync::parameterValueChanged (int parameterIndex, float newValue)
{
    // Only between a replacement and the next block is there anything to judge. What a writer
    // or a settling block sets is ours; what the wrapper applies while a sound is being written
    // gives way to that sound when the write ends.
    if (settlingHere || writeDepth.load() > 0 || parameterIndex < 0
        || static_cast<size_t> (parameterIndex) >= positionOfIndex.size())
        return;
    const auto position = positionOfIndex[static_cast<size_t> (parameterIndex)];
    if (position < 0)
        return;
    const auto i = static_cast<size_t> (position);
    if (! passedSinceBlock[i].load (relaxed) || newValue == passedOn01[i].load (relaxed) || isReplay (i, newValue))
        return;
    // The host's own value: it stands, and a replay of anything told before it (the report a
    // flush sends after it included) is put back to it. The host has now spoken for this
    // parameter, so its old view is over.
    passedOn01[i].store (newValue, relaxed);
    reportedOnly[i].store (false, relaxed);
    hostsOwn[i].store (true, relaxed);
    anyHostsOwn.store (true);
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
            if (fromBlock)
            {
                passedOn01[i].store (value, relaxed);
            }
            else
            {
                // The restored sound is what the host asked for: what a host sends after it is
                // its own, its replay of anything told before the restore included, as a host
                // sends what it was told in order and the restore's values come last.
                toldCount[i].store (0, relaxed);
                passOn (i, value);
            }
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
    settlingHere = true;

    // No call since the restore has told the host anything: this block does, from what plays
    // now, the host's own values of this block included.
    if (auto expected = static_cast<int> (restored); phase.compare_exchange_strong (expected, idle))
        tellMovedValues (true);

    const bool anyTold = anyPassedSinceBlock.exchange (false);
    const bool anyOwn = anyHostsOwn.exchange (false);
    if (anyTold || anyOwn)
        for (size_t i = 0; i < count; ++i)
        {
            const bool toldHere = passedSinceBlock[i].exchange (false, relaxed);
            const bool own = hostsOwn[i].exchange (false, relaxed);
            if (! toldHere && ! own)
                continue;
            reportedOnly[i].store (false, relaxed);
            toldCount[i].store (0, relaxed);
            auto* parameter = (*parameterList)[i];
            const auto latest = passedOn01[i].load (relaxed);
            if (parameter->getValue() != latest)
            {
                // What the host sent last is its replay of the plug-in's past (or its old view of
                // a replacement it has not heard of yet): the value that stands is put back and
                // reported.
                parameter->setValueNotifyingHost (latest);
            }
            else if (own)
            {
                // The host's own value stands: the wrapper still reports what a replacement left
                // to be reported unless told the host's.
                parameter->setValueNotifyingHost (latest);
            }
        }
    settlingHere = false;
    leaveAsBlock();
}
} // namespace vantrel
