#include <gtest/gtest.h>

#include "VoiceTestRig.h"

#include "common/CountingAllocator.h"

namespace
{
using ScopedAllocationCounter = counting_allocator::Scope;
} // namespace

using namespace vantrel::dsp;
using namespace vantrel::dsp::test;

// After prepare, nothing a voice does on the audio thread allocates: notes, every switched and
// continuous setting changing (crossfades, sync, noise, drive order, sub routing), tails, quick
// release, reset.
TEST (VoiceAllocation, RenderingAllocatesNothingAfterPrepare)
{
    {
        ScopedAllocationCounter sanity;
        // Called by name: the compiler may leave out a new-expression whose object is deleted
        // unused, and then the counter would seem blind.
        ::operator delete (::operator new (16));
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
