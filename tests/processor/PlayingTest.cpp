// Playing the synthesizer from MIDI through processBlock and listening to the result: pitch bend,
// legato and last-note priority, the reported latency, controller resets, pressure and the mod
// wheel reaching their sources, block-split invariance, the mono bus, the meter and the scope.

#include <gtest/gtest.h>

#include "PlayTestSupport.h"

#include "engine/modulation/ModulationIndices.h"
#include "engine/oscillators/PdWaveform.h"
#include "engine/voice/Voice.h"

#include <atomic>
#include <thread>

using namespace play_test;
using vantrel::dsp::VoiceEngine;
namespace modsrc = vantrel::dsp::modsrc;

// Runs the bend at its minimum, centre and maximum, each in a fresh player. The expected offset is
// (bend − 8192) / 8192 × 2 semitones: 0 gives −2 semitones, 440 × 2^(−2/12) ≈ 392.0 Hz, and 16383
// gives +1.99976 semitones, about 493.9 Hz. Pitch is measured from 0.1 s to 0.5 s, well after the
// note-on at sample 10.
TEST (Playing, PitchBendMovesTwoSemitonesEitherWay)
{
    for (int bend : { 0, 8192, 16383 })
    {
        Player player;
        player.cleanSine();
        // The bend arrives before the note-on, so the note starts already bent.
        player.at (0, juce::MidiMessage::pitchWheel (1, bend));
        player.noteOn (10, 69);
        player.renderSeconds (0.5);
        const double semitones = (bend - 8192) / 8192.0 * 2.0;
        EXPECT_NEAR (zeroCrossingFrequency (player.left, 48000.0, 4800, 24000), 440.0 * std::pow (2.0, semitones / 12.0), 0.05)
            << "bend " << bend;
    }
}

TEST (Playing, LegatoMovesThePitchWithoutRestartingTheEnvelope)
{
    // The amp envelope has fallen to a sustain of 0.3 when the second key arrives: with legato the
    // level stays there, without it the new note attacks again.
    for (bool legato : { true, false })
    {
        Player player;
        player.cleanSine();
        player.set ("ampDecay", 0.05f);
        player.set ("ampSustain", 0.3f);
        player.set ("legato", legato ? 1.0f : 0.0f);
        player.noteOn (0, 60);
        // The second key sits exactly at 0.3 s, and the first render covers samples 0 to 0.3 s
        // without including that time. The voice search below therefore sees only note 60 held.
        player.noteOn (player.samples (0.3), 64);
        player.renderSeconds (0.3);
        const auto& engine = player.engine();
        // Takes the first slot marked held. With one key down, that is the voice playing note 60.
        const int voice = [&] {
            for (int i = 0; i < VoiceEngine::numVoices; ++i)
                if (engine.getSlot (i).held)
                    return i;
            return -1;
        }();
        player.renderSeconds (0.3);

        // The before window, 0.25 to 0.3 s, lies in the 0.3 sustain. The start window is the first
        // 10 ms after the second key. The after window, 0.5 to 0.6 s, is settled again.
        const double before = rms (player.left, (size_t) player.samples (0.25), (size_t) player.samples (0.3));
        const double start = rms (player.left, (size_t) player.samples (0.3), (size_t) player.samples (0.31));
        const double after = rms (player.left, (size_t) player.samples (0.5), (size_t) player.samples (0.6));
        EXPECT_NEAR (zeroCrossingFrequency (player.left, 48000.0, (size_t) player.samples (0.4), (size_t) player.samples (0.6)),
                     noteHz (64), 0.05);
        // Both modes end at the same sustain, so the level after the change matches the level
        // before either way. Only the first 10 ms tell them apart.
        EXPECT_NEAR (after / before, 1.0, 0.02);

        if (legato)
        {
            EXPECT_NEAR (start / before, 1.0, 0.02);
            EXPECT_TRUE (engine.getSlot (voice).held); // the same voice plays on
            EXPECT_EQ (engine.getSlot (voice).note, 64);
        }
        else
        {
            // A fresh attack climbs above the 0.3 sustain before decaying back to it, so the first
            // 10 ms are clearly louder.
            EXPECT_GT (start / before, 1.5);
            // Without legato the second key plays on some other voice, and the first voice's slot
            // is no longer held.
            EXPECT_FALSE (engine.getSlot (voice).held);
        }
    }
}

TEST (Playing, LastNotePriorityFallsBackToTheKeyStillHeld)
{
    Player player;
    // A short 0.02 s release lets the tail die before the final peak check from 0.85 s.
    player.cleanSine (0.001f, 0.02f);
    player.noteOn (0, 57);
    player.noteOn (player.samples (0.2), 62);
    player.noteOff (player.samples (0.4), 62);
    player.noteOff (player.samples (0.7), 57);
    player.renderSeconds (1.0);

    const auto hz = [&] (double from, double to) {
        return zeroCrossingFrequency (player.left, 48000.0, (size_t) player.samples (from), (size_t) player.samples (to));
    };
    EXPECT_NEAR (hz (0.05, 0.2), noteHz (57), 0.05);
    EXPECT_NEAR (hz (0.25, 0.4), noteHz (62), 0.05);
    EXPECT_NEAR (hz (0.45, 0.7), noteHz (57), 0.05); // back to the first key, as it was played

    // The fall-back is legato: no new attack, the level runs on.
    const double beforeRelease = rms (player.left, (size_t) player.samples (0.35), (size_t) player.samples (0.4));
    // These windows lie just before and just after 62 is released at 0.4 s. A retrigger or a
    // release there would push the ratio outside 5%.
    const double afterRelease = rms (player.left, (size_t) player.samples (0.4), (size_t) player.samples (0.42));
    EXPECT_NEAR (afterRelease / beforeRelease, 1.0, 0.05);

    // Releasing the last key releases the voice.
    EXPECT_LT (peak (player.left, (size_t) player.samples (0.85), player.left.size()), 1.0e-6f);
}

TEST (Playing, ANoteSoundsAtItsOffsetPlusTheReportedLatency)
{
    // A sine whose oscillator starts at phase 0 at the note-on sample: its zero crossings, once
    // the fade-in is over, place the note's start in the output.
    Player player;
    player.cleanSine();
    player.set ("preDriveHpf", 15.0f);
    const int latency = player.processor.getLatencySamples();
    // The processor reports the engine's own latency.
    EXPECT_EQ (latency, player.engine().getLatencySamples());
    EXPECT_GT (latency, 0);

    // Note 83 is 440 × 2^(14/12) ≈ 987.8 Hz, a period of about 48.6 samples at 48 kHz.
    constexpr int note = 83, offset = 100;
    player.noteOn (offset, note);
    player.render (4096);

    // The phase of the wave's rising zero crossing, from the wave itself.
    double zeroPhase = -1.0;
    // Scans one cycle of the wave in 100000 steps, using the same arguments throughout. zeroPhase
    // becomes the midpoint of the first step that goes from negative to non-negative, so it is
    // accurate to 1e-5 of a cycle.
    for (int i = 0; i < 100000 && zeroPhase < 0.0; ++i)
    {
        const float a = vantrel::dsp::renderPdWaveform (vantrel::dsp::pdSaw, (float) i / 100000.0f, 0.0f, 16.0f);
        const float b = vantrel::dsp::renderPdWaveform (vantrel::dsp::pdSaw, (float) (i + 1) / 100000.0f, 0.0f, 16.0f);
        if (a < 0.0f && b >= 0.0f)
            zeroPhase = (i + 0.5) / 100000.0;
    }
    ASSERT_GE (zeroPhase, 0.0);

    const double period = 48000.0 / noteHz (note);
    // Samples offset+960 to offset+1960 lie 20 to about 41 ms after the note, past the fade-in,
    // and span about 20 periods.
    const auto crossings = risingZeroCrossings (player.left, offset + 960, offset + 1960);
    ASSERT_GT (crossings.size(), 10u);
    for (double t : crossings)
    {
        // A crossing at offset + zeroPhase × period + k × period + L gives sinceStart = k × period
        // + L.
        const double sinceStart = t - offset - zeroPhase * period;
        // Subtracting the nearest whole number of periods leaves L, as long as |L| is under half a
        // period (about 24 samples here).
        const double delay = sinceStart - std::round (sinceStart / period) * period;
        EXPECT_NEAR (delay, player.engine().getVoice (0).getExactLatencySamples(), 0.5);
        // The reported latency is a whole number of samples, so it is only held to within 2
        // samples of the exact value.
        EXPECT_NEAR (delay, (double) latency, 2.0);
    }

    // Nothing before the note-on.
    EXPECT_EQ (peak (player.left, 0, offset), 0.0f);
}

TEST (Playing, AllNotesOffAndAllSoundOffSilenceAtTheirPosition)
{
    // Controllers 120 and 123 are MIDI's all sound off and all notes off.
    for (int controller : { 120, 123 })
    {
        Player player;
        // With a 2 s release, an ordinary note-off would still ring at sample 1000. Silence from
        // that sample shows the controller cuts at its own position.
        player.cleanSine (0.001f, 2.0f);
        player.set ("polyphony", 2.0f);
        player.noteOn (0, 60);
        player.noteOn (5, 64);
        player.controller (1000, controller, 0);
        player.render (2048);

        // Proves there is sound just before the controller, so the silence after it means
        // something.
        EXPECT_GT (peak (player.left, 800, 1000), 0.01f);
        EXPECT_EQ (peak (player.left, 1000, 2048), 0.0f) << "controller " << controller;
        EXPECT_EQ (peak (player.right, 1000, 2048), 0.0f);
        // Both the processor's key count and the engine's voices are cleared, not only the audio.
        EXPECT_EQ (player.processor.heldCount, 0);
        EXPECT_EQ (player.engine().heldVoiceCount(), 0);
        EXPECT_EQ (player.engine().activeVoiceCount(), 0);

        // Playing again works at once.
        player.noteOn (2100, 67);
        player.render (1024);
        EXPECT_GT (peak (player.left, 2400, 3072), 0.01f);
    }
}

TEST (Playing, PressureAndTheModWheelReachTheirSourcesAlsoWhenLearned)
{
    for (bool learned : { false, true })
    {
        Player player;
        if (learned)
        {
            // Binds CC 1, the mod wheel, to a parameter.
            ASSERT_TRUE (player.processor.setMidiLearnBinding (1, "filterReso"));
        }
        player.noteOn (0, 60);
        // CC 1 at 100 should put the mod-wheel source at 100/127 ≈ 0.787.
        player.controller (600, 1, 100);
        // Channel pressure 64 should put the aftertouch source at 64/127 ≈ 0.504.
        player.at (700, juce::MidiMessage::channelPressureChange (1, 64));
        player.render (4096);

        const auto& snapshot = player.engine().displayModSnapshot();
        EXPECT_NEAR (snapshot.sources[modsrc::modWheel], 100.0f / 127.0f, 1.0e-6f);
        EXPECT_NEAR (snapshot.sources[modsrc::aftertouch], 64.0f / 127.0f, 1.0e-6f);
        if (learned)
        {
            // With the binding, the same controller also moves the parameter. Learning does not
            // stop it reaching the mod-wheel source, which is checked above in both passes.
            EXPECT_NEAR (player.raw ("filterReso"), 100.0f / 127.0f, 1.0e-4f);
        }
    }
}

TEST (Playing, SplittingTheBlocksChangesNoSample)
{
    // Static parameters, notes, controllers, bend and pressure inside the first 512 samples; the
    // same output whatever the host's block size.
    auto play = [] (int blockSize) {
        // prepareToPlay always sees 512, and only the rendering block size changes below.
        Player player (48000.0, 512);
        player.set ("polyphony", 3.0f);
        player.set ("unisonCount", 1.0f);
        player.set ("unisonDetune", 20.0f);
        player.set ("unisonSpread", 0.7f);
        player.set ("osc1DcwDepth", 0.6f);
        player.set ("osc2Level", -6.0f);
        player.set ("osc2Detune", 9.0f);
        player.set ("mod2Source", 3.0f); // mod wheel
        player.set ("mod2Target1Dest", 1.0f); // cutoff
        player.set ("mod2Target1Depth", -0.4f);
        player.set ("filterCutoff", 3000.0f);
        player.set ("lfo1Depth", 0.5f);
        player.set ("mod3Source", 5.0f); // LFO
        player.set ("mod3Target1Dest", 7.0f); // pitch
        player.set ("mod3Target1Depth", 0.01f);
        player.noteOn (0, 48, 90);
        player.controller (17, 1, 40);
        player.noteOn (100, 55, 70);
        player.at (101, juce::MidiMessage::pitchWheel (1, 12000));
        player.at (255, juce::MidiMessage::channelPressureChange (1, 33));
        player.noteOff (256, 55);
        player.noteOn (300, 60, 127);
        player.noteOff (400, 48);
        // Sample 511 is the last sample of the first 512, so every event falls inside the split
        // part.
        player.noteOn (511, 63, 50);

        // Only the first 512 samples are split. The final block is shorter when 512 is not a
        // multiple of the size, for example 39 blocks of 13 and one of 5.
        player.blockSize = blockSize;
        player.render (512);
        player.blockSize = 512;
        player.render (2048);
        return std::make_pair (player.left, player.right);
    };

    // The reference run uses the block size the player was prepared with.
    const auto whole = play (512);
    ASSERT_GT (peak (whole.first, 0, 512), 0.01f);
    std::vector<int> sizes;
    // Covers every size from 1 to 31, then 32, 45, … 500 in steps of 13, then 511.
    for (int size = 1; size < 32; ++size)
        sizes.push_back (size);
    for (int size = 32; size < 512; size += 13)
        sizes.push_back (size);
    sizes.push_back (511);
    for (int size : sizes)
    {
        const auto split = play (size);
        // Vector equality compares every float exactly, so even a rounding difference fails the
        // test.
        EXPECT_EQ (split.first, whole.first) << "blocks of " << size;
        EXPECT_EQ (split.second, whole.second) << "blocks of " << size;
    }
}

TEST (Playing, AMonoBusMixesLeftAndRightAtMinusThreeDecibels)
{
    auto play = [] (int channels) {
        // A single channel makes the Player switch the output bus to mono before preparing.
        Player player (48000.0, 512, channels);
        player.cleanSine();
        player.set ("unisonCount", 1.0f);
        // Detune with full spread makes left and right differ, so the mono result cannot pass by
        // copying one side.
        player.set ("unisonDetune", 40.0f);
        player.set ("unisonSpread", 1.0f);
        player.noteOn (0, 57);
        player.noteOn (3000, 64);
        player.renderSeconds (0.3);
        EXPECT_EQ (player.buffer.getNumChannels(), channels);
        struct Output
        {
            std::vector<float> left, right;
        };
        return Output { player.left, player.right };
    };

    const auto stereo = play (2);
    const auto mono = play (1);
    float worst = 0.0f, largest = 0.0f;
    for (size_t i = 0; i < stereo.left.size(); ++i)
    {
        // 0.7071068 is 1/√2, which is −3 dB, applied to the sum of the stereo sides sample by
        // sample.
        const float expected = (stereo.left[i] + stereo.right[i]) * 0.7071068f;
        worst = std::max (worst, std::abs (mono.left[i] - expected));
        largest = std::max (largest, std::abs (expected));
    }
    EXPECT_GT (largest, 0.05f);
    EXPECT_LT (worst, 1.0e-6f);
    // Confirms the stereo output changes from sample to sample rather than staying constant.
    EXPECT_GT (largestStep (stereo.left, 0, stereo.left.size()), 0.0f);
}

TEST (Playing, TheMeterFollowsTheBlockPeakAndFallsTwentyFourDecibelsPerSecond)
{
    // A block of 480 samples is 10 ms at 48 kHz, so a fall of 24 dB per second is 0.24 dB per
    // block.
    Player player (48000.0, 480);
    player.cleanSine (0.001f, 0.001f);
    player.noteOn (0, 69);

    float expected = -120.0f;
    for (int b = 0; b < 40; ++b)
    {
        if (b == 20)
            player.noteOff (player.now, 69); // silence from here, after a 1 ms release
        player.block (480);
        float peak = 0.0f;
        for (size_t i = player.left.size() - 480; i < player.left.size(); ++i)
            peak = std::max ({ peak, std::abs (player.left[i]), std::abs (player.right[i]) });
        // The block's peak over both channels, in dB, floored at −120 (silence also reads −120).
        const float level = peak > 0.0f ? std::max (20.0f * std::log10 (peak), -120.0f) : -120.0f;
        // The meter jumps up to a louder block at once, otherwise it falls 0.24 dB. For example,
        // after 19 silent blocks it reads 4.56 dB below where it started falling.
        expected = std::max ({ expected - 0.24f, level, -120.0f });
        ASSERT_NEAR (player.engine().outputLevelDb(), expected, 1.0e-4f) << "block " << b;
    }
    EXPECT_LT (player.engine().outputLevelDb(), expected + 0.01f);
    // Even after the fall, the meter must read below −15 dB by the last block.
    EXPECT_LT (player.engine().outputLevelDb(), -15.0f);
}

TEST (Playing, TheScopeReaderSeesWholeSamplesOfTheOutputWhileBlocksRun)
{
    Player player (48000.0, 256);
    player.set ("polyphony", 3.0f);
    for (int k = 0; k < 6; ++k)
        player.noteOn (300 * k, 45 + 5 * k);

    std::vector<float> scope;
    scope.reserve (1 << 20);
    std::vector<int> reads;
    std::atomic<bool> done { false };

    std::thread reader ([&] {
        std::vector<float> chunk (700);
        while (! done.load())
        {
            // n is how many samples were copied into the chunk, and 0 adds nothing.
            const int n = player.processor.readScopeSamples (chunk.data(), (int) chunk.size());
            scope.insert (scope.end(), chunk.begin(), chunk.begin() + n);
            if (n > 0)
                reads.push_back (n);
        }
    });

    // Renders 2 s, or 96000 samples in 375 blocks, while the reader polls.
    player.render (48000 * 2);
    done = true;
    // scope and reads are only inspected after join, once the reader thread has stopped touching
    // them.
    reader.join();

    // Every chunk the reader got is a run of the output's mono mix, in order.
    std::vector<float> mix (player.left.size());
    // The scope is expected to carry the average of left and right.
    for (size_t i = 0; i < mix.size(); ++i)
        mix[i] = (player.left[i] + player.right[i]) * 0.5f;

    // cursor is the earliest output position the next chunk may match. offset is where that chunk
    // starts in scope.
    size_t cursor = 0, offset = 0;
    for (int n : reads)
    {
        bool found = false;
        // Searches forward from the cursor. Chunks must appear in order without overlapping, but
        // gaps between them are allowed.
        for (size_t start = cursor; start + (size_t) n <= mix.size() && ! found; ++start)
            if (std::equal (scope.begin() + (long) offset, scope.begin() + (long) offset + n, mix.begin() + (long) start))
            {
                cursor = start + (size_t) n;
                found = true;
            }
        ASSERT_TRUE (found) << "a chunk of " << n << " samples that the output never held";
        offset += (size_t) n;
    }
    // The reader must have received more than 1000 samples in total, so the check above is not
    // empty.
    EXPECT_GT (offset, 1000u);
}
