#include "processor/ProgramEchoGuard.h"

#include "processor/RawValuePublishing.h"

#include <cmath>

namespace vantrel
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// A host may carry an announced value through its own double or float: the same value to within
// this. Far below any step a user or a preset makes.
constexpr float sameValue = 1.0e-6f;

bool same (float a, float b) noexcept { return std::abs (a - b) <= sameValue; }
} // namespace

void ProgramEchoGuard::attach (const std::vector<juce::RangedAudioParameter*>& parameters,
                               const std::vector<std::atomic<float>*>& rawValues)
{
    jassert (parameters.size() == rawValues.size());
    parameterList = &parameters;
    rawValueList = &rawValues;
    count = juce::jmin (parameters.size(), rawValues.size());
    announced01 = std::make_unique<std::atomic<float>[]> (count);
    restored01 = std::make_unique<std::atomic<float>[]> (count);
    restoredRaw = std::make_unique<std::atomic<float>[]> (count);
    takenBack = std::make_unique<std::atomic<bool>[]> (count);
    for (size_t i = 0; i < count; ++i)
        takenBack[i].store (false, relaxed);
}

void ProgramEchoGuard::programLoaded() noexcept
{
    phase.store (idle);
    for (size_t i = 0; i < count; ++i)
        announced01[i].store ((*parameterList)[i]->getValue(), relaxed);
    phase.store (announced);
}

void ProgramEchoGuard::stateRestored() noexcept
{
    // After the program change, or after an earlier restore that followed it with still no block
    // in between: the replay is still to come.
    auto current = phase.load();
    while (current == announced || current == armed)
    {
        if (phase.compare_exchange_weak (current, restoring))
        {
            for (size_t i = 0; i < count; ++i)
            {
                restored01[i].store ((*parameterList)[i]->getValue(), relaxed);
                if (auto* raw = (*rawValueList)[i])
                    restoredRaw[i].store (raw->load(), relaxed);
            }
            phase.store (armed);
            return;
        }
    }
}

void ProgramEchoGuard::cancel() noexcept { phase.store (idle); }

void ProgramEchoGuard::blockStarting() noexcept
{
    auto current = phase.load();
    if (current == announced)
    {
        // The announcements went out before this block: any replay came with it, and no restore
        // was there to lose.
        phase.compare_exchange_strong (current, idle);
        return;
    }
    if (current != armed)
        return;

    for (size_t i = 0; i < count; ++i)
    {
        auto* raw = (*rawValueList)[i];
        if (raw == nullptr)
            continue;
        const auto value = (*parameterList)[i]->convertTo0to1 (raw->load (relaxed));
        if (same (value, announced01[i].load (relaxed)) && ! same (value, restored01[i].load (relaxed)))
        {
            raw->store (restoredRaw[i].load (relaxed), relaxed);
            takenBack[i].store (true, std::memory_order_release);
        }
    }
    phase.compare_exchange_strong (current, idle);
}

void ProgramEchoGuard::publishTakenBack()
{
    for (size_t i = 0; i < count; ++i)
        if (takenBack[i].exchange (false, std::memory_order_acquire))
            publishRawValue (*(*parameterList)[i], (*rawValueList)[i], restored01[i].load (relaxed));
}
} // namespace vantrel
