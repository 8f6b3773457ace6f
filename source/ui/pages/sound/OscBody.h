#pragma once

namespace vantrel::ui::widgets
{
/** The body of an oscillator: the suffixes of the ten parameters after "osc1" or "osc2" that "Copy
    from" carries over and the relation hub keeps equal, in the order they are written. */
inline constexpr const char* oscBodySuffixes[] = { "Wave",       "DcwDepth", "DcwAttack", "DcwDecay", "DcwSustain",
                                                   "DcwRelease", "Level",    "PulseWidth", "Semitone", "Fine" };
} // namespace vantrel::ui::widgets
