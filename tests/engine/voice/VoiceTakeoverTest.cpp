// A voice taken over while its steal fade runs continues from the gain the fade has reached, and a
// second quick release does not start the fade again: the output never jumps.

#include <gtest/gtest.h>

#include "VoiceTestRig.h"

using namespace vantrel::dsp;
using namespace vantrel::dsp::test;

namespace
{
VoiceRig& sineRig (VoiceRig& rig)
{
    rig.parameters.setClean();
    rig.parameters.set ("filterEnabled", 0.0f);
    rig.parameters.set ("ampAttack", 0.001f);
    rig.parameters.set ("osc1Level", -6.0f);
    rig.prepare();
    return rig;
}
} // namespace

TEST (VoiceTakeover, ATakeoverDuringTheStealFadeRampsFromTheFadeGain)
{
    // The voice plays a 110 Hz sine, is quick-released, and is taken over at several points of
    // its 5 ms fade; the largest step between neighbouring samples stays that of the sine itself.
    for (int into : { 1, 60, 120, 200, 239 })
    {
        VoiceRig rig (48000.0, 32);
        sineRig (rig);
        rig.voice.noteOn (45, 1.0f, false);
        Rendered out;
        rig.render (rig.samples (0.1), out);
        const float sineStep = largestStep (out.left, out.left.size() - 2400, out.left.size());

        rig.voice.quickRelease();
        rig.render (into, out);
        rig.voice.noteOn (45, 1.0f, false);
        rig.render (rig.samples (0.02), out);

        EXPECT_LT (largestStep (out.left, (size_t) rig.samples (0.09), out.left.size()), sineStep * 1.1f)
            << "taken over " << into << " samples into the fade";
        EXPECT_FALSE (rig.voice.isFinished());
        EXPECT_GT (rms (out.left, out.left.size() - 480, out.left.size()), 0.1);
    }
}

TEST (VoiceTakeover, ASecondQuickReleaseContinuesTheRunningFade)
{
    VoiceRig rig (48000.0, 16);
    sineRig (rig);
    rig.voice.noteOn (45, 1.0f, false);
    Rendered out;
    rig.render (rig.samples (0.1), out);
    const float sineStep = largestStep (out.left, out.left.size() - 2400, out.left.size());

    rig.voice.quickRelease();
    rig.render (160, out);
    rig.voice.quickRelease();
    rig.render (64, out);
    EXPECT_LT (largestStep (out.left, (size_t) rig.samples (0.09), out.left.size()), sineStep * 1.1f);

    // The fade still ends 5 ms after the first quick release.
    rig.render (32, out);
    EXPECT_TRUE (rig.voice.isFinished());
}
