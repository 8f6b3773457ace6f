#include <gtest/gtest.h>

#include "VoiceTestRig.h"

#include <cstdlib>
#include <new>

// Counts heap allocations made by the current thread while counting is switched on. The global
// allocation functions are replaced for the whole test program, but they only forward to the
// normal allocator and count nothing unless a test turns counting on for its own thread, so no
// other test sees any difference.
namespace
{
thread_local bool countingAllocations = false;
thread_local long allocationCount = 0;

inline void noteAllocation() noexcept
{
    if (countingAllocations)
        ++allocationCount;
}

struct ScopedAllocationCounter
{
    ScopedAllocationCounter() noexcept
    {
        allocationCount = 0;
        countingAllocations = true;
    }
    ~ScopedAllocationCounter() noexcept { countingAllocations = false; }
    long count() const noexcept { return allocationCount; }
};
} // namespace

void* operator new (std::size_t size)
{
    noteAllocation();
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    noteAllocation();
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

// AddressSanitizer owns malloc itself; under it only operator new is counted here.
#if defined(__GLIBC__) && ! defined(__SANITIZE_ADDRESS__)
// The framework's own buffers come from malloc directly; count those too (glibc exports its
// allocator under these names, so forwarding is exact).
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);

extern "C" void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* p, std::size_t size)
{
    noteAllocation();
    return __libc_realloc (p, size);
}
#endif

using namespace vantrel::dsp;
using namespace vantrel::dsp::test;

// After prepare, nothing a voice does on the audio thread allocates: notes, every switched and
// continuous setting changing (crossfades, sync, noise, drive order, sub routing), tails, quick
// release, reset.
TEST (VoiceAllocation, RenderingAllocatesNothingAfterPrepare)
{
    {
        ScopedAllocationCounter sanity;
        auto* probe = new int (3);
        delete probe;
        std::free (std::malloc (16));
        EXPECT_GE (sanity.count(), 1); // the counter sees allocations
    }

    VoiceRig rig (48000.0, 256);
    VoiceRig other (48000.0, 256, 1);
    rig.prepare();
    other.prepare();
    juce::AudioBuffer<float> buffer (2, 256);
    auto& p = rig.parameters;

    const std::pair<const char*, float> changes[] = {
        { "osc1Wave", 5.0f },   { "osc2Level", -3.0f },  { "osc2Wave", 8.0f },      { "syncOsc1", 1.0f },
        { "reeseSpread", 0.7f }, { "subLevel", -6.0f },  { "subMode", 1.0f },       { "subWave", 3.0f },
        { "noiseLevel", -12.0f }, { "noiseColour", 1.0f }, { "drivePosition", 1.0f }, { "subRouting", 1.0f },
        { "feedbackAmount", 0.6f }, { "feedbackPosition", 1.0f }, { "driveMode", 2.0f }, { "filterModel", 3.0f },
        { "mbdEnable", 1.0f },  { "modFxEnable", 1.0f }, { "postEqEnable", 1.0f },  { "lfo1Shape", 3.0f },
        { "lfo1Sync", 1.0f },   { "pdMorphAmount", 0.5f }, { "oscDrift", 0.5f },   { "filterCutoff", 300.0f },
        { "character", 0.9f },  { "mode", 1.0f },         { "oscRelation", 2.0f },  { "phaseStereo", 0.5f },
    };

    // Parameter writes go straight to the raw values, as the host's parameter objects leave them.
    std::vector<std::pair<std::atomic<float>*, float>> writes;
    for (const auto& [id, value] : changes)
        writes.push_back ({ p.getRawParameterValue (id), value });

    long allocations = 0;
    {
        ScopedAllocationCounter counter;
        rig.voice.noteOn (45, 0.9f, false);
        int step = 0;
        for (const auto& [raw, value] : writes)
        {
            raw->store (value);
            buffer.clear();
            rig.voice.render (buffer, 0, 256);
            if (++step % 7 == 0)
                rig.voice.noteOn (45 + step, 0.7f, step % 2 == 0);
            rig.voice.setModWheel ((float) step / 30.0f);
        }
        other.voice.copyLfoFrom (rig.voice);
        rig.voice.noteOff();
        for (int i = 0; i < 40; ++i)
        {
            buffer.clear();
            rig.voice.render (buffer, 0, 256);
        }
        rig.voice.noteOn (50, 1.0f, false);
        rig.voice.render (buffer, 0, 100);
        rig.voice.quickRelease();
        rig.voice.render (buffer, 100, 156);
        rig.voice.reset();
        rig.voice.noteOn (52, 1.0f, false);
        rig.voice.render (buffer, 0, 256);
        allocations = counter.count();
    }

    EXPECT_EQ (allocations, 0);
}
