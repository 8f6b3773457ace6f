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
    moved = std::make_unique<std::atomic<bool>[]> (count);
}

void ProgramEchoGuard::programLoading() noexcept
{
    // The values before the change, to tell which ones it moves; whatever an earlier change
    // left is superseded.
    phase.store (idle);
    for (size_t i = 0; i < count; ++i)
        announced01[i].store ((*parameterList)[i]->getValue(), relaxed);
}

void ProgramEchoGuard::programLoaded (bool passedOnAsEdits) noexcept
{
    phase.store (announcing);
    for (size_t i = 0; i < count; ++i)
    {
        const auto value = (*parameterList)[i]->getValue();
        moved[i].store (value != announced01[i].load (relaxed), relaxed);
        announced01[i].store (value, relaxed);
    }
    blocksSinceProgram.store (0);
    replayBlock.store (passedOnAsEdits ? 1 : 2);
    phase.store (announced);
}

void ProgramEchoGuard::stateRestored() noexcept
{
    restoredSinceBlock.store (true);

    // After the program change, or after an earlier restore that followed it with still no block
    // in between: what the program change passed on may still come back.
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
    restoredSinceBlock.store (false);

    auto current = phase.load();
    if (current != announced && current != armed)
        return;

    const auto block = blocksSinceProgram.fetch_add (1) + 1;
    const auto replay = replayBlock.load();
    if (current == announced)
    {
        // What the program change passed on comes back in this block at the latest, with no
        // restore to lose.
        if (block >= replay)
            phase.compare_exchange_strong (current, idle);
        return;
    }

    if (block >= replay)
        tellHostInReplayBlock();
    else
        tellHostBeforeReport();
    phase.compare_exchange_strong (current, idle);
}

void ProgramEchoGuard::tellHostInReplayBlock() noexcept
{
    // The host has just sent back what the program change passed on: a parameter holding the
    // program's value again is that echo. One the host set to a value of its own keeps it.
    for (size_t i = 0; i < count; ++i)
    {
        const auto announced = announced01[i].load (relaxed);
        const auto restored = restored01[i].load (relaxed);
        if (! moved[i].load (relaxed) || same (announced, restored))
            continue;

        auto* parameter = (*parameterList)[i];
        const auto value = parameter->getValue();
        if (same (value, announced) || same (value, restored))
            parameter->setValueNotifyingHost (restored);
    }
}

void ProgramEchoGuard::tellHostBeforeReport() noexcept
{
    // The program's values are still waiting to be reported at the end of this block, so nothing
    // of them has come back yet: whatever a parameter holds now (restored, or the host's own
    // value from this block) is what the host is told instead.
    for (size_t i = 0; i < count; ++i)
        if (moved[i].load (relaxed) && ! same (announced01[i].load (relaxed), restored01[i].load (relaxed)))
        {
            auto* parameter = (*parameterList)[i];
            parameter->setValueNotifyingHost (parameter->getValue());
        }
}
} // namespace vantrel
