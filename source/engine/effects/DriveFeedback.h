#pragma once

#include "engine/DspPrimitives.h"

#include <algorithm>
#include <cmath>

namespace vantrel::dsp
{
// One channel of the feedback path around the voice's drive and filter: a
// one-pole low-pass memory of the chain output, fed back at up to 0.35.
//
// The tap is soft-limited (unity slope for small signals, never above 2 in
// magnitude), so the loop stays bounded even when nothing else in it
// saturates: with a clean drive, heavy makeup gain can push the loop gain
// above 1, and an unlimited tap would then grow without end.
class DriveFeedback
{
public:
    // The voice's oversampled rate.
    void prepare (double rate);
    void reset() noexcept { memory = 0.0f; }

    // Feedback amount 0..1 (scaled to a loop weight of 0..0.35).
    void setAmount (float amount) noexcept;
    // Corner of the tone low-pass in Hz (recomputed only when it moves).
    void setTone (float hz);

    // The signal fed back at this step: weight x limit(memory).
    float tap() const noexcept { return weight * limit (memory); }
    // Feeds the chain output of this step into the memory.
    void update (float y) noexcept { memory += (y - memory) * coefficient; }

    float getMemory() const noexcept { return memory; }
    static float limit (float x) noexcept
    {
        // x / sqrt(1 + x^2/4): slope 1 at 0, approaches +-2. It sits in the loop's recursion, so
        // the reciprocal square root is the short estimate refined by one Newton step (about
        // 1e-7 relative) rather than a square root and a division.
        const float c = std::clamp (x, -1.0e6f, 1.0e6f);
        const float v = 1.0f + 0.25f * c * c;
       #if VANTREL_DSP_SSE2
        const float r = _mm_cvtss_f32 (_mm_rsqrt_ss (_mm_set_ss (v)));
        return c * (r * (1.5f - 0.5f * v * r * r));
       #else
        return c / std::sqrt (v);
       #endif
    }

    // The two channels' paths (left and right) in vector lanes for a run of steps: loaded once,
    // stepped, stored back, with the same arithmetic as tap and update on each.
    class PairRun
    {
    public:
        PairRun (DriveFeedback& left, DriveFeedback& right) noexcept
            : l (left), r (right), weight { left.weight, right.weight, 0.0f, 0.0f },
              coefficient { left.coefficient, right.coefficient, 0.0f, 0.0f }, memory { left.memory, right.memory, 0.0f, 0.0f }
        {
        }

        Float4 tap() const noexcept { return weight * limit4 (memory); }
        void update (Float4 y) noexcept { memory += (y - memory) * coefficient; }
        void store() noexcept
        {
            l.memory = memory[0];
            r.memory = memory[1];
        }

    private:
        DriveFeedback& l;
        DriveFeedback& r;
        Float4 weight, coefficient, memory;
    };

    static Float4 limit4 (Float4 x) noexcept
    {
        const Float4 c = clamp4 (x, -1.0e6f, 1.0e6f);
        const Float4 v = 1.0f + 0.25f * c * c;
       #if VANTREL_DSP_SSE2
        const auto r = (Float4) _mm_rsqrt_ps ((__m128) v);
        return c * (r * (1.5f - 0.5f * v * r * r));
       #else
        Float4 y;
        for (int i = 0; i < 4; ++i)
            y[i] = c[i] / std::sqrt (v[i]);
        return y;
       #endif
    }

private:
    void updateCoefficient();

    double rate = 44100.0;
    float weight = 0.0f;
    float toneHz = -1.0f;
    float coefficient = 1.0f;
    float memory = 0.0f;
};
} // namespace vantrel::dsp
