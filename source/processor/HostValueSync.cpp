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
    supersededCount = std::make_unique<std::atomic<int>[]> (count);
    superseded = std::make_unique<std::atomic<float>[]> (count * supersededSlots);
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
    for (size_t i = 0; i < count; ++i)
        passedOn01[i].store ((*parameterList)[i]->getValue(), relaxed);
}

void HostValueSync::soundReplaced() noexcept
{
    // What a block applied meanwhile gives way to the sound before the host is told it, and the
    // host is told the sound's values even where a block moves one again while it is told: the
    // write's end puts that one back too.
    putSoundBack();
    for (size_t i = 0; i < count; ++i)
    {
        const auto value = sound01[i].load (relaxed);
        if (value != passedOn01[i].load (relaxed))
        {
            // Once moved, a parameter stays among those a later restore tells the host: what was
            // passed on may still be on its way back however long ago it went. The value it had
            // may come back too, from a host that held it until now (see blockStarting).
            moved[i].store (true, relaxed);
            rememberSuperseded (i, passedOn01[i].load (relaxed));
            passedSinceBlock[i].store (true, relaxed);
            anyPassedSinceBlock.store (true);
            passedOn01[i].store (value, relaxed);
            editLine->edit (i, value);
        }
    }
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
            parameter->setValueNotifyingHost (value);
            if (! fromBlock)
            {
                editLine->edit (i, value);
                passedSinceBlock[i].store (true, relaxed);
                anyPassedSinceBlock.store (true);
            }
        }
}

void HostValueSync::rememberSuperseded (size_t index, float value01) noexcept
{
    auto* slots = superseded.get() + index * supersededSlots;
    const auto used = juce::jmin (supersededCount[index].load (relaxed), supersededSlots);
    for (int slot = 0; slot < used; ++slot)
        if (slots[slot].load (relaxed) == value01)
            return;
    if (used < supersededSlots)
    {
        slots[used].store (value01, relaxed);
        supersededCount[index].store (used + 1, relaxed);
    }
}

bool HostValueSync::wasSuperseded (size_t index, float value01) const noexcept
{
    const auto* slots = superseded.get() + index * supersededSlots;
    const auto used = juce::jmin (supersededCount[index].load (relaxed), supersededSlots);
    for (int slot = 0; slot < used; ++slot)
        if (slots[slot].load (relaxed) == value01)
            return true;
    return false;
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
        const auto latest = passedOn01[i].load (relaxed);
        const auto value = parameter->getValue();
        if (value != latest)
        {
            if (wasSuperseded (i, value))
            {
                parameter->setValueNotifyingHost (latest);
            }
            else
            {
                passedOn01[i].store (value, relaxed);
                parameter->setValueNotifyingHost (value);
            }
        }
        supersededCount[i].store (0, relaxed);
    }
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
    leaveAsBlock();
}
} // namespace vantrel
