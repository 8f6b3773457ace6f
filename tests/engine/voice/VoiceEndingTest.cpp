/*
 * Each patch holds one voice for 0.3 s and releases it for 3 s, then checks that it stopped
 * sounding and that the 2 ms before its output turns exactly silent peak below -90 dB.
 */
#include <gtest/gtest.h>

#include "VoiceTestRig.h"

using namespace vantrel::dsp;
using namespace vantrel::dsp::test;

// A voice rendered alone dies away before it falls to exact silence: what it still outputs when
// it ends is far below hearing, whatever offset its drive and character stages leave.
TEST (VoiceEnding, AVoiceAloneDiesAwayBeforeExactSilence)
{
    // The empty patch keeps the rig's defaults; the others stack drive, resonance, character, the
    // mod effect or tilt, whose leftover offsets would show at the end.
    const std::vector<std::pair<const char*, float>> patches[] = {
        {},
        { { "drive", 24.0f }, { "driveMode", 1.0f }, { "filterReso", 0.85f }, { "filterCutoff", 600.0f }, { "character", 1.0f } },
        { { "drive", 18.0f }, { "driveMode", 2.0f }, { "character", 1.0f }, { "subLevel", 0.0f }, { "ampRelease", 0.01f } },
        { { "modFxEnable", 1.0f }, { "modFxMix", 1.0f }, { "drive", 12.0f }, { "character", 1.0f }, { "postEqEnable", 1.0f },
          { "postEqTilt", 6.0f } },
    };

    for (size_t k = 0; k < std::size (patches); ++k)
    {
        VoiceRig rig (48000.0, 128);
        for (const auto& [id, value] : patches[k])
            rig.parameters.set (id, value);
        rig.prepare();
        rig.voice.noteOn (40, 1.0f, false);
        auto heard = rig.render (rig.samples (0.3));
        rig.voice.noteOff();
        rig.render (rig.samples (3.0), heard);
        EXPECT_FALSE (rig.voice.isSounding()) << "patch " << k;

        const auto end = std::max (silenceStart (heard.left), silenceStart (heard.right));
        // Silence must begin inside the release, not during the held note, and before the
        // recording ends.
        ASSERT_GT (end, (size_t) rig.samples (0.3)) << "patch " << k;
        ASSERT_LT (end, heard.left.size()) << "patch " << k;
        const auto from = end - (size_t) rig.samples (0.002);
        const auto level = std::max (peak (heard.left, from, end), peak (heard.right, from, end));
        // The 1e-12 floor keeps log10 finite when those 2 ms are already zero: it reads as -240
        // dB, which passes.
        EXPECT_LT (20.0 * std::log10 (std::max (level, 1.0e-12f)), -90.0) << "patch " << k;
    }
}
