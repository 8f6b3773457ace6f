#include "processor/ProgramEchoGuard.h"

#include <cmath>

namespace vantrel
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// A host may carry a value through its own double or float: the same value to within this. Far
// below any step a user or a preset makes.
constexpr float sameValue = 1.0e-6f;

bool same (float a, float b) noexcept { return std::abs (a - b) <= sameValue; }
} // namespace

void ProgramEchoGuard::attach (const std::vector<juce::RangedAudioParameter*>& parameters)
{
    parameterList = &parameters;
    count = parameters.size();
    announced01 = std::make_unique<std::atomic<float>[]> (count);
    restored01 = std::make_unique<std::atomic<float>[]> (count);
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
    // in between: what the program change left is still waiting.
    auto current = phase.load();
    while (current == announced || current == armed)
    {
        if (phase.compare_exchange_weak (current, restoring))
        {
            for (size_t i = 0; i < count; ++i)
                restored01[i].store ((*parameterList)[i]->getValue(), relaxed);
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
        // The program's values reached the host before this block, with no restore to lose.
        phase.compare_exchange_strong (current, idle);
        return;
    }
    if (current != armed)
        return;

    for (size_t i = 0; i < count; ++i)
    {
        const auto announced = announced01[i].load (relaxed);
        const auto restored = restored01[i].load (relaxed);
        if (same (announced, restored))
            continue;

        auto* parameter = (*parameterList)[i];
        const auto value = parameter->getValue();
        if (same (value, announced) || same (value, restored))
            parameter->setValueNotifyingHost (restored);
    }
    phase.compare_exchange_strong (current, idle);
}
} // namespace vantrel
