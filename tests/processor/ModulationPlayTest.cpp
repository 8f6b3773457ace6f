// Modulation heard through processBlock: the amp route's law on the default velocity route, an LFO
// tremolo at its own rate, no boost from a bidirectional route, macros reaching the voices, and
// one LFO shared by consecutive notes and unison copies.

#include <gtest/gtest.h>

#include "PlayTestSupport.h"

#include "engine/modulation/ModulationIndices.h"
#include "engine/voice/Voice.h"

using namespace play_test;
using vantrel::dsp::VoiceEngine;
namespace modsrc = vantrel::dsp::modsrc;
namespace moddst = vantrel::dsp::moddst;

namespace
{
/** Steady level of one note with the default velocity-to-amp route of slot 1 (depth 0.5). */
double levelAtVelocity (int velocity, int mode = 0, float depth = 0.5f)
{
    Player player;
    player.cleanSine();
    player.set ("mod1Target1Depth", depth);
    player.set ("matrix1Mode", (float) mode);
    player.noteOn (0, 57, velocity);
    player.renderSeconds (0.3);
    return rms (player.left, (size_t) player.samples (0.1), player.left.size());
}
} // namespace

TEST (ModulationPlay, TheDefaultVelocityRouteSetsTheLevelByItsDepth)
{
    const double full = levelAtVelocity (127);
    EXPECT_NEAR (levelAtVelocity (127, 0, 0.0f) / full, 1.0, 1.0e-3); // velocity 1: unity
    EXPECT_NEAR (levelAtVelocity (64) / full, 0.75 + 0.5 * (64.0 / 127.0 - 0.5), 2.0e-3);
    EXPECT_NEAR (levelAtVelocity (1) / full, 0.5 + 0.5 / 127.0, 2.0e-3);

    // A bidirectional route at full depth never lifts the level above the unmodulated one.
    EXPECT_NEAR (levelAtVelocity (127, 2, 1.0f) / full, 1.0, 1.0e-3);
    EXPECT_LT (levelAtVelocity (100, 2, 1.0f) / full, 1.0);
}

TEST (ModulationPlay, AnLfoTremoloRunsAtTheLfoRate)
{
    Player player;
    player.cleanSine();
    player.set ("lfo1Rate", 4.0f);
    player.set ("lfo1Depth", 1.0f);
    player.set ("mod2Source", (float) modsrc::lfo1);
    player.set ("mod2Target1Dest", (float) moddst::amp);
    player.set ("mod2Target1Depth", 1.0f);
    player.noteOn (0, 69);
    player.renderSeconds (2.2);

    // The level in 2 ms windows, less its mean, crosses zero upward four times a second.
    std::vector<float> envelope;
    for (size_t start = (size_t) player.samples (0.2); start + 96 <= player.left.size(); start += 96)
        envelope.push_back ((float) rms (player.left, start, start + 96));
    float mean = 0.0f;
    for (float e : envelope)
        mean += e / (float) envelope.size();
    for (float& e : envelope)
        e -= mean;
    EXPECT_NEAR (zeroCrossingFrequency (envelope, 48000.0 / 96.0, 0, envelope.size()), 4.0, 0.1);

    // Full depth takes the level from silence to unity.
    const float loudest = *std::max_element (envelope.begin(), envelope.end()) + mean;
    const float quietest = *std::min_element (envelope.begin(), envelope.end()) + mean;
    EXPECT_LT (quietest, 0.05f * loudest);
}

TEST (ModulationPlay, MacrosReachTheVoices)
{
    Player player;
    player.cleanSine();
    player.set ("macro1Target1Dest", (float) moddst::pitch);
    player.set ("macro1Target1Depth", 0.25f); // 12 semitones at full value
    player.set ("macro1Value", 0.5f);
    player.noteOn (0, 57);
    player.renderSeconds (0.4);
    EXPECT_NEAR (player.engine().displayModSnapshot().sources[modsrc::macro1], 0.5f, 1.0e-6f);
    EXPECT_NEAR (zeroCrossingFrequency (player.left, 48000.0, (size_t) player.samples (0.1), player.left.size()), noteHz (63), 0.1);
}

TEST (ModulationPlay, NewVoicesAndUnisonCopiesContinueOneLfo)
{
    Player player;
    player.set ("polyphony", 3.0f);
    player.set ("unisonCount", 1.0f); // two copies a note
    player.set ("lfo1Rate", 0.37f);
    player.set ("lfo1Depth", 1.0f);
    player.set ("lfo1Retrig", 0.0f);
    player.set ("ampRelease", 3.0f);
    player.noteOn (0, 50);
    player.noteOn (player.samples (0.31), 55);
    player.noteOff (player.samples (0.5), 50);
    player.noteOn (player.samples (0.77), 59);
    player.renderSeconds (1.0);

    const auto& engine = player.engine();
    std::vector<int> sounding;
    for (int i = 0; i < VoiceEngine::numVoices; ++i)
        if (engine.getVoice (i).isSounding())
            sounding.push_back (i);
    ASSERT_EQ (sounding.size(), 6u);

    const auto& first = engine.getVoice (sounding[0]);
    for (int i : sounding)
    {
        EXPECT_EQ (engine.getVoice (i).getLfo().getPhase(), first.getLfo().getPhase()) << "voice " << i;
        EXPECT_EQ (engine.getVoice (i).getModSnapshot().sources[modsrc::lfo1], first.getModSnapshot().sources[modsrc::lfo1]);
    }
    // One second of a 0.37 Hz LFO, started with the first note.
    EXPECT_NEAR (first.getLfo().getPhase(), 0.37f, 1.0e-3f);
}
