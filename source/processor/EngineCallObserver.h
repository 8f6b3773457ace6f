#pragma once

#include <cstdint>

namespace vantrel
{
/** One call that block processing made into the voice engine, with the block position it was made
    at (the render cursor). */
struct EngineCall
{
    enum class Kind : std::uint8_t
    {
        voiceLimit,
        stealMode,
        unisonCount,
        unisonDetune,
        unisonSpread,
        tempo,
        noteOn,
        releaseNote,
        releaseAll,
        pitchBend,
        modWheel,
        aftertouch,
        reset,
        render,
    };

    Kind kind = Kind::render;
    int sampleOffset = 0; // position within the block; for render the first sample
    int note = -1;        // note kinds
    float value = 0.0f;   // velocity, controller value, setting or, for render, the sample count
    bool legato = false;  // noteOn
};

/** Sees every call that block processing makes into the voice engine, on the audio thread, in call
    order. It lets tests (and diagnostics) check what the processor plays and when, independently of
    the sound the engine makes. No observer is installed in normal use. */
class EngineCallObserver
{
public:
    virtual ~EngineCallObserver() = default;
    virtual void engineCalled (const EngineCall& call) noexcept = 0;
};
} // namespace vantrel
