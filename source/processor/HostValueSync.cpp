#include "processor/HostValueSync.h"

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
    for (size_t i = 0; i < count; ++i)
        passedOn01[i].store (parameters[i]->getValue(), relaxed);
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
    for (size_t i = 0; i < count; ++i)
    {
        const auto value = (*parameterList)[i]->getValue();
        if (value != passedOn01[i].load (relaxed))
        {
            // Once moved, a parameter stays among those a later restore tells the host: what was
            // passed on may still be on its way back however long ago it went.
            moved[i].store (true, relaxed);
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
    auto expected = static_cast<int> (restored);
    if (! phase.compare_exchange_strong (expected, telling))
        return;
    tellHostCurrentValues (false);
    expected = telling;
    phase.compare_exchange_strong (expected, told);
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
                editLine->edit (i, value);
        }
}

void HostValueSync::blockStarting() noexcept
{
    reopening.store (false);

    auto current = phase.load();
    if (current == restored)
    {
        // No call since the restore has told the host anything: this block does.
        if (phase.compare_exchange_strong (current, telling))
        {
            tellHostCurrentValues (true);
            phase.store (idle);
        }
        return;
    }
    if (current != told || ! phase.compare_exchange_strong (current, idle))
        return;

    // A value the host has just sent of its own stands, and it is what the wrapper must report
    // at the end of this block instead of the one told before.
    for (size_t i = 0; i < count; ++i)
        if (moved[i].load (relaxed))
        {
            auto* parameter = (*parameterList)[i];
            const auto value = parameter->getValue();
            if (value != passedOn01[i].exchange (value, relaxed))
                parameter->setValueNotifyingHost (value);
        }
}
} // namespace vantrel
