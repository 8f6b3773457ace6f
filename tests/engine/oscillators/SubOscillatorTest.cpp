#include <gtest/gtest.h>

#include "engine/oscillators/PdWaveform.h"
#include "engine/oscillators/SubOscillator.h"

using namespace vantrel::dsp;

// Four steps at once give the samples of four single steps bit for bit, in both modes and every
// wave, across a phase restart and a mode and wave change (whose crossfades the four-step call
// runs step by step).
TEST (SubOscillator, FourStepBlocksMatchSingleSteps)
{
    for (const int mode : { 0, 1 })
        for (int wave = 0; wave < numPdWaves; ++wave)
        {
            SubOscillator single, four;
            for (auto* s : { &single, &four })
            {
                s->prepare (192000.0);
                s->setModeAndWaveImmediately (mode, wave);
                s->setDcw (0.65f);
                s->setIncrement (97.0f / 192000.0f);
            }

            int mismatches = 0;
            for (int block = 0; block < 3000; ++block)
            {
                if (block == 700)
                    for (auto* s : { &single, &four })
                        s->resetPhase (0.25f);
                if (block == 1500)
                    for (auto* s : { &single, &four })
                        s->requestModeAndWave (1 - mode, (wave + 3) % numPdWaves);
                if (block == 2200)
                    for (auto* s : { &single, &four })
                        s->setIncrement (1234.0f / 192000.0f);

                float a[4], b[4];
                for (float& v : a)
                    v = single.tick();
                four.tickFour (b);
                for (int k = 0; k < 4; ++k)
                    mismatches += a[k] != b[k] ? 1 : 0;
            }
            EXPECT_EQ (mismatches, 0) << "mode " << mode << " wave " << wave;
        }
}
