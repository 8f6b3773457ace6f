/*
 * Connects each macro's value parameter and target parameters to the processor. Values are cached
 * in atomics and refreshed from the parameters by updateFromParameters. Edits made through
 * setValue reach the host as gestures. Slot names and depths are guarded by a lock, and naming,
 * randomising, resetting and loads all broadcast a change message.
 */
#include "processor/MacroBank.h"

#include <cmath>

namespace vantrel
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

bool isMacroIndex (int macro) noexcept { return macro >= 0 && macro < MacroBank::numMacros; }

// A non-finite input becomes 0 rather than a bound: 1.7 gives 1, -0.2 gives 0, and NaN gives 0.
float clampUnit (float v) noexcept { return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f; }

// Macro indices start at 0 and ids at 1, so macro 0 reads "macro1Value", "macro1Target2Dest" and
// so on.
juce::String macroPrefix (int macro) { return "macro" + juce::String (macro + 1); }
} // namespace

MacroBank::MacroBank (juce::AudioProcessorValueTreeState& parameters, juce::ChangeBroadcaster& changes)
    : apvts (parameters), macroChanges (changes)
{
    for (int m = 0; m < numMacros; ++m)
    {
        const auto prefix = macroPrefix (m);
        valueParameter[static_cast<size_t> (m)] = apvts.getParameter (prefix + "Value");
        valueRaw[static_cast<size_t> (m)] = apvts.getRawParameterValue (prefix + "Value");

        for (int t = 0; t < numTargets; ++t)
        {
            const auto target = prefix + "Target" + juce::String (t + 1);
            // Null when the parameter is missing or is not a choice; getTarget then reports the
            // slot as unassigned.
            targetDest[static_cast<size_t> (m)][static_cast<size_t> (t)] =
                dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter (target + "Dest"));
            targetDepth[static_cast<size_t> (m)][static_cast<size_t> (t)] = apvts.getRawParameterValue (target + "Depth");
        }

        values[static_cast<size_t> (m)].store (0.0f, relaxed);
        changed[static_cast<size_t> (m)].store (false, relaxed);
    }

    // Goes through setSlots, so default depths are clamped like any others.
    setSlots (defaultSlots());
}

std::array<MacroSlot, MacroBank::numMacros> MacroBank::defaultSlots()
{
    return { { { "GROW", "drive", 0.35f },
               { "MOTION", "oscDrift", 0.4f },
               { "WEIGHT", "filterCutoff", -0.4f },
               { "AIR", "noiseLevel", 0.55f } } };
}

//==============================================================================
float MacroBank::parameterValue (int macro, bool& found) const noexcept
{
    // found is false only when neither the parameter nor its raw value exists, and callers then
    // skip the macro. There is no range check here, so callers pass indices below numMacros.
    found = true;
    if (auto* parameter = valueParameter[static_cast<size_t> (macro)])
        return parameter->getValue();
    if (auto* raw = valueRaw[static_cast<size_t> (macro)])
        return raw->load (relaxed);
    found = false;
    return 0.0f;
}

void MacroBank::updateFromParameters() noexcept
{
    for (int m = 0; m < numMacros; ++m)
    {
        bool found = false;
        const auto value = clampUnit (parameterValue (m, found));
        if (! found)
            continue;

        auto& stored = values[static_cast<size_t> (m)];
        // The exchange clears the flag, so a forced store happens only once. Without it, a change
        // of 0.000001 or less is ignored: stored 0.5 and read 0.5000005 keeps 0.5.
        const bool forced = changed[static_cast<size_t> (m)].exchange (false);
        if (forced || std::abs (value - stored.load (relaxed)) > 0.000001f)
            stored.store (value, relaxed);
    }
}

float MacroBank::getValue (int macro) const noexcept
{
    return isMacroIndex (macro) ? values[static_cast<size_t> (macro)].load (relaxed) : 0.0f;
}

//==============================================================================
void MacroBank::setValue (int macro, float value, int phase)
{
    if (! isMacroIndex (macro))
        return;

    value = clampUnit (value);
    // The cache is updated even when no parameter exists to tell the host.
    values[static_cast<size_t> (macro)].store (value, relaxed);

    auto* parameter = valueParameter[static_cast<size_t> (macro)];
    if (parameter == nullptr)
        return;

    // Phase 0 begins a gesture and 2 ends it; phase 1 only sets the value, between the two.
    if (phase == 0)
        parameter->beginChangeGesture();
    if (std::abs (parameter->getValue() - value) > 0.000001f)
        parameter->setValueNotifyingHost (value);
    if (phase == 2)
        parameter->endChangeGesture();
}

juce::String MacroBank::getName (int macro) const
{
    if (! isMacroIndex (macro))
        return {};
    const juce::ScopedLock sl (lock);
    return slots[static_cast<size_t> (macro)].name;
}

bool MacroBank::setName (int macro, const juce::String& name)
{
    if (! isMacroIndex (macro))
        return false;
    {
        const juce::ScopedLock sl (lock);
        slots[static_cast<size_t> (macro)].name = name;
    }
    // Sent after the lock is released, so listeners can read the name again.
    macroChanges.sendChangeMessage();
    return true;
}

MacroTargetInfo MacroBank::getTarget (int macro, int target) const
{
    if (! isMacroIndex (macro) || target < 0 || target >= numTargets)
        return {};

    MacroTargetInfo info;
    info.slot = target + 1;

    if (auto* dest = targetDest[static_cast<size_t> (macro)][static_cast<size_t> (target)])
    {
        info.destinationIndex = dest->getIndex();
        // Choice 0, and any index past the list, counts as unassigned.
        if (info.destinationIndex > 0 && info.destinationIndex < dest->choices.size())
        {
            info.destinationId = dest->choices[info.destinationIndex];
            info.assigned = true;
        }
    }

    if (info.destinationId.isEmpty())
        info.destinationId = "UNASSIGNED";

    if (auto* depth = targetDepth[static_cast<size_t> (macro)][static_cast<size_t> (target)])
        info.depth = depth->load (relaxed);

    return info;
}

MacroTargetArray MacroBank::getTargets (int macro) const
{
    MacroTargetArray targets;
    for (int t = 0; t < numTargets; ++t)
        targets[static_cast<size_t> (t)] = getTarget (macro, t);
    return targets;
}

bool MacroBank::hasTargets (int macro) const
{
    if (! isMacroIndex (macro))
        return false;
    for (int t = 0; t < numTargets; ++t)
        if (getTarget (macro, t).assigned)
            return true;
    return false;
}

//==============================================================================
void MacroBank::randomizeOne (int macro, float amount)
{
    const auto a = clampUnit (amount);
    const auto before = getValue (macro);
    const auto r = juce::Random::getSystemRandom().nextFloat();
    // From near zero (0.001 or less) the value only rises: r 0.5 with amount 0.4 gives 0.2.
    // Otherwise it moves by up to amount either way: before 0.5 with r 0.25 gives 0.5 - 0.5*0.4 =
    // 0.3, clamped to 0..1.
    const auto after = before <= 0.001f ? r * a : juce::jlimit (0.0f, 1.0f, before + (2.0f * r - 1.0f) * a);

    // One undoable host gesture from the old to the new value.
    setValue (macro, before, 0);
    setValue (macro, after, 1);
    setValue (macro, after, 2);
    macroChanges.sendChangeMessage();
}

void MacroBank::randomize (int macro, float amount)
{
    if (isMacroIndex (macro))
        randomizeOne (macro, amount);
}

void MacroBank::randomizeAll (float amount)
{
    for (int m = 0; m < numMacros; ++m)
        randomizeOne (m, amount);
    // One message per macro from randomizeOne, then one more for the whole pass.
    macroChanges.sendChangeMessage();
}

void MacroBank::resetAll()
{
    for (int m = 0; m < numMacros; ++m)
    {
        // The gesture begins at the current value so the host sees the move to zero as one edit.
        setValue (m, getValue (m), 0);
        setValue (m, 0.0f, 1);
        setValue (m, 0.0f, 2);
        macroChanges.sendChangeMessage();
    }
    macroChanges.sendChangeMessage();
}

//==============================================================================
std::array<MacroSlot, MacroBank::numMacros> MacroBank::getSlots() const
{
    const juce::ScopedLock sl (lock);
    return slots;
}

void MacroBank::setSlots (const std::array<MacroSlot, numMacros>& newSlots)
{
    // The copy is clamped before the lock is taken: depth is limited to -1..1, and a non-finite
    // depth becomes 0.
    auto clamped = newSlots;
    for (auto& slot : clamped)
        slot.depth = std::isfinite (slot.depth) ? juce::jlimit (-1.0f, 1.0f, slot.depth) : 0.0f;

    const juce::ScopedLock sl (lock);
    slots = clamped;
}

void MacroBank::setCachedValue (int macro, float value, bool forceNextBlock) noexcept
{
    if (! isMacroIndex (macro))
        return;
    values[static_cast<size_t> (macro)].store (clampUnit (value), relaxed);
    // forceNextBlock makes the next updateFromParameters store the parameter's value even if it
    // matches the cache.
    changed[static_cast<size_t> (macro)].store (forceNextBlock);
}

void MacroBank::restoreValuesFromParameters()
{
    for (int m = 0; m < numMacros; ++m)
    {
        bool found = false;
        const auto value = clampUnit (parameterValue (m, found));
        // Only a non-zero value forces the next refresh; a zero already matches the cleared cache.
        setCachedValue (m, value, value > 0.0f);
    }
    macroChanges.sendChangeMessage();
}

void MacroBank::clearValuesForPresetLoad()
{
    for (int m = 0; m < numMacros; ++m)
    {
        // The cache, the raw value and the parameter all go to zero; setValue does not notify the
        // host.
        values[static_cast<size_t> (m)].store (0.0f, relaxed);
        if (auto* raw = valueRaw[static_cast<size_t> (m)])
            raw->store (0.0f, relaxed);
        // The load wrote the zero into the parameter itself, which saved states are made from;
        // the parameter tree is the message thread's, and follows the parameters there.
        if (auto* parameter = valueParameter[static_cast<size_t> (m)])
            parameter->setValue (0.0f);
        // Cleared so the next refresh is not forced.
        changed[static_cast<size_t> (m)].store (false);
    }
    macroChanges.sendChangeMessage();
}
} // namespace vantrel
